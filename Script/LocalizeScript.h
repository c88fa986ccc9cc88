#pragma once
// Reader of the localization file "Localize.ini": texts by number, dialog and control
// placements, fonts, paper names, menu entries and a few values. A short-lived object built
// around one or a few reads; every read opens the file again. Every reader returns 1 on success
// and 0 on failure and lets no exception out; a failed read may leave its record half filled.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

struct LocalizeDialogInfo {
  std::int32_t captionId = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct LocalizeControlInfo {
  std::int32_t captionId = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct LocalizeFont {
  std::int32_t pointSize = 0;
  // UTF-8, NUL-terminated; its CP932 form holds at most LF_FACESIZE - 1 bytes.
  char faceName[LF_FACESIZE * 3] = {};
  std::int32_t charSet = 0;
};

struct PaperSizeStringEntry {
  std::int32_t paperId = 0;
  std::string text;
};
using PaperSizeStringList = std::vector<std::unique_ptr<PaperSizeStringEntry>>;

class CLocalizeScript {
 public:
  // Reads the file the application shell names (GetLocalizeFilePath).
  CLocalizeScript();
  explicit CLocalizeScript(std::string path);
  virtual ~CLocalizeScript();
  CLocalizeScript(const CLocalizeScript&) = delete;
  CLocalizeScript& operator=(const CLocalizeScript&) = delete;

  // Section and key = the dialog id: "captionId,width,height".
  int GetDialogInfo(int dialogId, LocalizeDialogInfo* out);
  // Section = the dialog id, key = the control id: "captionId,x,y,width,height".
  int GetControlInfo(int dialogId, int controlId, LocalizeControlInfo* out);
  // Section "Font": "pointSize,faceName,charSet". A face too long for the face field fails.
  int GetFont(int fontId, LocalizeFont* out);
  // Section "Caption": the text with \r and \n expanded; "None" is an empty text (1); an empty
  // value fails.
  int GetCaption(int textId, std::string* out);
  // Section "PaperSizeString", keys 1, 2, ... up to the first empty value: "paperId,name".
  // The list is emptied first, and again on any failure.
  int GetPaperSizeStrings(PaperSizeStringList* list);
  // Section "Menu_<id>", or "PopupMenu_<low 16 bits>" when menuId as unsigned exceeds 65535;
  // key = the position: "commandId,text" (the text may be empty only for command id 0).
  int GetMenuItem(int menuId, int position, int* commandId, std::string* text);
  // Section "DrawStringFont": the face to draw name with (at most 31 bytes).
  int GetDrawStringFont(const std::string& name, std::string* face);
  // Section "DefaultRollPaperLength" for paper ids 6 to 10; any other id fails without a read.
  int GetDefaultRollPaperLength(int paperId, int* length);
  // Section "DSCPaperFlag": the value when it is a positive number, else -1.
  int GetDSCPaperFlag(const char* key);
  // Section "Resources": a file name beside the executable (with withFolder) or alone. An empty
  // value, a ".." component, a drive or a rooted name fails with out emptied.
  int GetResourceFileName(const char* name, std::string* out, BOOL withFolder);

  const std::string& GetFilePath() const { return m_strFilePath; }

 private:
  std::string Read(const std::string& section, const std::string& key, DWORD size = 4096) const;

  std::string m_strFilePath;
};
