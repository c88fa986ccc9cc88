// The editor program exactly as main() runs it, with a stand-in for a user whose save is cut off:
//   --make <kind> <frame> <picture>...  a frame of the kind (zuk, usd, usm, fdp) with the
//                                       pictures, saved at <frame>;
//   --cut <frame>                        the frame opened from the command line, its first
//                                       picture item deleted and File > Save chosen, the run
//                                       ended before the save's step ZUF_SAVE_CUT_AT (counted
//                                       from 1, steps below $TMPDIR left out; 0 or none: not
//                                       cut), killed as a crash or a power cut ends it;
//   --open <frame>                       the frame opened from the command line.
// Every message box is read out as "message: <text>" (line feeds as "\n") and confirmed; each
// counted step as "step: <n> <kind> <native path>"; the page once opened or saved as "item: "
// lines (SaveCutPage.h) and "saved: 1" or "saved: 0". With ZUF_SAVE_HOLD_AT, the save says
// "held: 1" before that step and waits for a line on its input, as a save under way another run
// finds. With ZUF_SAVE_CUT_SHUTDOWN naming a mounted ext4 folder, the file
// system is shut down at the cut without flushing its log, as a power cut leaves a disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/EditorCommandIds.h"
#include "app/EditorCommands.h"
#include "app/MainFrame.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorProgram.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "platform/Settings.h"
#include "tests/flows/SaveCutPage.h"

namespace {

std::string g_tmpdir;
long g_cutAt = 0;
long g_holdAt = 0;
std::atomic<long> g_steps{0};
std::string g_shutdown;

void Say(const std::string& line) {
  const std::string text = line + "\n";
  if (write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(125);
}

// The step about to be taken, on whichever thread takes it.
void OnStep(const char* step, const char* native) {
  const std::string path = native;
  if (!g_tmpdir.empty() && path.compare(0, g_tmpdir.size() + 1, g_tmpdir + "/") == 0) return;
  const long n = ++g_steps;
  Say("step: " + std::to_string(n) + " " + step + " " + path);
  if (n == g_holdAt) {
    Say("held: 1");
    char c = 0;
    if (read(STDIN_FILENO, &c, 1) < 0) _exit(125);
  }
  if (n != g_cutAt) return;
  if (!g_shutdown.empty()) {
    // The file system stops where it is: what it has not logged never reaches the disk.
    const unsigned long kShutdown = _IOR('X', 125, unsigned int);
    unsigned int noLogFlush = 2;
    const int fd = open(g_shutdown.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ioctl(fd, kShutdown, &noLogFlush) != 0) Say("shutdown: failed");
  }
  kill(getpid(), SIGKILL);
}

void SayPage(CZUFEditorDoc* doc) {
  for (const std::string& item : savecut::PageItems(doc)) Say("item: " + item);
}

bool AddPicture(CLayoutManager* layout, std::unique_ptr<CImageFrameItem> item, const std::string& file, RECT r) {
  item->SetRect(&r);
  if (item->LoadImageFile(fs::FromNativePath(file)) != CImageFrameItem::kLoadOk) return false;
  item->SetHidden(FALSE);
  return layout->AddItem(0, item.release()) != FALSE;
}

// A page of the kind with the pictures: photo frames for a document, backgrounds for the frames
// the photo-printing application reads, a background on a camera set.
bool Make(CZUFEditorDoc* doc, const std::string& kind, const std::vector<std::string>& pictures) {
  const bool camera = kind == "usm";
  if (!(camera ? doc->NewDSCFrame(0) : doc->NewSingleFrame(3, 0, 0))) return false;
  CLayoutManager* layout = doc->GetLayoutManager();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const LONG top = 100 + static_cast<LONG>(i) * 400;
    const RECT r{100, top, 700, top + 350};
    std::unique_ptr<CImageFrameItem> item;
    if (kind == "zuk") {
      auto frame = std::make_unique<CInsertImageFrameItem>();
      frame->SetFrameNumber(static_cast<int>(i) + 1);
      item = std::move(frame);
    } else {
      item = std::make_unique<CBackgroundImageFrameItem>();
    }
    if (!AddPicture(layout, std::move(item), pictures[i], camera ? layout->GetPrintableRect() : r)) return false;
  }
  return doc->SetLayoutTitle("cut") != FALSE;
}

// The first item with a picture goes, as the user deletes a photo frame.
bool DeleteFirstPicture(CZUFEditorDoc* doc) {
  CLayoutManager* layout = doc->GetLayoutManager();
  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    auto* picture = dynamic_cast<CImageFrameItem*>(item);
    if (!picture || picture->GetImagePath().empty()) continue;
    if (!layout->RemoveItem(item)) return false;
    doc->SetModifiedFlag(TRUE);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  if (const char* t = getenv("TMPDIR")) g_tmpdir = t;
  while (g_tmpdir.size() > 1 && g_tmpdir.back() == '/') g_tmpdir.pop_back();
  if (const char* at = getenv("ZUF_SAVE_CUT_AT")) g_cutAt = std::atol(at);
  if (const char* at = getenv("ZUF_SAVE_HOLD_AT")) g_holdAt = std::atol(at);
  if (const char* down = getenv("ZUF_SAVE_CUT_SHUTDOWN")) g_shutdown = down;

  {
    // Straight to the main window: neither the logo nor the wizard waits for the user.
    settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
    store.SetInt("App Info", "ShowOpeningOnStartUp", 0);
    store.SetInt("App Info", "ShowNewWizardOnStartUp", 0);
  }
  std::vector<std::string> arguments;
  if (mode != "--make") arguments.emplace_back(argv[2]);
  ZUFEditorProgram program(std::move(arguments));
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->buttons().isEmpty()) return;
    Say("message: " + box->text().replace('\n', "\\n").toStdString());
    box->buttons().front()->click();
  });
  reader.start(10);
  if (!program.Start()) {
    Say("start: 0");
    return program.Exit();
  }
  int code = 0;
  QTimer::singleShot(0, [&] {
    CZUFEditorDoc* doc = program.App().GetActiveDocument();
    if (mode == "--make") {
      std::vector<std::string> pictures(argv + 4, argv + argc);
      const bool made = doc && Make(doc, argv[2], pictures) && doc->OnSaveDocument(fs::FromNativePath(argv[3]));
      Say(std::string("saved: ") + (made ? "1" : "0"));
    } else if (mode == "--cut") {
      if (!doc || !DeleteFirstPicture(doc)) {
        Say("edit: 0");
      } else {
        fs::SetStepSeam(OnStep);
        program.App().GetMainWindow()->GetCommands()->Action(kCmdFileSave)->trigger();
        fs::SetStepSeam(nullptr);
        Say(std::string("saved: ") + (doc->IsModified() ? "0" : "1"));
      }
    }
    SayPage(doc);
    // A save that failed leaves changes: the run ends without asking about them.
    if (doc) doc->SetModifiedFlag(FALSE);
    code = 0;
    QApplication::quit();
  });
  QApplication::exec();
  const int exited = program.Exit();
  return code != 0 ? code : exited;
}
