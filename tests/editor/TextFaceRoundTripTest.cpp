// A text's face through the text dialog, a save and an open, under the locale the suite runs in
// (it runs under C and under ja_JP.UTF-8, where the toolkit names faces in Japanese): every face
// the dialog offers is kept by OK and comes back from the file, a face the user picks is the
// one stored, and a face named in Japanese keeps that name. No opening reports a substitution.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include "app/AppLayoutServices.h"
#include "dialogs/StringItemFontDialog.h"
#include "layout/LayoutManager.h"
#include "layout/StringItem.h"
#include "platform/gdi/FontFaces.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

constexpr int kFontSubstituted = 208;
// A document script holds at most 20 pictures and texts.
constexpr std::size_t kTextsPerFile = 10;

std::string FaceOf(const CStringItem* item) {
  LOGFONT lf;
  EXPECT_TRUE(item->GetLogFont(&lf));
  return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
}

class TextFaceRoundTrip : public PictureDocumentFixture {
 protected:
  TextFaceRoundTrip() : previousLayout_(GetLayoutServices()) { SetLayoutServices(&layout_); }
  ~TextFaceRoundTrip() override { SetLayoutServices(previousLayout_); }

  CStringItem* AddText(const std::string& text, const std::string& face, int row) {
    auto item = std::make_unique<CStringItem>();
    const RECT r{100, 100 + 300 * row, 2000, 350 + 300 * row};
    item->SetRect(&r);
    item->SetText(text);
    LOGFONT lf{};
    lf.lfHeight = -40;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    EXPECT_TRUE(item->SetLogFont(&lf));
    item->SetHidden(FALSE);
    CStringItem* raw = item.get();
    EXPECT_TRUE(Layout()->AddItem(0, item.release()));
    return raw;
  }

  // The text command with the real dialog: during runs once it is up, then OK is pressed.
  void EditWithDialog(CStringItem* item, const std::function<void(CStringItemFontDialog&)>& during) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<CStringItemFontDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      during(*dialog);
      ran = true;
      if (QWidget* ok = dialog->GetDlgItemWidget(IDOK); ok && dialog->isVisible())
        QTest::mouseClick(ok, Qt::LeftButton);
      if (dialog->isVisible()) dialog->EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(Layout()->EditString(item));
    EXPECT_TRUE(ran);
  }

  static std::string ListedFace(CStringItemFontDialog& d) {
    return d.GetDlgItemAs<QComboBox>(CStringItemFontDialog::kFaceListId)->currentText().toStdString();
  }

  // Saves, clears and opens again; the faces of the texts read back, by their text.
  std::map<std::string, std::string> SaveAndReopen(const std::string& name) {
    std::map<std::string, std::string> faces;
    const std::string path = TestPath(name);
    EXPECT_TRUE(Doc()->OnSaveDocument(path));
    Layout()->Clear();
    EXPECT_TRUE(Doc()->OnOpenDocument(path));
    for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i)
      if (auto* text = dynamic_cast<CStringItem*>(item)) faces[text->GetText()] = FaceOf(text);
    return faces;
  }

 private:
  AppLayoutServices layout_;
  LayoutServices* previousLayout_;
};

}  // namespace

TEST_F(TextFaceRoundTrip, EveryOfferedFaceIsKeptByTheDialogAndComesBackFromTheFile) {
  const std::vector<std::string> offered = CStringItemFontDialog::AvailableFaces();
  ASSERT_FALSE(offered.empty());
  for (std::size_t first = 0; first < offered.size(); first += kTextsPerFile) {
    Layout()->Clear();
    std::map<std::string, std::string> expected;
    for (std::size_t i = first; i < offered.size() && i < first + kTextsPerFile; ++i) {
      const std::string& face = offered[i];
      SCOPED_TRACE(face);
      const std::string text = "face " + std::to_string(i);
      CStringItem* item = AddText(text, face, static_cast<int>(i - first));
      EditWithDialog(item, [&](CStringItemFontDialog& d) { EXPECT_EQ(ListedFace(d), face); });
      EXPECT_EQ(FaceOf(item), face);
      expected[text] = face;
    }
    EXPECT_EQ(SaveAndReopen("faces" + std::to_string(first) + ".zuk"), expected);
    EXPECT_EQ(BoxIds(), std::vector<int>{});
  }
}

TEST_F(TextFaceRoundTrip, APickedFaceIsStoredByItsListedNameAndAJapaneseNameIsKept) {
  ASSERT_NE(FindFontFace("IPA明朝"), nullptr) << "the Japanese fonts are installed";
  // The user picks the Mincho face from the list for a Gothic text.
  CStringItem* picked = AddText("picked", "IPAGothic", 0);
  EditWithDialog(picked, [&](CStringItemFontDialog& d) {
    auto* list = d.GetDlgItemAs<QComboBox>(CStringItemFontDialog::kFaceListId);
    const int row = list->findText(QStringLiteral("IPAMincho"));
    ASSERT_GE(row, 0);
    list->setCurrentIndex(row);
    emit list->activated(row);
  });
  EXPECT_EQ(FaceOf(picked), "IPAMincho");

  // Files from a Japanese desktop may name a face in Japanese: the dialog shows that face, and
  // OK, the save and the open keep the name as written.
  CStringItem* japanese = AddText("japanese", "IPA Pゴシック", 1);
  EditWithDialog(japanese, [&](CStringItemFontDialog& d) { EXPECT_EQ(ListedFace(d), "IPAPGothic"); });
  EXPECT_EQ(FaceOf(japanese), "IPA Pゴシック");

  // A face this machine lacks is not replaced by confirming the dialog.
  CStringItem* missing = AddText("missing", "No Such Face", 2);
  EditWithDialog(missing, [](CStringItemFontDialog&) {});
  EXPECT_EQ(FaceOf(missing), "No Such Face");

  const std::map<std::string, std::string> back = SaveAndReopen("picked.zuk");
  EXPECT_EQ(back.at("picked"), "IPAMincho");
  EXPECT_EQ(back.at("japanese"), "IPA Pゴシック");
  // Only the face that is not installed is reported as replaced.
  EXPECT_EQ(BoxIds(), std::vector<int>{kFontSubstituted});
}
