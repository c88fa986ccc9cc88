#pragma once
// The page of one document. This part holds the paper: a paper id, an orientation (the CItem
// base's), a margin kind and, for roll papers, a roll length, turned into sizes in dots through
// the paper table; the page extent (paper plus bleed), the printable rectangle and the origin of
// item coordinates; and the three background steps of the page drawing.
//
// Item coordinates are page dots relative to the printable origin: the margin corner of the
// paper on a bordered page, the outer corner of the bleed on a borderless one. The page image
// spans the extent.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "layout/Item.h"
#include "layout/LayoutItem.h"
#include "layout/PaperTable.h"

class CLayoutManager : public CItem {
 public:
  CLayoutManager() = default;
  ~CLayoutManager() override = default;

  // The portrait row of a paper id (the roll rule for ids 6 to 11: roll length - 1 when the
  // length lies in 500..15840, else 499), cx and cy swapped for direction 1; (0, 0) for ids
  // outside 0..24.
  static PaperDimensions LookupPaperDimensions(int paperSize, int direction, int rollPaperLength);
  // A margin kind's row; direction 1 maps it to landscape (top = portrait left, bottom =
  // portrait right, left = portrait top, right = portrait bottom). Zeros outside 0..6.
  static PaperMargins LookupMargins(int paperMargin, int direction);
  // The printable rectangle in item coordinates: (0, 0, W, H) on a borderless page, 3 dots
  // inside the margin box (7 on the far sides) on a bordered one, where W and H are the paper
  // less the margins.
  static RECT CalcPrintableRect(const PaperDimensions& size, int direction,
                                const PaperMargins& margins);

  // 0..10 and 12..24 stored (TRUE); any other id refused (FALSE, unchanged).
  BOOL SetPaperSize(int paperSize);
  // 0..6 stored (TRUE); FALSE otherwise.
  BOOL SetPaperMargin(int paperMargin);
  // For the roll papers 6..11 the length must lie in 500..15840 (else FALSE, nothing stored);
  // every other paper stores 500 whatever the argument. TRUE when stored.
  BOOL SetRollPaperLength(USHORT length);

  PaperDimensions GetPaperDimensions() const { return m_dimensions; }
  PaperMargins GetMargins() const { return m_margins; }
  BOOL IsBordered() const { return m_margins.left > 0 ? TRUE : FALSE; }
  // The paper grown by the bleed (the negative margins).
  SIZE GetPageExtent() const;
  // (left, top) of the positive margins; scaled by the zoom when asked.
  POINT GetPrintableOrigin(BOOL scaled) const;
  RECT GetPrintableRect() const;
  // The largest right or bottom edge over all items (0 with none); a line counts its stroke.
  int GetItemsRight() const;
  int GetItemsBottom() const;

  // Background steps of the page drawing, at the zoom, shifted by origin (null for none).
  void DrawPaper(CImage* target, BOOL outlinePrintable, const POINT* origin);
  void DrawGrid(CImage* target, const POINT* origin);
  void DrawPrintAreaOverlay(CImage* target, const POINT* origin);

  // ---- Preview picture and pre-save checks (LayoutManagerPreview.cpp) ----
  // Results of SavePreviewImage.
  enum PreviewResult : int {
    kPreviewWritten = 0,
    kPreviewTooFewItems = 1,
    kPreviewNoImage = -1,
    kPreviewSaveFailed = -2,
    kPreviewTooLarge = -3,
  };
  // The size a saved frame must stay below when the size is limited.
  static constexpr std::uint64_t kPreviewSizeLimit = 0x3C000;
  // The lines, strings and background pictures of the printable area, one pixel per dot and
  // padded so that no side is shorter than 160 (a small area is padded square and saved at
  // 160 x 160), with a transparency mask, as an EFF picture at effPath. With limitSize the
  // quality drops by 10 from *quality until the written file, or with a sizeCheckPath the
  // saved frame there as the document counts it, is below kPreviewSizeLimit. A PreviewResult;
  // 0 also for an empty effPath (nothing written); *quality receives the quality written last.
  // A picture whose working copy cannot be read or turned gives -1 with nothing written.
  int SavePreviewImage(const std::string& effPath, const std::string& sizeCheckPath, int sampling,
                       int* quality, BOOL limitSize);
  // FALSE when more than 20 visible items meet on one row of the printable area (one column
  // in a landscape layout), both edges of an item included and a line counting its stroke.
  BOOL CheckItemsPerRow() const;
  // ---- end of the preview block ----

  int m_nPaperSize = 0;
  int m_nPaperMargin = 0;
  USHORT m_nRollPaperLength = kPaperRollLengthMin;
  // Every item, owned; head = front-most.
  std::list<std::unique_ptr<CLayoutItem>> m_itemList;
  PaperDimensions m_dimensions;
  PaperMargins m_margins;
  // Grid spacing in dots (drawn at least 64 dots apart) and its switches.
  int m_nGridWidth = 0;
  int m_nGridHeight = 0;
  BOOL m_bShowGrid = FALSE;
  BOOL m_bSnapGrid = FALSE;

 private:
  // r scaled by the zoom, then shifted by origin.
  RECT ToTarget(RECT r, const POINT* origin) const;
  void DrawDSCPaper(CImage* target, const POINT* origin);
};
