// The text item's dialog: the face and size lists' fall-backs when the user leaves them, the
// 128-byte text, the font handed back at OK (height at 96 dots per inch, the vertical face),
// the shadow and background buttons, and the swatches it paints.
#include "dialogs/StringItemFontDialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "dialogs/DataExchange.h"
#include "layout/LayoutServices.h"
#include "tests/editor/PropertyDialogFixture.h"

namespace {

LOGFONT Face(const char* face, LONG height) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  // lf is zeroed and one byte is left out of the copy, so the name ends with a zero even when face
  // is too long for the field.
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return lf;
}

class StringItemFontDialogTest : public PropertyDialogTest {
 protected:
  static QComboBox* List(CStringItemFontDialog& d, int id) { return d.GetDlgItemAs<QComboBox>(id); }
  // Replaces the list's text as typed and leaves the list.
  static void TypeAndLeave(CStringItemFontDialog& d, int id, const QString& text) {
    QComboBox* list = List(d, id);
    ASSERT_NE(list, nullptr);
    list->lineEdit()->clear();
    // Real key presses go through the edit's length limit, which cuts what is typed too long; the
    // size test counts on that.
    QTest::keyClicks(list->lineEdit(), text);
    Leave(d, id);
  }
  static void Leave(CStringItemFontDialog& d, int id) {
    // The event is sent straight to the list's widget and handled before sendEvent returns, so
    // leaving works without the window having the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d.GetDlgItemWidget(id), &out);
  }
  static std::string Text(CStringItemFontDialog& d, int id) {
    return List(d, id)->currentText().toStdString();
  }
  static std::string FaceOf(const LOGFONT& lf) { return lf.lfFaceName; }
};

TEST_F(StringItemFontDialogTest, AnUnknownTypedFaceBringsTheLastOneBack) {
  LOGFONT lf = Face("IPAMincho", -16);
  CStringItemFontDialog d(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
  Open(d);
  EXPECT_EQ(Text(d, CStringItemFontDialog::kFaceListId), "IPAMincho");

  // The refused name must not reach the font either: list text and LOGFONT both go back to
  // IPAMincho.
  TypeAndLeave(d, CStringItemFontDialog::kFaceListId, "No Such Face");
  EXPECT_EQ(Text(d, CStringItemFontDialog::kFaceListId), "IPAMincho");
  EXPECT_EQ(FaceOf(d.GetCurrentLogFont()), "IPAMincho");

  // A face of the list typed in another case is taken, with the list's spelling.
  TypeAndLeave(d, CStringItemFontDialog::kFaceListId, "ipapgothic");
  EXPECT_EQ(Text(d, CStringItemFontDialog::kFaceListId), "IPAPGothic");
  EXPECT_EQ(FaceOf(d.GetCurrentLogFont()), "IPAPGothic");
  EXPECT_EQ(d.m_strFaceText, "IPAPGothic");
  ASSERT_NE(d.GetSampleFont(), nullptr);
  EXPECT_EQ(d.GetSampleFont()->family(), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(d.GetSampleFont()->pointSize(), 9);
}

TEST_F(StringItemFontDialogTest, TheListNamesFacesAsFilesDoAndAJapaneseNameFindsItsFace) {
  LOGFONT lf = Face("IPAGothic", -16);
  CStringItemFontDialog d(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
  Open(d);
  QComboBox* list = List(d, CStringItemFontDialog::kFaceListId);
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  // Exactly one entry each: 0 would mean a missing face, 2 the same face listed twice under one
  // name.
  for (const char* face : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho"})
    EXPECT_EQ(entries.count(QString::fromUtf8(face)), 1) << face;
  for (const QString& entry : entries) {
    // Qt appends a foundry in brackets to a family name that more than one foundry supplies; the
    // list has to show the plain name.
    EXPECT_FALSE(entry.contains(QLatin1String(" ["))) << entry.toStdString();
    EXPECT_FALSE(entry.contains(QString::fromUtf8("ゴシック"))) << entry.toStdString();
  }

  // A face typed by its Japanese name (as the input method hands it over) is the list's face.
  list->lineEdit()->setText(QString::fromUtf8("IPA明朝"));
  Leave(d, CStringItemFontDialog::kFaceListId);
  EXPECT_EQ(Text(d, CStringItemFontDialog::kFaceListId), "IPAMincho");
  EXPECT_EQ(FaceOf(d.GetCurrentLogFont()), "IPAMincho");
  EXPECT_EQ(d.m_strFaceText, "IPAMincho");
}

TEST_F(StringItemFontDialogTest, AFaceMissingFromTheListOpensOnTheFirstFace) {
  LOGFONT lf = Face("No Such Face", -16);
  CStringItemFontDialog d(&lf, CF_SCREENFONTS);
  Open(d);
  const std::vector<std::string> faces = CStringItemFontDialog::AvailableFaces();
  ASSERT_FALSE(faces.empty());
  // With no entry to select, the first face is taken for the font as well, so the box and the
  // LOGFONT agree.
  EXPECT_EQ(Text(d, CStringItemFontDialog::kFaceListId), faces.front());
  EXPECT_EQ(FaceOf(d.GetCurrentLogFont()), faces.front());
}

TEST_F(StringItemFontDialogTest, SizesOutsideOneTo999BringTheLastSizeBack) {
  const struct {
    const char* why;
    const char* typed;
    bool overLimit;  // put in past the list's 3-character limit
    const char* shown;
    // Points times 96 / 72, rounded: 10 gives 13.33 and so -13, 999 gives exactly -1332, 100 gives
    // -133. Negative, as LOGFONT counts the character height without the internal leading that
    // way.
    LONG height;  // at 96 dots per inch
  } cases[] = {
      {"zero", "0", false, "10", -13},
      {"a negative size", "-5", false, "10", -13},
      {"not a number", "ab", false, "10", -13},
      {"past 999", "1000", true, "10", -13},
      {"a leading zero is dropped", "012", false, "12", -16},
      {"the largest size", "999", false, "999", -1332},
      {"typing stops at three characters", "1000", false, "100", -133},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    LOGFONT lf = Face("IPAGothic", -13);
    CStringItemFontDialog d(&lf, CF_SCREENFONTS);
    Open(d);
    // -13 is 9.75 points, shown as 10; every refused entry has to fall back to this.
    ASSERT_EQ(Text(d, CStringItemFontDialog::kSizeListId), "10");
    QLineEdit* edit = List(d, CStringItemFontDialog::kSizeListId)->lineEdit();
    EXPECT_EQ(edit->maxLength(), 3);
    if (c.overLimit) {
      // With the limit of 3 in place setText would cut "1000" to "100", a valid size, and the
      // check for more than 999 would never be met.
      edit->setMaxLength(8);
      edit->setText(QString::fromUtf8(c.typed));
      Leave(d, CStringItemFontDialog::kSizeListId);
    } else {
      TypeAndLeave(d, CStringItemFontDialog::kSizeListId, QString::fromUtf8(c.typed));
    }
    EXPECT_EQ(Text(d, CStringItemFontDialog::kSizeListId), c.shown);
    // Member, box and font height are compared together, since a size refused in one and taken in
    // another would hand back a font the user did not see.
    EXPECT_EQ(d.m_strSizeText, c.shown);
    EXPECT_EQ(d.GetCurrentLogFont().lfHeight, c.height);
  }
}

// Full-width digits pasted into the size (or committed by an input method) are the digits they
// stand for: the box shows them narrowed and leaving it takes that size, never the old one
// behind a number shown.
TEST_F(StringItemFontDialogTest, FullWidthDigitsPastedIntoTheSizeAreTaken) {
  const struct {
    const char* why;
    const char* pasted;
    // Digits as the box shows them; the height follows as points times 96 / 72, rounded: 20 gives
    // 26.67 and so -27, 120 gives -160.
    const char* shown;
    LONG height;  // at 96 dots per inch
  } cases[] = {
      {"full-width", "２０", "20", -27},
      {"full-width and plain mixed", "2４", "24", -32},
      {"full-width over the limit stops at three", "１２０００", "120", -160},
      {"plain as before", "36", "36", -48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    LOGFONT lf = Face("IPAGothic", -13);
    CStringItemFontDialog d(&lf, CF_SCREENFONTS);
    Open(d);
    QLineEdit* edit = List(d, CStringItemFontDialog::kSizeListId)->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selecting all makes the paste replace the old size; otherwise the 10 would stay and fill two
    // of the three places.
    edit->selectAll();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Checked before the box is left: the digits are narrowed as they go in, not at the focus
    // change.
    EXPECT_EQ(edit->text().toStdString(), c.shown);
    // An input method that commits all the same gives the same.
    edit->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(c.pasted));
    // The commit string takes the place of the selection and passes by the key events, a second
    // way in that must end in the same text.
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(edit->text().toStdString(), c.shown) << "from the input method";
    Leave(d, CStringItemFontDialog::kSizeListId);
    EXPECT_EQ(Text(d, CStringItemFontDialog::kSizeListId), c.shown);
    EXPECT_EQ(d.GetCurrentLogFont().lfHeight, c.height);
  }
}

TEST_F(StringItemFontDialogTest, TheTextHoldsAtMost128BytesOfCodePage932) {
  LOGFONT lf = Face("IPAGothic", -16);
  CStringItemFontDialog d(&lf, CF_SCREENFONTS);
  d.m_strText = "x";
  Open(d);
  auto* edit = d.GetDlgItemAs<QLineEdit>(CStringItemFontDialog::kTextId);
  ASSERT_NE(edit, nullptr);
  const QString full = QString(64, QChar(0x3042));  // 64 double-byte characters: 128 bytes

  edit->setText(full);
  EXPECT_EQ(Cp932ByteCount(d.m_strText), 128);
  // Moves the caret to the end without selecting; with a selection the key would replace text and
  // stay under the limit.
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_A);  // the 129th byte
  EXPECT_EQ(edit->text(), full);
  EXPECT_EQ(Cp932ByteCount(d.m_strText), 128);

  // In the middle, the character just typed before the caret goes.
  edit->setText(QString(63, QChar(0x3042)) + "ab");
  edit->setCursorPosition(10);
  // 63 double-byte characters and "ab" are 126 + 2 = 128 bytes; the new one makes 130. Cutting the
  // end would also give 128, but lose "ab" and keep the insertion, so the text and the caret at 10
  // show which one went.
  edit->insert(QString(QChar(0x3044)));
  EXPECT_EQ(edit->text(), QString(63, QChar(0x3042)) + "ab");
  EXPECT_EQ(edit->cursorPosition(), 10);

  // An empty text cannot be confirmed.
  EXPECT_TRUE(Enabled(d, IDOK));
  edit->clear();
  EXPECT_FALSE(Enabled(d, IDOK));
  edit->setText("y");
  EXPECT_TRUE(Enabled(d, IDOK));
}

// One modal run on the layout model's fields, confirmed with OK after during.
int RunOnFields(StringFontDialogFields* fields, const std::function<void(CStringItemFontDialog&)>& during) {
  CStringItemFontDialog d(&fields->m_lfInitial, fields->m_dwFlags);
  // Queued before DoModal blocks and run by its event loop. With d as the context the call is
  // dropped if the dialog is gone.
  QTimer::singleShot(0, &d, [&] {
    during(d);
    // during may have closed the dialog itself, so OK is pressed only on one still open.
    if (d.isVisible()) d.OnOK();
    // An OK that was refused leaves the dialog open; without this cancel DoModal would never
    // return and the test would hang.
    if (d.isVisible()) d.EndDialog(IDCANCEL);
  });
  return d.DoModal(fields);
}

TEST_F(StringItemFontDialogTest, OkHandsTheFontBackAt96DotsPerInch) {
  const struct {
    const char* why;
    int dpi;
    LONG height;
    // The height times 96 / dpi, with the fraction dropped: 16 * 96 / 120 = 12.8 gives 12, while
    // 30 * 96 / 144 is exactly 20.
    LONG result;
  } cases[] = {
      {"at 96 dpi the height stays", 96, -16, -16},
      {"at 120 dpi -16 becomes -12 (integer division)", 120, -16, -12},
      {"at 144 dpi -30 becomes -20", 144, -30, -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    modal_.resolution = SIZE{c.dpi, c.dpi};
    StringFontDialogFields fields;
    fields.m_lfInitial = Face("IPAGothic", c.height);
    fields.m_dwFlags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    fields.m_strText = "abc";
    EXPECT_EQ(RunOnFields(&fields, [](CStringItemFontDialog&) {}), IDOK);
    EXPECT_EQ(fields.m_lfResult.lfHeight, c.result);
    EXPECT_EQ(FaceOf(fields.m_lfResult), "IPAGothic");
  }
}

TEST_F(StringItemFontDialogTest, VerticalWritingTakesTheVerticalFaceWhereOneExists) {
  const struct {
    const char* why;
    const char* face;
    BOOL vertical;
    // The leading @ is how Windows names a font's vertical form. Where no such face exists the
    // plain name comes back, though m_bVertical stays TRUE.
    const char* result;
  } cases[] = {
      {"a Japanese face has its vertical form", "IPAGothic", TRUE, "@IPAGothic"},
      {"a face without one keeps its name", "DejaVu Sans", TRUE, "DejaVu Sans"},
      {"horizontal writing keeps the face", "IPAMincho", FALSE, "IPAMincho"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    StringFontDialogFields fields;
    fields.m_lfInitial = Face(c.face, -16);
    fields.m_strText = "abc";
    fields.m_bVertical = c.vertical;
    EXPECT_EQ(RunOnFields(&fields, [](CStringItemFontDialog&) {}), IDOK);
    EXPECT_EQ(FaceOf(fields.m_lfResult), c.result);
    EXPECT_EQ(fields.m_bVertical, c.vertical);
  }
}

TEST_F(StringItemFontDialogTest, TheFieldsRoundTripAndTheOptionButtonsFollowTheirBoxes) {
  // A COLORREF holds its bytes as 0x00BBGGRR, so this is blue and not red. The fake is given its
  // address, so the variable has to outlive the run.
  const COLORREF blue = 0xFF0000;
  modal_.colourAnswer = &blue;
  StringFontDialogFields fields;
  fields.m_lfInitial = Face("IPAGothic", -16);
  fields.m_strText = "before";
  fields.m_crText = 0x010203;
  fields.m_crBackground = 0x0A0B0C;
  fields.m_bShadow = TRUE;
  fields.m_ptShadowOffset = POINT{10, -5};
  const int result = RunOnFields(&fields, [&](CStringItemFontDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(CStringItemFontDialog::kTextId), "before");
    EXPECT_TRUE(Enabled(d, CStringItemFontDialog::kShadowSettingsId));
    EXPECT_FALSE(Enabled(d, CStringItemFontDialog::kBackgroundColourId));
    // Each click turns its box over: the shadow goes from on to off, the background from off to
    // on, and the button beside each follows at once.
    Click(d, CStringItemFontDialog::kShadowId);
    Click(d, CStringItemFontDialog::kBackgroundId);
    EXPECT_FALSE(Enabled(d, CStringItemFontDialog::kShadowSettingsId));
    EXPECT_TRUE(Enabled(d, CStringItemFontDialog::kBackgroundColourId));
    Click(d, CStringItemFontDialog::kBackgroundColourId);
    d.GetDlgItemAs<QLineEdit>(CStringItemFontDialog::kTextId)->setText("after");
  });
  EXPECT_EQ(result, IDOK);
  // One request, opened on the background colour from the fields: the chooser starts from the
  // present colour.
  EXPECT_EQ(modal_.colourRequests, (std::vector<COLORREF>{0x0A0B0C}));
  EXPECT_EQ(fields.m_strText, "after");
  EXPECT_EQ(fields.m_bShadow, FALSE);
  EXPECT_EQ(fields.m_bBackground, TRUE);
  EXPECT_EQ(fields.m_crBackground, blue);
  EXPECT_EQ(fields.m_crText, 0x010203u);
  // The offset comes back although the shadow was switched off, so switching it on again later
  // finds it.
  EXPECT_EQ(fields.m_ptShadowOffset.x, 10);
  EXPECT_EQ(fields.m_ptShadowOffset.y, -5);
}

TEST_F(StringItemFontDialogTest, TheSwatchesShowTheirColours) {
  LOGFONT lf = Face("IPAGothic", -16);
  CStringItemFontDialog d(&lf, CF_SCREENFONTS);
  d.m_strText = "x";
  // Three colours that differ in every channel, so two swatches mixed up cannot pass.
  d.m_crText = RGB(200, 10, 20);
  d.m_crShadow = RGB(5, 150, 60);
  d.m_crBackground = RGB(30, 40, 250);
  Open(d);
  const QImage shot = d.grab().toImage();
  const struct {
    int id;
    COLORREF colour;
  } swatches[] = {{CStringItemFontDialog::kTextSwatchId, d.m_crText},
                  {CStringItemFontDialog::kShadowSwatchId, d.m_crShadow},
                  {CStringItemFontDialog::kBackgroundSwatchId, d.m_crBackground}};
  for (const auto& s : swatches) {
    SCOPED_TRACE(s.id);
    const QPoint middle = d.GetDlgItemWidget(s.id)->geometry().center();
    EXPECT_EQ(shot.pixelColor(middle), QColor(GetRValue(s.colour), GetGValue(s.colour), GetBValue(s.colour)));
  }
}

// The sample shows its text whole at every size: a small one as it is, one larger than the
// box made smaller to fit, never cut at the box's edges.
TEST_F(StringItemFontDialogTest, TheSampleShowsItsTextWholeInsideItsBox) {
  const struct {
    const char* why;
    LONG height;
  } cases[] = {{"9 points", -12}, {"48 points", -64}, {"150 points", -200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    LOGFONT lf = Face("IPAGothic", c.height);
    CStringItemFontDialog d(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
    d.m_crText = RGB(200, 10, 20);
    Open(d);
    const QImage shot = d.grab().toImage();
    // geometry() counts in logical pixels and the picture in device pixels; at a ratio of 2 a box
    // starting at 10 has its inside start at (10 + 2) * 2 = 24.
    const qreal ratio = shot.devicePixelRatio();
    const QRect box = d.GetDlgItemWidget(CStringItemFontDialog::kSampleId)->geometry();
    // The inside of the sunken frame, in the picture's pixels.
    const QRect in(qRound((box.left() + 2) * ratio), qRound((box.top() + 2) * ratio),
                   qRound((box.width() - 3) * ratio), qRound((box.height() - 4) * ratio));
    const auto inked = [&](int x, int y) {
      const QColor p = shot.pixelColor(x, y);
      // Near the text colour 200, 10, 20. An edge pixel blended half with white has a green of
      // about 132 and is not counted, so the bounds follow the solid strokes.
      return p.red() > 120 && p.green() < 90 && p.blue() < 90;
    };
    // The bounds start turned inside out, each at the opposite edge, so the first inked pixel sets
    // all four.
    int ink = 0, left = in.right(), right = in.left(), top = in.bottom(), bottom = in.top();
    for (int y = in.top(); y <= in.bottom(); ++y)
      for (int x = in.left(); x <= in.right(); ++x)
        if (inked(x, y)) {
          ++ink;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    // Without ink the bounds keep their starting values and all four edge checks would pass, so
    // this one has to stop the test.
    ASSERT_GT(ink, 20) << "no text in the sample";
    // The text keeps clear of every edge of the inside.
    EXPECT_GT(left, in.left()) << "cut on the left";
    EXPECT_LT(right, in.right()) << "cut on the right";
    EXPECT_GT(top, in.top()) << "cut at the top";
    EXPECT_LT(bottom, in.bottom()) << "cut at the bottom";
    // And centred in it, within a pixel or two of rounding.
    EXPECT_LE(std::abs((left - in.left()) - (in.right() - right)), 3 * ratio);
  }
}

// The text goes into the frame file: a character it cannot hold is refused at OK by name, the
// dialog stays open with the text as typed, and what it can hold is handed back.
TEST_F(StringItemFontDialogTest, ACharacterTheFrameFileCannotHoldIsRefusedAtOkByName) {
  const struct {
    const char* why;
    const char* text;
    // Null for a text that is taken. Otherwise the character expected in the box and as the
    // selection: the first one refused, when there are two.
    const char* refused;
    const char* code;
  } cases[] = {
      {"camera picked for shashin", "写真📷", "📷", "U+1F4F7"},
      {"outside the code page", "𠮷", "𠮷", "U+20BB7"},
      {"the first of two", "😀 and 📷", "😀", "U+1F600"},
      {"wave dash", "1〜2", nullptr, nullptr},
      {"yen sign", "¥100", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    modal_.boxes.clear();
    StringFontDialogFields fields;
    fields.m_lfInitial = Face("IPAGothic", -16);
    fields.m_dwFlags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    fields.m_strText = "old";
    bool stayed = false;
    std::string shown, selected;
    const int result = RunOnFields(&fields, [&](CStringItemFontDialog& d) {
      auto* edit = d.GetDlgItemAs<QLineEdit>(CStringItemFontDialog::kTextId);
      ASSERT_NE(edit, nullptr);
      edit->selectAll();
      edit->insert(QString::fromUtf8(c.text));
      d.OnOK();
      stayed = d.isVisible();
      shown = edit->text().toStdString();
      selected = edit->selectedText().toStdString();
      // Closed here, because RunOnFields presses OK on a dialog still open and a second refusal
      // would put a second box on record.
      if (stayed) d.EndDialog(IDCANCEL);
    });
    if (!c.refused) {
      EXPECT_EQ(result, IDOK);
      EXPECT_FALSE(stayed);
      EXPECT_EQ(fields.m_strText, c.text);
      EXPECT_TRUE(modal_.boxes.empty());
      continue;
    }
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shown, c.text);
    EXPECT_EQ(selected, c.refused);
    ASSERT_EQ(modal_.boxes.size(), 1u);
    EXPECT_EQ(modal_.boxes[0].textId, 333);
    EXPECT_NE(modal_.boxes[0].text.find(std::string("「") + c.refused + "」"), std::string::npos)
        << modal_.boxes[0].text;
    EXPECT_NE(modal_.boxes[0].text.find(c.code), std::string::npos) << modal_.boxes[0].text;
    EXPECT_NE(result, IDOK);
    // The refused text was never written to the fields: they keep what they held before the run.
    EXPECT_EQ(fields.m_strText, "old");
  }
}

}  // namespace
