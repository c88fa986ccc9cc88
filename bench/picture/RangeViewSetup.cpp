/*
 * Builds two range views on one generated photo, one for each screen, and hands out the one asked
 * for. The string from ScreensPlatform has to reach the environment before the QApplication is
 * constructed, because MakeSetup looks its screens up by index. The first ViewOnScreen call
 * installs the artwork, writes the photo and builds both views, which later calls share. A step
 * that fails leaves ok false, so callers test it before they touch the view.
 */
#include "bench/picture/RangeViewSetup.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QScreen>

#include "ImageProcessing/JpegFile.h"
#include "bench/common/KeptSetup.h"
#include "platform/Fs.h"

namespace rangebench {

namespace {

constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp ? tmp : "/tmp";
}

// The photo's file, written once.
const std::string& PhotoFile() {
  static const std::string path = [] {
    std::vector<BYTE> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) {
        // Four bytes a pixel, rows from y = 0: the pixel at x = 10, y = 1 starts at (4000 + 10) *
        // 4 = 16040.
        BYTE* p = &pixels[(static_cast<size_t>(y) * kPictureWidth + x) * 4];
        // The casts wrap at 256, so x = 40 gives 280 - 256 = 24.
        p[0] = static_cast<BYTE>(x * 7);
        p[1] = static_cast<BYTE>(y * 3);
        p[2] = static_cast<BYTE>((x + y) / 16);
        p[3] = 0;
      }
    const std::string file = fs::FromNativePath(TempFolder() + "/bench_picture.jpg");
    CJpegFile jpeg;
    // An empty path stands for a failed save; MakeSetup tests for it.
    return jpeg.SaveRaw(file, pixels.data(), nullptr, kPictureWidth, kPictureHeight) == 0 ? file : std::string();
  }();
  return path;
}

// The providers are handed over by address, so artwork is static and outlives this call; the
// second static makes the installation happen once.
ArtworkResourceProvider& Artwork() {
  static ArtworkResourceProvider artwork(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"));
  static const bool installed = [] {
    SetResourceProvider(&artwork);
    SetCursorProvider(&artwork);
    return true;
  }();
  (void)installed;
  return artwork;
}

Setup MakeSetup(int screenIndex) {
  Setup setup;
  Artwork();
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screenIndex >= screens.size() || PhotoFile().empty()) return setup;
  setup.frame = std::make_unique<CInsertImageFrameItem>();
  if (setup.frame->LoadImageFile(PhotoFile()) != 0) return setup;
  const RECT used{400, 300, 2400, 1800};
  setup.frame->SetUsedRange(&used);
  setup.view = std::make_unique<CRangePictureView>();
  try {
    // The view gets the frame's bare address. Moving the Setup moves only the unique_ptr, so the
    // frame itself stays where it is.
    setup.view->LoadItem(setup.frame.get());
  } catch (...) {
    return setup;
  }
  QScreen* screen = screens[screenIndex];
  setup.view->setScreen(screen);
  const QPoint at = screen->geometry().topLeft() + QPoint(10, 10);
  setup.view->setGeometry(at.x(), at.y(), kClientWidth, kClientHeight);
  setup.view->show();
  QCoreApplication::processEvents();
  // The frame and both scroll bars around the client: size the view so the client is exact.
  setup.view->SetZoom(100, 0, 0);
  const QSize client = setup.view->viewport()->size();
  // Adds what the borders and bars took: a client 1180 wide asks for 2 * 1200 - 1180 = 1220, which
  // leaves 1200.
  setup.view->resize(2 * kClientWidth - client.width(), 2 * kClientHeight - client.height());
  QCoreApplication::processEvents();
  setup.view->SetZoom(100, 0, 0);
  // Both are checked because a wrong client size or ratio would change the number of pixels
  // rendered, and with it the times compared.
  setup.ok = setup.view->viewport()->size() == QSize(kClientWidth, kClientHeight) &&
             setup.view->GetDisplayImage().devicePixelRatio() == screen->devicePixelRatio();
  return setup;
}

}  // namespace

// Both views are made on the first call, whichever is asked for; any index but 0 gives the second.
Setup& ViewOnScreen(int screen) {
  static Setup& one = benchkept::Keep(MakeSetup(0));
  static Setup& two = benchkept::Keep(MakeSetup(1));
  return screen == 0 ? one : two;
}

std::string ScreensPlatform() {
  const std::string file = TempFolder() + "/bench_picture_screens.json";
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    // The second screen's ratio comes from 192 / 96 = 2, so its 6000 x 4000 pixels span 3000 x
    // 2000 units, like the first.
    std::fputs(
        "{\"screens\": [\n"
        " {\"name\": \"ratio1\", \"x\": 0, \"y\": 0, \"width\": 3000, \"height\": 2000,"
        " \"logicalDpi\": 96, \"logicalBaseDpi\": 96},\n"
        " {\"name\": \"ratio2\", \"x\": 3000, \"y\": 0, \"width\": 6000, \"height\": 4000,"
        " \"logicalDpi\": 192, \"logicalBaseDpi\": 96}\n"
        "]}\n",
        f);
    std::fclose(f);
  }
  return "offscreen:configfile=" + file;
}

}  // namespace rangebench
