/*
 * Picks one of three ways to write a print photo from its used range: copy the file, crop it, or
 * load and stretch the range. WritePrintCut asks ChoosePrintCut for the way, and only the stretch
 * needs the size and range calculations. Those two work on plain numbers and touch no file.
 */
#include "app/PrintCut.h"

#include <algorithm>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "foundation/Units.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

BOOL WriteEnlargedCut(const std::string& workFile, const std::string& target, const RECT& used) {
  SIZE size;
  // Comes before the load, so a range that cannot be enlarged fails without decoding the photo.
  if (!CalcEnlargedCutSize(used, &size)) return FALSE;
  CImage cut;
  if (!cut.Create(size.cx, size.cy)) return FALSE;
  // A photo above 4095 pixels comes in reduced, so the range is taken through the scale the
  // load reports; otherwise a different part of the photo would be printed.
  CImage loaded;
  int fullSize[2] = {0, 0};
  double scale = 1.0;
  CJpegFile jpeg;
  if (jpeg.LoadFitted(workFile, &loaded, kPrintCutMaxSide, kPrintCutMaxSide, fullSize, &scale,
                      kWhite, TRUE, nullptr) != IMG_OK) {
    return FALSE;
  }
  const RECT from =
      ScaleRangeToLoaded(used, scale, SIZE{loaded.GetWidth(), loaded.GetHeight()});
  if (IsRectEmpty(&from)) return FALSE;
  // The stretch covers the whole of the new image, so it needs no background fill first.
  if (!loaded.StretchBltToImage(&cut, 0, 0, size.cx, size.cy, from.left, from.top,
                                RectWidth(from), RectHeight(from), SRCCOPY)) {
    return FALSE;
  }
  return cut.SaveJPEG(target, 0, 100) == IMG_OK ? TRUE : FALSE;
}

}  // namespace

int ChoosePrintCut(const RECT& used) {
  // Must come first: an empty range also fails the size test below and would otherwise be sent to
  // the enlargement.
  if (IsRectEmpty(&used)) return kPrintCutCopy;
  if (RectWidth(used) >= kPrintCutMinSide && RectHeight(used) >= kPrintCutMinSide) {
    return kPrintCutCrop;
  }
  return kPrintCutEnlarge;
}

BOOL CalcEnlargedCutSize(const RECT& used, SIZE* out) {
  if (!out) return FALSE;
  RECT fitted;
  // The larger scale wins, so the longer side may pass 160: 80 x 40 has scales 2 and 4 and becomes
  // 320 x 160. A thin strip of 100 x 2 would need 8000 x 160 and is refused below.
  CalcFitRect(&fitted, RectWidth(used), RectHeight(used), kPrintCutMinSide, kPrintCutMinSide,
              FALSE, nullptr);
  const LONG u = RectWidth(fitted);
  const LONG v = RectHeight(fitted);
  if (u <= 0 || v <= 0 || u > kPrintCutMaxSide || v > kPrintCutMaxSide) return FALSE;
  *out = SIZE{u, v};
  return TRUE;
}

RECT ScaleRangeToLoaded(const RECT& used, double scale, SIZE loaded) {
  auto edge = [scale](LONG v, LONG limit) {
    // The limit itself is allowed because right and bottom lie one past the last pixel.
    return std::clamp<LONG>(RoundToInt(v * scale), 0, limit);
  };
  RECT r{edge(used.left, loaded.cx), edge(used.top, loaded.cy), edge(used.right, loaded.cx),
         edge(used.bottom, loaded.cy)};
  if (loaded.cx <= 0 || loaded.cy <= 0) return RECT{0, 0, 0, 0};
  // Rounding can close a narrow range: 101 to 102 at scale 0.2 gives 20 and 20, which is widened
  // to 20 to 21. A range at the far edge first steps back one pixel, so the added one stays inside
  // the picture.
  if (r.right <= r.left) {
    if (r.left >= loaded.cx) r.left = loaded.cx - 1;
    r.right = r.left + 1;
  }
  if (r.bottom <= r.top) {
    if (r.top >= loaded.cy) r.top = loaded.cy - 1;
    r.bottom = r.top + 1;
  }
  return r;
}

BOOL WritePrintCut(const std::string& workFile, const std::string& target, const RECT& used) {
  switch (ChoosePrintCut(used)) {
    case kPrintCutCopy:
      return fs::CopyFile(workFile, target, false) ? TRUE : FALSE;
    case kPrintCutCrop:
      return CImage::CropJPEGFile(workFile, target, used) ? TRUE : FALSE;
    default:
      return WriteEnlargedCut(workFile, target, used);
  }
}
