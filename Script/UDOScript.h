#pragma once
// The hand-over script (".udo"): which frame and pictures the photo-printing program is to
// print and which of its panels it offers when the editor starts it. Only ever written; its
// values stand unquoted, so a value that would end the line (CR, LF, NUL, 0x1A) fails the write.
#include <string>

#include "Script/LayoutScriptHeader.h"
#include "Script/Script.h"
#include "Script/ScriptField.h"
#include "platform/Types.h"

// One source picture path of at most 767 CP932 bytes.
using UDOSourceFile = char[ScriptFieldSize(kScriptPathBytes)];

class CUDOScript : public CScript {
 public:
  // Every default, close flag off.
  CUDOScript() { SetDefaults(); }
  ~CUDOScript() override;

  // Opens, writes the six sections, closes: 1, or 0 on any failure (the file is closed).
  BOOL Write(const std::string& path);

  void SetVersion(double version) { m_dVersion = version; }
  void SetAppClose(BOOL flag) { m_bAppClose = flag ? 1 : 0; }
  // At most 767 CP932 bytes; 0 and nothing stored otherwise.
  BOOL SetLayoutID(const std::string& id);
  // Hands over a HeapAllocZero block of count paths, which the script frees in Clear and on
  // destruction. An array held before is let go, not freed: a caller that keeps its own array
  // hands over (nullptr, 0) again before either.
  void SetSourceFiles(UDOSourceFile* files, int count);

  // Frees the source files and restores every default but the close flag.
  void Clear();
  void SetDefaults();

 private:
  void FreeSourceFiles();

 protected:
  // Filled by SetDefaults.
  double m_dVersion;
  std::string m_strTarget;
  std::string m_strCaller;
  BOOL m_bOpening;
  BOOL m_bSelectSource;
  BOOL m_bReadingPhoto;
  BOOL m_bSelectPhoto;
  BOOL m_bSelectLayout;
  INT m_nPrintMode;     // 0 to 2
  INT m_nActivePanel;   // 0 to 5
  BYTE m_nPhotoCount;
  std::string m_strLayoutID;

  UDOSourceFile* m_pSourceFiles = nullptr;
  int m_nSourceFileCount = 0;
  BOOL m_bAppClose = 0;
};
