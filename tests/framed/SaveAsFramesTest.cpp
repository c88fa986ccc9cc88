// Save As through the real chooser on a framed desktop: a name typed into a folder that does
// not exist is refused by the chooser with words (nothing is made), and the chooser opens on
// the document's folder, or on the documents folder for a document never saved, also after a
// save into another folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "app/ActiveDocument.h"
#include "app/ToolkitTranslation.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/QtModalServices.h"
#include "foundation/SystemFolders.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/framed/FramedShell.h"

namespace {

using framedshell::IsFramed;

// What one run of the chooser showed, and the refusals it gave on the way.
struct ChooserRun {
  bool framed = false;
  std::string startFolder;  // native, as the chooser opened
  std::vector<std::string> refusals;  // the texts of the boxes it put up
  bool stayedAfterRefusal = true;
  std::vector<std::string> later;  // boxes the program put up once the chooser had closed
};

// Types each path into the chooser's name field and confirms it with Return; a box the chooser
// puts up is read and closed, and the chooser must still be up after it. The last path is the
// one taken (or, when empty, the chooser is cancelled).
void Answer(const std::vector<QString>& typed, ChooserRun* run) {
  const auto chooser = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); };
  run->framed = QTest::qWaitFor([&] { return chooser() && IsFramed(chooser()) && chooser()->isActiveWindow(); },
                                framedshell::kFramedLimitMs);
  QFileDialog* dialog = chooser();
  if (!run->framed || !dialog) return;
  run->startFolder = QDir(dialog->directory()).absolutePath().toStdString();
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!name) return;
  // A box opened by Return runs its own loop inside the key press: it is read and answered
  // from a timer that lives as long as this run of the chooser.
  std::size_t boxes = 0;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    run->refusals.push_back(box->text().toStdString());
    ++boxes;
    box->accept();
  });
  answerer.start(10);
  for (const QString& path : typed) {
    if (path.isEmpty()) break;
    name->setText(path);
    const std::size_t before = boxes;
    QTest::keyClick(name, Qt::Key_Return);
    if (!dialog->isVisible()) {
      if (boxes != before) run->stayedAfterRefusal = false;
      return;
    }
  }
  dialog->reject();
}

class SaveAsFrames : public FramedShell {
 protected:
  void SetUp() override {
    FramedShell::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(InstallToolkitTranslation());
    folder_ = zuftest::TempFolder() + "/save-as";
    std::filesystem::remove_all(folder_);
    QDir().mkpath(QString::fromStdString(folder_ + "/first"));
    QDir().mkpath(QString::fromStdString(folder_ + "/second"));
    CZUFEditorDoc* doc = GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->SetPaper(3, 0, 0, 500, FALSE));
    auto line = std::make_unique<CLineItem>();
    RECT r{100, 2500, 2000, 2500};
    line->SetRect(&r);
    line->SetWidth(8);
    line->SetHidden(FALSE);
    ASSERT_TRUE(doc->GetLayoutManager()->AddItem(0, line.release()));
    ShowMainWindow(40, 40, 900, 700);
  }
  void TearDown() override {
    RemoveToolkitTranslation();
    FramedShell::TearDown();
  }
  // One Save As with the real chooser, answered with typed.
  ChooserRun SaveAs(const std::vector<QString>& typed, BOOL* saved) {
    QtModalServices services;
    const ModalServices* previous = GetModalServices();
    SetModalServices(&services);
    ChooserRun run;
    bool answered = false;
    QTimer::singleShot(0, qApp, [&] {
      Answer(typed, &run);
      answered = true;
    });
    // A box of the program's own after the chooser is read and closed, so that a save the
    // chooser let through cannot leave the test waiting.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, qApp, [&] {
      QWidget* up = QApplication::activeModalWidget();
      if (!answered || !up || !up->isVisible()) return;
      if (auto* box = qobject_cast<QMessageBox*>(up)) {
        run.later.push_back(box->text().toStdString());
        box->done(QMessageBox::Ok);
      } else if (auto* again = qobject_cast<QFileDialog*>(up)) {
        run.later.push_back("the chooser again");
        again->reject();
      }
    });
    boxes.start(20);
    *saved = GetActiveDocument()->DoSaveAs(".zuk", nullptr, TRUE);
    boxes.stop();
    SetModalServices(const_cast<ModalServices*>(previous));
    return run;
  }
  QString Native(const std::string& relative) const { return QString::fromStdString(folder_ + "/" + relative); }
  std::string folder_;
};

TEST_F(SaveAsFrames, ANameInAMissingFolderIsRefusedWithWordsAndTheChooserStartsWhereTheDocumentIs) {
  std::string documents;
  ASSERT_TRUE(GetMyDocumentsFolder(&documents));
  const std::string documentsNative = QDir(QString::fromStdString(fs::ToNativePath(documents))).absolutePath().toStdString();
  const struct {
    const char* why;
    std::vector<QString> typed;
    std::string start;       // where the chooser opens
    std::size_t refusals;    // boxes the chooser shows
    const char* saved;       // the file saved, relative to the test's folder; null: none
  } cases[] = {
      {"never saved: the documents folder; a missing folder refused, then the first",
       {Native("〜2026/camset.zuk"), Native("first/one.zuk")}, documentsNative, 1, "first/one.zuk"},
      {"saved in the first folder: it starts there; saved into the second",
       {Native("second/two.zuk")}, folder_ + "/first", 0, "second/two.zuk"},
      {"saved in the second folder: it starts there; a missing folder, then cancel",
       {Native("missing/deeper/three.zuk"), QString()}, folder_ + "/second", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    BOOL saved = FALSE;
    const ChooserRun run = SaveAs(c.typed, &saved);
    ASSERT_TRUE(run.framed) << "the window manager did not frame the chooser";
    EXPECT_EQ(run.startFolder, c.start);
    EXPECT_EQ(run.refusals.size(), c.refusals);
    for (const std::string& text : run.refusals) {
      // The refusal names the folder the user typed and says, in the toolkit's Japanese, that
      // it is not there.
      EXPECT_TRUE(text.find("〜2026") != std::string::npos || text.find("missing") != std::string::npos)
          << text;
      EXPECT_NE(text.find("ディレクトリが見つかりません"), std::string::npos) << text;
    }
    EXPECT_TRUE(run.stayedAfterRefusal) << "the chooser closed on a refused name";
    for (const std::string& text : run.later) ADD_FAILURE() << "after the chooser: " << text;
    EXPECT_EQ(saved != FALSE, c.saved != nullptr);
    if (c.saved) {
      EXPECT_TRUE(std::filesystem::is_regular_file(folder_ + "/" + c.saved));
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/〜2026"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/missing"));
  }
}

}  // namespace
