#pragma once
// Other instances of the program in processes of their own, beside the one this test process
// runs: the built program (or the close-box stand-in, see harness/CloseBoxEditor.cpp) started
// with a runtime folder of its own and this test's temporary folder, a document with pictures
// for them to open, and the instance folders they keep in the shared temporary folder.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/SingleInstance.h"
#include "layout/InsertImageFrameItem.h"
#include "platform/Fs.h"
#include "tests/editor/HandOverPeers.h"
#include "tests/flows/FlowFixture.h"

namespace instances {

// A private runtime folder of its own (native); the program takes only a private one.
inline std::string MakeRuntimeFolder(const std::string& name) {
  const std::string folder = zuftest::TempFolder() + "/" + name;
  std::filesystem::create_directories(folder);
  chmod(folder.c_str(), 0700);
  return folder;
}

inline bool IsEmptyFolder(const std::string& folder) {
  return std::filesystem::is_directory(folder) && std::filesystem::is_empty(folder);
}

// What a folder holds, by name, for a failure's message.
inline std::string Listing(const std::string& folder) {
  std::string names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names += e.path().filename().string() + " ";
  return names;
}

// Starts exe with the arguments; the program sees this test's folders except the runtime
// folder, and the signals as a session gives them.
inline std::unique_ptr<QProcess> Start(const QString& exe, const std::string& runtime, const QStringList& arguments) {
  auto program = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
  program->setProcessEnvironment(env);
  program->setChildProcessModifier([] {
    for (const int s : {SIGTERM, SIGHUP, SIGINT}) ::signal(s, SIG_DFL);
  });
  program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program->start(exe, arguments);
  EXPECT_TRUE(program->waitForStarted(30000)) << "the program did not start";
  return program;
}

// The program running in this process has the signal, so raising it here cannot end the test
// run; checked before each raise.
inline bool SignalTaken(int signal) {
  struct sigaction now = {};
  sigaction(signal, nullptr, &now);
  return (now.sa_flags & SA_SIGINFO) || (now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN);
}

// The hand-over's socket of the instances of runtime.
inline std::string SocketOf(const std::string& runtime) { return runtime + "/TORVANEX_OpenFile/socket"; }

// The first instance of runtime serves its hand-over.
inline bool Serves(const std::string& runtime) { return zuftest::IsServed(SocketOf(runtime)); }

// The hand-over's socket folder of the instances of runtime.
inline std::string SocketFolderOf(const std::string& runtime) { return runtime + "/TORVANEX_OpenFile"; }

// The sockets, served and connected, bound in folder, as the system lists them (by the name a
// socket was bound to, which the toolkit gives the served one before it moves it to its place):
// a second start that has connected shows here whether or not the first has read it.
inline int SocketsBoundIn(const std::string& folder) {
  std::istringstream lines(zuftest::ReadNativeFile("/proc/net/unix"));
  int n = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t path = line.find(" /");
    if (path != std::string::npos && line.compare(path + 1, folder.size() + 1, folder + "/") == 0) ++n;
  }
  return n;
}

// The messages a program of the close-box harness read out ("message: " lines), its line feeds
// back in place.
inline std::vector<std::string> MessagesSaid(const QByteArray& said) {
  std::vector<std::string> messages;
  for (const QByteArray& line : said.split('\n')) {
    if (!line.startsWith("message: ")) continue;
    QString text = QString::fromUtf8(line.mid(9));
    messages.push_back(text.replace("\\n", "\n").toStdString());
  }
  return messages;
}

// Sees a file opened (by anyone) from now on: inotify on the file.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& file) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd >= 0) inotify_add_watch(m_fd, file.c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (m_fd >= 0) close(m_fd);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  // True once the file has been opened since the watch began.
  bool Seen() {
    alignas(inotify_event) char buffer[4096];
    while (m_fd >= 0 && read(m_fd, buffer, sizeof buffer) > 0) m_seen = true;
    return m_seen;
  }

 private:
  int m_fd;
  bool m_seen = false;
};

// The program's private temporary folder, which every instance of this test shares (native).
inline std::string SharedTempFolder() { return zuftest::TempFolder() + "/tmp/zuf-" + std::to_string(geteuid()); }

// The instances' own folders in it.
inline std::set<std::string> InstanceFolders() {
  std::set<std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(SharedTempFolder(), ec)) {
    if (e.is_directory(ec) && !e.is_symlink(ec) && e.path().filename().string().rfind("instance-", 0) == 0)
      found.insert(e.path().string());
  }
  return found;
}

// Folders as instances killed before their end leave them: a lock file nobody holds and a
// picture decoded into the image folder (no working copy, so WorkingCopiesThere does not count
// them). Their native paths.
inline std::vector<std::string> PlantEndedFolders(int count, int filesEach = 1) {
  std::vector<std::string> made;
  std::filesystem::create_directories(SharedTempFolder());
  chmod(SharedTempFolder().c_str(), 0700);
  for (int i = 0; i < count; ++i) {
    std::string folder = SharedTempFolder() + "/instance-XXXXXX";
    if (!mkdtemp(folder.data())) break;
    zuftest::WriteNativeFile(folder + "/instance.lock", "");
    for (int f = 0; f < filesEach; ++f)
      zuftest::WriteNativeFile(folder + "/TRVXTempImage/decoded" + std::to_string(f) + ".bmp", "BM");
    made.push_back(folder);
  }
  return made;
}

inline int CountExisting(const std::vector<std::string>& folders) {
  int n = 0;
  std::error_code ec;
  for (const std::string& f : folders) n += std::filesystem::exists(std::filesystem::symlink_status(f, ec)) ? 1 : 0;
  return n;
}

// The working copies anywhere in it ("zuk<hex>.tmp"), whoever made them.
inline std::set<std::string> WorkingCopiesThere() {
  std::set<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(SharedTempFolder(), ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && name.rfind("zuk", 0) == 0 && name.size() > 7 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0)
      found.insert(it->path().string());
  }
  return found;
}

// What another instance made there: the working copies not among known.
inline std::set<std::string> WorkingCopiesBesides(const std::set<std::string>& known) {
  std::set<std::string> others;
  for (const std::string& f : WorkingCopiesThere())
    if (!known.count(f)) others.insert(f);
  return others;
}

// The native working copies of the pictures of the layout.
inline std::vector<std::string> WorkingCopies(CLayoutManager* layout) {
  std::vector<std::string> files;
  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    if (auto* picture = dynamic_cast<CImageFrameItem*>(item); picture && !picture->GetWorkFilePath().empty())
      files.push_back(fs::ToNativePath(picture->GetWorkFilePath()));
  }
  return files;
}

template <typename Files>
std::vector<std::string> MissingFiles(const Files& files) {
  std::vector<std::string> missing;
  for (const std::string& f : files)
    if (!std::filesystem::is_regular_file(f)) missing.push_back(f);
  return missing;
}

}  // namespace instances

// A flow whose program shares the temporary folder with instances in processes of their own.
class InstancesFlow : public FlowFixture {
 protected:
  ~InstancesFlow() override {
    for (const auto& program : children_) {
      if (program->state() == QProcess::NotRunning) continue;
      program->kill();
      program->waitForFinished(30000);
    }
  }
  // A document of count photo frames, each showing a picture of its own, in a grid on the
  // page; saved as nativePath by a run of its own. The store is removed after, so that what
  // the next run stores is that run's.
  void SaveDocumentWithPictures(const std::string& nativePath, int count) {
    const std::string pictures = nativePath + ".pictures";
    std::filesystem::create_directories(pictures);
    ASSERT_TRUE(Launch(false, false));
    for (int i = 0; i < count; ++i) {
      QImage image(240, 180, QImage::Format_RGB32);
      image.fill(QColor::fromHsv((i * 360) / count, 200, 220));
      const std::string picture = pictures + "/photo" + std::to_string(i) + ".jpg";
      ASSERT_TRUE(image.save(QString::fromStdString(picture), "JPEG"));
      auto frame = std::make_unique<CInsertImageFrameItem>();
      const LONG left = 100 + (i % 5) * 300, top = 100 + (i / 5) * 400;
      const RECT r{left, top, left + 250, top + 350};
      frame->SetRect(&r);
      frame->SetFrameNumber(i + 1);
      ASSERT_EQ(frame->LoadImageFile(fs::FromNativePath(picture)), CImageFrameItem::kLoadOk);
      frame->SetHidden(FALSE);
      ASSERT_TRUE(Layout()->AddItem(0, frame.release()));
    }
    ASSERT_TRUE(Doc()->OnSaveDocument(fs::FromNativePath(nativePath)));
    Leave();
    std::filesystem::remove(StoreFile());
    Store("ShowOpeningOnStartUp", 0);
    Store("ShowNewWizardOnStartUp", 0);
  }
  // Another instance: exe with the arguments and runtime as its runtime folder. Ended at the
  // test's end when still running.
  QProcess* StartInstance(const QString& exe, const std::string& runtime, const QStringList& arguments = {}) {
    children_.push_back(instances::Start(exe, runtime, arguments));
    return children_.back().get();
  }
  // An instance's end: status 0 in its own time.
  static void ExpectCleanEnd(QProcess* program) {
    ASSERT_TRUE(QTest::qWaitFor([program] { return program->state() == QProcess::NotRunning; }, 60000))
        << "the program did not end";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "the program was killed";
    EXPECT_EQ(program->exitCode(), 0);
  }

 private:
  std::vector<std::unique_ptr<QProcess>> children_;
};
