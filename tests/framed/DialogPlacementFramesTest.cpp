// The item dialogs the page opens (the picture chooser, the string settings, the photo
// information), run as the layout asks for them with the main window active far from the
// screen's centre: each opens centred over the main window, not over the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <QApplication>
#include <QTimer>

#include "app/AppLayoutServices.h"
#include "dialogs/CDialog.h"
#include "tests/framed/FramedShell.h"

namespace {

using framedshell::IsFramed;
using framedshell::OuterCentre;

struct Opened {
  bool framed = false;
  std::string title;
  QPoint centre;
};

// Runs one dialog and, once the window manager has framed it, notes where it stands and
// cancels it.
Opened OpenAndCancel(const std::function<int()>& run) {
  Opened seen;
  QTimer::singleShot(0, qApp, [&seen] {
    const auto dialog = [] { return qobject_cast<CDialog*>(QApplication::activeModalWidget()); };
    seen.framed = QTest::qWaitFor([&] { return IsFramed(dialog()); }, framedshell::kFramedLimitMs);
    CDialog* shown = dialog();
    if (!shown) return;
    if (seen.framed) {
      seen.title = shown->windowTitle().toStdString();
      seen.centre = OuterCentre(*shown);
    }
    shown->EndDialog(IDCANCEL);
  });
  run();
  return seen;
}

class DialogPlacementFrames : public FramedShell {};

TEST_F(DialogPlacementFrames, TheItemDialogsOpenOverTheMainWindow) {
  QWidget* main = ShowMainWindow(51, 67, 850, 700);
  ASSERT_TRUE(IsFramed(main));
  const QPoint want = OuterCentre(*main);
  AppLayoutServices layout;
  std::string path;
  StringFontDialogFields font{};
  font.m_lfInitial.lfHeight = -16;
  std::snprintf(font.m_lfInitial.lfFaceName, sizeof font.m_lfInitial.lfFaceName, "IPAPGothic");
  font.m_strText = "Kinen";
  ImageInfoDialogFields info;
  const struct {
    const char* name;
    std::function<int()> run;
  } dialogs[] = {
      {"picture chooser", [&] { return layout.RunSelectImageDialog(kSelectImageForFrame, &path, {}); }},
      {"string settings", [&] { return layout.RunStringFontDialog(&font); }},
      {"photo information", [&] { return layout.RunSetImageInfoDialog(&info); }},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    // The user works in the main window again: the command comes from there.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, framedshell::kFramedLimitMs));
    const Opened seen = OpenAndCancel(d.run);
    ASSERT_TRUE(seen.framed) << "the window manager did not frame the dialog";
    // Within a title bar's height of the main window's centre (the toolkit centres a dialog by
    // its parent's inside); the screen's centre is hundreds of pixels away.
    EXPECT_NEAR(seen.centre.x(), want.x(), 40) << seen.title;
    EXPECT_NEAR(seen.centre.y(), want.y(), 40) << seen.title;
  }
}

}  // namespace
