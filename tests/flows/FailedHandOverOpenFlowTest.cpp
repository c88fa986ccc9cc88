// A file handed over that the running instance cannot open leaves its open document as the
// instance's own File > Open of the same file leaves it, whatever the failure: the same
// document (or the same new one), as changed as that road leaves it, and one message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QDialog>
#include <QMessageBox>

#include "dialogs/SelectExistsLayoutDialog.h"
#include "platform/Codepage.h"
#include "tests/flows/InstanceProcesses.h"

namespace {

namespace stdfs = std::filesystem;

// What the user sees of the document after a failed open.
struct DocumentState {
  std::string path;
  bool modified = false;
  int items = 0;
  std::vector<std::string> messages;
  bool operator==(const DocumentState& o) const {
    return path == o.path && modified == o.modified && items == o.items && messages.size() == o.messages.size();
  }
};

std::ostream& operator<<(std::ostream& out, const DocumentState& s) {
  return out << "{path \"" << s.path << "\", " << (s.modified ? "changed" : "unchanged") << ", " << s.items
             << " items, " << s.messages.size() << " messages}";
}

class FailedHandOverOpen : public InstancesFlow {
 protected:
  void CollectMessage(std::vector<std::string>* texts) {
    WhenModal([texts](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) texts->push_back(box->text().toStdString());
      static_cast<QDialog*>(modal)->reject();
    });
  }
  DocumentState State(std::vector<std::string> messages) {
    DocumentState s;
    s.path = Doc()->GetPathName();
    s.modified = Doc()->IsModified();
    for (int i = 0; Layout()->GetItemAt(i); ++i) ++s.items;
    s.messages = std::move(messages);
    return s;
  }
  // File > Open of path: the wizard's own open of a file chosen with Browse.
  DocumentState ByFileOpen(const std::string& path) {
    std::vector<std::string> texts;
    bool opened = false;
    WhenModal([&](QWidget* modal) {
      auto* wizard = dynamic_cast<CNewWizard*>(modal);
      auto* page = wizard ? dynamic_cast<CSelectExistsLayoutDialog*>(wizard->GetActivePage()) : nullptr;
      if (!page) {
        ADD_FAILURE() << "File > Open did not show the page of existing frames";
        static_cast<QDialog*>(modal)->reject();
        return;
      }
      CollectMessage(&texts);
      page->OpenLayoutFile(fs::FromNativePath(path));
      opened = true;
    });
    ChooseMenuCommand(kCmdFileOpen);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    EXPECT_TRUE(opened);
    IdleOnce();
    return State(texts);
  }
  // The same file handed over by a second start.
  DocumentState ByHandOver(const std::string& path) {
    std::vector<std::string> texts;
    CollectMessage(&texts);
    std::string bytes;
    EXPECT_TRUE(cp932::FromUtf8(fs::FromNativePath(path), &bytes));
    zuftest::HandOverSender sender(instances::SocketOf(zuftest::TempFolder() + "/runtime"), bytes);
    std::string answers;
    while (const char answer = sender.NextAnswer()) answers += answer;
    EXPECT_EQ(answers, "rf") << "r: about to open, f: the failure named by the first";
    IdleOnce();
    return State(texts);
  }
};

TEST_F(FailedHandOverOpen, AFileThatCannotBeOpenedLeavesTheDocumentAsFileOpenDoes) {
  const std::string open = zuftest::TempFolder() + "/open.zuk";
  SaveDocumentWithPictures(open, 2);
  if (HasFatalFailure()) return;
  const std::string damaged = zuftest::TempFolder() + "/damaged.zuk";
  zuftest::WriteNativeFile(damaged, "no frame");
  const std::string picture = zuftest::TempFolder() + "/open.zuk.pictures/photo0.jpg";
  stdfs::create_directories(zuftest::TempFolder() + "/folder.zuk");
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"a damaged frame", damaged},
      {"a missing file", zuftest::TempFolder() + "/missing.zuk"},
      {"a folder", zuftest::TempFolder() + "/folder.zuk"},
      {"a picture", picture},
  };
  ASSERT_TRUE(Launch(false, false, {open}));
  const std::string openPath = fs::FromNativePath(open);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(App().OpenDocumentFile(&openPath), nullptr);
    const DocumentState fileOpen = ByFileOpen(c.file);
    ASSERT_NE(App().OpenDocumentFile(&openPath), nullptr);
    const DocumentState handOver = ByHandOver(c.file);
    EXPECT_EQ(handOver, fileOpen) << "the hand-over left the document otherwise than File > Open";
    EXPECT_EQ(handOver.messages.size(), 1u);
  }
  Leave();
}

}  // namespace
