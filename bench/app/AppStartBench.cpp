// One start of the editor in this process: InitInstance up to the first paint of the new A4
// layout's view (logo and wizard switched off in the store), then ExitInstance; beside a bare
// main window with a menu bar and a painted Japanese text, shown up to its first paint and
// destroyed. The goal is under 100 ms per start; both report milliseconds per start.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <QApplication>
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

// Notes the first paint a widget gets.
class PaintWatch : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void WaitForPaint(const PaintWatch& watch) {
  while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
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
    BenchApp app;
    SetZUFEditorApp(&app);
    if (!app.InitInstance()) {
      state.SkipWithError("the start-up failed");
      app.ExitInstance();
      break;
    }
    PaintWatch watch;
    app.GetActiveView()->viewport()->installEventFilter(&watch);
    WaitForPaint(watch);
    app.GetActiveView()->viewport()->removeEventFilter(&watch);
    app.ExitInstance();
    SetZUFEditorApp(nullptr);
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
    auto* window = new QMainWindow;
    for (const char* title : {"File", "Edit", "View", "Item", "Options", "Help"}) {
      QMenu* menu = window->menuBar()->addMenu(title);
      for (int i = 0; i < 8; ++i) menu->addAction(QString("Entry %1").arg(i));
    }
    auto* text = new JapaneseText;
    window->setCentralWidget(text);
    PaintWatch watch;
    text->installEventFilter(&watch);
    window->resize(400, 500);
    window->show();
    WaitForPaint(watch);
    text->removeEventFilter(&watch);
    delete window;
  }
}

// A private folder for the settings, the lock and the temporary files.
void UsePrivateFolders() {
  char pattern[] = "/tmp/bench_app-XXXXXX";
  const char* root = mkdtemp(pattern);
  if (!root) return;
  const std::string base = root;
  for (const char* sub : {"config", "etc", "data", "runtime", "tmp"}) mkdir((base + "/" + sub).c_str(), 0700);
  setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (base + "/etc").c_str(), 1);
  setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
  setenv("TMPDIR", (base + "/tmp").c_str(), 1);
}

}  // namespace

BENCHMARK(EditorStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareWindowStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  UsePrivateFolders();
  QApplication qt(argc, argv);
  // The goal is absolute (under 100 ms per start), not a ratio to the bare window, so no pair
  // is listed; the two cases' lines give both times and their ratio.
  return benchratio::Main(argc, argv, {});
}
