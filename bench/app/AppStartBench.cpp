// One start of the editor in this process: InitInstance up to the first paint of the new A4
// layout's view (logo and wizard switched off in the store), then ExitInstance; beside a bare
// main window with a menu bar and a painted Japanese text, shown up to its first paint and
// destroyed. The goal is under 100 ms per start; both report milliseconds per start.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include "app/AppDialogService.h"
#include "app/AppFoundationServices.h"
#include "app/AppLayoutServices.h"
#include "app/MainFrame.h"
#include "app/QtDesktopServices.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorView.h"
#include "bench/common/BenchRatio.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/QtModalServices.h"
#include "platform/EndRequest.h"
#include "platform/Fs.h"
#include "platform/Settings.h"
#include "platform/gdi/Cursor.h"
#include "platform/gdi/Icon.h"

namespace {

const std::string kRes = std::string(ZUF_SOURCE_ROOT) + "/res/";

// The program's localization file and pictures are the source tree's.
class BenchApp : public CZUFEditorApp {
 protected:
  BOOL GetProgramFolder(std::string* out) override {
    *out = fs::FromNativePath(kRes);
    return TRUE;
  }
};

class BenchFoundation : public AppFoundationServices {
 public:
  std::string GetLocalizeFilePath() override { return fs::FromNativePath(kRes + "Localize.ini"); }
};

// Notes the first paint of a widget that counts takes. Installed on the application, it sees the
// paints of widgets that do not exist yet: the editor's start-up shows its main window and lets
// the view paint before it returns.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(std::function<bool(const QObject*)> counts) : counts_(std::move(counts)) {}
  bool painted = false;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && counts_(object)) painted = true;
    return false;
  }

 private:
  std::function<bool(const QObject*)> counts_;
};

// A paint that has not come after this long never will: the case fails instead of waiting on.
constexpr int kPaintWaitMs = 10000;

// False when no paint came in time, or the session's end was asked for meanwhile.
bool WaitForPaint(const PaintWatch& watch) {
  QElapsedTimer clock;
  clock.start();
  while (!watch.painted && !endrequest::Raised() && clock.elapsed() < kPaintWaitMs)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  return watch.painted;
}

// The editor's start takes the session's end signals (SIGTERM, SIGHUP, SIGINT) for its own way
// out, which runs from an event loop this bench never enters: while a start lives, a signal
// only raises the end request. The cases stop when they see it, and main then ends by SIGTERM.
bool g_endAsked = false;

bool EndAsked(benchmark::State& state) {
  if (!g_endAsked && !endrequest::Raised()) return false;
  g_endAsked = true;
  state.SkipWithError("ended by a signal");
  return true;
}

void EditorStart(benchmark::State& state) {
  BenchFoundation foundation;
  QtModalServices modal;
  QtDesktopServices desktop;
  AppLayoutServices layout;
  AppDialogService dialogs;
  ArtworkResourceProvider artwork(fs::FromNativePath(kRes));
  SetFoundationServices(&foundation);
  SetModalServices(&modal);
  SetDesktopServices(&desktop);
  SetLayoutServices(&layout);
  SetDialogService(&dialogs);
  SetResourceProvider(&artwork);
  SetCursorProvider(&artwork);
  settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
  store.SetInt("App Info", "ShowOpeningOnStartUp", 0);
  store.SetInt("App Info", "ShowNewWizardOnStartUp", 0);
  for (auto _ : state) {
    if (EndAsked(state)) break;
    BenchApp app;
    SetZUFEditorApp(&app);
    PaintWatch watch([](const QObject* object) {
      const auto* view = qobject_cast<const CZUFEditorView*>(object->parent());
      return view && object == view->viewport();
    });
    qApp->installEventFilter(&watch);
    const bool started = app.InitInstance();
    const bool painted = started && WaitForPaint(watch);
    qApp->removeEventFilter(&watch);
    app.ExitInstance();
    SetZUFEditorApp(nullptr);
    if (EndAsked(state)) break;
    if (!painted) {
      state.SkipWithError(started ? "the view was not painted" : "the start-up failed");
      break;
    }
  }
  SetCursorProvider(nullptr);
  SetResourceProvider(nullptr);
  SetDialogService(nullptr);
  SetLayoutServices(nullptr);
  SetDesktopServices(nullptr);
  SetModalServices(nullptr);
  SetFoundationServices(nullptr);
}

class JapaneseText : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8("フレームエディタ 新しいレイアウト"));
  }
};

void BareWindowStart(benchmark::State& state) {
  for (auto _ : state) {
    if (EndAsked(state)) break;
    auto* window = new QMainWindow;
    for (const char* title : {"File", "Edit", "View", "Item", "Options", "Help"}) {
      QMenu* menu = window->menuBar()->addMenu(title);
      for (int i = 0; i < 8; ++i) menu->addAction(QString("Entry %1").arg(i));
    }
    auto* text = new JapaneseText;
    window->setCentralWidget(text);
    PaintWatch watch([text](const QObject* object) { return object == text; });
    text->installEventFilter(&watch);
    window->resize(400, 500);
    window->show();
    const bool painted = WaitForPaint(watch);
    text->removeEventFilter(&watch);
    delete window;
    if (!painted) {
      state.SkipWithError("the window was not painted");
      break;
    }
  }
}

// A private folder for the settings, the lock and the temporary files; empty when none could
// be made.
std::string UsePrivateFolders() {
  char pattern[] = "/tmp/bench_app-XXXXXX";
  const char* root = mkdtemp(pattern);
  if (!root) return {};
  const std::string base = root;
  for (const char* sub : {"config", "etc", "data", "runtime", "tmp"}) mkdir((base + "/" + sub).c_str(), 0700);
  setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (base + "/etc").c_str(), 1);
  setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
  setenv("TMPDIR", (base + "/tmp").c_str(), 1);
  return base;
}

}  // namespace

BENCHMARK(EditorStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareWindowStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string folder = UsePrivateFolders();
  int status = 0;
  {
    QApplication qt(argc, argv);
    // The goal is absolute (under 100 ms per start), not a ratio to the bare window, so no pair
    // is listed; the two cases' lines give both times and their ratio.
    status = benchratio::Main(argc, argv, {});
  }
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  if (g_endAsked) {
    // No start lives now, so the signal's own action is back: the end the signal asked for.
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
  }
  return status;
}
