// The file choosers as the user meets them on a framed desktop, at every scale the suite runs
// at: the open and save choosers of the desktop services and the layout open dialog. Each
// shows its size, type and date columns whole once the folder is listed, and takes what is
// typed at once into its file-name field, so that a name typed and confirmed with Return is the
// one chosen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include "app/ToolkitTranslation.h"
#include "dialogs/QtModalServices.h"
#include "dialogs/UDLOpenFileDialog.h"
#include "platform/Fs.h"
#include "tests/common/ChooserColumnsCheck.h"
#include "tests/common/TempFolder.h"
#include "tests/framed/FramedShell.h"

namespace {

using framedshell::IsFramed;

struct Seen {
  bool framed = false;
  bool listed = false;
  std::vector<std::string> clipped;
  std::string focus;  // the object name of the widget with the focus
};

// The chooser that is up, as soon as it is framed and active: where the focus is, the name
// typed at once; then, once its folder is listed with every row's size and date, what its
// columns cut; then Return.
void LookAndType(QFileDialog* chooser, const QString& typed, Seen* seen) {
  QWidget* window = chooser->window();
  seen->framed = QTest::qWaitFor([&] { return IsFramed(window) && window->isActiveWindow(); },
                                 framedshell::kFramedLimitMs);
  if (!seen->framed) return;
  QWidget* focus = QApplication::focusWidget();
  seen->focus = focus ? focus->objectName().toStdString() : "";
  if (focus) QTest::keyClicks(focus, typed);
  auto* model = chooser->findChild<QFileSystemModel*>();
  QTreeView* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!model || !view) return;
  chooser->setViewMode(QFileDialog::Detail);
  seen->listed = QTest::qWaitFor(
      [&] {
        if (model->rowCount(view->rootIndex()) != 2) return false;
        for (int r = 0; r < 2; ++r)
          for (int c : {1, 3})
            if (model->index(r, c, view->rootIndex()).data().toString().isEmpty()) return false;
        return true;
      },
      framedshell::kFramedLimitMs);
  // The columns follow once the chooser has handled its listing.
  (void)QTest::qWaitFor([&] { return ClippedColumns(view).empty(); }, 5000);
  seen->clipped = ClippedColumns(view);
  if (QWidget* now = QApplication::focusWidget()) QTest::keyClick(now, Qt::Key_Return);
}

class FileChoosersFrames : public FramedShell {
 protected:
  void SetUp() override {
    FramedShell::SetUp();
    if (IsSkipped()) return;
    folder_ = zuftest::TempFolder() + "/choosers";
    QDir().mkpath(QString::fromStdString(folder_));
    zuftest::WriteNativeFile(folder_ + "/DOC.zuk", "[Script]\r\nTitle=x\r\n");
    zuftest::WriteNativeFile(folder_ + "/LARGE.zuk", std::string(42000, 'x'));
    ASSERT_TRUE(InstallToolkitTranslation());
    ShowMainWindow(40, 40, 900, 700);
  }
  void TearDown() override {
    RemoveToolkitTranslation();
    FramedShell::TearDown();
  }
  static void Expect(const Seen& seen) {
    ASSERT_TRUE(seen.framed) << "the window manager did not frame the chooser";
    EXPECT_TRUE(seen.listed) << "the folder was not listed";
    for (const std::string& problem : seen.clipped) ADD_FAILURE() << problem;
    EXPECT_EQ(seen.focus, "fileNameEdit");
  }
  std::string folder_;
};

TEST_F(FileChoosersFrames, TheOpenAndSaveChoosersShowTheirColumnsAndTakeTheTypedName) {
  QtModalServices services;
  const struct {
    const char* why;
    bool save;
    const char* typed;
  } cases[] = {
      {"open", false, "DOC.zuk"},
      {"save", true, "OTHER.zuk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FileChooserRequest request;
    request.save = c.save;
    request.filters.push_back(FileFilter{"frames", {"*.zuk"}});
    request.initialFolder = folder_;
    if (c.save) request.initialName = "NEW.zuk";
    Seen seen;
    QTimer::singleShot(0, qApp, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!chooser) return;
      LookAndType(chooser, QString::fromUtf8(c.typed), &seen);
      if (chooser->isVisible()) chooser->reject();
    });
    FileChooserAnswer answer;
    const bool chosen = services.ChooseFile(request, &answer);
    Expect(seen);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(answer.path, folder_ + "/" + c.typed);
  }
}

TEST_F(FileChoosersFrames, TheLayoutOpenDialogShowsItsColumnsAndTakesTheTypedName) {
  ASSERT_TRUE(app_->SetLoadLayoutFolder(fs::FromNativePath(folder_).c_str()));
  CUDLOpenFileDialog dialog;
  Seen seen;
  QTimer::singleShot(0, &dialog, [&] {
    QFileDialog* chooser = dialog.GetChooser();
    if (!chooser) return;
    LookAndType(chooser, QStringLiteral("DOC.zuk"), &seen);
    if (dialog.isVisible()) dialog.reject();
  });
  const int result = dialog.DoModal();
  Expect(seen);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(fs::ToNativePath(dialog.GetPathName()), folder_ + "/DOC.zuk");
}

}  // namespace

