#pragma once
// The document's File-menu commands as command routing meets them: new single frame (57600),
// open (57601), new camera frame set (32872) and save (57603). The main window asks it after
// the view. None of them has an update rule: each is enabled whenever a document is there.
#include "app/CommandTarget.h"

class CZUFEditorDoc;

class DocumentCommands : public CommandTarget {
 public:
  // document: not owned; null handles nothing.
  explicit DocumentCommands(CZUFEditorDoc* document) : m_pDocument(document) {}

  BOOL OnCmdMsg(UINT id) override;
  BOOL OnUpdateCmdUI(CCmdUI* ui) override;

 private:
  // TRUE when the document has a handler for the command.
  BOOL Handles(UINT id) const;

  CZUFEditorDoc* m_pDocument;
};
