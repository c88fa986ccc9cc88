// The opening logo, the about box and the print wait box, with the program's own Localize.ini
// and pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/AboutDlg.h"
#include "app/LogoDialog.h"
#include "app/WaitPrintSettingDialog.h"
#include "dialogs/ArtworkResources.h"
#include "platform/Fs.h"
#include "platform/gdi/Bitmap.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/foundation/FakeFoundationServices.h"

namespace {

std::string SourceRes() { return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"); }

class ShellBoxesTest : public testing::Test {
 protected:
  // The provider is a plain pointer to a member, so the destructor resets it before artwork_ goes
  // away; otherwise later tests would load pictures through a dead object.
  ShellBoxesTest() : shell_(SourceRes() + "\\Localize.ini"), artwork_(SourceRes()) {
    SetResourceProvider(&artwork_);
  }
  ~ShellBoxesTest() override { SetResourceProvider(nullptr); }

  // Runs the logo modally; action runs once it is up.
  int RunLogo(CLogoDialog& logo, std::function<void()> action) {
    // DoModal returns only when the logo has closed, so the action is queued first and runs inside
    // the modal loop. The logo is the timer's context, which drops the call if the logo is
    // destroyed before it fires.
    QTimer::singleShot(0, &logo, [action] { action(); });
    return logo.DoModal();
  }

  FakeFoundationServices shell_;
  FakeModalServices modal_;  // work area 1024 x 768
  ArtworkResourceProvider artwork_;
};

TEST_F(ShellBoxesTest, LogoShowsPicture402CentredAndClosesAfterItsTimer) {
  // The flag belongs to the process and another test may have set it already, so it is compared
  // with its earlier value instead of with FALSE.
  const BOOL deactivatedBefore = CLogoDialog::ClosedOnDeactivation();
  CLogoDialog logo;
  // A failed ASSERT inside the lambda leaves only the lambda. This flag stays false then and shows
  // that the checks did not run to their end.
  bool checked = false;
  const int result = RunLogo(logo, [&] {
    ASSERT_TRUE(logo.isVisible());
    EXPECT_TRUE(logo.isModal());
    EXPECT_EQ(logo.GetTimer()->interval(), CLogoDialog::kTimerInterval);
    EXPECT_EQ(CLogoDialog::kTimerInterval, 3000);
    EXPECT_TRUE(logo.GetTimer()->isActive());
    // Its own window, without a frame: the client is the picture, centred in the work area.
    EXPECT_EQ(logo.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_EQ(logo.size(), QSize(360, 240));
    // (1024 - 360) / 2 is 332 and (768 - 240) / 2 is 264.
    EXPECT_EQ(logo.pos(), QPoint((1024 - 360) / 2, (768 - 240) / 2));
    ASSERT_EQ(logo.GetImage().GetWidth(), 360);
    std::unique_ptr<Bitmap> picture(artwork_.LoadBitmapResource(402));
    ASSERT_NE(picture, nullptr);
    const QImage shown = logo.grab().toImage();
    // The first and the last pixel of the 360 by 240 picture are among the points, so a shifted or
    // scaled drawing shows up.
    for (const QPoint p : {QPoint(0, 0), QPoint(180, 168), QPoint(359, 239), QPoint(20, 100)}) {
      const COLORREF c = picture->GetPixel(p.x(), p.y());
      // COLORREF keeps red in its low byte and QRgb keeps blue there, so the colour is taken apart
      // and put together again before comparing.
      EXPECT_EQ(shown.pixel(p), qRgb(GetRValue(c), GetGValue(c), GetBValue(c)))
          << p.x() << "," << p.y();
    }
    checked = true;
    // Setting the interval of a running QTimer restarts it, so the logo still closes through its
    // own timeout, only sooner.
    logo.GetTimer()->setInterval(20);  // the three seconds, shortened
  });
  EXPECT_TRUE(checked);
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(logo.GetImage().IsValid());  // released with the window
  // Closing by the timer must not use up the one close on deactivation.
  EXPECT_EQ(CLogoDialog::ClosedOnDeactivation(), deactivatedBefore);
}

TEST_F(ShellBoxesTest, LogoClosesOnALeftClickBeforeItsTimer) {
  const BOOL deactivatedBefore = CLogoDialog::ClosedOnDeactivation();
  CLogoDialog logo;
  bool timerRunning = false;
  bool stayedAfterRightClick = false;
  const int result = RunLogo(logo, [&] {
    QTest::mouseClick(&logo, Qt::RightButton, {}, QPoint(30, 30));
    // Taken between the two clicks, so a logo closed by the right button cannot be mistaken for
    // one closed by the left.
    stayedAfterRightClick = logo.isVisible();
    timerRunning = logo.GetTimer()->isActive();
    QTest::mouseClick(&logo, Qt::LeftButton, {}, QPoint(30, 30));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(stayedAfterRightClick);
  // The timer was still running just before the left click, so the click ended the logo and not
  // the timeout.
  EXPECT_TRUE(timerRunning);
  EXPECT_FALSE(logo.GetTimer()->isActive());
  EXPECT_EQ(CLogoDialog::ClosedOnDeactivation(), deactivatedBefore);
}

// Both halves in one test: the flag is the process's and is never cleared (a repeated run
// finds it set and checks the second half only).
TEST_F(ShellBoxesTest, OnlyTheFirstDeactivationClosesALogo) {
  auto switchAway = [](CLogoDialog& logo, QWidget& other) {
    // Deactivation needs a window that was really active; where activation does not arrive, this
    // gives false and the test fails at its ASSERT instead of judging the logo.
    if (!QTest::qWaitForWindowActive(&logo)) return false;
    other.show();
    other.activateWindow();
    return QTest::qWaitForWindowActive(&other);
  };
  if (!CLogoDialog::ClosedOnDeactivation()) {
    CLogoDialog logo;
    // Declared after its parent, so it is destroyed first and leaves the parent's child list. In
    // the other order the logo would delete an object on the stack.
    QWidget other(&logo, Qt::Tool);  // a window the modal logo does not block
    other.resize(50, 50);
    bool switched = false;
    const int result = RunLogo(logo, [&] { switched = switchAway(logo, other); });
    ASSERT_TRUE(switched);
    EXPECT_EQ(result, IDOK);
    // The interval was never shortened and the timer is stopped, so losing activation closed the
    // logo.
    EXPECT_TRUE(logo.GetTimer()->interval() == 3000 && !logo.GetTimer()->isActive());
    EXPECT_TRUE(CLogoDialog::ClosedOnDeactivation());
  }
  {
    CLogoDialog logo;
    QWidget other(&logo, Qt::Tool);
    other.resize(50, 50);
    bool switched = false;
    bool stayed = false;
    const int result = RunLogo(logo, [&] {
      switched = switchAway(logo, other);
      // Gives a close that was only posted time to arrive; the timer still stands at 3000 ms and
      // cannot end the logo meanwhile.
      QTest::qWait(50);
      stayed = logo.isVisible();
      // This logo outlives the deactivation, so only its timer can end the modal run.
      logo.GetTimer()->setInterval(10);
    });
    ASSERT_TRUE(switched);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(CLogoDialog::ClosedOnDeactivation());
  }
}

TEST_F(ShellBoxesTest, AboutBoxIsLocalizedAndEndsWithOk) {
  CAboutDlg about;
  std::string caption, name;
  // The texts are read while the box is up, and the Return key then ends DoModal through the
  // default button.
  QTimer::singleShot(0, &about, [&] {
    caption = about.windowTitle().toStdString();
    name = about.GetDlgItemText(2400);
    QTest::keyClick(&about, Qt::Key_Return);
  });
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_EQ(caption, "バージョン情報");
  EXPECT_EQ(name, "TORVANEX フレームエディタ バージョン 2.2");
  EXPECT_EQ(about.size(), QSize(320, 136));
}

TEST_F(ShellBoxesTest, WaitBoxIsModelessAndCentredOverItsParent) {
  QWidget view;
  view.setGeometry(100, 120, 600, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Built after the view that becomes its parent, so it is destroyed before it.
  CWaitPrintSettingDialog wait;
  ASSERT_TRUE(wait.CreateModeless(&view));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
  EXPECT_TRUE(wait.isVisible());
  EXPECT_FALSE(wait.isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(wait.parentWidget(), &view);
  EXPECT_EQ(wait.size(), QSize(340, 80));
  EXPECT_EQ(wait.windowTitle().toStdString(), "印刷の準備");
  EXPECT_EQ(wait.GetDlgItemText(2500), "印刷の設定を準備しています。しばらくお待ちください。");
  const QPoint boxCentre = wait.frameGeometry().center();
  const QPoint viewCentre = view.frameGeometry().center();
  // Frame sizes and halving to whole pixels may move the centres slightly apart.
  EXPECT_LE(std::abs(boxCentre.x() - viewCentre.x()), 3);
  EXPECT_LE(std::abs(boxCentre.y() - viewCentre.y()), 3);
}

}  // namespace
