#pragma once
// The document side of the shell's single-document frame: the modified flag, the path name the
// document was last opened from or saved to (registered with the recently used files) and the
// title shown in the main window's caption.
#include <string>

#include "platform/Types.h"

class CDocument {
 public:
  CDocument() = default;
  virtual ~CDocument() = default;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  virtual BOOL IsModified();
  virtual void SetModifiedFlag(BOOL modified = TRUE);

  const std::string& GetPathName() const { return m_strPathName; }
  // Stores path and makes its file name (with extension) the title; with addToRecent the
  // installed application puts path at the front of its recently used files. An empty path
  // empties the path name and leaves the title.
  virtual void SetPathName(const std::string& path, BOOL addToRecent = TRUE);
  const std::string& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const std::string& title);

 private:
  BOOL m_bModified = FALSE;
  std::string m_strPathName;
  std::string m_strTitle;
};
