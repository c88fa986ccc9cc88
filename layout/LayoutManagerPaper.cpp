// Paper, margins and the printable area of the page, and the page background, grid and
// print-area shading.
#include <algorithm>

#include "ImageProcessing/Image.h"
#include "foundation/Units.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutServices.h"
#include "layout/LineItem.h"
#include "layout/PagePixels.h"
#include "platform/Geometry.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBleedColour = 0xDCC8C8;
constexpr COLORREF kGridColour = 0xE1E1E1;
// Lower bound for the grid steps in DrawGrid, in page dots.
constexpr int kMinGridSpacing = 64;

// A portrait rectangle of the camera page turned for a landscape layout.
RECT TurnedForLandscape(const RECT& r) {
  // A quarter turn that makes the portrait right side the top: x becomes the old y, and y counts
  // back from the page width. On a page 1000 wide, {100, 50, 900, 1400} would turn into {50, 100,
  // 1400, 900}.
  return RECT{r.top, kDSCPageWidth - r.right, r.bottom, kDSCPageWidth - r.left};
}

}  // namespace

// A line's rectangle is flat and holds no thickness, so its stroke is added here. Code that needs
// the space an item really takes should use this and not GetRect.
RECT CLayoutManager::GetItemBounds(const CLayoutItem& item) {
  const RECT r = item.GetRect(FALSE);
  if (const CLineItem* line = dynamic_cast<const CLineItem*>(&item))
    return GetLineBounds(r, line->GetWidth(FALSE));
  return r;
}

// A rectangle without width is a vertical line, and one that is a single point counts as vertical
// too. Both edges belong to the stroke, hence width - 1: width 4 at x 99 reaches to 102.
RECT CLayoutManager::GetLineBounds(RECT rect, int width) {
  if (rect.left == rect.right)
    rect.right += width - 1;
  else
    rect.bottom += width - 1;
  return rect;
}

BOOL CLayoutManager::GetSelectionBounds(RECT* out) const {
  // Not UnionRect: it passes over a flat rectangle, and a one-dot line has one.
  bool any = false;
  RECT bounds{0, 0, 0, 0};
  for (const auto& item : m_itemList) {
    if (!item || !item->IsSelected()) continue;
    const RECT r = GetItemBounds(*item);
    if (!any)
      bounds = r;
    else
      ExtendBounds(&bounds, r);
    any = true;
  }
  // A null out is allowed for callers that just ask whether anything is selected. With no
  // selection, out is left untouched.
  if (!any || !out) return any ? TRUE : FALSE;
  *out = bounds;
  return TRUE;
}

// An unknown paper gives empty dimensions. Roll paper takes its length from the argument, and a
// length out of range falls back to the shortest instead of failing. The length is set before the
// swap, so in landscape it ends up as the width.
PaperDimensions CLayoutManager::LookupPaperDimensions(int paperSize, int direction,
                                                      int rollPaperLength) {
  PaperDimensions d;
  if (!GetPaperPortraitSize(paperSize, &d)) return PaperDimensions{};
  if (IsRollPaperId(paperSize)) {
    const bool inRange =
        rollPaperLength >= kPaperRollLengthMin && rollPaperLength <= kPaperRollLengthMax;
    d.cy = inRange ? rollPaperLength - 1 : kPaperRollLengthMin - 1;
  }
  if (direction == 1) std::swap(d.cx, d.cy);
  return d;
}

PaperMargins CLayoutManager::LookupMargins(int paperMargin, int direction) {
  PaperMargins m;
  if (!GetMarginValues(paperMargin, &m)) return PaperMargins{};
  // The values are passed by position, so this line depends on the order in which PaperMargins
  // declares its fields.
  if (direction == 1) return PaperMargins{m.left, m.right, m.top, m.bottom};
  return m;
}

// The result counts from the printable origin, not from the paper's corner. Without a positive
// left margin the whole area is used, and negative margins enlarge it: 1000 dots with -20 on both
// sides give 1040. With a border the insets of 3 and 7 turn with the paper, so the 7 on the
// portrait right side is at the top in landscape.
RECT CLayoutManager::CalcPrintableRect(const PaperDimensions& size, int direction,
                                       const PaperMargins& margins) {
  const LONG w = size.cx - margins.left - margins.right;
  const LONG h = size.cy - margins.top - margins.bottom;
  if (margins.left <= 0) return RECT{0, 0, w, h};
  if (direction == 1) return RECT{3, 7, w - 7, h - 3};
  return RECT{3, 3, w - 7, h - 7};
}

BOOL CLayoutManager::SetPaperSize(int paperSize) {
  // Id 11 has a table row but no key, so no document or script can name it.
  if (paperSize < 0 || paperSize >= kPaperIdCount || paperSize == 11) return FALSE;
  // Stores the id alone; m_dimensions, which the page geometry reads, is not recalculated here.
  m_nPaperSize = paperSize;
  return TRUE;
}

BOOL CLayoutManager::SetPaperMargin(int paperMargin) {
  if (paperMargin < 0 || paperMargin >= kMarginKindCount) return FALSE;
  m_nPaperMargin = paperMargin;
  return TRUE;
}

// Depends on the paper already chosen, so the paper size has to be set first. For other paper any
// length is accepted and replaced by the minimum; for roll paper a length out of range is refused
// and the old one stays.
BOOL CLayoutManager::SetRollPaperLength(USHORT length) {
  if (!IsRollPaperId(m_nPaperSize)) {
    m_nRollPaperLength = kPaperRollLengthMin;
    return TRUE;
  }
  if (length < kPaperRollLengthMin || length > kPaperRollLengthMax) return FALSE;
  m_nRollPaperLength = length;
  return TRUE;
}

SIZE CLayoutManager::GetPageExtent() const {
  const LONG across = m_margins.left + m_margins.right;
  const LONG down = m_margins.top + m_margins.bottom;
  // Only negative margins change the extent, as they reach past the paper: 1000 dots with -20 on
  // both sides become 1040. Positive margins lie inside the paper.
  return SIZE{across < 0 ? m_dimensions.cx - across : m_dimensions.cx,
              down < 0 ? m_dimensions.cy - down : m_dimensions.cy};
}

POINT CLayoutManager::GetPrintableOrigin(BOOL scaled) const {
  // A negative margin gives 0 because the extent then already begins at the bleed's edge.
  POINT p{m_margins.left > 0 ? m_margins.left : 0, m_margins.top > 0 ? m_margins.top : 0};
  if (scaled) ScalePoint(&p, GetZoom());
  return p;
}

RECT CLayoutManager::GetPrintableRect() const {
  return CalcPrintableRect(m_dimensions, GetOrientation(), m_margins);
}

int CLayoutManager::GetItemsRight() const {
  int right = 0;
  bool any = false;
  for (const auto& item : m_itemList) {
    if (!item) continue;
    const LONG r = GetItemBounds(*item).right;
    // The first item sets the value without a comparison, so a page whose items all end left of 0
    // gives a negative result. 0 is returned for a page without items.
    right = any ? std::max<int>(right, r) : r;
    any = true;
  }
  return right;
}

int CLayoutManager::GetItemsBottom() const {
  int bottom = 0;
  bool any = false;
  for (const auto& item : m_itemList) {
    if (!item) continue;
    const LONG b = GetItemBounds(*item).bottom;
    bottom = any ? std::max<int>(bottom, b) : b;
    any = true;
  }
  return bottom;
}

RECT CLayoutManager::ToTarget(RECT r, const PagePixels& page) const {
  // Scaling comes before the shift because the origin is already in target pixels; the other order
  // would scale it as well.
  ScaleRect(&r, page.Scale());
  if (page.Origin()) OffsetRect(&r, page.Origin()->x, page.Origin()->y);
  return r;
}

void CLayoutManager::DrawPaper(CImage* target, BOOL outlinePrintable, const POINT* at) {
  if (!target || !target->IsValid()) return;
  const PagePixels drawn(target, GetZoom(), at);
  if (IsDSCDocument()) {
    DrawDSCPaper(target, drawn);
    return;
  }
  const SIZE extent = GetPageExtent();
  const RECT page{0, 0, extent.cx, extent.cy};
  if (IsBordered()) {
    target->DrawRectangleRect(ToTarget(page, drawn), kWhite, kWhite);
    if (outlinePrintable) {
      RECT printable = GetPrintableRect();
      const POINT at = GetPrintableOrigin(FALSE);
      OffsetRect(&printable, at.x, at.y);
      RECT r = ToTarget(printable, drawn);
      // Puts the outline one pixel outside the printable area, so that it does not cover the
      // area's edge.
      InflateRect(&r, 1, 1);
      target->DrawRectangleRect(r, kBlack, kWhite);
    }
    return;
  }
  // The order matters: the outlined bleed is filled first and the white paper is drawn over it.
  // With margins of -20 and a paper 1000 wide the extent is 1040, and the paper covers 20 to 1020.
  RECT bleed = ToTarget(page, drawn);
  InflateRect(&bleed, 1, 1);
  target->DrawRectangleRect(bleed, kBlack, kBleedColour);
  // The paper lies inside the bleed: the extent grown by the (negative or zero) margins.
  const RECT paper{-m_margins.left, -m_margins.top, extent.cx + m_margins.right,
                   extent.cy + m_margins.bottom};
  target->DrawRectangleRect(ToTarget(paper, drawn), kWhite, kWhite);
}

void CLayoutManager::DrawDSCPaper(CImage* target, const PagePixels& drawn) {
  const SIZE extent = GetPageExtent();
  LayoutServices* services = GetLayoutServices();
  PrintAreaEntry entry;
  const int mode = services ? services->GetPrintAreaMode() : 0;
  // entry is read only after it was fetched successfully, and the width test protects the division
  // below. Without services the mode is 0, which goes straight to the plain page.
  if (mode >= 2 && mode <= 9 && services->GetCurrentPrintAreaEntry(&entry) &&
      entry.marginKind == 0 && entry.printWidth != 0) {
    // The outline of the bordered paper around the print area, in page dots.
    const double s = 704.0 / entry.printWidth;
    // Distances inward from the four page sides, not coordinates. In landscape they follow the
    // same quarter turn as TurnedForLandscape: the portrait top inset becomes the left one.
    RECT inset;
    if (GetOrientation() == 1) {
      inset = RECT{entry.outerTop, kDSCPageWidth - entry.outerRight,
                   kDSCPageHeight - entry.outerBottom, entry.outerLeft};
    } else {
      inset = RECT{entry.outerLeft, entry.outerTop, kDSCPageWidth - entry.outerRight,
                   kDSCPageHeight - entry.outerBottom};
    }
    const PaperMargins m = LookupMargins(0, GetOrientation());
    // Starts from the print area's outer edges and goes outward by the scaled margins. A
    // printWidth of 1408 makes s 0.5, so a margin of 40 adds 20 dots.
    const RECT paper{inset.left - RoundToInt(m.left * s), inset.top - RoundToInt(m.top * s),
                     extent.cx - inset.right + RoundToInt(m.right * s),
                     extent.cy - inset.bottom + RoundToInt(m.bottom * s)};
    target->DrawRectangleRect(ToTarget(paper, drawn), kWhite, kWhite);
    return;
  }
  RECT page = ToTarget(RECT{0, 0, extent.cx, extent.cy}, drawn);
  InflateRect(&page, 1, 1);
  target->DrawRectangleRect(page, kBlack, kWhite);
}

void CLayoutManager::DrawGrid(CImage* target, const POINT* origin) {
  if (!target || !target->IsValid() || !m_bShowGrid || IsDSCDocument()) return;
  const PagePixels page(target, GetZoom(), origin);
  RECT p = GetPrintableRect();
  const POINT at = GetPrintableOrigin(FALSE);
  OffsetRect(&p, at.x, at.y);
  // The lower bound also keeps the loops finite, since a spacing of 0 would never advance. A
  // setting of 10 is drawn with steps of 64.
  const int across = std::max(m_nGridWidth, kMinGridSpacing);
  const int down = std::max(m_nGridHeight, kMinGridSpacing);
  const POINT shift = page.Origin() ? *page.Origin() : POINT{0, 0};
  auto toTarget = [&](LONG x, LONG y) {
    POINT q{x, y};
    ScalePoint(&q, page.Scale());
    return POINT{q.x + shift.x, q.y + shift.y};
  };
  const POINT farCorner = toTarget(p.right, p.bottom);
  for (LONG x = p.left; x < p.right; x += across) {
    const POINT from = toTarget(x, p.top), to = toTarget(x, p.bottom);
    // At a small zoom a line short of the edge in page dots can round onto the edge's pixel; it is
    // left out there.
    if (from.x >= farCorner.x) break;
    target->DrawLinePoints(from, to, 1, kGridColour, PS_SOLID);
  }
  for (LONG y = p.top; y < p.bottom; y += down) {
    const POINT from = toTarget(p.left, y), to = toTarget(p.right, y);
    if (from.y >= farCorner.y) break;
    target->DrawLinePoints(from, to, 1, kGridColour, PS_SOLID);
  }
}

void CLayoutManager::DrawPrintAreaOverlay(CImage* target, const POINT* at) {
  if (!target || !target->IsValid() || !IsDSCDocument()) return;
  const PagePixels drawn(target, GetZoom(), at);
  LayoutServices* services = GetLayoutServices();
  const int mode = services->GetPrintAreaMode();
  RECT area;
  if (mode == 1) {
    if (!services->GetPrintAreaRect(1, &area)) return;
  } else if (mode >= 2 && mode <= 9) {
    PrintAreaEntry entry;
    if (!services->GetCurrentPrintAreaEntry(&entry)) return;
    area = RECT{entry.areaLeft, entry.areaTop, entry.areaRight, entry.areaBottom};
    // Only the table entry is turned here; the rectangle of mode 1 is used as the service returns
    // it.
    if (GetOrientation() == 1) area = TurnedForLandscape(area);
  } else {
    return;
  }
  const RECT page = GetPrintableRect();
  // The bands run round the area like a pinwheel, so that each corner falls into one band and none
  // overlap. For a page of 100 by 80 and an area {20, 10, 90, 60} they are {0, 0, 90, 10}, {90, 0,
  // 100, 60}, {20, 60, 100, 80} and {0, 10, 20, 80}.
  const RECT bands[4] = {
      {page.left, page.top, area.right, area.top},
      {area.right, page.top, page.right, area.bottom},
      {area.left, area.bottom, page.right, page.bottom},
      {page.left, area.top, area.left, page.bottom},
  };
  for (const RECT& band : bands) {
    const RECT r = ToTarget(band, drawn);
    target->FillHalftoneLTRB(r.left, r.top, r.right, r.bottom, kBlack);
  }
}
