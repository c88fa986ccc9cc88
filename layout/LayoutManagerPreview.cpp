// The page's preview picture (its decoration at print size, for the frame files) and the check
// of items crowding one printed row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/LargeImage.h"
#include "ImageProcessing/PixelConvert.h"
#include "foundation/Folders.h"
#include "foundation/Units.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutServices.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"

namespace {

constexpr int kPreviewMinSide = 160;
constexpr int kQualityStep = 10;
constexpr int kLowestQuality = 10;
constexpr int kMostItemsPerRow = 20;
constexpr COLORREF kOpaque = RGB(0, 0, 0);

// The working picture's size, the shift of the printable area into it and whether the area
// was padded square (then saved at 160 x 160).
struct PreviewGeometry {
  int width = 0;
  int height = 0;
  int padX = 0;
  int padY = 0;
  bool square = false;
};

int EvenUp(int d) { return d % 2 ? d + 1 : d; }

// The pad that brings a short side to 160 as the picture would show it fitted into the
// 1024 x 768 box: measured on the fitted picture and scaled back when the area exceeds the box.
int PadForShortSide(int shortSide, int longSide, int boxShort, int boxLong, bool shortIsWidth) {
  const int w = shortIsWidth ? shortSide : longSide, h = shortIsWidth ? longSide : shortSide;
  const int boxW = shortIsWidth ? boxShort : boxLong, boxH = shortIsWidth ? boxLong : boxShort;
  if (w <= boxW && h <= boxH) return kPreviewMinSide - shortSide;
  RECT fit;
  CalcFitRect(&fit, w, h, boxW, boxH, TRUE, nullptr);
  const int fw = fit.right - fit.left, fh = fit.bottom - fit.top;
  const int fittedShort = shortIsWidth ? fw : fh;
  // The long side decides the factor only when it is the one that exceeds the box.
  double factor;
  if (shortIsWidth)
    factor = (w > boxW && w > h) ? static_cast<double>(w) / fw : static_cast<double>(h) / fh;
  else
    factor = (h > boxH && h > w) ? static_cast<double>(h) / fh : static_cast<double>(w) / fw;
  return static_cast<int>(std::ceil((kPreviewMinSide - fittedShort) * factor));
}

PreviewGeometry CalcPreviewGeometry(const RECT& printable) {
  PreviewGeometry g;
  g.width = printable.right - printable.left + 1;
  g.height = printable.bottom - printable.top + 1;
  const bool tall = g.width < g.height;
  const int boxW = tall ? 768 : 1024, boxH = tall ? 1024 : 768;
  if (g.width < kPreviewMinSide && g.height < kPreviewMinSide) {
    g.square = true;
    if (g.width < g.height) {
      const int d = EvenUp(g.height - g.width);
      g.width += d;
      g.padX = d / 2;
    } else if (g.height < g.width) {
      const int d = EvenUp(g.width - g.height);
      g.height += d;
      g.padY = d / 2;
    }
  } else if (g.width < kPreviewMinSide) {
    const int d = EvenUp(PadForShortSide(g.width, g.height, boxW, boxH, true));
    g.width += d;
    g.padX = d / 2;
  } else if (g.height < kPreviewMinSide) {
    const int d = EvenUp(PadForShortSide(g.height, g.width, boxH, boxW, false));
    g.height += d;
    g.padY = d / 2;
  }
  return g;
}

void DrawPreviewLine(CLargeImage* canvas, const CLineItem& line, RECT r) {
  const int w = line.GetWidth(FALSE);
  if (line.IsVertical())
    r.right = std::max<LONG>(r.right + w - 1, r.left + 1);
  else
    r.bottom = std::max<LONG>(r.bottom + w - 1, r.top + 1);
  NormalizeRect(&r);
  const int cx = r.right - r.left, cy = r.bottom - r.top;
  canvas->FillSolid(r.left, r.top, cx, cy, line.GetColor());
  canvas->GetMask()->FillSolid(r.left, r.top, cx, cy, kOpaque);
}

// The full-size working copy of a background picture: 32-bit bottom-up rows whose fourth
// byte is the transparency. False when it cannot be read.
bool ReadWorkingCopy(const CBackgroundImageFrameItem& item, pixelconvert::PageBuffer* pixels,
                     int size[2]) {
  BYTE* raw = nullptr;
  CBMPFile file;
  const int read = file.ReadRaw32(item.GetWorkFilePath(), &raw, size);
  pixels->reset(raw);
  return read == IMG_OK && *pixels && size[0] > 0 && size[1] > 0;
}

int64_t NonZero(int64_t v) { return v == 0 ? 1 : v; }

// Draws a background picture into d; false when its picture cannot be had.
bool DrawPreviewBackground(CLargeImage* canvas, const CBackgroundImageFrameItem& item, RECT d) {
  if (item.GetWorkFilePath().empty()) return true;  // no picture applied: nothing to draw
  pixelconvert::PageBuffer pixels;
  int size[2] = {0, 0};
  if (!ReadWorkingCopy(item, &pixels, size)) return false;
  // The picture turned by its rotation, automatic rotation resolved as on screen; it keeps
  // the transparency of its working copy.
  int quarters = item.EffectiveRotation();
  if (quarters < 1 || quarters > 3) quarters = 0;
  const bool across = quarters % 2 != 0;
  RECT s{0, 0, across ? size[1] : size[0], across ? size[0] : size[1]};
  const int64_t sw = s.right, sh = s.bottom;
  const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
  const bool taller = sh * dw >= dh * sw;
  if (item.GetPlacement() == 0) {
    // Cover: the part of the picture of the rectangle's shape, centred.
    if (taller) {
      const int64_t h = dh * sw / NonZero(dw);
      s.top = static_cast<LONG>((sh - h) / 2);
      s.bottom = static_cast<LONG>(s.top + h);
    } else {
      const int64_t w = dw * sh / NonZero(dh);
      s.left = static_cast<LONG>((sw - w) / 2);
      s.right = static_cast<LONG>(s.left + w);
    }
  } else if (item.GetPlacement() == 1) {
    // Inside: the whole picture, the rectangle narrowed to its shape, centred.
    if (taller) {
      const int64_t w = dh * sw / NonZero(sh);
      d.left += static_cast<LONG>((dw - w) / 2);
      d.right = static_cast<LONG>(d.left + w);
    } else {
      const int64_t h = dw * sh / NonZero(sw);
      d.top += static_cast<LONG>((dh - h) / 2);
      d.bottom = static_cast<LONG>(d.top + h);
    }
  }
  const int x = d.left, y = d.top, cx = d.right - d.left, cy = d.bottom - d.top;
  const int xs = s.left, ys = s.top, cxs = s.right - s.left, cys = s.bottom - s.top;
  canvas->StretchCompositeRawFrom(pixels.get(), size[0], size[1], quarters, x, y, cx, cy, xs, ys,
                                  cxs, cys);
  return true;
}

}  // namespace

int CLayoutManager::SavePreviewImage(const std::string& effPath, const std::string& sizeCheckPath,
                                     int sampling, int* quality, BOOL limitSize) {
  const RECT P = GetPrintableRect();
  int visible = 0;
  for (const auto& item : m_itemList)
    if (item && item->IsVisible()) ++visible;
  if (visible < 2) return kPreviewTooFewItems;
  const PreviewGeometry g = CalcPreviewGeometry(P);
  if (effPath.empty()) return kPreviewWritten;

  CLargeImage canvas;
  // White, with a mask that leaves everything transparent until drawn on.
  if (!canvas.Create(g.width, g.height) || !canvas.CreateClearMask()) return kPreviewNoImage;
  const int shiftX = P.left - g.padX, shiftY = P.top - g.padY;
  for (auto it = m_itemList.rbegin(); it != m_itemList.rend(); ++it) {
    CLayoutItem* item = it->get();
    if (!item || !item->IsVisible()) continue;
    RECT r = item->GetRect(FALSE);
    OffsetRect(&r, -shiftX, -shiftY);
    ++r.right;
    ++r.bottom;
    if (const auto* line = dynamic_cast<const CLineItem*>(item)) {
      DrawPreviewLine(&canvas, *line, r);
    } else if (auto* text = dynamic_cast<CStringItem*>(item)) {
      text->DrawPreview(&canvas, r);
    } else if (const auto* background = dynamic_cast<const CBackgroundImageFrameItem*>(item)) {
      // A preview without one of its pictures would be saved as if complete.
      if (!DrawPreviewBackground(&canvas, *background, r)) return kPreviewNoImage;
    }
  }

  CLargeImage squared;
  CLargeImage* saved = &canvas;
  if (g.square) {
    if (!squared.Create(kPreviewMinSide, kPreviewMinSide) || !squared.CreateClearMask() ||
        !squared.StretchBltFrom(&canvas, 0, 0, kPreviewMinSide, kPreviewMinSide, 0, 0, g.width,
                                g.height) ||
        !squared.GetMask()->StretchBltFrom(canvas.GetMask(), 0, 0, kPreviewMinSide,
                                           kPreviewMinSide, 0, 0, g.width, g.height))
      return kPreviewNoImage;
    canvas.Release();
    saved = &squared;
  }

  if (!quality) return kPreviewTooLarge;
  int q = *quality;
  while (true) {
    if (q < kLowestQuality) return kPreviewTooLarge;
    if (saved->SaveEFF(effPath, nullptr, nullptr, sampling, q) != IMG_OK) return kPreviewSaveFailed;
    if (!limitSize) break;
    LayoutServices* services = GetLayoutServices();
    const std::uint64_t size = !sizeCheckPath.empty() && services
                                   ? services->GetSavedFileSize(sizeCheckPath)
                                   : GetFileLength(effPath);
    if (size < kPreviewSizeLimit) break;
    q -= kQualityStep;
  }
  *quality = q;
  return kPreviewWritten;
}

BOOL CLayoutManager::CheckItemsPerRow() const {
  std::vector<RECT> rects;
  for (const auto& item : m_itemList)
    if (item && item->IsVisible()) rects.push_back(GetItemBounds(*item));
  if (rects.size() <= static_cast<std::size_t>(kMostItemsPerRow)) return TRUE;
  const RECT P = GetPrintableRect();
  const bool columns = GetOrientation() == 1;
  const LONG first = columns ? P.left : P.top;
  const LONG span = columns ? P.right - P.left : P.bottom - P.top;
  if (span <= 0) return TRUE;
  // The rows first .. first + span - 1 of the printable area: each item adds one from its first
  // row to its last, both included.
  std::vector<int> starts(static_cast<std::size_t>(span) + 1, 0);
  for (const RECT& r : rects) {
    const std::int64_t from = std::max<std::int64_t>(columns ? r.left : r.top, first);
    const std::int64_t to = std::min<std::int64_t>(columns ? r.right : r.bottom, first + span - 1);
    if (from > to) continue;
    ++starts[static_cast<std::size_t>(from - first)];
    --starts[static_cast<std::size_t>(to - first + 1)];
  }
  int meeting = 0;
  for (LONG i = 0; i < span; ++i) {
    meeting += starts[static_cast<std::size_t>(i)];
    if (meeting > kMostItemsPerRow) return FALSE;
  }
  return TRUE;
}
