#include "app/Document.h"

#include "app/MainFrameLink.h"
#include "app/ZUFEditorAppInstance.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"

BOOL CDocument::IsModified() { return m_bModified; }

void CDocument::SetModifiedFlag(BOOL modified) { m_bModified = modified ? TRUE : FALSE; }

void CDocument::SetPathName(const std::string& path, BOOL addToRecent) {
  m_strPathName = path;
  if (path.empty()) return;
  SetTitle(GetFileNamePart(path, TRUE));
  if (addToRecent) {
    if (CZUFEditorApp* app = GetZUFEditorApp()) app->AddRecentFile(path);
  }
}

void CDocument::SetTitle(const std::string& title) {
  m_strTitle = title;
  // The caption shows the document's title; every road that renames the document (a new
  // layout from the wizard included) passes here.
  if (MainFrameLink* frame = GetMainFrameLink()) frame->UpdateFrameTitle(TRUE);
}

BOOL CDocument::DoFileSave() {
  const std::string path = m_strPathName;
  const bool writable = !path.empty() && FileExists(path) && !IsReadOnlyFile(path);
  return DoSave(writable ? &path : nullptr, TRUE) == TRUE ? TRUE : FALSE;
}
