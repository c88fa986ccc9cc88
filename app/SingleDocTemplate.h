#pragma once
// The program's one document template: one document, shown in one main window with one view.
// Opening a file or making a new document reuses the document; the main window is made by the
// first opening. When an opening fails, a main window made by it goes again (with a document
// made by it); otherwise a document the failed load left untouched gets its previous modified
// flag back, and one the load changed (it says so by being modified) becomes a new document.
#include <functional>
#include <memory>
#include <string>

class CMainFrame;
class CZUFEditorDoc;

class CSingleDocTemplate {
 public:
  static constexpr int kResourceId = 128;
  using DocumentMaker = std::function<std::unique_ptr<CZUFEditorDoc>()>;

  // makeDocument: null makes a CZUFEditorDoc.
  explicit CSingleDocTemplate(DocumentMaker makeDocument = nullptr);
  ~CSingleDocTemplate();
  CSingleDocTemplate(const CSingleDocTemplate&) = delete;
  CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

  // The file at path (Windows form), or a new document for null; the document, or null on
  // failure. A document with changes is first asked whether to save them; a refusal fails.
  CZUFEditorDoc* OpenDocumentFile(const std::string* path);

  CZUFEditorDoc* GetDocument() const { return m_pDocument.get(); }
  CMainFrame* GetFrame() const { return m_pFrame.get(); }
  // The main window goes, then the document.
  void CloseAllDocuments();

 private:
  DocumentMaker m_makeDocument;
  std::unique_ptr<CZUFEditorDoc> m_pDocument;
  std::unique_ptr<CMainFrame> m_pFrame;
};
