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

  // The document's save: path is the name to save under (null: one is to be chosen), which a
  // document may ignore and decide from its own path name. TRUE (1) only when it saved; a
  // document may answer with a dialog's result instead (IDCANCEL when nothing was saved).
  virtual BOOL DoSave(const std::string* path, BOOL replace = TRUE) = 0;
  // File > Save: DoSave under the path name, or with no name when the path name is empty or no
  // longer names a writable file. TRUE only when DoSave answered TRUE: a dialog's "nothing
  // saved" is a failure here, so nothing is given up that was not saved.
  BOOL DoFileSave();

 private:
  BOOL m_bModified = FALSE;
  std::string m_strPathName;
  std::string m_strTitle;
};
