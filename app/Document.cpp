#include "app/Document.h"

#include "app/ZUFEditorAppInstance.h"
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

void CDocument::SetTitle(const std::string& title) { m_strTitle = title; }
