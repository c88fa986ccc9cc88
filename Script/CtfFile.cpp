/*
 * Builds a JPEG file whose leading segment carries a small directory of layout values and three
 * embedded JPEG streams that describe a page and its photo frame. Setup comes first, because Write
 * works from the layout, paths and quality it stores. Write turns the layout into rectangles,
 * draws the page and an enlarged view of the frame, lowers the quality of the embedded streams
 * until the segment can hold them, and joins the parts in memory before one write to disk. Upright
 * drawings are turned last, so all four encoded pictures measure 320 x 240.
 */
#include "Script/CtfFile.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "CUtilFilter/Rotate.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/JpegEncoder.h"
#include "platform/Fs.h"

namespace {

constexpr int kWide = 320;
constexpr int kNarrow = 240;
constexpr int kBandRows = 32;
constexpr int kQualityStep = 10;
// The test comes before the step: a quality of 20 is still lowered to 10, while 19 ends the
// search.
constexpr int kLowestRetryQuality = 20;  // below it, no further step is tried
// 4 marker bytes, 2 of length, 18 of tag, 122 of header and directory and 23 of values. It only
// sizes the reservation in BuildFile.
constexpr int kStreamsOffset = 169;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr char kSegmentTag[] = "DSC_ZUF_Thumbnail";  // written with its NUL

// Directory: tag, its value's offset from "II", its length in bytes.
struct DirectoryEntry {
  WORD tag;
  DWORD offset;
};
constexpr WORD kEntryType = 7;
constexpr int kDirectoryEntries = 9;
// Counted from "II": 8 header bytes, 2 for the entry count, 9 entries of 12 and a 4-byte link. One
// more entry moves every value by 12.
constexpr DWORD kValuesOffset = 122;

void PutU16(std::string* s, unsigned v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string* s, unsigned long v) {
  PutU16(s, static_cast<unsigned>(v & 0xFFFF));
  PutU16(s, static_cast<unsigned>((v >> 16) & 0xFFFF));
}
// The last column and row are stored inclusively: 0, 20, 320, 220 is written as 0, 20, 319, 219.
void PutRect(std::string* s, const RECT& r) {
  PutU16(s, static_cast<unsigned>(r.left));
  PutU16(s, static_cast<unsigned>(r.top));
  PutU16(s, static_cast<unsigned>(r.right - 1));
  PutU16(s, static_cast<unsigned>(r.bottom - 1));
}

// A cast alone would round negative positions towards zero; a background may start left of or
// above its canvas.
int Floor(double v) { return static_cast<int>(std::floor(v)); }

// A portrait picture's rectangle in the 320 x 240 result of the quarter turn.
RECT Turned(const RECT& r) { return RECT{r.top, kNarrow - r.right, r.bottom, kNarrow - r.left}; }

// The frame's rectangle clipped to the picture, at least one pixel wide and high.
void ClipToPicture(LONG* low, LONG* high, LONG first, LONG end) {
  *low = std::clamp<LONG>(*low, first, end - 1);
  *high = std::clamp<LONG>(*high, *low + 1, end);
}

// Size of the photo's box inside the area canvas. ComputeGeometry has already refused classes
// outside 0 to 2 and empty frames, so the default branch means class 2 and fh is above zero.
SIZE PhotoBox(const CameraLayoutFacts& f, int fw, int fh, bool wide) {
  const bool turned = f.frameRotation == 1 || f.frameRotation == 3;
  switch (f.frameAspectClass) {
    case 0:
      return wide ? SIZE{kWide, kNarrow} : SIZE{kNarrow, kWide};
    case 1:
      return wide ? SIZE{kWide, 214} : SIZE{214, kWide};
    default:
      break;
  }
  // Class 2 keeps the frame's own ratio. A 640 x 320 frame gives 320 x 160, or 240 x 120 when
  // turned; a 160 x 320 frame gives 120 x 240, or 160 x 320 when turned.
  const double r = static_cast<double>(fw) / fh;
  if (r >= 4.0 / 3.0) {
    const int w = turned ? kNarrow : kWide;
    return SIZE{w, static_cast<LONG>(static_cast<double>(w) / fw * fh)};
  }
  if (r > 0.75) {
    if (turned) return SIZE{kNarrow, static_cast<LONG>(240.0 / fw * fh)};
    return SIZE{static_cast<LONG>(240.0 / fh * fw), kNarrow};
  }
  if (turned) return SIZE{static_cast<LONG>(320.0 / fh * fw), kWide};
  return SIZE{static_cast<LONG>(240.0 / fh * fw), kNarrow};
}

// A new picture with a mask: black and opaque, the window white and transparent.
bool PrepareCanvas(CImage* image, SIZE size, const RECT& window) {
  if (!image->Create(size.cx, size.cy) || !image->CreateMask()) return false;
  image->FillRect(0, 0, size.cx, size.cy, kBlack);
  image->FillRectLTRB(window.left, window.top, window.right, window.bottom, kWhite);
  // Outside the window the mask keeps what CreateMask put there, so the opaque border depends on
  // that starting value.
  image->GetMask()->FillRectLTRB(window.left, window.top, window.right, window.bottom, kWhite);
  return true;
}

// A quarter turn (counter-clockwise on screen) of the picture and its mask.
bool TurnQuarter(CImage* image, CImage* out) {
  try {
    // Width and height change places. The direction must agree with Turned, which moves the right
    // edge to the top, or the stored rectangles would no longer match the picture.
    if (!out->Create(image->GetHeight(), image->GetWidth()) || !out->CreateMask()) return false;
    CRotate picture;
    CRotate mask;
    return picture.ExecuteImages(0, image, out) == 1 &&
           mask.ExecuteImages(0, image->GetMask(), out->GetMask()) == 1;
  } catch (...) {
    return false;
  }
}

}  // namespace

// A refused call leaves the earlier settings as they were. An empty background path is accepted
// and means that no decoration is drawn.
BOOL CCtfFile::Setup(const CameraLayoutFacts& layout, const std::string& path,
                     const std::string& backgroundPath, int quality) {
  if (quality < 1 || path.empty()) return FALSE;
  m_layout = layout;
  m_strPath = path;
  m_strBackgroundPath = backgroundPath;
  m_nQuality = std::min(quality, kMaxQuality);
  return TRUE;
}

// Fills a local geometry and copies it out at the end, so a refused layout leaves the caller's
// structure untouched.
BOOL CCtfFile::ComputeGeometry(const CameraLayoutFacts& f, CtfGeometry* out) {
  const LONG pw = f.page.cx, ph = f.page.cy;
  const RECT& fr = f.frameRect;
  const LONG fw = fr.right - fr.left, fh = fr.bottom - fr.top;
  if (!out || !f.hasFrame || pw <= 0 || ph <= 0 || fw <= 0 || fh <= 0) return FALSE;
  if (f.frameAspectClass < 0 || f.frameAspectClass > 2) return FALSE;
  CtfGeometry g;
  g.portrait = pw < ph ? TRUE : FALSE;
  g.canvas = g.portrait ? SIZE{kNarrow, kWide} : SIZE{kWide, kNarrow};

  // The smaller ratio keeps the whole page visible. A 1280 x 800 page gives 0.25, so 320 x 200
  // pixels centred at 0, 20; an 800 x 1280 page gives 20, 0, 220, 320, which Turned makes 0, 20,
  // 320, 220.
  const double s = std::min(static_cast<double>(g.canvas.cx) / pw,
                            static_cast<double>(g.canvas.cy) / ph);
  g.scale = s;
  const LONG w = static_cast<LONG>(pw * s), h = static_cast<LONG>(ph * s);
  const LONG x = Floor((g.canvas.cx - w) / 2.0), y = Floor((g.canvas.cy - h) / 2.0);
  g.pictureRect = RECT{x, y, x + w, y + h};

  RECT frame{Floor(fr.left * s) + x, Floor(fr.top * s) + y, Floor(fr.right * s) + x,
             Floor(fr.bottom * s) + y};
  // Rounding can bring a thin frame's edges together, and a frame may reach past the page. One
  // remaining pixel keeps the inclusive edges of PutRect from crossing.
  ClipToPicture(&frame.left, &frame.right, g.pictureRect.left, g.pictureRect.right);
  ClipToPicture(&frame.top, &frame.bottom, g.pictureRect.top, g.pictureRect.bottom);
  g.frameRect = frame;
  g.finalPictureRect = g.portrait ? Turned(g.pictureRect) : g.pictureRect;
  g.finalFrameRect = g.portrait ? Turned(g.frameRect) : g.frameRect;

  // The area canvas follows the frame's shape, not the page's, so an upright page may have a wide
  // area. A square frame counts as wide.
  const bool wide = fw >= fh;
  g.areaCanvas = wide ? SIZE{kWide, kNarrow} : SIZE{kNarrow, kWide};
  g.areaScale = std::min(static_cast<double>(g.areaCanvas.cx) / fw,
                         static_cast<double>(g.areaCanvas.cy) / fh);
  const SIZE box = PhotoBox(f, fw, fh, wide);
  const LONG bx = Floor((g.areaCanvas.cx - box.cx) / 2.0);
  const LONG by = Floor((g.areaCanvas.cy - box.cy) / 2.0);
  g.areaBox = RECT{bx, by, bx + box.cx, by + box.cy};

  // Rotations 2 and 4 (upside down, automatic) are told as the unturned frame.
  if (f.frameRotation == 1) g.photoOrientation = 1;
  else if (f.frameRotation == 3) g.photoOrientation = 0;
  else g.photoOrientation = g.portrait ? 0 : 1;
  g.aspectClass = static_cast<BYTE>(f.frameAspectClass == 0 ? 0 : f.frameAspectClass == 1 ? 1 : 2);
  g.frameInFront = f.frameInFront ? 1 : 0;
  *out = g;
  return TRUE;
}

// Returns 1 when the streams fit, 0 when an encode fails and -1 when the quality can go no lower.
// The streams may be partly filled after a failure.
int CCtfFile::FitStreams(const StreamEncoder& encode, int quality,
                         std::array<std::string, 3>* streams, int* finalQuality) {
  auto& s = *streams;
  const auto fits = [&] {
    return kSegmentFixedLength + s[0].size() + s[1].size() + s[2].size() <=
           static_cast<std::size_t>(kMaxSegmentLength);
  };
  int n = quality;
  for (int i = 0; i < 3; ++i) {
    if (!encode(i, n, &s[static_cast<std::size_t>(i)])) return 0;
  }
  while (!fits()) {
    if (n < kLowestRetryQuality) return -1;
    n -= kQualityStep;
    // The size is tested again after each stream, so the qualities can differ: if stream 0 at 70
    // is enough, the others stay at 80 and the reported quality is 70.
    for (int i = 0; i < 3 && !fits(); ++i) {
      if (!encode(i, n, &s[static_cast<std::size_t>(i)])) return 0;
    }
  }
  if (finalQuality) *finalQuality = n;
  return 1;
}

bool CCtfFile::EncodeImage(CImage& image, int quality, std::string* bytes) {
  try {
    CImage copy;
    // The flip works on a copy because the caller's picture is still needed unchanged. JPEG takes
    // the top row first.
    if (!image.IsValid() || !copy.CopyFrom(&image) || !copy.FlipVertical()) return false;
    const int width = copy.GetWidth(), height = copy.GetHeight();
    pixelconvert::PageBuffer rows = imagefile::PackedRows24(copy);
    if (!CImageFile::SwapRedBlueRows(rows.get(), 3 * width, height)) return false;

    JpegEncodeParams params;
    params.width = width;
    params.height = height;
    params.tableMode = 1;
    params.sampling = 1;
    params.quality = quality;
    std::unique_ptr<BYTE[]> buffer(new BYTE[kStreamBufferBytes]);
    int length = 0;
    if (EncodeJpegHeader(&params, buffer.get(), kStreamBufferBytes, &length) != kJpegEncodeOk) {
      return false;
    }
    std::string out(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(length));
    int answer = kJpegEncodeOk;
    // The buffer holds one piece at a time and is reused, so each piece is appended before the
    // next call. A height of 240 takes eight bands.
    for (int row = 0; row < height && answer == kJpegEncodeOk; row += kBandRows) {
      answer = EncodeJpegRows(&params, rows.get() + static_cast<std::size_t>(row) * 3 * width,
                              buffer.get(), kStreamBufferBytes, &length, kBandRows);
      if (answer != kJpegEncodeOk && answer != kJpegEncodeFinished) return false;
      out.append(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(length));
    }
    // Running out of rows is not enough: without the encoder's finished answer the stream is
    // incomplete, and the caller's string stays untouched.
    if (answer != kJpegEncodeFinished) return false;
    *bytes = std::move(out);
    return true;
  } catch (...) {
    return false;
  }
}

std::string CCtfFile::BuildFile(const CtfGeometry& g, const std::array<std::string, 3>& streams,
                                const std::string& mainStream) {
  const std::size_t total = streams[0].size() + streams[1].size() + streams[2].size();
  const std::size_t length = kSegmentFixedLength + total;
  std::string f;
  f.reserve(kStreamsOffset + total + mainStream.size());
  f += "\xFF\xD8\xFF\xE7";
  // JPEG lengths go high byte first, unlike the numbers after "II". FitStreams has already held
  // this sum to kMaxSegmentLength.
  f.push_back(static_cast<char>((length >> 8) & 0xFF));
  f.push_back(static_cast<char>(length & 0xFF));
  f.append(kSegmentTag, sizeof kSegmentTag);  // with the NUL
  f += "II";
  PutU16(&f, 0x0100);
  PutU32(&f, 8);
  PutU16(&f, kDirectoryEntries);
  // The 23 value bytes come first, then the streams back to back. Streams of 5000 and 6000 bytes
  // put the three at 145, 5145 and 11145. The appends below must keep this order.
  const DWORD s80 = kValuesOffset + 23;
  const DWORD s81 = s80 + static_cast<DWORD>(streams[0].size());
  const DWORD s82 = s81 + static_cast<DWORD>(streams[1].size());
  const DirectoryEntry entries[kDirectoryEntries] = {
      {64, kValuesOffset},      {65, kValuesOffset + 1},  {66, kValuesOffset + 9},
      {67, kValuesOffset + 12}, {68, kValuesOffset + 21}, {69, kValuesOffset + 22},
      {80, s80},                {81, s81},                {82, s82}};
  for (const DirectoryEntry& e : entries) {
    PutU16(&f, e.tag);
    PutU16(&f, kEntryType);
    // The count is 1 even for rectangles and streams, so it does not tell a value's length.
    PutU32(&f, 1);
    PutU32(&f, e.offset);
  }
  PutU32(&f, 0);
  f.push_back(static_cast<char>(g.portrait ? 1 : 0));
  PutRect(&f, g.finalPictureRect);
  f.append(3, '\0');
  PutRect(&f, g.finalFrameRect);
  // This byte has no entry of its own; it directly follows the frame rectangle of tag 67.
  f.push_back(static_cast<char>(g.frameInFront));
  f.push_back(static_cast<char>(g.photoOrientation));
  f.push_back(static_cast<char>(g.aspectClass));
  for (const std::string& s : streams) f += s;
  // The main stream's own two-byte start marker is dropped, since the file already begins with
  // one.
  f.append(mainStream, 2, std::string::npos);
  return f;
}

bool CCtfFile::DrawBackground(CImage* canvas, double left, double top, double width,
                              double height, const RECT& clip) const {
  const int tw = std::max(1, static_cast<int>(width));
  const int th = std::max(1, static_cast<int>(height));
  CImage picture;
  // Any failure of the fitted load leads to a full-size one. The scale below comes from the size
  // actually loaded, so either result is placed alike.
  if (picture.LoadFileFitted(m_strBackgroundPath, tw, th, nullptr, nullptr, kWhite, TRUE,
                             nullptr) != IMG_OK &&
      picture.LoadFile(m_strBackgroundPath) != IMG_OK) {
    return false;
  }
  const int lw = picture.GetWidth(), lh = picture.GetHeight();
  if (lw <= 0 || lh <= 0) return false;
  const double sx = width / lw, sy = height / lh;
  double s = 0.0;
  // Placement 0 covers the target and 1 fits inside it. For a 160 x 160 picture on 320 x 200 the
  // scales are 2 and 1.25: the first overflows by 60 rows above and below, the second leaves 60
  // columns free on each side.
  if (m_layout.framePlacement == 0) s = std::max(sx, sy);
  else if (m_layout.framePlacement == 1) s = std::min(sx, sy);
  else return false;

  // The scaled picture centred on the target; what overflows the target or the clip is cut.
  const double dw = lw * s, dh = lh * s;
  const double x0 = left + (width - dw) / 2.0, y0 = top + (height - dh) / 2.0;
  const int ix0 = std::max<int>(Floor(std::max(x0, left)), clip.left);
  const int iy0 = std::max<int>(Floor(std::max(y0, top)), clip.top);
  const int ix1 = std::min<int>(Floor(std::min(x0 + dw, left + width)), clip.right);
  const int iy1 = std::min<int>(Floor(std::min(y0 + dh, top + height)), clip.bottom);
  // Nothing of the picture is visible, which counts as success and leaves the window transparent.
  if (ix1 <= ix0 || iy1 <= iy0) return true;
  // The visible part is traced back to source pixels. With scale 2 and a target from row 20 to
  // 220, y0 is -40, so srcY is 30 and srcH is 100. The clamps keep at least one source pixel
  // inside the picture.
  const int srcX = std::clamp(Floor((ix0 - x0) / s), 0, lw - 1);
  const int srcY = std::clamp(Floor((iy0 - y0) / s), 0, lh - 1);
  const int srcW = std::clamp(Floor((ix1 - x0) / s) - srcX, 1, lw - srcX);
  const int srcH = std::clamp(Floor((iy1 - y0) / s) - srcY, 1, lh - srcY);
  const int cx = ix1 - ix0, cy = iy1 - iy0;
  if (!picture.StretchBltToImage(canvas, ix0, iy0, cx, cy, srcX, srcY, srcW, srcH, SRCCOPY)) {
    return false;
  }
  if (picture.HasMask()) {
    return picture.GetMask()->StretchBltToImage(canvas->GetMask(), ix0, iy0, cx, cy, srcX, srcY,
                                                srcW, srcH, SRCCOPY) != FALSE;
  }
  // A picture without a mask covers what it is drawn on.
  canvas->GetMask()->FillRectLTRB(ix0, iy0, ix1, iy1, kBlack);
  return true;
}

// Both drawings are made upright and turned afterwards, so DrawBackground can work in unturned
// coordinates. Without decoration the windows simply stay white and transparent.
bool CCtfFile::Render(const CtfGeometry& g, CImage* frame, CImage* area) const {
  const bool decoration = m_layout.hasDecoration && !m_strBackgroundPath.empty();
  const RECT& pic = g.pictureRect;
  CImage canvas;
  if (!PrepareCanvas(&canvas, g.canvas, pic)) return false;
  if (decoration && !DrawBackground(&canvas, pic.left, pic.top, pic.right - pic.left,
                                    pic.bottom - pic.top, pic)) {
    return false;
  }
  if (g.portrait ? !TurnQuarter(&canvas, frame) : !frame->CopyFrom(&canvas)) return false;

  const RECT& box = g.areaBox;
  const RECT& fr = m_layout.frameRect;
  const double as = g.areaScale;
  CImage areaCanvas;
  if (!PrepareCanvas(&areaCanvas, g.areaCanvas, box)) return false;
  // The whole page is enlarged and shifted so that the frame's corner meets the box's corner, then
  // cut to the box. With scale 0.5, a frame at 200, 100 and a box at 0, 40, the page starts at
  // -100, -10.
  if (decoration && !DrawBackground(&areaCanvas, box.left - fr.left * as, box.top - fr.top * as,
                                    m_layout.page.cx * as, m_layout.page.cy * as, box)) {
    return false;
  }
  const bool tall = g.areaCanvas.cy > g.areaCanvas.cx;
  return tall ? TurnQuarter(&areaCanvas, area) : area->CopyFrom(&areaCanvas) != 0;
}

// Returns 1 once the file is written, -1 when the streams cannot fit the segment and 0 for other
// failures. Nothing reaches the disk before all parts are encoded.
int CCtfFile::Write() {
  try {
    CtfGeometry g;
    if (!ComputeGeometry(m_layout, &g)) return 0;
    CImage frame;
    CImage area;
    if (!Render(g, &frame, &area)) return 0;
    // This order decides which picture stands behind tags 80, 81 and 82.
    CImage* pictures[3] = {frame.GetMask(), &area, area.GetMask()};
    std::array<std::string, 3> streams;
    const int fitted = FitStreams(
        [&](int stream, int quality, std::string* bytes) {
          return EncodeImage(*pictures[stream], quality, bytes);
        },
        m_nQuality, &streams, nullptr);
    if (fitted != 1) return fitted;
    std::string mainStream;
    // The main picture lies outside the limited segment, so it keeps the full quality. The size
    // test protects the two-byte skip in BuildFile, which would throw on a shorter stream.
    if (!EncodeImage(frame, m_nQuality, &mainStream) || mainStream.size() < 2) return 0;
    return fs::WriteFileBytes(m_strPath, BuildFile(g, streams, mainStream)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
