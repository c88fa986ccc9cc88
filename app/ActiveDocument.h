#pragma once
// The document the shell is editing, as dialogs, the view and the layout's services reach it.
// The document template installs it when it makes the document; a document records itself when
// it is made and leaves when it is destroyed; tests install their own.
class CZUFEditorDoc;

// The process-wide document (not owned); null clears it.
void SetActiveDocument(CZUFEditorDoc* document);
CZUFEditorDoc* GetActiveDocument();
