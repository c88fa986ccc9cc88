// The photo-information dialog: the faces the localization file offers, the face selected at
// the start, the full-path box following the file-name box, and the round trip of the layout
// model's fields.
#include "dialogs/SetImageInfoDialog.h"

#include <QComboBox>

#include "layout/LayoutServices.h"
#include "tests/editor/PropertyDialogFixture.h"

namespace {

class SetImageInfoDialogTest : public PropertyDialogTest {};

// Gives the faces in list order. A missing list yields an empty vector, which the comparison then
// reports instead of a crash.
std::vector<std::string> Entries(CSetImageInfoDialog& d) {
  std::vector<std::string> out;
  auto* list = d.GetDlgItemAs<QComboBox>(CSetImageInfoDialog::kFontListId);
  for (int i = 0; list && i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
  return out;
}

// The marker text keeps a missing list apart from a list with nothing selected, which would give
// an empty string.
std::string Selected(CSetImageInfoDialog& d) {
  auto* list = d.GetDlgItemAs<QComboBox>(CSetImageInfoDialog::kFontListId);
  return list ? list->currentText().toStdString() : std::string("(no list)");
}

// The file names its keys in another order than the expected list, so the order has to come from
// the dialog's keys: Courier's face first, then the one Gothic and Helvetica share, then Roman's.
TEST_F(SetImageInfoDialogTest, FacesComeFromTheFiveKeysInOrderEachOnce) {
  WriteIni(
      "[DrawStringFont]\r\n"
      "Roman=IPAMincho\r\n"
      "Gothic=IPAPGothic\r\n"
      "Helvetica=IPAPGothic\r\n"
      "Courier=IPAGothic\r\n"
      "Other=IPAPMincho\r\n");
  CSetImageInfoDialog d;
  Open(d);
  // Mincho has no name and is skipped; Helvetica repeats Gothic's face; Other is no key of ours.
  EXPECT_EQ(Entries(d), (std::vector<std::string>{"IPAGothic", "IPAPGothic", "IPAMincho"}));
}

// No test from here on writes a localization file, so they count on the faces the fixture offers,
// with IPAGothic first and IPAPGothic under the key Gothic. A name may match as a face, in another
// case, as its Japanese name or as a key; with no match the first entry is taken, so the list does
// not open without a selection.
TEST_F(SetImageInfoDialogTest, TheFrameFaceIsSelectedAndAnUnknownOneSelectsTheFirst) {
  const struct {
    const char* why;
    const char* face;
    const char* selected;
  } cases[] = {
      {"a face of the list", "IPAPMincho", "IPAPMincho"},
      {"a face the file does not offer", "DejaVu Sans", "IPAGothic"},
      {"no face", "", "IPAGothic"},
      {"face names are found without regard to case", "ipapmincho", "IPAPMincho"},
      {"a face named in Japanese is the face of the list", "IPA P明朝", "IPAPMincho"},
      {"a key read from a file shows its face", "Gothic", "IPAPGothic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CSetImageInfoDialog d;
    d.m_strFontName = c.face;
    Open(d);
    EXPECT_EQ(Selected(d), c.selected);
  }
}

// The list shows its own spelling of a face, which may differ from the name the frame holds. OK
// may write the list's spelling just when another face was chosen; otherwise opening and
// confirming the dialog would alter a frame the user left alone.
TEST_F(SetImageInfoDialogTest, OkKeepsTheFramesNameOfTheFaceUnlessAnotherIsChosen) {
  const struct {
    const char* why;
    const char* face;
    const char* pick;  // null: the face shown at the start stays
    const char* result;
  } cases[] = {
      {"the Japanese name of the face shown", "IPA明朝", nullptr, "IPA明朝"},
      {"the same face picked again", "IPA明朝", "IPAMincho", "IPA明朝"},
      {"another face", "IPA明朝", "IPAPGothic", "IPAPGothic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ImageInfoDialogFields fields;
    fields.m_strFontName = c.face;
    CSetImageInfoDialog d;
    const int result = RunModal(
        d,
        [&] {
          EXPECT_EQ(Selected(d), "IPAMincho");
          if (c.pick) {
            auto* list = d.GetDlgItemAs<QComboBox>(CSetImageInfoDialog::kFontListId);
            // In the second case this is the index already current, so the selection does not move
            // and the frame's Japanese name must survive.
            list->setCurrentIndex(list->findText(QString::fromUtf8(c.pick)));
          }
          Click(d, IDOK);
        },
        [&] { return d.DoModal(&fields); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(fields.m_strFontName, c.result);
  }
}

// The key selects IPAPGothic in the list, but the field has to keep the word Gothic; writing the
// face back would replace the key by what it stands for in this localization file.
TEST_F(SetImageInfoDialogTest, OkKeepsTheKeyAFileGaveTheFrame) {
  ImageInfoDialogFields fields;
  fields.m_strFontName = "Gothic";
  CSetImageInfoDialog d;
  const int result = RunModal(
      d,
      [&] {
        EXPECT_EQ(Selected(d), "IPAPGothic");
        Click(d, IDOK);
      },
      [&] { return d.DoModal(&fields); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(fields.m_strFontName, "Gothic");
}

TEST_F(SetImageInfoDialogTest, FullPathIsOfferedOnlyWithTheFileName) {
  CSetImageInfoDialog d;
  d.m_bFileName = FALSE;
  Open(d);
  EXPECT_FALSE(Enabled(d, CSetImageInfoDialog::kFullPathId));
  Click(d, CSetImageInfoDialog::kFileNameId);
  // The click reaches the field at once, before any OK, and the state of the full-path box moves
  // with it.
  EXPECT_EQ(d.m_bFileName, TRUE);
  EXPECT_TRUE(Enabled(d, CSetImageInfoDialog::kFullPathId));
  Click(d, CSetImageInfoDialog::kFileNameId);
  EXPECT_FALSE(Enabled(d, CSetImageInfoDialog::kFullPathId));

  // A second dialog that starts with the file name on: the full-path box must be right from
  // opening, not just after a click.
  CSetImageInfoDialog shown;
  shown.m_bFileName = TRUE;
  Open(shown);
  EXPECT_TRUE(Enabled(shown, CSetImageInfoDialog::kFullPathId));
}

// A frame with some switches on and the others left at their defaults, so both states can be
// checked. Size 1 is the 10 button and size 0 the 8 button. The colour differs from the one the
// colour dialog answers, so a change shows.
ImageInfoDialogFields SomeFields() {
  ImageInfoDialogFields f;
  f.m_bDate = TRUE;
  f.m_bFNumber = TRUE;
  f.m_bCameraName = TRUE;
  f.m_bFileName = TRUE;
  f.m_strFontName = "IPAMincho";
  f.m_nFontSize = 1;
  f.m_crFont = 0x123456;
  return f;
}

TEST_F(SetImageInfoDialogTest, OkHandsTheChoicesBackAndCancelNothing) {
  const COLORREF red = 0x0000FF;
  // A pointer to the local is stored, so red has to live through both modal runs below.
  modal_.colourAnswer = &red;
  ImageInfoDialogFields fields = SomeFields();
  CSetImageInfoDialog d;
  const int result = RunModal(
      d,
      [&] {
        // Everything the frame had is shown.
        EXPECT_EQ(d.IsDlgButtonChecked(CSetImageInfoDialog::kDateId), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(CSetImageInfoDialog::kExposureId), BST_UNCHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(CSetImageInfoDialog::kSize10Id), BST_CHECKED);
        EXPECT_EQ(Selected(d), "IPAMincho");
        Click(d, CSetImageInfoDialog::kDateId);
        Click(d, CSetImageInfoDialog::kFlashId);
        // This click can work because SomeFields turns the file name on; otherwise the box would
        // be disabled.
        Click(d, CSetImageInfoDialog::kFullPathId);
        Click(d, CSetImageInfoDialog::kSize8Id);
        d.GetDlgItemAs<QComboBox>(CSetImageInfoDialog::kFontListId)->setCurrentIndex(0);
        Click(d, CSetImageInfoDialog::kColourId);
        Click(d, IDOK);
      },
      [&] { return d.DoModal(&fields); });
  EXPECT_EQ(result, IDOK);
  // The colour dialog must be opened with the frame's present colour. This is checked before the
  // second run, which clicks the colour button again.
  EXPECT_EQ(modal_.colourRequests, (std::vector<COLORREF>{0x123456}));
  EXPECT_EQ(fields.m_bDate, FALSE);
  EXPECT_EQ(fields.m_bFlash, TRUE);
  // Not touched in the steps, so it has to come back as it went in.
  EXPECT_EQ(fields.m_bFNumber, TRUE);
  EXPECT_EQ(fields.m_bFullPath, TRUE);
  EXPECT_EQ(fields.m_nFontSize, 0);
  EXPECT_EQ(fields.m_strFontName, "IPAGothic");
  EXPECT_EQ(fields.m_crFont, red);

  // Fresh fields and a fresh dialog, so nothing carries over from the first run. The colour dialog
  // answers red here as well, yet Cancel must leave both the date and the colour as they were.
  ImageInfoDialogFields kept = SomeFields();
  CSetImageInfoDialog cancelled;
  const int answer = RunModal(
      cancelled,
      [&] {
        Click(cancelled, CSetImageInfoDialog::kDateId);
        Click(cancelled, CSetImageInfoDialog::kColourId);
        Click(cancelled, IDCANCEL);
      },
      [&] { return cancelled.DoModal(&kept); });
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(kept.m_bDate, TRUE);
  EXPECT_EQ(kept.m_crFont, 0x123456u);
}

}  // namespace
