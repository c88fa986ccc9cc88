// Shooting-data texts the information dialog places on papers narrower than the file name's
// placeholder: each text stays inside the printable area, so the frame and its texts still move
// together by keys and drags and centre inside the area. On a wide paper every text shows its
// whole placeholder in a box no longer than the placeholder needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Fs.h"
#include "platform/Geometry.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/layout/MacroTextFit.h"
#include "tests/layout/PageTestSupport.h"

namespace {

using pagetest::RectText;

bool Inside(RECT r, RECT p) {
  return r.left >= p.left && r.top >= p.top && r.right <= p.right && r.bottom <= p.bottom;
}

// Opens the text's own measuring to the test.
class MeasuredText : public CMacroStringItem {
 public:
  using CMacroStringItem::MeasureText;
};

// The placeholder's measured length in the frame font.
LONG PlaceholderLength(const CMacroStringItem& text) {
  MeasuredText probe;
  probe.CopyFrom(text);
  SIZE extent{0, 0};
  LONG descent = 0;
  EXPECT_TRUE(probe.MeasureText(text.GetPlaceholderText(), &extent, &descent));
  return extent.cx;
}

// A bordered paper (margin kind 0) and the frame's font size code (0 8 points, 1 10 points).
struct PaperCase {
  const char* name;
  int paperId;
  int rollLength;
  int fontSize;
};

// Printable widths 671 (WALLET), 1323 (HAGAKI) and 1167 (R89): narrower than the file name's
// placeholder at 3/2 of its length, and WALLET narrower than the placeholder itself.
const PaperCase kNarrowPapers[] = {
    {"WALLET at 8 points", 23, 500, 0}, {"WALLET at 10 points", 23, 500, 1},
    {"HAGAKI at 8 points", 0, 500, 0},  {"HAGAKI at 10 points", 0, 500, 1},
    {"R89 at 8 points", 6, 2400, 0},    {"R89 at 10 points", 6, 2400, 1},
};

class ImageInfoTextArea : public ::testing::Test {
 protected:
  ImageInfoTextArea() : localize(fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini")) {
    shell.mainWindow = TRUE;
  }
  CLayoutManager& m() { return page.manager; }

  // The paper, a selected frame near the top-left of the area, and its date, exposure (every
  // field) and file-name texts placed by the information dialog at the case's size; sized
  // again: placed at the other size first, then changed to the case's.
  CInsertImageFrameItem* PlaceTexts(const PaperCase& c, bool sizedAgain = false) {
    page.manager.m_itemList.clear();
    EXPECT_TRUE(m().SetupPaper(c.paperId, 0, 0, c.rollLength, FALSE));
    m().SetZoomAll(1.0f, FALSE);
    m().m_nTool = CLayoutManager::kToolSelect;
    const RECT p = m().GetPrintableRect();
    CInsertImageFrameItem* frame =
        page.Frame("F", 1, RECT{p.left + 100, p.top + 100, p.left + 400, p.top + 400});
    frame->SetSelected(TRUE);
    shell.infoAnswer = IDOK;
    for (const int size : sizedAgain ? std::vector<int>{1 - c.fontSize, c.fontSize}
                                     : std::vector<int>{c.fontSize}) {
      shell.infoHook = [size](ImageInfoDialogFields* f) {
        f->m_bDate = TRUE;
        f->m_bExposure = TRUE;
        f->m_bFNumber = TRUE;
        f->m_bIsoSpeed = TRUE;
        f->m_bCameraName = TRUE;
        f->m_bFlash = TRUE;
        f->m_bFileName = TRUE;
        f->m_nFontSize = size;
      };
      EXPECT_TRUE(m().EditImageInfo(frame));
    }
    EXPECT_EQ(frame->GetFontSize(), c.fontSize);
    return frame;
  }

  static std::vector<CMacroStringItem*> Texts(CInsertImageFrameItem* frame) {
    return {frame->GetDateItem(), frame->GetExposureItem(), frame->GetFileNameItem()};
  }
  // The frame and its three texts.
  static std::vector<CLayoutItem*> Group(CInsertImageFrameItem* frame) {
    return {frame, frame->GetDateItem(), frame->GetExposureItem(), frame->GetFileNameItem()};
  }
  // "frame", or the text's placeholder.
  static std::string Name(CLayoutItem* item) {
    const auto* text = dynamic_cast<const CMacroStringItem*>(item);
    return text ? text->GetPlaceholderText() : "frame";
  }
  static std::vector<RECT> Rects(const std::vector<CLayoutItem*>& items) {
    std::vector<RECT> out;
    for (CLayoutItem* item : items) out.push_back(item->GetRect(FALSE));
    return out;
  }
  static RECT Union(const std::vector<RECT>& rects) {
    RECT u = rects.front();
    for (const RECT& r : rects) {
      u.left = std::min(u.left, r.left);
      u.top = std::min(u.top, r.top);
      u.right = std::max(u.right, r.right);
      u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
  }
  // Every item's rectangle is its former one moved by (dx, dy).
  static void ExpectMovedBy(const std::vector<CLayoutItem*>& items, const std::vector<RECT>& was,
                            LONG dx, LONG dy) {
    for (size_t i = 0; i < items.size(); ++i) {
      RECT want = was[i];
      OffsetRect(&want, dx, dy);
      EXPECT_EQ(RectText(items[i]->GetRect(FALSE)), RectText(want)) << Name(items[i]);
    }
  }

  pagetest::TestShell shell;
  FakeFoundationServices localize;
  pagetest::Page page;
};

// Each placed or resized text lies inside the area on every side; the file name's box is its
// placeholder's length, or the area's width where the placeholder is longer.
TEST_F(ImageInfoTextArea, TextsOnNarrowPapersLieInsideTheArea) {
  for (const PaperCase& c : kNarrowPapers)
    for (const bool sizedAgain : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (sizedAgain ? ", sized again" : ", placed"));
      CInsertImageFrameItem* frame = PlaceTexts(c, sizedAgain);
      const RECT p = m().GetPrintableRect();
      for (CMacroStringItem* text : Texts(frame)) {
        ASSERT_NE(text, nullptr);
        SCOPED_TRACE(text->GetPlaceholderText());
        const RECT box = text->GetRect(FALSE);
        EXPECT_TRUE(Inside(box, p)) << RectText(box) << " in " << RectText(p);
        if (text->GetKind() == CMacroStringItem::kFileName) {
          EXPECT_EQ(RectWidth(box), std::min(PlaceholderLength(*text), RectWidth(p)));
        }
      }
    }
}

// A text sized again from a place left of and above the area (a frame made for a wider
// paper) comes inside on those sides too.
TEST_F(ImageInfoTextArea, ATextSizedAgainFromOutsideTheAreaComesInside) {
  CInsertImageFrameItem* frame = PlaceTexts(kNarrowPapers[2]);  // HAGAKI, 8 points
  const RECT p = m().GetPrintableRect();
  CMacroStringItem* name = frame->GetFileNameItem();
  ASSERT_NE(name, nullptr);
  const RECT outside{p.left - 60, p.top - 20, p.left + 140, p.top + 27};
  name->SetRect(&outside);
  shell.infoHook = [](ImageInfoDialogFields* f) { f->m_nFontSize = 1; };
  ASSERT_TRUE(m().EditImageInfo(frame));
  ASSERT_EQ(frame->GetFileNameItem(), name);
  const RECT box = name->GetRect(FALSE);
  EXPECT_TRUE(Inside(box, p)) << RectText(box) << " in " << RectText(p);
  EXPECT_EQ(RectWidth(box), PlaceholderLength(*name));
}

// Arrow keys, a drag and the centring take the frame with its texts, by the step or the drag.
TEST_F(ImageInfoTextArea, TheFrameMovesWithItsTextsOnNarrowPapers) {
  for (const PaperCase& c : kNarrowPapers) {
    SCOPED_TRACE(c.name);
    CInsertImageFrameItem* frame = PlaceTexts(c);
    const std::vector<CLayoutItem*> group = Group(frame);
    for (CLayoutItem* item : group) ASSERT_NE(item, nullptr);
    const RECT p = m().GetPrintableRect();

    for (const UINT key : {VK_DOWN, VK_UP}) {
      SCOPED_TRACE(key == VK_DOWN ? "down" : "up");
      const std::vector<RECT> was = Rects(group);
      m().OnKeyDown(key, 1, 0);
      ExpectMovedBy(group, was, 0, key == VK_DOWN ? 1 : -1);
    }

    {
      // Ten dots left and down from the frame's middle: left as far as the area allows (not at
      // all where a text spans the area's width).
      SCOPED_TRACE("drag");
      const std::vector<RECT> was = Rects(group);
      const LONG dx = -std::clamp<LONG>(Union(was).left - p.left, 0, 10);
      const POINT origin = m().GetPrintableOrigin(TRUE);
      const RECT f = frame->GetRect(FALSE);
      const POINT at{origin.x + (f.left + f.right) / 2, origin.y + (f.top + f.bottom) / 2};
      m().OnLButtonDown(0, at);
      m().OnMouseMove(MK_LBUTTON, POINT{at.x - 5, at.y + 5});
      m().OnMouseMove(MK_LBUTTON, POINT{at.x - 10, at.y + 10});
      m().OnLButtonUp(0, POINT{at.x - 10, at.y + 10});
      EXPECT_EQ(m().m_nDragMode, CLayoutManager::kDragMove);
      ExpectMovedBy(group, was, dx, 10);
    }

    for (const BOOL vertical : {FALSE, TRUE}) {
      SCOPED_TRACE(vertical ? "centred vertically" : "centred across");
      m().CenterSelection(vertical);
      for (CLayoutItem* item : group)
        EXPECT_TRUE(Inside(item->GetRect(FALSE), p))
            << Name(item) << " " << RectText(item->GetRect(FALSE));
    }
  }
}

// Where the page has room, every text shows its whole placeholder, in a box as long as the
// longer of the placeholder's measure and the code's own box.
TEST_F(ImageInfoTextArea, OnAWidePaperEveryTextShowsItsWholePlaceholder) {
  for (const PaperCase& c : {PaperCase{"A4 at 8 points", 3, 500, 0},
                             PaperCase{"A4 at 10 points", 3, 500, 1}}) {
    SCOPED_TRACE(c.name);
    CInsertImageFrameItem* frame = PlaceTexts(c);
    for (CMacroStringItem* text : Texts(frame)) {
      ASSERT_NE(text, nullptr);
      SCOPED_TRACE(text->GetPlaceholderText());
      EXPECT_EQ(layouttest::PlaceholderOverrun(*text), 0) << RectText(text->GetRect(FALSE));
      const std::string code = text->GetMacroCode();
      const RECT byCode = text->CalcTextRect(&code);
      const RECT box = text->GetRect(FALSE);
      EXPECT_EQ(RectWidth(box), std::max(RectWidth(byCode), PlaceholderLength(*text)));
      EXPECT_EQ(RectHeight(box), RectHeight(byCode));
    }
  }
}

}  // namespace
