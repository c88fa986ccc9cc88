#pragma once
// The record of a change to a photo frame's shooting-information settings: the frame's three
// texts as copies (absent texts as null) and its display flags and font settings, as they stood
// before. The copies are owned; their linked frame is the frame in the list.
#include <memory>
#include <string>
#include <vector>

#include "layout/UndoInfo.h"

class CInsertImageFrameItem;
class CMacroStringItem;

struct MacroEntry {
  MacroEntry();
  ~MacroEntry();
  MacroEntry(MacroEntry&&) noexcept;
  MacroEntry& operator=(MacroEntry&&) noexcept;
  CInsertImageFrameItem* frame = nullptr;  // in the manager's list, not owned
  std::unique_ptr<CMacroStringItem> date;
  std::unique_ptr<CMacroStringItem> exposure;
  std::unique_ptr<CMacroStringItem> fileName;
  BOOL showExposureTime = FALSE;
  BOOL showFNumber = FALSE;
  BOOL showIsoSpeed = FALSE;
  BOOL showCameraName = FALSE;
  BOOL showFlash = FALSE;
  BOOL fullPathFileName = FALSE;
  std::string fontName;
  std::string fontFace;
  int fontSize = 0;
  COLORREF fontColor = 0;
  BOOL macroInFront = FALSE;
};

class CChangeMacroStringUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CChangeMacroStringUndoInfo)

 public:
  CChangeMacroStringUndoInfo() = default;
  ~CChangeMacroStringUndoInfo() override = default;

  // Appends the given copies of the frame's texts (each may be null; the record takes them)
  // with the frame's six display flags, font name, face, size, colour and in-front flag. FALSE
  // for a null frame or when no entry can be made; the copies are then destroyed.
  BOOL AddItem(CInsertImageFrameItem* frame, std::unique_ptr<CMacroStringItem> date,
               std::unique_ptr<CMacroStringItem> exposure,
               std::unique_ptr<CMacroStringItem> fileName);

  std::vector<std::unique_ptr<MacroEntry>> m_entries;
};
