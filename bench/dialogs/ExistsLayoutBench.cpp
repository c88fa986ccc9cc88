// The existing-layout page and the layout open dialog: the open dialog's preview of a single
// frame, a packaged frame and a camera frame set (goal under 20 ms per selection), 200 frames
// in the shared frame folder until their rows show (goal under 200 ms), and thumbnails per
// second, made one by one and through the page's worker with its pause per row. The frames are
// written by the document's own savers into a folder of the bench's, which also stands in for
// the user's data folder. (main is DialogsBench's.)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "ImageProcessing/JpegFile.h"
#include "app/FrameFolders.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/LayoutList.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "dialogs/UDLOpenFileDialog.h"
#include "foundation/Folders.h"
#include "foundation/FoundationServices.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"

namespace {

using Clock = std::chrono::steady_clock;
// Serves as the number of files written and as the rows and thumbnails expected, so the checks
// follow when it changes. The three-digit file names limit it to 1000.
constexpr int kFolderFrames = 200;

// Points the localization file at the source tree, so the bench needs no installed copy; the build
// has to define ZUF_SOURCE_ROOT.
class BenchFoundation : public FoundationServices {
 public:
  std::string GetLocalizeFilePath() override {
    return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini");
  }
};

// Members are destroyed in reverse order, so the document goes before the artwork, the app and the
// foundation that were registered for its use. ok stays false unless Build reaches its end.
struct Setup {
  BenchFoundation foundation;
  CZUFEditorApp app;
  std::unique_ptr<ArtworkResourceProvider> artwork;
  std::unique_ptr<CZUFEditorDoc> doc;
  std::string usd, fdp, usm, thumbnail;
  bool ok = false;
};

// A native path, for std::filesystem and the environment; Build converts it for the calls that
// take the application's form. Everything below it is deleted at each start.
std::string NativeRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/bench_dialogs_layouts";
}

// Writes a gradient JPEG from 4 bytes per pixel, the fourth left at 0. The values wrap at a byte:
// x = 1020 gives 255, x = 1024 gives 0 again. True means SaveRaw returned 0.
bool WritePicture(const std::string& path, int w, int h) {
  std::vector<BYTE> pixels(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<BYTE>(x / 4);
      p[1] = static_cast<BYTE>(y / 4);
      p[2] = static_cast<BYTE>((x + y) / 8);
    }
  CJpegFile file;
  return file.SaveRaw(path, pixels.data(), nullptr, w, h) == 0;
}

// Makes all files the cases read, in an order that matters: environment, then services, then the
// document that uses them. It stops at the first failed step with false, and what was registered
// until then stays registered.
bool Build(Setup& setup) {
  {
    const std::string root = NativeRoot();
    // Starts from an empty folder, so frames of an earlier run cannot add rows to the exact
    // counts.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/data");
    // The shared frame folder lies under the user's data folder and the saves note recent
    // files in the user's store: both are the bench's own.
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root + "/config-dirs").c_str(), 1);
    // Registered by address and not taken back here, so the Setup must stay where it is; Shared
    // passes a static one.
    SetFoundationServices(&setup.foundation);
    SetZUFEditorApp(&setup.app);
    setup.artwork = std::make_unique<ArtworkResourceProvider>(
        fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"));
    // The provider gets a plain pointer; setup.artwork remains the owner.
    SetResourceProvider(setup.artwork.get());
    setup.doc = std::make_unique<CZUFEditorDoc>();
    CZUFEditorDoc& doc = *setup.doc;
    const std::string folder = fs::FromNativePath(root);
    const std::string picture = folder + "\\background.jpg";
    if (!WritePicture(picture, 1600, 1200) || !doc.SetPaper(3, 0, 0, 500, FALSE)) return false;
    auto* background = new CBackgroundImageFrameItem;
    // 1650 - 50 by 1250 - 50 is 1600 x 1200, the same numbers as the picture's size in pixels.
    RECT r{50, 50, 1650, 1250};
    background->SetRect(&r);
    if (background->LoadImageFile(picture) != 0) return false;
    background->SetHidden(FALSE);
    doc.GetLayoutManager()->AddItem(0, background);
    doc.SetLayoutTitle("bench frame");
    // One document is saved twice, and only the extension differs between the single and the
    // packaged frame.
    setup.usd = folder + "\\FRAME.usd";
    setup.fdp = folder + "\\FRAME.fdp";
    if (!doc.OnSaveDocument(setup.usd) || !doc.OnSaveDocument(setup.fdp)) return false;
    // Lies in the companion folder of the saved frame. Only the path is put together here; if the
    // file were missing, the companion case would end with "no thumbnail".
    setup.thumbnail = folder + "\\FRAME\\THUMB.USF";

    std::string udl;
    // Asked for only after XDG_DATA_HOME was set, so that the folder falls under the bench's root
    // and not in the user's own data.
    if (!GetCurrentUDLFolder(udl) || !CreateFolderPath(udl)) return false;
    // The saved frame is read once and its bytes are written for every row, so 200 frames cost a
    // single save.
    const std::string text = [&] {
      std::string bytes;
      fs::ReadFileBytes(setup.usd, &bytes);
      return bytes;
    }();
    // Copies of the frame that name the frame's companion thumbnail.
    std::filesystem::copy(fs::ToNativePath(folder + "\\FRAME"), fs::ToNativePath(udl + "\\FRAME"),
                          std::filesystem::copy_options::recursive);
    for (int i = 0; i < kFolderFrames; ++i) {
      std::string digits = std::to_string(i);
      // Pads to three digits, so 7 becomes F007.usd. The count of zeros is unsigned: a four-digit
      // number would wrap it to a huge value.
      digits.insert(0, 3 - digits.size(), '0');
      if (!fs::OverwriteFile(udl + "\\F" + digits + ".usd", text.data(), text.size())) return false;
    }

    // The same document object now becomes the camera set, so the saves of the single frame have
    // to come before this.
    if (!doc.NewDSCFrame(0)) return false;
    doc.SetLayoutTitle("bench set");
    setup.usm = folder + "\\BENCHS_0.usm";
    if (!doc.OnSaveDocument(setup.usm)) return false;
    // The loop runs over a copy, because RemoveRecentFile changes the list the app holds.
    const std::vector<std::string> recent = setup.app.GetRecentFileList();
    for (const std::string& path : recent) setup.app.RemoveRecentFile(path);
    return true;
  }
}

// Builds on the first call, before that case's loop starts, and in place because Build registers
// addresses inside s. A failed build is not tried again: ok stays false and each case skips
// itself.
Setup& Shared() {
  static Setup s;
  static const bool built = [] {
    s.ok = Build(s);
    return true;
  }();
  (void)built;
  return s;
}

// Averages the spans the case timed itself: 0.06 s over 3 iterations reports 20.
void ReportMs(benchmark::State& state, double seconds) {
  state.counters["ms"] = benchmark::Counter(seconds * 1000.0 / static_cast<double>(state.iterations()));
}

// Takes a pointer to a member rather than a path, so that a case can name its file before Shared
// has filled it in.
void Preview(benchmark::State& state, const std::string Setup::*file) {
  Setup& s = Shared();
  if (!s.ok) return state.SkipWithError("the frames could not be saved");
  CUDLOpenFileDialog dialog;
  if (!dialog.CreateModeless(nullptr)) return state.SkipWithError("no dialog");
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    dialog.BuildPreview(s.*file);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    // Build gives both documents a title, so an empty one means that no frame was read.
    if (dialog.m_strTitle.empty()) return state.SkipWithError("nothing previewed");
  }
  ReportMs(state, seconds);
}

void BM_OpenDialogPreviewOfSingleFrame(benchmark::State& state) { Preview(state, &Setup::usd); }
void BM_OpenDialogPreviewOfPackagedFrame(benchmark::State& state) { Preview(state, &Setup::fdp); }
void BM_OpenDialogPreviewOfCameraSet(benchmark::State& state) { Preview(state, &Setup::usm); }

// From the click on the frame-folder source until its 200 rows are drawn.
void BM_FrameFolderOfTwoHundredUntilRowsShow(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) return state.SkipWithError("the frames could not be saved");
  CSelectExistsLayoutDialog page;
  // Set before the page is created, so that creation already finds the frame folder as its source.
  page.m_nSource = CSelectExistsLayoutDialog::kSourceFrameFolder;
  if (!page.CreateModeless(nullptr)) return state.SkipWithError("no page");
  double seconds = 0;
  for (auto _ : state) {
    // Ends a worker still running from the round before, outside the measured part, so it neither
    // competes with the listing nor adds its stopping time.
    page.StopThread();
    const auto start = Clock::now();
    page.FillList();
    // repaint() draws at once, where update() would only queue the drawing and leave it out of the
    // measured time.
    page.m_list->repaint();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (page.m_list->count() != kFolderFrames) return state.SkipWithError("rows missing");
  }
  // The worker goes on making thumbnails after the rows show, so it is stopped before the page
  // goes out of scope.
  page.StopThread();
  ReportMs(state, seconds);
}

void BM_ThumbnailOfCompanionPicture(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) return state.SkipWithError("the frames could not be saved");
  CLayoutImageList images;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const int index = CSelectExistsLayoutDialog::MakeThumbnail(s.thumbnail, &images);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (index < 0) return state.SkipWithError("no thumbnail");
    // Keeps memory level over many iterations; the clock was read before, so the clearing is not
    // counted.
    if (images.GetImageCount() > 1000) images.RemoveAll();
  }
  state.counters["per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) / seconds);
  ReportMs(state, seconds);
}

// The page's worker over the 200 rows, from the listing until the last thumbnail has landed.
void BM_PageWorkerThumbnails(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) return state.SkipWithError("the frames could not be saved");
  CSelectExistsLayoutDialog page;
  page.m_nSource = CSelectExistsLayoutDialog::kSourceFrameFolder;
  if (!page.CreateModeless(nullptr)) return state.SkipWithError("no page");
  double seconds = 0;
  for (auto _ : state) {
    page.StopThread();
    const auto start = Clock::now();
    page.FillList();
    while (page.IsWorkerRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Delivers results the worker posted just before it ended, which the loop above can leave in
    // the queue. Without this the count below could fall short.
    QCoreApplication::sendPostedEvents(&page);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (page.GetImageList()->GetImageCount() != kFolderFrames)
      return state.SkipWithError("thumbnails missing");
  }
  page.StopThread();
  // Each round makes 200 thumbnails, so 3 rounds in 6 s report 100 per second, with the listing
  // and the worker's pauses included.
  state.counters["per_s"] =
      benchmark::Counter(kFolderFrames * static_cast<double>(state.iterations()) / seconds);
  ReportMs(state, seconds);
}

BENCHMARK(BM_OpenDialogPreviewOfSingleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDialogPreviewOfPackagedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDialogPreviewOfCameraSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameFolderOfTwoHundredUntilRowsShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailOfCompanionPicture)->Unit(benchmark::kMillisecond);
// The rounds are fixed at 3 because each waits out the pause of 200 rows; the library chooses the
// count for the cases above.
BENCHMARK(BM_PageWorkerThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
