// The camera set's eight print areas and the print-area mode.
#include <iterator>

#include "app/MainFrameLink.h"
#include "app/ZUFEditorDoc.h"
#include "layout/LayoutManager.h"

namespace {

// Print areas 2 to 9: paper, margin kind, two width/height pairs in printer dots, the outer
// rectangle of the print and the area the paper shows, both in the 703 x 1023 portrait page.
constexpr PrintAreaEntry kPrintAreas[] = {
    {17, 2, 1342, 1952, 1333, 1915, 2, 9, 700, 1013, 21, 31, 681, 975},
    {17, 0, 1188, 1728, 1166, 1706, 5, 5, 697, 1017, 5, 5, 697, 1017},
    {0, 2, 1540, 2240, 1490, 2212, 11, 6, 691, 1016, 28, 26, 674, 983},
    {0, 0, 1386, 2016, 1323, 2003, 15, 2, 687, 1020, 15, 2, 687, 1020},
    {16, 2, 1540, 2240, 1490, 2240, 11, 0, 691, 1023, 28, 19, 674, 990},
    {16, 0, 1408, 2048, 1323, 2031, 20, 3, 682, 1019, 20, 3, 682, 1019},
    {18, 2, 1584, 2304, 1513, 2275, 15, 7, 687, 1016, 31, 26, 671, 984},
    {18, 0, 1430, 2080, 1346, 2066, 20, 3, 682, 1019, 20, 3, 682, 1019},
};
static_assert(std::size(kPrintAreas) ==
              CZUFEditorDoc::kLastPrintArea - CZUFEditorDoc::kFirstPrintArea + 1);

// A portrait rectangle in the landscape page.
RECT TurnToLandscape(const RECT& r) {
  return RECT{r.top, kDSCPageWidth - r.right, r.bottom, kDSCPageWidth - r.left};
}

}  // namespace

BOOL CZUFEditorDoc::SetPrintAreaMode(int mode) {
  if (mode < kPrintAreaWholePaper || mode > kLastPrintArea) return FALSE;
  m_nPrintAreaMode = mode;
  if (MainFrameLink* frame = GetMainFrameLink()) {
    frame->InvalidateToolBoxPositionInfo();
    frame->UpdateToolBoxLayoutInfo();
  }
  return TRUE;
}

BOOL CZUFEditorDoc::GetPrintAreaEntry(int area, PrintAreaEntry* out) {
  if (!out || area < kFirstPrintArea || area > kLastPrintArea) return FALSE;
  *out = kPrintAreas[area - kFirstPrintArea];
  return TRUE;
}

BOOL CZUFEditorDoc::GetCurrentPrintAreaEntry(PrintAreaEntry* out) {
  return GetPrintAreaEntry(m_nPrintAreaMode, out);
}

BOOL CZUFEditorDoc::GetPrintAreaRect(int area, RECT* out) {
  if (!out || area < kPrintAreaWholePaper || area > kLastPrintArea) return FALSE;
  if (area == kPrintAreaWholePaper) {
    *out = m_pLayoutManager->GetPrintableRect();
    return TRUE;
  }
  RECT r = m_rcCommonArea;
  if (area >= kFirstPrintArea) {
    const PrintAreaEntry& e = kPrintAreas[area - kFirstPrintArea];
    r = RECT{e.areaLeft, e.areaTop, e.areaRight, e.areaBottom};
  }
  *out = m_pLayoutManager->GetOrientation() == 1 ? TurnToLandscape(r) : r;
  return TRUE;
}
