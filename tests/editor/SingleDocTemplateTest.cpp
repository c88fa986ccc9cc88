// The document template's openings and what a failed one leaves.
#include "app/SingleDocTemplate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/ZUFEditorDoc.h"
#include "tests/editor/StartupFixture.h"

namespace {

// Opens as the test says: succeeds or fails, and a failed load may leave the document changed.
class ScriptedDocument : public CZUFEditorDoc {
 public:
  BOOL OnOpenDocument(const std::string& path) override {
    opened.push_back(path);
    // The failing path alone touches the modified flag, and just when failureChanges asks for it,
    // so a test can tell the load's change from one made before.
    if (openSucceeds) return TRUE;
    if (failureChanges) SetModifiedFlag(TRUE);
    return FALSE;
  }
  BOOL OnNewDocument() override {
    ++newDocuments;
    SetModifiedFlag(FALSE);
    return TRUE;
  }
  // Answers for the user without a box: TRUE lets the open go on, FALSE keeps the changed
  // document. Each call is counted.
  BOOL SaveModified() override {
    ++questions;
    return mayReplace;
  }
  bool openSucceeds = false;
  bool failureChanges = false;
  BOOL mayReplace = TRUE;
  std::vector<std::string> opened;
  int newDocuments = 0;
  int questions = 0;
};

}  // namespace

using DocTemplate = StartupFixture;

TEST_F(DocTemplate, AFailedOpenKeepsOrRenewsTheDocument) {
  const struct {
    const char* why;
    BOOL modifiedBefore;
    bool failureChanges;
    BOOL mayReplace;
    bool opened;
    // In the third row the load sets the flag and the renewal's OnNewDocument clears it again,
    // hence FALSE with one more new document.
    BOOL modifiedAfter;
    int newDocuments;  // after the first new one
  } cases[] = {
      {"an untouched document gets its changed flag back", TRUE, false, TRUE, true, TRUE, 0},
      {"an untouched unchanged document stays unchanged", FALSE, false, TRUE, true, FALSE, 0},
      {"a document the load changed becomes a new one", FALSE, true, TRUE, true, FALSE, 1},
      {"keeping the changes stops the open", TRUE, false, FALSE, false, TRUE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedDocument* doc = nullptr;
    CSingleDocTemplate docTemplate([&doc] {
      auto made = std::make_unique<ScriptedDocument>();
      // The raw pointer is taken before the move, which empties made; the template then owns the
      // document, so doc is good while docTemplate lives.
      doc = made.get();
      return std::unique_ptr<CZUFEditorDoc>(std::move(made));
    });
    ASSERT_EQ(docTemplate.OpenDocumentFile(nullptr), doc);
    ASSERT_NE(docTemplate.GetFrame(), nullptr);
    EXPECT_EQ(doc->newDocuments, 1);
    // Scripted after the first opening, because OnNewDocument clears the modified flag and would
    // undo the row's starting state.
    doc->failureChanges = c.failureChanges;
    doc->mayReplace = c.mayReplace;
    doc->SetModifiedFlag(c.modifiedBefore);
    const std::string path = "Z:\\frames\\a.zuk";
    EXPECT_EQ(docTemplate.OpenDocumentFile(&path), nullptr);
    EXPECT_EQ(doc->opened.size(), c.opened ? 1u : 0u);
    // Counted over both openings: the new document and the failed file ask once between them, even
    // where the answer is no.
    EXPECT_EQ(doc->questions, 1);
    EXPECT_EQ(doc->IsModified(), c.modifiedAfter);
    EXPECT_EQ(doc->newDocuments, 1 + c.newDocuments);
    // The window made by the first opening stays.
    EXPECT_NE(docTemplate.GetFrame(), nullptr);
    EXPECT_EQ(docTemplate.GetDocument(), doc);
  }
}

TEST_F(DocTemplate, AFailedFirstOpenTakesItsWindowAndDocumentAway) {
  int made = 0;
  CSingleDocTemplate docTemplate([&made] {
    ++made;
    return std::unique_ptr<CZUFEditorDoc>(new ScriptedDocument);
  });
  const std::string path = "Z:\\frames\\a.zuk";
  // A ScriptedDocument fails its opens by default, and here no earlier document stands behind the
  // failure.
  EXPECT_EQ(docTemplate.OpenDocumentFile(&path), nullptr);
  EXPECT_EQ(docTemplate.GetFrame(), nullptr);
  EXPECT_EQ(docTemplate.GetDocument(), nullptr);
  EXPECT_EQ(GetMainFrame(), nullptr);
  // The new document after it gets a window of its own.
  ASSERT_NE(docTemplate.OpenDocumentFile(nullptr), nullptr);
  // Two documents made: the failed one was given up, not kept for the second opening.
  EXPECT_EQ(made, 2);
  EXPECT_EQ(GetMainFrame(), docTemplate.GetFrame());
}
