#pragma once
// The range editor's view on one photo, shared by the picture benches: a frame with a 4000 x
// 3000 photo and a view of 1200 x 900 client pixels on it at zoom 100, on one of the screens the
// bench's main() makes (the first at ratio 1, the second at ratio 2, see ScreensConfig).
#include <memory>
#include <string>

#include "dialogs/ArtworkResources.h"
#include "layout/InsertImageFrameItem.h"
#include "picture/RangePictureView.h"

class QScreen;

namespace rangebench {

constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 900;

struct Setup {
  std::unique_ptr<CInsertImageFrameItem> frame;
  std::unique_ptr<CRangePictureView> view;
  bool ok = false;
};

// The view on the screen at index screen; ok is false when it could not be made so.
Setup& ViewOnScreen(int screen);

// The value of QT_QPA_PLATFORM that gives the offscreen platform those two screens, from a
// configuration file written to the temporary folder.
std::string ScreensPlatform();

}  // namespace rangebench
