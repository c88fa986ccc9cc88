/*
 * A single table ties each command id to the document method it runs, and handling, running and
 * enabling all look ids up there, so a new row is enough to add a command.
 */
#include "app/DocumentCommands.h"

#include "app/EditorCommandIds.h"
#include "app/ZUFEditorDoc.h"

namespace {

struct DocumentCommandRow {
  UINT id;
  void (*run)(CZUFEditorDoc& doc);
};

const DocumentCommandRow kRows[] = {
    {kCmdFileNew, [](CZUFEditorDoc& doc) { doc.OnFileNew(); }},
    {kCmdFileOpen, [](CZUFEditorDoc& doc) { doc.OnFileOpen(); }},
    {kCmdFileNewDSC, [](CZUFEditorDoc& doc) { doc.OnFileNewDSC(); }},
    // Save goes through the document base's save under the path name.
    {kCmdFileSave, [](CZUFEditorDoc& doc) { doc.DoFileSave(); }},
};

const DocumentCommandRow* FindRow(UINT id) {
  for (const DocumentCommandRow& row : kRows)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace

BOOL DocumentCommands::Handles(UINT id) const { return m_pDocument && FindRow(id); }

BOOL DocumentCommands::OnCmdMsg(UINT id) {
  // Handles has checked both the document and the row, so neither pointer used below can be null.
  if (!Handles(id)) return FALSE;
  FindRow(id)->run(*m_pDocument);
  return TRUE;
}

BOOL DocumentCommands::OnUpdateCmdUI(CCmdUI* ui) {
  if (!ui || !Handles(ui->m_nID)) return FALSE;
  ui->Enable(TRUE);
  return TRUE;
}
