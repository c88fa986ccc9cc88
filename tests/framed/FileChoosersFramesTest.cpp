// The file choosers as the user meets them on a framed desktop, at every scale the suite runs
// at: the open and save choosers of the desktop services and the layout open dialog. Each
// shows its size, type and date columns whole once the folder is listed, and takes what is
// typed at once into its file-name field, so that a name typed and confirmed with Return is the
// one chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QTreeView>

#include "app/ToolkitTranslation.h"
#include "dialogs/ChooserColumns.h"
#include "dialogs/ChooserPlaces.h"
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


// The rows of the folder the chooser's detail view shows, once each has its size (files) and
// date: wanted rows, in the folder named.
bool ShowsListed(QFileDialog* chooser, const QString& folder, int rows) {
  auto* model = chooser->findChild<QFileSystemModel*>();
  QTreeView* view = ChooserDetailView(chooser);
  if (!model || !view || QDir(model->filePath(view->rootIndex())) != QDir(folder)) return false;
  const QModelIndex root = view->rootIndex();
  if (model->rowCount(root) != rows) return false;
  for (int r = 0; r < rows; ++r) {
    const QModelIndex name = model->index(r, 0, root);
    if (!model->isDir(name) && model->index(r, 1, root).data().toString().isEmpty()) return false;
    if (model->index(r, 3, root).data().toString().isEmpty()) return false;
  }
  return true;
}

// One chooser opened on its first folder, then taken to each further one (by its path typed
// into the name field and Return, or as a pick from its list of places): what its columns cut
// once each folder is listed.
struct Stop {
  QString folder;
  int rows;
  std::function<void()> meanwhile = nullptr;  // changes the folder while it is shown
};
struct Moved {
  bool framed = false;
  std::vector<std::string> problems;
};

void ListFolders(QFileDialog* chooser, const std::vector<Stop>& stops, bool typed, Moved* seen) {
  QWidget* window = chooser->window();
  seen->framed = QTest::qWaitFor([&] { return IsFramed(window) && window->isActiveWindow(); },
                                 framedshell::kFramedLimitMs);
  if (!seen->framed) return;
  chooser->setViewMode(QFileDialog::Detail);
  QTreeView* view = ChooserDetailView(chooser);
  auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!view || !name) return;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Stop& stop = stops[i];
    const std::string where = "folder " + std::to_string(i + 1) + " (" + QDir(stop.folder).dirName().toStdString() + ")";
    if (stop.meanwhile) {
      stop.meanwhile();
    } else if (i > 0 && typed) {
      // Typed key by key: the name field's completion lists the folder while it is typed.
      name->setFocus();
      name->clear();
      QTest::keyClicks(name, stop.folder);
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : name, Qt::Key_Return);
    } else if (i > 0) {
      // A folder chooser takes a typed folder as its answer.
      chooser->setDirectory(stop.folder);
    }
    if (!QTest::qWaitFor([&] { return ShowsListed(chooser, stop.folder, stop.rows); }, framedshell::kFramedLimitMs)) {
      seen->problems.push_back(where + ": not listed");
      return;
    }
    // The columns follow once the chooser has handled its listing.
    (void)QTest::qWaitFor([&] { return ClippedColumns(view).empty(); }, 5000);
    for (const std::string& problem : ClippedColumns(view)) seen->problems.push_back(where + ": " + problem);
  }
}

void ExpectWhole(const Moved& seen) {
  ASSERT_TRUE(seen.framed) << "the window manager did not frame the chooser";
  for (const std::string& problem : seen.problems) ADD_FAILURE() << problem;
}

// The file chooser of its own window, for opening or saving, on `folder` with one filter; what
// it answers does not matter here.
void ChooseFile(QtModalServices* services, bool save, const FileFilter& filter,
                const std::string& folder) {
  FileChooserRequest request;
  request.save = save;
  request.filters.push_back(filter);
  request.initialFolder = folder;
  FileChooserAnswer answer;
  services->ChooseFile(request, &answer);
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

// A folder of wide texts (a large picture, a frame, a folder), one of narrow ones, and the
// first again: the columns fit each, also the folder listed before.
TEST_F(FileChoosersFrames, EveryChooserFitsItsColumnsAgainOnEveryFolderItShows) {
  const std::string wide = folder_ + "/wide";
  const std::string small = folder_ + "/small";
  QDir().mkpath(QString::fromStdString(small + "/a"));
  QDir().mkpath(QString::fromStdString(wide + "/photos"));
  zuftest::WriteNativeFile(small + "/a.zuk", "x");
  zuftest::WriteNativeFile(wide + "/DOC.zuk", std::string(42000, 'x'));
  zuftest::WriteNativeFile(wide + "/LARGE.jpg", "");
  std::filesystem::resize_file(wide + "/LARGE.jpg", 15700000);  // sparse: no room taken
  const QString w = QString::fromStdString(wide);
  const QString s = QString::fromStdString(small);
  const std::string appearing = small + "/NEW PICTURE.jpg";
  const auto appear = [&] {
    zuftest::WriteNativeFile(appearing, "");
    std::filesystem::resize_file(appearing, 75300000);
  };
  QtModalServices services;
  const auto chooseFile = [&](bool save) {
    ChooseFile(&services, save, FileFilter{"all", {"*"}}, small);
  };
  const struct {
    const char* why;
    std::function<void()> run;
    std::vector<Stop> stops;
    bool typed;
  } cases[] = {
      {"open", [&] { chooseFile(false); }, {{s, 2}, {w, 3}, {s, 2}, {w, 3}, {s, 2}, {s, 3, appear}}, true},
      {"save", [&] { chooseFile(true); }, {{s, 2}, {w, 3}, {s, 2}, {w, 3}, {s, 2}, {s, 3, appear}}, true},
      {"folder",
       [&] {
         std::string chosen;
         services.ChooseFolder(nullptr, "", wide, nullptr, &chosen);
       },
       {{w, 1}, {s, 1}, {w, 1}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Moved seen;
    QTimer::singleShot(0, qApp, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!chooser) return;
      ListFolders(chooser, c.stops, c.typed, &seen);
      if (chooser->isVisible()) chooser->reject();
    });
    c.run();
    ExpectWhole(seen);
    std::filesystem::remove(appearing);
  }
}

TEST_F(FileChoosersFrames, TheLayoutOpenDialogFitsItsColumnsAgainOnEveryFolderItShows) {
  const std::string wide = folder_ + "/wide";
  const std::string small = folder_ + "/small";
  QDir().mkpath(QString::fromStdString(small));
  QDir().mkpath(QString::fromStdString(wide + "/photos"));
  zuftest::WriteNativeFile(small + "/a.zuk", "x");
  zuftest::WriteNativeFile(wide + "/DOC.zuk", std::string(42000, 'x'));
  zuftest::WriteNativeFile(wide + "/SECOND.zuk", "");
  std::filesystem::resize_file(wide + "/SECOND.zuk", 15700000);
  ASSERT_TRUE(app_->SetLoadLayoutFolder(fs::FromNativePath(wide).c_str()));
  CUDLOpenFileDialog dialog;
  Moved seen;
  const QString w = QString::fromStdString(wide);
  const QString s = QString::fromStdString(small);
  QTimer::singleShot(0, &dialog, [&] {
    QFileDialog* chooser = dialog.GetChooser();
    if (!chooser) return;
    ListFolders(chooser, {{w, 3}, {s, 1}, {w, 3}}, true, &seen);
    if (dialog.isVisible()) dialog.reject();
  });
  dialog.DoModal();
  ExpectWhole(seen);
}

// What a chooser's list of places shows, once the chooser is framed: the entries it cuts and
// the font it speaks in.
struct Places {
  bool framed = false;
  std::vector<std::string> cut;
  QString family;
  qreal points = 0;
};

void LookAtPlaces(QFileDialog* chooser, Places* seen) {
  QWidget* window = chooser->window();
  seen->framed = QTest::qWaitFor([&] { return IsFramed(window) && window->isActiveWindow(); },
                                 framedshell::kFramedLimitMs);
  QListView* places = ChooserPlacesView(chooser);
  if (!seen->framed || !places || !places->model()) return;
  const QAbstractItemModel* model = places->model();
  const auto cut = [&] {
    std::vector<std::string> found;
    for (int r = 0; r < model->rowCount(places->rootIndex()); ++r) {
      const QModelIndex entry = model->index(r, 0, places->rootIndex());
      if (places->sizeHintForIndex(entry).width() > places->viewport()->width())
        found.push_back(entry.data().toString().toStdString());
    }
    return found;
  };
  // The list follows once the chooser has handled its showing.
  (void)QTest::qWaitFor([&] { return cut().empty(); }, 5000);
  seen->cut = cut();
  seen->family = places->font().family();
  seen->points = places->font().pointSizeF();
}

// Every chooser, of its own window or in the layout open dialog, shows each of its places whole
// ("コンピュータ", not "コンピュ…") and in one font, the dialogs' user-interface font.
TEST_F(FileChoosersFrames, EveryChooserShowsItsPlacesWholeInTheDialogsFont) {
  ASSERT_NE(UseProgramUIFont(), nullptr);
  ASSERT_TRUE(app_->SetLoadLayoutFolder(fs::FromNativePath(folder_).c_str()));
  QtModalServices services;
  const auto chooseFile = [&](bool save) {
    ChooseFile(&services, save, FileFilter{"frames", {"*.zuk"}}, folder_);
  };
  Places inDialog;
  {
    CUDLOpenFileDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
      if (QFileDialog* chooser = dialog.GetChooser()) LookAtPlaces(chooser, &inDialog);
      dialog.reject();
    });
    dialog.DoModal();
  }
  ASSERT_TRUE(inDialog.framed) << "the window manager did not frame the layout open dialog";
  EXPECT_EQ(inDialog.cut, std::vector<std::string>{});
  EXPECT_FALSE(inDialog.family.isEmpty());

  const struct {
    const char* why;
    std::function<void()> run;
  } cases[] = {
      {"open", [&] { chooseFile(false); }},
      {"save", [&] { chooseFile(true); }},
      {"folder",
       [&] {
         std::string chosen;
         services.ChooseFolder(nullptr, "", folder_, nullptr, &chosen);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Places seen;
    QTimer::singleShot(0, qApp, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!chooser) return;
      LookAtPlaces(chooser, &seen);
      chooser->reject();
    });
    c.run();
    ASSERT_TRUE(seen.framed) << "the window manager did not frame the chooser";
    EXPECT_EQ(seen.cut, std::vector<std::string>{});
    EXPECT_EQ(seen.family.toStdString(), inDialog.family.toStdString());
    EXPECT_EQ(seen.points, inDialog.points);
  }
}

}  // namespace
