/*
 * Plays a user at the header dialog: each test sets up a FakeDocument, opens the dialog through
 * the fixture, types into its fields and mostly ends with a click on OK. The outcome is read from
 * the dialog's own state, the calls the document recorded and the message boxes gathered in
 * modal_. Texts the document should already hold are set before Open, because the fields are
 * expected to show them from the start. A refusal has to leave all three in step: one box, the
 * dialog still visible and no call on the document.
 */
#include "dialogs/HeaderInfoDialog.h"

#include <vector>

#include "tests/editor/DocumentDialogFixture.h"
#include "tests/editor/FakeDocument.h"

namespace {

class HeaderInfoDialogTest : public DocumentDialogTest {};

// The title alone decides whether OK is enabled: a filled author and comment do not enable it, one
// character in the title does, and emptying the title disables it again. Typing by itself reaches
// the document with no call.
TEST_F(HeaderInfoDialogTest, OpensWithTheDocumentTextsAndNeedsATitle) {
  FakeDocument doc;
  // The qualified call runs the base class's setter directly, so this preparation leaves no entry
  // in doc.calls, which must still be empty at the end.
  ASSERT_TRUE(doc.CZUFEditorDoc::SetLayoutAuthor("作者"));
  ASSERT_TRUE(doc.CZUFEditorDoc::SetLayoutComment("メモ"));
  CHeaderInfoDialog d;
  Open(d);
  EXPECT_EQ(d.GetDlgItemText(CHeaderInfoDialog::kAuthorId), "作者");
  EXPECT_EQ(d.GetDlgItemText(CHeaderInfoDialog::kCommentId), "メモ");
  EXPECT_EQ(d.GetDlgItemText(CHeaderInfoDialog::kTitleId), "");
  EXPECT_FALSE(Enabled(d, IDOK));
  Type(d, CHeaderInfoDialog::kTitleId, "旅");
  EXPECT_TRUE(Enabled(d, IDOK));
  Type(d, CHeaderInfoDialog::kTitleId, "");
  EXPECT_FALSE(Enabled(d, IDOK));
  EXPECT_TRUE(doc.calls.empty());
}

// The whole vector is compared, so the order counts too: a mark set before the last text, or set
// twice, fails here.
TEST_F(HeaderInfoDialogTest, OkWritesTheThreeTextsThenMarksTheDocument) {
  FakeDocument doc;
  ASSERT_TRUE(doc.CZUFEditorDoc::SetLayoutTitle("old"));
  CHeaderInfoDialog d;
  Open(d);
  EXPECT_TRUE(Enabled(d, IDOK));
  Type(d, CHeaderInfoDialog::kAuthorId, "A");
  Type(d, CHeaderInfoDialog::kCommentId, "C");
  Type(d, CHeaderInfoDialog::kTitleId, "T");
  Click(d, IDOK);
  EXPECT_EQ(d.result(), IDOK);
  EXPECT_EQ(doc.calls, (std::vector<std::string>{"author A", "comment C", "title T", "modified"}));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(modal_.boxes.empty());
}

// Each field is tried in turn because the texts are written one after another: a quote found only
// at the title would come too late if author and comment had already gone to the document.
TEST_F(HeaderInfoDialogTest, ADoubleQuoteInAnyTextIsRefusedAndNothingIsWritten) {
  const struct {
    const char* why;
    int id;
  } fields[] = {{"author", CHeaderInfoDialog::kAuthorId},
                {"title", CHeaderInfoDialog::kTitleId},
                {"comment", CHeaderInfoDialog::kCommentId}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.why);
    FakeDocument doc;
    // With a title present OK is enabled, so the click also counts in the turns that type into
    // another field.
    ASSERT_TRUE(doc.CZUFEditorDoc::SetLayoutTitle("T"));
    // The fixture's boxes outlive one turn of the loop; without the clearing, boxes[0] would still
    // be the previous field's.
    modal_.boxes.clear();
    CHeaderInfoDialog d;
    Open(d);
    Type(d, f.id, "say \"hi\"");
    Click(d, IDOK);
    EXPECT_EQ(BoxIds(), std::vector<int>{182});
    EXPECT_EQ(modal_.boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(doc.calls.empty());
    EXPECT_EQ(doc.GetLayoutTitle(), "T");
    EXPECT_FALSE(doc.IsModified());
  }
}

TEST_F(HeaderInfoDialogTest, TextsStopAt128CodePageBytes) {
  FakeDocument doc;
  CHeaderInfoDialog d;
  Open(d);
  // 64 double-byte characters fill the limit; one more is not taken; in the place of the last
  // one, two single bytes fit and three do not.
  std::string title;
  // The limit counts code page bytes: 64 characters of two bytes make 128, though the same text
  // takes 192 bytes in this UTF-8 string.
  for (int i = 0; i < 64; ++i) title += "写";
  Type(d, CHeaderInfoDialog::kTitleId, title.c_str());
  auto* edit = d.GetDlgItemAs<QLineEdit>(CHeaderInfoDialog::kTitleId);
  edit->end(false);
  edit->insert(QString::fromUtf8("真"));
  EXPECT_EQ(d.GetDlgItemText(CHeaderInfoDialog::kTitleId), title);
  edit->backspace();
  edit->insert(QStringLiteral("abc"));
  // 63 characters hold 126 bytes, so "abc" would reach 129 and is dropped whole, not cut down to
  // "ab". The 3 in 63 * 3 is the UTF-8 length of one such character.
  EXPECT_EQ(d.GetDlgItemText(CHeaderInfoDialog::kTitleId), title.substr(0, 63 * 3));
  edit->insert(QStringLiteral("ab"));
  title = title.substr(0, 63 * 3) + "ab";
  Click(d, IDOK);
  EXPECT_EQ(d.result(), IDOK);
  EXPECT_EQ(doc.GetLayoutTitle(), title);
}

// A text the frame file cannot hold is refused at OK by the name of its character, and the
// dialog stays open with the text as typed; what the file can hold is taken.
TEST_F(HeaderInfoDialogTest, ACharacterTheFrameFileCannotHoldIsRefusedByName) {
  const struct {
    const char* why;
    int id;
    const char* text;
    const char* refused;  // the character the message names; null when the text is taken
    const char* code;
  } cases[] = {
      {"camera in the title", CHeaderInfoDialog::kTitleId, "旅の写真📷", "📷", "U+1F4F7"},
      {"outside the code page in the author", CHeaderInfoDialog::kAuthorId, "𠮷野", "𠮷", "U+20BB7"},
      {"second of two in the comment", CHeaderInfoDialog::kCommentId, "a🙂b📷", "🙂", "U+1F642"},
      {"accented letter in the comment", CHeaderInfoDialog::kCommentId, "café", "é", "U+00E9"},
      {"wave dash is held as its twin", CHeaderInfoDialog::kCommentId, "1〜2", nullptr, nullptr},
      {"circled digit of the code page", CHeaderInfoDialog::kAuthorId, "①②", nullptr, nullptr},
  };
  // The seeded title keeps OK enabled while another field is tested. A null refused marks a text
  // that must pass without a box; in "a🙂b📷" two characters are unfit and the first is the one
  // named.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeDocument doc;
    ASSERT_TRUE(doc.CZUFEditorDoc::SetLayoutTitle("T"));
    modal_.boxes.clear();
    CHeaderInfoDialog d;
    Open(d);
    Type(d, c.id, c.text);
    Click(d, IDOK);
    if (!c.refused) {
      EXPECT_TRUE(modal_.boxes.empty());
      EXPECT_EQ(d.result(), IDOK);
      continue;
    }
    EXPECT_EQ(BoxIds(), std::vector<int>{333});
    ASSERT_FALSE(modal_.boxes.empty());
    EXPECT_NE(modal_.boxes[0].text.find(std::string("「") + c.refused + "」"), std::string::npos)
        << modal_.boxes[0].text;
    EXPECT_NE(modal_.boxes[0].text.find(c.code), std::string::npos) << modal_.boxes[0].text;
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.GetDlgItemText(c.id), c.text);
    auto* edit = d.GetDlgItemAs<QLineEdit>(c.id);
    // The offending character is left selected. A camera is two UTF-16 units in the edit, so a
    // selection of only one of them would not compare equal.
    EXPECT_EQ(edit->selectedText().toStdString(), c.refused);
    EXPECT_TRUE(doc.calls.empty());
    EXPECT_EQ(doc.GetLayoutTitle(), "T");
  }
}

}  // namespace
