// A photo frame's shooting-data texts, chosen in its information dialog: each shows its whole
// placeholder inside its own box, on the page and after the saved page is opened again; on the
// narrowest paper as on A4 they lie inside the printable area and go with their frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractButton>

#include "dialogs/SetImageInfoDialog.h"
#include "layout/ItemMenus.h"
#include "layout/MacroStringItem.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"
#include "tests/flows/SaveFlowFixture.h"
#include "tests/layout/MacroTextFit.h"

namespace {

// Drives a photo frame's information dialog through the menu, ticks its text options and measures
// the text items that land on the page. Both tests take the same road: launch, place a frame,
// switch to the select tool, set a handler for the next modal window, then choose the command that
// opens it. The handler must be set first, since the test goes on to the result as soon as the
// command returns. The first test compares texts and boxes across a save and a second run; the
// second compares positions before and after the selection is moved.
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
      // Other items, such as the photo frame itself, give a null cast, so the result holds the
      // texts alone, in the order of the layout's list.
      if (!text) continue;
      texts.push_back({text->GetPlaceholderText(), text->GetRect(FALSE)});
      const RECT& box = texts.back().box;
      // A misfit is reported without stopping, so the remaining texts are still measured and the
      // caller gets them all.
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
  // A failed ASSERT inside the handler returns from the handler alone. The flag then stays false,
  // and the check after the menu command is what stops the test.
  bool answered = false;
  WhenModal([&answered](QWidget* modal) {
    auto* dialog = dynamic_cast<CSetImageInfoDialog*>(modal);
    ASSERT_NE(dialog, nullptr) << "not the information dialog: " << modal->metaObject()->className();
    for (int id : {CSetImageInfoDialog::kDateId, CSetImageInfoDialog::kExposureId,
                   CSetImageInfoDialog::kCameraNameId, CSetImageInfoDialog::kSize10Id}) {
      auto* control = dialog->GetDlgItemAs<QAbstractButton>(id);
      ASSERT_NE(control, nullptr) << id;
      // A click on an option already ticked could clear it, so only unticked ones are clicked. The
      // point near the left edge is used because the middle of a wide check box can lie beyond its
      // label.
      if (!control->isChecked()) QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
      EXPECT_TRUE(control->isChecked()) << id;
    }
    answered = true;
    ClickDialogButton(dialog, IDOK);
  });
  ChooseMenuCommand(kCmdImageInfo);
  ASSERT_TRUE(answered) << "the information dialog did not open";
  const std::vector<TextShot> placed = CheckTexts();
  // Four controls are ticked but two texts are expected: the size adds no text, and the camera's
  // name joins the exposure line, giving "X/XXs XXXXXXXX".
  ASSERT_EQ(placed.size(), 2u) << "the date and the exposure line";
  bool camera = false;
  for (const TextShot& t : placed) camera = camera || t.placeholder == "X/XXs XXXXXXXX";
  EXPECT_TRUE(camera) << "no exposure line with the camera's name";

  SaveThroughChooser(kSaveAsDocument, "SHOOTING");
  const std::string path = SavedPath(kSaveAsDocument, "SHOOTING", false);
  ASSERT_TRUE(std::filesystem::exists(path));
  // The first run ends here, so the texts measured below come from the file and not from the
  // layout still in memory.
  Leave();

  std::vector<std::string> shown;
  ASSERT_TRUE(LaunchWith(path, &shown));
  EXPECT_TRUE(shown.empty()) << "the reopen showed " << shown.front();
  ASSERT_EQ(Doc()->GetPathName(), fs::FromNativePath(path)) << "the file did not open";
  const std::vector<TextShot> reopened = CheckTexts();
  ASSERT_EQ(reopened.size(), placed.size());
  // Texts are paired by index, so their order in the layout must survive the file too; the size
  // check above keeps the index in range.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(placed[i].placeholder);
    EXPECT_EQ(reopened[i].placeholder, placed[i].placeholder);
    EXPECT_EQ(reopened[i].box, placed[i].box) << "the box changed on the way through the file";
  }
}

// The new-layout wizard on WALLET and on A4 (margin kind 0), a photo frame, and every text of
// the information dialog at 8 and at 10 points: the texts lie inside the printable area, an
// arrow key moves the frame with them, and centring keeps them all inside.
TEST_F(ShootingData, OnTheNarrowestPaperAndOnA4TheTextsLieInsideTheAreaAndGoWithTheirFrame) {
  const struct {
    const char* name;
    int paper;
    int sizeId;
  } cases[] = {
      {"WALLET at 8 points", 23, CSetImageInfoDialog::kSize8Id},
      {"WALLET at 10 points", 23, CSetImageInfoDialog::kSize10Id},
      {"A4 at 8 points", 3, CSetImageInfoDialog::kSize8Id},
      {"A4 at 10 points", 3, CSetImageInfoDialog::kSize10Id},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings are stored before the launch so that the wizard can start from them; the paper
    // check after the launch proves that they arrived.
    Store("SingleZUFDefaultPaperSize", c.paper);
    Store("SingleZUFDefaultPaperMargin", 0);
    WhenModal([](QWidget* modal) { FinishWizard(modal); });
    ASSERT_TRUE(Launch(false, true));
    ASSERT_EQ(Layout()->m_nPaperSize, c.paper);
    Place(kCmdToolFrame, {0.15, 0.1}, {0.6, 0.3});
    ClickToolButton(kCmdToolSelect);
    bool answered = false;
    WhenModal([&answered, &c](QWidget* modal) {
      auto* dialog = dynamic_cast<CSetImageInfoDialog*>(modal);
      ASSERT_NE(dialog, nullptr) << "not the information dialog: " << modal->metaObject()->className();
      for (int id : {CSetImageInfoDialog::kDateId, CSetImageInfoDialog::kExposureId,
                     CSetImageInfoDialog::kFNumberId, CSetImageInfoDialog::kIsoSpeedId,
                     CSetImageInfoDialog::kCameraNameId, CSetImageInfoDialog::kFlashId,
                     CSetImageInfoDialog::kFileNameId, c.sizeId}) {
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

    const RECT area = Layout()->GetPrintableRect();
    const auto inside = [&area](const RECT& r) {
      // Edges count as inside: a text whose right edge equals the area's right edge passes.
      return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
    };
    std::vector<CLayoutItem*> group;
    for (const auto& item : Layout()->m_itemList) {
      if (item->IsSelected()) group.push_back(item.get());
    }
    // Seven options are ticked besides the size, yet only three texts join the frame, because
    // F-number, ISO speed, camera name and flash share the exposure line.
    ASSERT_EQ(group.size(), 4u) << "the frame with its date, exposure and file-name texts";
    std::vector<RECT> was;
    for (CLayoutItem* item : group) {
      was.push_back(item->GetRect(FALSE));
      EXPECT_TRUE(inside(was.back())) << "(" << was.back().left << "," << was.back().top << ")-("
                                      << was.back().right << "," << was.back().bottom << ") sticks out";
    }

    // The page has the keyboard once the user has worked on it; a step is one screen pixel.
    QTest::keyClick(View(), Qt::Key_Down);
    // The step is measured on the first item instead of being assumed, as a screen pixel's length
    // in layout units depends on the view's scale.
    const LONG step = group[0]->GetRect(FALSE).top - was[0].top;
    EXPECT_GT(step, 0) << "the arrow key did not move the selection";
    for (std::size_t i = 0; i < group.size(); ++i) {
      // The whole box is compared, so a change of size or a sideways shift fails as well. With a
      // step of 3, a box (50,100)-(90,120) must become (50,103)-(90,123).
      RECT moved = was[i];
      OffsetRect(&moved, 0, step);
      EXPECT_EQ(group[i]->GetRect(FALSE), moved) << "item " << i << " did not go down with the others";
    }

    ChooseMenuCommand(kCmdCenterHorizontal);
    for (CLayoutItem* item : group) EXPECT_TRUE(inside(item->GetRect(FALSE))) << "centring took an item out";
    Leave();
  }
}

}  // namespace
