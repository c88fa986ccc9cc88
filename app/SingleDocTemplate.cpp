/*
 * Opens documents into a single reused document and window, making whichever is missing. Each
 * opening first settles unsaved changes, then ensures the window, then loads, and undoes its own
 * work on failure.
 */
#include "app/SingleDocTemplate.h"

#include "app/ActiveDocument.h"
#include "app/MainFrame.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorView.h"
#include "foundation/ModalServices.h"

CSingleDocTemplate::CSingleDocTemplate(DocumentMaker makeDocument)
    : m_makeDocument(std::move(makeDocument)) {}

CSingleDocTemplate::~CSingleDocTemplate() { CloseAllDocuments(); }

void CSingleDocTemplate::CloseAllDocuments() {
  // The window was created on the document, so it must go first.
  m_pFrame.reset();
  m_pDocument.reset();
}

CZUFEditorDoc* CSingleDocTemplate::OpenDocumentFile(const std::string* path) {
  bool madeDocument = false;
  if (!m_pDocument) {
    m_pDocument = m_makeDocument ? m_makeDocument() : std::make_unique<CZUFEditorDoc>();
    if (!m_pDocument) return nullptr;
    SetActiveDocument(m_pDocument.get());
    madeDocument = true;
  } else if (!m_pDocument->SaveModified()) {
    return nullptr;
  }
  CZUFEditorDoc* doc = m_pDocument.get();

  bool madeFrame = false;
  if (!m_pFrame) {
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->Create(doc)) {
      if (madeDocument) m_pDocument.reset();
      return nullptr;
    }
    m_pFrame = std::move(frame);
    madeFrame = true;
  }
  const auto dropMade = [&] {
    if (madeFrame) m_pFrame.reset();
    if (madeDocument && madeFrame) m_pDocument.reset();
  };

  if (!path) {
    if (!doc->OnNewDocument()) {
      dropMade();
      return nullptr;
    }
  } else {
    CWaitCursor wait;
    const BOOL wasModified = doc->IsModified();
    // Cleared so that the flag, after a failed load, tells whether the load touched the document.
    doc->SetModifiedFlag(FALSE);
    if (!doc->OnOpenDocument(*path)) {
      if (madeFrame) {
        dropMade();
      } else if (!doc->IsModified()) {
        // Edits the user chose not to save are still there, so they count as unsaved again.
        doc->SetModifiedFlag(wasModified);
      } else {
        doc->OnNewDocument();
      }
      return nullptr;
    }
  }
  if (madeFrame) m_pFrame->InitialUpdateActiveView();
  // Needed on each opening, as a reused window still shows the previous title.
  m_pFrame->UpdateFrameTitle(TRUE);
  return doc;
}
