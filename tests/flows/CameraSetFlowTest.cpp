// A camera frame set: made through File > New camera frame and the wizard, with its mode bar.
#include <gtest/gtest.h>

#include "app/ChangeModeBar.h"
#include "app/EditorCommandIds.h"
#include "app/MiniDockFrameWndEx.h"
#include "tests/flows/FlowFixture.h"

namespace {

class CameraSet : public FlowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Launch(false, false));
    WhenModal([](QWidget* modal) { FinishWizard(modal); });
    ChooseMenuCommand(kCmdFileNewDSC);
    ASSERT_TRUE(Doc()->IsDSCFrame()) << "no camera set was made";
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    Doc()->SetModifiedFlag(FALSE);
    EXPECT_TRUE(RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); }))
        << "the program with its mode bar shown did not end";
  }
  CChangeModeBar* ModeBar() { return Frame()->GetChangeModeBar(); }
};

TEST_F(CameraSet, TheModeBarShowsEveryButtonsPicture) {
  ASSERT_TRUE(ModeBar()->GetDockingFrame()->isVisible());
  CRadioButtonManager& buttons = ModeBar()->GetButtons();
  ASSERT_GT(buttons.GetCount(), 2);
  for (int i = 0; i < buttons.GetCount(); ++i) {
    SCOPED_TRACE(buttons.GetAt(i)->GetID());
    const QPixmap* picture = buttons.GetAt(i)->ChosenPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->isNull());
  }
}

TEST_F(CameraSet, TheMenuAndTheModeBarNameEachPrintAreaAlike) {
  CRadioButtonManager& buttons = ModeBar()->GetButtons();
  int compared = 0;
  for (int i = 0; i < buttons.GetCount(); ++i) {
    const UINT id = buttons.GetAt(i)->GetID();
    if (id < kCmdPrintAreaFirst + 2) continue;  // the whole page and the common area
    QAction* entry = PeekMenuEntry(id);
    ASSERT_NE(entry, nullptr) << id;
    const QString tip = buttons.GetAt(i)->toolTip();
    const bool tipBorderless = tip.contains(QString::fromUtf8("フチなし"));
    const bool menuBorderless = entry->text().contains(QString::fromUtf8("フチなし"));
    EXPECT_EQ(menuBorderless, tipBorderless)
        << id << ": menu \"" << entry->text().toStdString() << "\", tool tip \"" << tip.toStdString() << "\"";
    // Even modes (2, 4, ...) are the borderless areas.
    EXPECT_EQ(menuBorderless, (id - kCmdPrintAreaFirst) % 2 == 0) << id;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST_F(CameraSet, ThePhotoFrameToolIsGreyedAndDoesNothing) {
  // A set has its one photo frame; the tool would make another.
  IdleOnce();  // the bars' buttons follow their commands' rules on idle
  CRadioButton* frameTool = ToolButton(kCmdToolFrame);
  ASSERT_NE(frameTool, nullptr);
  EXPECT_FALSE(frameTool->isEnabled());
  const int tool = Layout()->m_nTool;
  QTest::mouseClick(frameTool, Qt::LeftButton);
  EXPECT_FALSE(frameTool->GetCheck());
  EXPECT_EQ(Layout()->m_nTool, tool);
  EXPECT_NE(Layout()->m_nTool, CLayoutManager::kToolFrame);
  // The other tools stay offered.
  for (UINT id : {kCmdToolSelect, kCmdToolLine, kCmdToolString, kCmdToolBackground})
    EXPECT_TRUE(ToolButton(id)->isEnabled()) << id;
  // Back to a single frame, the tool is offered again.
  WhenModal([](QWidget* modal) { FinishWizard(modal); });
  ChooseMenuCommand(kCmdFileNew);
  ASSERT_FALSE(Doc()->IsDSCFrame());
  IdleOnce();
  EXPECT_TRUE(frameTool->isEnabled());
}

TEST_F(CameraSet, ChoosingAnAreaOnTheModeBarSetsTheDocumentsMode) {
  CRadioButtonManager& buttons = ModeBar()->GetButtons();
  CRadioButton* last = buttons.GetAt(buttons.GetCount() - 1);
  QTest::mouseClick(last, Qt::LeftButton);
  EXPECT_EQ(Doc()->GetPrintAreaMode(), static_cast<int>(last->GetID() - kCmdPrintAreaFirst));
  QAction* entry = PeekMenuEntry(last->GetID());
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isChecked());
}

}  // namespace
