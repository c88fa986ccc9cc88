// A photo frame's shooting-data texts, chosen in its information dialog: each shows its whole
// placeholder inside its own box, on the page and after the saved page is opened again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractButton>

#include "dialogs/SetImageInfoDialog.h"
#include "layout/ItemMenus.h"
#include "layout/MacroStringItem.h"
#include "platform/Fs.h"
#include "tests/flows/SaveFlowFixture.h"
#include "tests/layout/MacroTextFit.h"

namespace {

struct TextShot {
  std::string placeholder;
  RECT box{};
};

class ShootingData : public SaveFlow {
 protected:
  // The page's shooting-data texts, each checked to show its whole placeholder.
  std::vector<TextShot> CheckTexts() {
    std::vector<TextShot> texts;
    for (const auto& item : Layout()->m_itemList) {
      auto* text = dynamic_cast<CMacroStringItem*>(item.get());
      if (!text) continue;
      texts.push_back({text->GetPlaceholderText(), text->GetRect(FALSE)});
      const RECT& box = texts.back().box;
      EXPECT_EQ(layouttest::PlaceholderOverrun(*text), 0)
          << "\"" << texts.back().placeholder << "\" does not fit its box (" << box.left << "," << box.top
          << ")-(" << box.right << "," << box.bottom << ")";
    }
    return texts;
  }
};

TEST_F(ShootingData, DateExposureAndCameraAtTenPointsFitTheirBoxesBeforeAndAfterReopening) {
  ASSERT_TRUE(Launch(false, false));
  Place(kCmdToolFrame, {0.2, 0.2}, {0.5, 0.45});
  ClickToolButton(kCmdToolSelect);
  bool answered = false;
  WhenModal([&answered](QWidget* modal) {
    auto* dialog = dynamic_cast<CSetImageInfoDialog*>(modal);
    ASSERT_NE(dialog, nullptr) << "not the information dialog: " << modal->metaObject()->className();
    for (int id : {CSetImageInfoDialog::kDateId, CSetImageInfoDialog::kExposureId,
                   CSetImageInfoDialog::kCameraNameId, CSetImageInfoDialog::kSize10Id}) {
      auto* control = dialog->GetDlgItemAs<QAbstractButton>(id);
      ASSERT_NE(control, nullptr) << id;
      if (!control->isChecked()) QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
      EXPECT_TRUE(control->isChecked()) << id;
    }
    answered = true;
    ClickDialogButton(dialog, IDOK);
  });
  ChooseMenuCommand(kCmdImageInfo);
  ASSERT_TRUE(answered) << "the information dialog did not open";
  const std::vector<TextShot> placed = CheckTexts();
  ASSERT_EQ(placed.size(), 2u) << "the date and the exposure line";
  bool camera = false;
  for (const TextShot& t : placed) camera = camera || t.placeholder == "X/XXs XXXXXXXX";
  EXPECT_TRUE(camera) << "no exposure line with the camera's name";

  SaveThroughChooser(kSaveAsDocument, "SHOOTING");
  const std::string path = SavedPath(kSaveAsDocument, "SHOOTING", false);
  ASSERT_TRUE(std::filesystem::exists(path));
  Leave();

  std::vector<std::string> shown;
  ASSERT_TRUE(LaunchWith(path, &shown));
  EXPECT_TRUE(shown.empty()) << "the reopen showed " << shown.front();
  ASSERT_EQ(Doc()->GetPathName(), fs::FromNativePath(path)) << "the file did not open";
  const std::vector<TextShot> reopened = CheckTexts();
  ASSERT_EQ(reopened.size(), placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(placed[i].placeholder);
    EXPECT_EQ(reopened[i].placeholder, placed[i].placeholder);
    EXPECT_EQ(reopened[i].box, placed[i].box) << "the box changed on the way through the file";
  }
}

}  // namespace
