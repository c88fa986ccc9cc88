/*
 * Walks the objects of a layout and hands its pictures, lines and texts to a callback, either in
 * one pass for a preview (target 1) or by pages and bands for printing (target 0). A run first
 * loads the layout header and the target's scale into members, which the size, rotation and margin
 * calculations then read. Print works out the length, divides it into pages and lets PrintPages
 * open pages and bands around DrawObjects. The callback may shift the coordinates after a band or
 * page. On an error Print has kept pictures released and an open band closed before it restores
 * the scale in the location map.
 */
#include "sdk/DrawAssist.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "package/ResultCodes.h"
#include "sdk/LocationChange.h"
#include "sdk/ZUFDocuments.h"
#include "sdk/ZUFLayoutDetail.h"
#include "sdk/ZUF_SDK.h"

namespace {

// Coordinates are added up as long long and brought back through here, so a sum out of range stops
// at the int limit instead of overflowing.
int Clamp(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
int Trunc(double v) {
  if (std::isnan(v)) return 0;
  // Converting a double outside the range of long long is undefined, so the value is limited
  // first; 9.0e18 lies just inside that range.
  return Clamp(static_cast<long long>(std::clamp(v, -9.0e18, 9.0e18)));
}
int Ceil(double v) { return Trunc(std::ceil(v)); }

const RECT& TargetRect(int target, const RECT& t0, const RECT& t1) { return target == 0 ? t0 : t1; }

// Clears the drawing flag however a drawing ends.
struct DrawingFlag {
  explicit DrawingFlag(BYTE* flag) : m_flag(flag) { *m_flag = 1; }
  ~DrawingFlag() { *m_flag = 0; }
  BYTE* m_flag;
};

}  // namespace

// The last page is tested first, so a single page has the length last, and of two pages the first
// has secondToLast. The ordinary length is used from three pages on.
int ZUFPagination::LengthOf(int page) const {
  if (page == pageCount - 1) return last;
  if (page == pageCount - 2) return secondToLast;
  return ordinary;
}

DrawAssist::DrawAssist(ZUF_SDK* sdk, ZUFDocuments* documents) : m_sdk(sdk), m_documents(documents) {}

// Until a callback is set, DrawPreview and Print return SDKERR_BUSY.
void DrawAssist::SetCallback(ZUFDrawCallback* callback) { m_callback = callback; }

// Must run before anything that reads m_header or m_scale. There is one scale for both targets, so
// a call for the other target replaces it.
int DrawAssist::FetchTarget(int target) {
  int code = m_sdk->GetLayoutHeader(&m_header);
  if (code == SDKERR_OK) code = m_sdk->GetScale(target, &m_scale);
  return code;
}

// Gives the vertical extent in size[0] and the horizontal one in size[1]. The scale holds the
// measures of the upright paper, so the two change places in landscape.
int DrawAssist::CalcDrawSize(int* size, int target, int imageCount, const ZUFFrameImage* images) {
  if (!size) return SDKERR_INVALID_ARGUMENT;
  const int code = FetchTarget(target);
  if (code != SDKERR_OK) return code;
  int length = m_scale.height;
  const int width = m_scale.width;
  // Such paper has no fixed length, so the length comes from the object that reaches farthest.
  if (m_header.paperName[0] == 'R' && m_header.hasAutoHeight) {
    const int rollCode = CalcRollLength(target, imageCount, images, &length);
    if (rollCode != SDKERR_OK) return rollCode;
  }
  size[0] = m_scale.landscape ? width : length;
  size[1] = m_scale.landscape ? length : width;
  return SDKERR_OK;
}

// Finds the farthest edge along the paper and adds 1, because edges are inclusive: a bottom of
// 1199 with no offset gives 1200. Starting at -1 makes a layout without counted objects 0 long.
int DrawAssist::CalcRollLength(int target, int imageCount, const ZUFFrameImage* images, int* length) {
  long long largest = -1;
  ZUFObjectInfo info;
  for (int i = 0; m_sdk->GetObjectInfo(i, &info) == SDKERR_OK; ++i) {
    RECT r;
    if (info.kind == 0) {
      const ZUFPictureInfo& p = info.picture;
      // A frame without an image is not drawn and must not lengthen the paper.
      if (p.frameNumber > imageCount) continue;
      r = TargetRect(target, p.rectTarget0, p.rectTarget1);
      if (p.autoHeight && p.frameNumber >= 1) {
        const ZUFFrameImage& image = images[p.frameNumber - 1];
        const ZUFAttributes& a = target == 0 ? p.attributesTarget0 : p.attributesTarget1;
        // Code 4 counts as no turn here, as PictureRotation also treats it for pictures with
        // automatic height; the two must agree or the measured length would differ from what is
        // drawn.
        const int turn = a.rotation == 4 ? 0 : a.rotation * 90;
        FitAutoHeight(&r, (turn + image.rotation * 90) % 360, image.height, image.width, m_scale.landscape != 0);
      }
    } else if (info.kind == 1) {
      r = TargetRect(target, info.line.rectTarget0, info.line.rectTarget1);
    } else if (info.kind == 2) {
      if (info.string.frameNumber > imageCount) continue;
      r = TargetRect(target, info.string.rectTarget0, info.string.rectTarget1);
    } else {
      continue;
    }
    const long long end = m_scale.landscape ? static_cast<long long>(r.right) - m_scale.xOffset
                                            : static_cast<long long>(r.bottom) - m_scale.yOffset;
    largest = std::max(largest, end);
  }
  *length = Clamp(largest + 1);
  return SDKERR_OK;
}

// Keeps the side across the paper and derives the other from the picture's proportions: the bottom
// edge when upright, the right edge in landscape. With left 0, right 299, top 100 and a picture
// 1200 wide and 800 high, the height is 300 / 1200 * 800 = 200 and the bottom becomes 299.
void DrawAssist::FitAutoHeight(RECT* rect, int rotationDegrees, int pictureHeight, int pictureWidth, bool landscape) {
  double H = pictureHeight, W = pictureWidth;
  if (rotationDegrees == 90 || rotationDegrees == 270) std::swap(H, W);
  // Without a usable picture size the rectangle stays as the layout gives it, which also avoids a
  // division by zero.
  if (H <= 0 || W <= 0) return;
  if (!landscape) {
    const double w = static_cast<double>(rect->right) - rect->left + 1;
    rect->bottom = Clamp(static_cast<long long>(rect->top) - 1 + Trunc(w / W * H));
  } else {
    const double h = static_cast<double>(rect->bottom) - rect->top + 1;
    rect->right = Clamp(static_cast<long long>(rect->left) - 1 + Trunc(W * h / H));
  }
}

// Codes 0 to 3 are quarter turns; 4 turns the picture when its longer side does not run along that
// of the rectangle. A picture 1500 wide and 1000 high in a rectangle 300 wide and 400 high is
// turned by 90 degrees, or by 270 in landscape.
int DrawAssist::PictureRotation(bool autoHeight, int code, const RECT& rect, int pictureHeight, int pictureWidth) const {
  // The height of such a rectangle is still to be derived from the turn, so it cannot help to
  // choose one.
  if (autoHeight && code == 4) code = 0;
  if (code != 4) return (code & 3) * 90;
  const long long h = static_cast<long long>(rect.bottom) - rect.top + 1;
  const long long w = static_cast<long long>(rect.right) - rect.left + 1;
  bool turn;
  // A square has no longer side to compare, so the paper's orientation against the layout's
  // direction decides.
  if (h == w || pictureHeight == pictureWidth) turn = m_scale.landscape != m_header.direction;
  else if (h > w) turn = pictureWidth > pictureHeight;
  else turn = pictureHeight > pictureWidth;
  if (!turn) return 0;
  return m_scale.landscape ? 270 : 90;
}

// Edges are inclusive and a partial overlap is enough, so an object from 90 to 120 is drawn in the
// band 0 to 99 and again in 100 to 199. The band takes precedence over the page; with neither,
// everything is drawn.
bool DrawAssist::IsInBand(const RECT& rect, const ZUFPageRecord* page, const ZUFBandRecord* band) {
  if (!page && !band) return true;
  const int top = band ? band->top : page->top;
  const int bottom = band ? band->bottom : page->bottom;
  return !(rect.bottom < top || rect.top > bottom);
}

int DrawAssist::DrawPreview(int imageCount, const ZUFFrameImage* images, void* context) {
  if (!m_callback) return SDKERR_BUSY;
  DrawingFlag flag(&m_drawing);
  const int code = FetchTarget(1);
  if (code != SDKERR_OK) return code;
  // Without page and band nothing is filtered out, and lastBand makes this the last call for each
  // picture.
  return DrawObjects(1, imageCount, images, context, nullptr, nullptr, true);
}

// Objects go out in index order until GetObjectInfo refuses an index. The first code other than
// SDKERR_OK ends the walk and is returned.
int DrawAssist::DrawObjects(int target, int imageCount, const ZUFFrameImage* images, void* context,
                            const ZUFPageRecord* page, const ZUFBandRecord* band, bool lastBand) {
  ZUFObjectInfo info;
  for (int i = 0; m_sdk->GetObjectInfo(i, &info) == SDKERR_OK; ++i) {
    int code = SDKERR_OK;
    if (info.kind == 0) {
      code = DrawPicture(target, i, info, imageCount, images, context, page, band, lastBand);
    } else if (info.kind == 1) {
      const ZUFLineInfo& l = info.line;
      ZUFLineDraw draw;
      draw.rect = TargetRect(target, l.rectTarget0, l.rectTarget1);
      draw.width = target == 0 ? l.widthTarget0 : l.widthTarget1;
      draw.red = l.red;
      draw.green = l.green;
      draw.blue = l.blue;
      code = DrawLineItem(target, draw, context, page, band);
    } else if (info.kind == 2) {
      const ZUFStringInfo& s = info.string;
      ZUFFrameImage own;
      const ZUFFrameImage* source = &own;
      // A text without a frame takes its macro values from its own source path; one whose frame
      // has no image is left out.
      if (s.frameNumber <= 0) own.path = s.sourcePath;
      else if (s.frameNumber > imageCount) continue;
      else source = &images[s.frameNumber - 1];
      ZUFStringDraw draw;
      // A text cut to its field is still drawn.
      ExpandMacros(draw.text, kExpandSize, s.format, source, s.frameNumber);
      sdktext::CopyTo(s.format, 64, draw.format);
      draw.rect = TargetRect(target, s.rectTarget0, s.rectTarget1);
      draw.alignment = target == 0 ? s.alignmentTarget0 : s.alignmentTarget1;
      sdktext::CopyTo(s.fontFace, 32, draw.fontFace);
      draw.flag = s.flag;
      draw.red = s.red;
      draw.green = s.green;
      draw.blue = s.blue;
      draw.factor = target == 0 ? s.scaleTarget0 : s.scaleTarget1;
      code = DrawStringItem(target, draw, context, page, band);
    }
    if (code != SDKERR_OK) return code;
  }
  return SDKERR_OK;
}

int DrawAssist::DrawPicture(int target, int index, const ZUFObjectInfo& info, int imageCount,
                            const ZUFFrameImage* images, void* context, const ZUFPageRecord* page,
                            const ZUFBandRecord* band, bool lastBand) {
  const ZUFPictureInfo& p = info.picture;
  ZUFFrameImage own;
  const ZUFFrameImage* image = &own;
  // Number 0 stands for the picture's own file. A number without an image skips this picture and
  // lets the drawing go on.
  if (p.frameNumber == 0) own.path = p.picturePath;
  else if (p.frameNumber < 0 || p.frameNumber > imageCount) return SDKERR_OK;
  else image = &images[p.frameNumber - 1];

  const ZUFAttributes& a = target == 0 ? p.attributesTarget0 : p.attributesTarget1;
  ZUFPictureDraw draw;
  draw.rect = TargetRect(target, p.rectTarget0, p.rectTarget1);
  // The order matters: the turn is chosen from the layout's rectangle, the automatic height
  // depends on the total turn, and the band test needs the final rectangle.
  const int turn = PictureRotation(p.autoHeight != 0, a.rotation, draw.rect, image->height, image->width);
  // The layout's turn and the image's own add up: 270 + 180 degrees gives 90.
  const int total = (turn + image->rotation * 90) % 360;
  if (p.autoHeight) FitAutoHeight(&draw.rect, total, image->height, image->width, m_scale.landscape != 0);
  if (!IsInBand(draw.rect, page, band)) return SDKERR_OK;
  draw.rotation = static_cast<BYTE>(total / 90);
  draw.fit = a.fit;
  draw.alignment = a.alignment;
  draw.rotationCode = a.rotation;
  const int bottom = band ? band->bottom : page ? page->bottom : INT_MAX;
  // Set when no later band can need the picture: it ends within this band or page, or nothing
  // follows.
  draw.last = lastBand || draw.rect.bottom <= bottom ? 1 : 0;

  ZUFLayoutDetail& detail = *m_documents->GetDetail();
  int value = 0;
  // The value belongs to the callback and is kept in the layout detail between calls, so a picture
  // that spans several bands finds what it left there. ReleasePictures looks for values other than
  // 0.
  detail.GetObjectValue(index, &value);
  const int before = value;
  const int code = target == 0 ? m_callback->PrintPicture(image, context, &draw, &value, page, band, index)
                               : m_callback->PreviewPicture(image, context, &draw, &value);
  if (value != before) detail.SetObjectValue(index, value);
  return code;
}

int DrawAssist::DrawLineItem(int target, const ZUFLineDraw& draw, void* context, const ZUFPageRecord* page,
                             const ZUFBandRecord* band) {
  if (!IsInBand(draw.rect, page, band)) return SDKERR_OK;
  return target == 0 ? m_callback->PrintLine(context, &draw, page, band) : m_callback->PreviewLine(context, &draw);
}

int DrawAssist::DrawStringItem(int target, const ZUFStringDraw& draw, void* context, const ZUFPageRecord* page,
                               const ZUFBandRecord* band) {
  if (!IsInBand(draw.rect, page, band)) return SDKERR_OK;
  return target == 0 ? m_callback->PrintString(context, &draw, page, band) : m_callback->PreviewString(context, &draw);
}

// Takes the two margins along the vertical extent off size[0], rounded up so that the printed part
// does not run into them: 1200 less margins of 10 + 11 at a factor of 1.5 gives 1200 - 32 = 1168.
// Print must set the image members first.
int DrawAssist::CalcPrintLength(int* length) {
  int size[2] = {};
  const int code = CalcDrawSize(size, 0, m_printImageCount, m_printImages);
  if (code != SDKERR_OK) return code;
  const int* m = m_header.margins;
  const double margins = m_scale.landscape ? static_cast<double>(m[2]) + m[3] : static_cast<double>(m[0]) + m[1];
  *length = Clamp(static_cast<long long>(size[0]) - Ceil(margins * m_scale.factor));
  return SDKERR_OK;
}

// Divides the length L into pages of at most P and at least Q; a P of 0 or less means one
// undivided page. *out is written only on success. The examples below use P = 1000.
int DrawAssist::Paginate(int L, int P, int Q, ZUFPagination* out) {
  ZUFPagination p;
  if (P <= 0) {
    p.ordinary = p.secondToLast = p.last = L;
    *out = p;
    return SDKERR_OK;
  }
  if (L < Q) return SDKERR_INVALID_ARGUMENT;
  p.paginated = 1;
  if (L <= P) {
    p.ordinary = p.secondToLast = p.last = L;
    *out = p;
    return SDKERR_OK;
  }
  const auto within = [&](long long v) { return v >= Q && v <= P; };
  // n is L / P rounded up, and r is what full pages leave for the last one, from 1 to P.
  const long long n = (static_cast<long long>(L) + P - 1) / P;
  const long long r = L % P == 0 ? P : L % P;
  if (n > INT_MAX) return SDKERR_INVALID_ARGUMENT;
  p.pageCount = static_cast<int>(n);
  // The rest is long enough for a page: 2500 with Q = 300 gives 1000, 1000 and 500.
  if (r >= Q) {
    p.ordinary = p.secondToLast = P;
    p.last = static_cast<int>(r);
  } else if (n == 2) {
    // Two pages are halved, the odd unit going to the last: 1101 with Q = 300 gives 550 and 551.
    p.ordinary = p.secondToLast = L / 2;
    p.last = L / 2 + L % 2;
    if (!within(p.secondToLast) || !within(p.last)) return SDKERR_INVALID_ARGUMENT;
  } else {
    // The last full page and the short rest are shared out between the last two pages: 2100 with Q
    // = 300 gives 1000, 550 and 550.
    const long long half = (r + P) / 2;
    if (half >= Q && within(r + P - half)) {
      p.ordinary = P;
      p.secondToLast = static_cast<int>(r + P - half);
      p.last = static_cast<int>(half);
    } else {
      // When even that leaves a page too short, all pages get about the same length: 3403 with Q =
      // 800 gives 850, 850, 852 and 851.
      const long long e = L / n, rest = L % n;
      if (e < Q) return SDKERR_INVALID_ARGUMENT;
      p.ordinary = static_cast<int>(e);
      p.secondToLast = static_cast<int>(e + rest - rest / 2);
      p.last = static_cast<int>(e + rest / 2);
      if (!within(p.ordinary) || !within(p.secondToLast) || !within(p.last)) return SDKERR_INVALID_ARGUMENT;
    }
  }
  *out = p;
  return SDKERR_OK;
}

// The page, the scale's offset and the location map must move together, or objects and page edges
// would no longer match.
void DrawAssist::MoveUp(int adjustment) {
  m_page.top = Clamp(static_cast<long long>(m_page.top) - adjustment);
  m_page.bottom = Clamp(static_cast<long long>(m_page.bottom) - adjustment);
  m_scale.yOffset = Clamp(static_cast<long long>(m_scale.yOffset) - adjustment);
  if (LocationChange* map = m_documents->GetLocation()) map->SetScale(0, &m_scale);
}

int DrawAssist::Print(int imageCount, const ZUFFrameImage* images, void* context, const ZUFPageLimits* limits) {
  if (!m_callback) return SDKERR_BUSY;
  if (!limits) return SDKERR_INVALID_ARGUMENT;
  m_banded = 0;
  m_pagination = ZUFPagination();
  int code = FetchTarget(0);
  if (code != SDKERR_OK) return code;
  // Taken before the callback can move anything, since MoveUp changes m_scale and the location
  // map.
  const ZUFScaleRecord saved = m_scale;
  m_printImageCount = imageCount;
  m_printImages = images;
  code = CalcPrintLength(&m_printLength);
  if (code == SDKERR_OK) code = Paginate(m_printLength, limits->maxPageLength, limits->minPageLength, &m_pagination);
  if (code != SDKERR_OK) return code;

  DrawingFlag flag(&m_drawing);
  int bandOpen = 0;
  code = PrintPages(imageCount, images, context, *limits, &bandOpen);
  if (code != SDKERR_OK) {
    // An aborted run never reaches the call that marks a picture as last, so what the callback
    // still keeps is released here, before the band is closed.
    if (m_pagination.paginated || m_banded) ReleasePictures(imageCount, images, context);
    if (m_banded && bandOpen) {
      m_band.left = m_band.top = m_band.right = m_band.bottom = -1;
      int ignored = 0;
      m_callback->EndBand(context, &m_band, &ignored);
    }
  }
  // What the callback moved belongs to this print only.
  if (LocationChange* map = m_documents->GetLocation()) map->SetScale(0, &saved);
  // Cleared only now because ReleasePictures passes both on to the callback.
  m_pagePointer = nullptr;
  m_bandPointer = nullptr;
  return code;
}

int DrawAssist::PrintPages(int imageCount, const ZUFFrameImage* images, void* context, const ZUFPageLimits& limits,
                           int* bandOpen) {
  const int* m = m_header.margins;
  const double f = m_scale.factor;
  m_page = ZUFPageRecord();
  if (!m_scale.landscape) {
    m_page.left = Clamp(static_cast<long long>(Trunc(m[2] * f)) + m_scale.xOffset);
    m_page.top = Clamp(static_cast<long long>(Trunc(m[0] * f)) + m_scale.yOffset);
    m_page.right = Clamp(static_cast<long long>(m_page.left) + m_scale.width - Ceil((static_cast<double>(m[2]) + m[3]) * f));
  } else {
    m_page.left = Clamp(static_cast<long long>(Trunc(m[0] * f)) + m_scale.xOffset);
    m_page.top = Clamp(static_cast<long long>(m_scale.yOffset) - Trunc(m[3] * f));
    // In landscape the upright paper's height runs across the page, so it gives the width here.
    m_page.right = Clamp(static_cast<long long>(m_page.left) + m_scale.height - Ceil((static_cast<double>(m[0]) + m[1]) * f));
  }
  m_banded = limits.bandHeight >= 1 ? 1 : 0;
  const int B = limits.bandHeight;
  m_pagePointer = m_pagination.paginated ? &m_page : nullptr;
  m_bandPointer = m_banded ? &m_band : nullptr;

  for (int pageIndex = 0; pageIndex < m_pagination.pageCount; ++pageIndex) {
    m_pageLength = m_pagination.LengthOf(pageIndex);
    m_page.bottom = Clamp(static_cast<long long>(m_page.top) + m_pageLength - 1);
    int code = SDKERR_OK;
    if (m_pagination.paginated && (code = m_callback->BeginPage(context, &m_page)) != SDKERR_OK) return code;

    // Rounded up: a page of 1000 with bands of 300 has 4 bands, the last of them 100 high.
    m_bandsPerPage = m_banded ? std::max(1, static_cast<int>((static_cast<long long>(m_pageLength) + B - 1) / B)) : 1;
    m_band = ZUFBandRecord();
    m_band.position = m_page.position;
    m_band.left = m_page.left;
    m_band.top = m_page.top;
    m_band.right = m_page.right;
    m_band.bandCount = m_bandsPerPage;
    for (int b = 0; b < m_bandsPerPage; ++b) {
      const bool lastOfPage = b == m_bandsPerPage - 1;
      // The last band stops at the page's edge instead of taking its full height.
      m_band.bottom = lastOfPage || !m_banded ? m_page.bottom : Clamp(static_cast<long long>(m_band.top) + B - 1);
      if (m_banded) {
        if ((code = m_callback->BeginBand(context, &m_band)) != SDKERR_OK) return code;
        *bandOpen = 1;
      }
      const bool lastBand = lastOfPage && pageIndex == m_pagination.pageCount - 1;
      if ((code = DrawObjects(0, imageCount, images, context, m_pagePointer, m_bandPointer, lastBand)) != SDKERR_OK) {
        return code;
      }
      if (!m_banded) continue;
      int adjustment = 0;
      // The band counts as closed even when this call fails, so that Print does not end it a
      // second time.
      code = m_callback->EndBand(context, &m_band, &adjustment);
      *bandOpen = 0;
      if (code != SDKERR_OK) return code;
      // The position runs on through the whole print and ignores adjustments, while top follows
      // them.
      m_band.position = Clamp(static_cast<long long>(m_band.position) + B);
      m_band.top = Clamp(static_cast<long long>(m_band.top) + B);
      ++m_band.bandNumber;
      // An adjustment of 300 after the band 0 to 299 puts the next band at 0 again and moves a
      // page from 0 to 999 to -300 to 699.
      if (adjustment != 0) {
        m_band.top = Clamp(static_cast<long long>(m_band.top) - adjustment);
        m_band.bottom = Clamp(static_cast<long long>(m_band.bottom) - adjustment);
        MoveUp(adjustment);
      }
    }
    if (!m_pagination.paginated) continue;
    int adjustment = 0;
    if ((code = m_callback->EndPage(context, &m_page, &adjustment)) != SDKERR_OK) return code;
    m_page.position = Clamp(static_cast<long long>(m_page.position) + m_pageLength);
    m_page.top = Clamp(static_cast<long long>(m_page.top) + m_pageLength);
    ++m_page.pageNumber;
    // Applied after top has gone on to the next page, whose bottom is then worked out from the
    // moved top.
    if (adjustment != 0) MoveUp(adjustment);
  }
  return SDKERR_OK;
}

// Gives the callback one closing call for each picture whose kept value is not 0, with a rectangle
// of -1 and last set. The results are not looked at, so one failure does not keep the other
// pictures from being released, and Print still returns the first error.
void DrawAssist::ReleasePictures(int imageCount, const ZUFFrameImage* images, void* context) {
  ZUFLayoutDetail& detail = *m_documents->GetDetail();
  ZUFObjectInfo info;
  for (int i = 0; m_sdk->GetObjectInfo(i, &info) == SDKERR_OK; ++i) {
    int value = 0;
    if (info.kind != 0 || detail.GetObjectValue(i, &value) != SDKERR_OK || value == 0) continue;
    const ZUFPictureInfo& p = info.picture;
    ZUFFrameImage own;
    const ZUFFrameImage* image = &own;
    if (p.frameNumber >= 1 && p.frameNumber <= imageCount) image = &images[p.frameNumber - 1];
    else own.path = p.picturePath;
    ZUFPictureDraw draw;
    draw.rect = {-1, -1, -1, -1};
    draw.last = 1;
    const int before = value;
    m_callback->PrintPicture(image, context, &draw, &value, m_pagePointer, m_bandPointer, i);
    if (value != before) detail.SetObjectValue(i, value);
  }
}
