// The shell's desktop and dialog services: what a run without them answers, and the Qt desktop.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include "app/DesktopServices.h"
#include "app/DialogService.h"
#include "app/QtDesktopServices.h"
#include "foundation/ModalServices.h"
#include "tests/editor/FakeDesktopServices.h"
#include "tests/editor/FakeDialogService.h"

namespace {

TEST(ShellServicesTest, WithoutDialogsEveryDialogIsCancelledAndNothingChanges) {
  // A service left installed by another test would answer in place of the default, so the test
  // stops here if there is one.
  ASSERT_EQ(GetDialogService(), nullptr);
  GridDialogValues grid{TRUE, FALSE, 64, 32};
  int points = 3;
  RollPaperDialogValues roll{600, 15840, 900};
  EXPECT_EQ(Dialogs().RunNewWizard(nullptr, 0), IDCANCEL);
  EXPECT_EQ(Dialogs().RunSelectSave(nullptr, 1), IDCANCEL);
  EXPECT_EQ(Dialogs().RunHeaderInfo(nullptr), IDCANCEL);
  EXPECT_EQ(Dialogs().RunSetEnv(nullptr), IDCANCEL);
  EXPECT_EQ(Dialogs().RunSetGrid(nullptr, &grid), IDCANCEL);
  EXPECT_EQ(Dialogs().RunSetLine(nullptr, &points), IDCANCEL);
  EXPECT_EQ(Dialogs().RunSetRollPaper(nullptr, &roll), IDCANCEL);
  // The dialogs work on the caller's values through pointers, so a cancelled one must leave them
  // as they were.
  EXPECT_EQ(grid.width, 64);
  EXPECT_EQ(points, 3);
  EXPECT_EQ(roll.length, 900);
}

TEST(ShellServicesTest, AnInstalledDialogServiceAnswersUntilItGoes) {
  QWidget parent;
  {
    // The fake installs itself when built and removes itself when destroyed, as the check after
    // the block shows.
    FakeDialogService dialogs;
    dialogs.gridAnswer = GridDialogValues{TRUE, TRUE, 10, 20};
    GridDialogValues grid{FALSE, FALSE, 64, 64};
    EXPECT_EQ(Dialogs().RunSetGrid(&parent, &grid), IDOK);
    EXPECT_EQ(grid.height, 20);
    // Sets the answer for the calls that follow; the grid call before it got IDOK.
    dialogs.result = IDNO;
    EXPECT_EQ(Dialogs().RunSelectSave(&parent, 1), IDNO);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].dialog, "grid");
    // The record was taken before the answer 10 by 20 was written over the caller's values, so it
    // still holds 64.
    EXPECT_EQ(dialogs.calls[0].grid.width, 64);  // what the dialog was given
    EXPECT_EQ(dialogs.calls[1].mode, 1);
    EXPECT_EQ(dialogs.calls[1].parent, &parent);
  }
  EXPECT_EQ(GetDialogService(), nullptr);
}

TEST(ShellServicesTest, WithoutADesktopTheMetricsAreZeroAndNothingIsHeld) {
  ASSERT_EQ(GetDesktopServices(), nullptr);
  EXPECT_EQ(GetSmallCaptionHeight(), 0);
  EXPECT_EQ(GetSizingFrameHeight(), 0);
  // With no desktop this only has to return; the beep is not kept for one installed later, as the
  // single entry in the list below shows.
  MessageBeep(MB_OK);
  const InputState input = GetLiveInputState();
  EXPECT_FALSE(input.leftButton || input.rightButton || input.shift || input.control);
  {
    FakeDesktopServices desktop;
    desktop.input.shift = true;
    EXPECT_EQ(GetSmallCaptionHeight(), 17);
    EXPECT_TRUE(GetLiveInputState().shift);
    MessageBeep(MB_ICONERROR);
    EXPECT_EQ(desktop.beeps, (std::vector<UINT>{MB_ICONERROR}));
  }
  EXPECT_EQ(GetDesktopServices(), nullptr);
}

TEST(ShellServicesTest, TheQtDesktopReadsTheCursorAtTheCall) {
  QtDesktopServices desktop;
  QCursor::setPos(123, 45);
  // Some platforms ignore setPos, and the test then has nothing to compare with, so it is skipped
  // instead of failed.
  if (QCursor::pos() != QPoint(123, 45)) GTEST_SKIP() << "the platform does not move the cursor";
  const InputState input = desktop.GetLiveInputState();
  EXPECT_EQ(input.cursor.x, 123);
  EXPECT_EQ(input.cursor.y, 45);
  EXPECT_FALSE(input.leftButton || input.shift || input.control);
  // The sizes depend on the platform and its style, so only a negative one is ruled out.
  EXPECT_GE(desktop.GetSmallCaptionHeight(), 0);
  EXPECT_GE(desktop.GetSizingFrameHeight(), 0);
}

}  // namespace
