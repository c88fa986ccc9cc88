// Trackers: handle codes, cursors, the inverted figures and their record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/EditItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutCursors.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Archive.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;
using layouttest::Expected;
using layouttest::InkBounds;
using layouttest::MakeTarget;

namespace {

constexpr COLORREF kFill = RGB(40, 90, 200);
// Each channel is 255 minus that of the fill, giving (215, 165, 55). Fill and inverse differ in
// every channel, so a pixel inverted once cannot pass for an untouched one.
constexpr COLORREF kInverted = RGB(255 - 40, 255 - 90, 255 - 200);

// Every kind of target a tracker can have, made fresh for each case.
struct TargetKind {
  const char* name;
  // Returns a new item for each call, owned by the caller, or null for the case without a target.
  std::function<std::unique_ptr<CLayoutItem>()> make;
  bool drawsFigure;  // with a target, whatever the handle
};

std::unique_ptr<CLayoutItem> MakeLine(RECT r, int width) {
  auto line = std::make_unique<CLineItem>();
  line->SetRect(&r);
  line->SetWidth(width);
  return line;
}

// The bare layout item is the one target that gives no figure: having a target is not enough, its
// kind has to be one the tracker can draw.
const TargetKind kTargets[] = {
    {"none", [] { return std::unique_ptr<CLayoutItem>(); }, false},
    {"vertical line", [] { return MakeLine(RECT{20, 10, 20, 60}, 9); }, true},
    {"horizontal line", [] { return MakeLine(RECT{10, 20, 70, 20}, 6); }, true},
    {"string", [] { return std::make_unique<CStringItem>(); }, true},
    {"macro text", [] { return std::make_unique<CMacroStringItem>(); }, true},
    {"background picture", [] { return std::make_unique<CBackgroundImageFrameItem>(); }, true},
    {"photo frame", [] { return std::make_unique<CInsertImageFrameItem>(); }, true},
    {"bare layout item", [] { return std::make_unique<CLayoutItem>(); }, false},
};

// Hit codes 1 to 9 map one to one onto handles 3 to 11, and the codes tried outside that range
// give 0. Handles 1 and 2 come from none of these codes; they have to be set directly.
TEST(EditItemTest, HandleFromHitCodeMapsEveryHitCode) {
  const struct {
    int hit, handle;
  } cases[] = {{1, 3}, {2, 8},  {3, 4}, {4, 10}, {5, 5}, {6, 7},
               {7, 11}, {8, 6}, {9, 9}, {0, 0},  {10, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hit);
    EXPECT_EQ(CEditItem::HandleFromHitCode(c.hit), c.handle);
    CEditItem tracker;
    EXPECT_EQ(tracker.SetHandleFromHitCode(c.hit), c.handle);
    EXPECT_EQ(tracker.GetHandle(), c.handle);
  }
}

// For a line, the edge handles follow its orientation and not the side they are on: 311 for a
// horizontal line, 310 for a vertical one. For other targets the side decides. The corner handles
// swap 312 and 313 when flipped, and need no target.
TEST(EditItemTest, HandleCursorFollowsHandleFlipAndLineOrientation) {
  LayoutCursorProvider provider;
  SetCursorProvider(&provider);
  auto horizontal = MakeLine(RECT{0, 50, 100, 50}, 5);
  auto vertical = MakeLine(RECT{50, 0, 50, 100}, 5);
  CStringItem text;
  const struct {
    const char* why;
    CLayoutItem* target;
    int handle;
    BOOL flipped;
    int cursor;
  } cases[] = {
      {"move", &text, 3, FALSE, 309},
      {"top of a string", &text, 4, FALSE, 310},
      {"top of a horizontal line", horizontal.get(), 4, FALSE, 311},
      {"bottom of a horizontal line", horizontal.get(), 6, FALSE, 311},
      {"top of a vertical line", vertical.get(), 4, FALSE, 310},
      {"left of a string", &text, 5, FALSE, 311},
      {"right of a vertical line", vertical.get(), 7, FALSE, 310},
      {"right of a horizontal line", horizontal.get(), 7, FALSE, 311},
      {"top-left", &text, 8, FALSE, 312},
      {"top-left flipped", &text, 8, TRUE, 313},
      {"bottom-right flipped", nullptr, 9, TRUE, 313},
      {"top-right", &text, 10, FALSE, 313},
      {"top-right flipped", &text, 10, TRUE, 312},
      {"bottom-left", nullptr, 11, FALSE, 313},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CEditItem tracker;
    tracker.SetTarget(c.target);
    HCURSOR cursor = tracker.GetHandleCursor(c.handle, c.flipped);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->ResourceId(), c.cursor);
  }
  CEditItem tracker;
  for (int handle : {0, 1, 2, 12}) EXPECT_EQ(tracker.GetHandleCursor(handle, FALSE), nullptr);
  // The provider is a local object, so the global pointer to it has to be cleared before it goes
  // out of scope.
  SetCursorProvider(nullptr);
}

// The figure is drawn by inverting pixels, and a second identical Draw erases it. This holds only
// if one Draw inverts each pixel no more than once: a corner shared by two edges and inverted
// twice would be missing from the figure.
TEST(EditItemTest, DrawingTwiceRestoresThePictureForEveryTargetAndHandle) {
  for (const TargetKind& kind : kTargets) {
    for (int handle = 0; handle <= 11; ++handle) {
      SCOPED_TRACE(std::string(kind.name) + " handle " + std::to_string(handle));
      std::unique_ptr<CLayoutItem> target = kind.make();
      CEditItem tracker;
      // A line target is tracked by its own thin rectangle, because its figure depends on which
      // way it runs; the other kinds share one fixed rectangle.
      const RECT r = target && dynamic_cast<CLineItem*>(target.get()) ? target->GetRect(FALSE)
                                                                       : RECT{10, 12, 70, 50};
      tracker.SetRect(&r);
      tracker.SetZoom(0.5f);
      tracker.SetHandle(handle);
      tracker.SetTarget(target.get());
      CImage image;
      MakeTarget(&image, 60, 50, kFill);
      const Expected untouched(60, 50, kFill);
      const POINT origin{7, 5};

      // Without a target only handles 1 and 2 have a figure, a rectangle and a diagonal. With a
      // target the kind alone decides, even for handle 0.
      const bool figure = kind.drawsFigure || (!target && (handle == 1 || handle == 2));
      EXPECT_EQ(tracker.Draw(&image, 0.0f, &origin, FALSE), figure ? TRUE : FALSE);
      if (figure) {
        EXPECT_FALSE(untouched.Matches(image));
        // Every changed pixel is the inverse of the fill.
        const RECT ink = InkBounds(image, kFill);
        for (int y = ink.top; y < ink.bottom; ++y)
          for (int x = ink.left; x < ink.right; ++x) {
            const COLORREF c = At(image, x, y);
            ASSERT_TRUE(c == kFill || c == kInverted) << x << "," << y;
          }
      }
      // Rectangle, zoom, handle, target and origin have to be the same as in the first call, or
      // other pixels would be inverted and the first figure would stay.
      tracker.Draw(&image, 0.0f, &origin, FALSE);
      EXPECT_TRUE(untouched.Matches(image));
    }
  }
}

TEST(EditItemTest, FiguresLieWhereTheirTargetsSay) {
  CImage image;
  // Rectangle without target: the outline of the rectangle's own pixels.
  {
    MakeTarget(&image, 40, 40, kFill);
    CEditItem tracker;
    const RECT r{5, 6, 25, 30};
    tracker.SetRect(&r);
    tracker.SetHandle(1);
    EXPECT_TRUE(tracker.Draw(&image, 1.0f, nullptr, FALSE));
    Expected want(40, 40, kFill);
    want.Fill(RECT{5, 6, 25, 30}, kInverted);
    // Filling the inside again leaves a ring one pixel wide. Right and bottom are exclusive, so
    // the ring's last column is 24 and its last row 29.
    want.Fill(RECT{6, 7, 24, 29}, kFill);
    EXPECT_TRUE(want.Matches(image));
  }
  // A vertical line of width 21 at scale 0.5: e = 10, h = 5, from (left + 5, top + 5) to
  // (left + 5, bottom - 5), the end point left out.
  {
    MakeTarget(&image, 60, 60, kFill);
    auto line = MakeLine(RECT{40, 20, 40, 100}, 21);
    CEditItem tracker;
    const RECT r = line->GetRect(FALSE);
    tracker.SetRect(&r);
    tracker.SetTarget(line.get());
    tracker.SetHandle(6);
    EXPECT_TRUE(tracker.Draw(&image, 0.5f, nullptr, FALSE));
    Expected want(60, 60, kFill);
    // At scale 0.5 the rectangle's left is 20, its top 10 and its bottom 50. Adding 5 gives column
    // 25, from row 15 up to but not including row 45.
    want.Fill(RECT{25, 15, 26, 45}, kInverted);
    EXPECT_TRUE(want.Matches(image));
  }
  // A horizontal line: along its top, shortened by the stroke.
  {
    MakeTarget(&image, 60, 60, kFill);
    auto line = MakeLine(RECT{10, 30, 50, 30}, 5);
    CEditItem tracker;
    const RECT r = line->GetRect(FALSE);
    tracker.SetRect(&r);
    tracker.SetTarget(line.get());
    EXPECT_TRUE(tracker.Draw(&image, 1.0f, nullptr, FALSE));
    Expected want(60, 60, kFill);
    // Width 5 gives a half stroke of 2, so the figure lies at y = 30 + 2 and runs from 10 + 2 to
    // 50 - 2, the end left out.
    want.Fill(RECT{12, 32, 48, 33}, kInverted);
    EXPECT_TRUE(want.Matches(image));
  }
  // Without target, handle 2: the diagonal from the top-left corner.
  {
    MakeTarget(&image, 30, 30, kFill);
    CEditItem tracker;
    const RECT r{2, 2, 12, 12};
    tracker.SetRect(&r);
    tracker.SetHandle(2);
    EXPECT_TRUE(tracker.Draw(&image, 1.0f, nullptr, FALSE));
    EXPECT_EQ(At(image, 2, 2), kInverted);
    EXPECT_EQ(At(image, 11, 11), kInverted);
    // The end point is left out here as well: the last inverted pixel is (11, 11).
    EXPECT_EQ(At(image, 12, 12), kFill);
    EXPECT_EQ(At(image, 2, 11), kFill);
  }
}

TEST(EditItemTest, NothingDrawnOffThePictureOrWithoutFigure) {
  CImage image;
  MakeTarget(&image, 20, 20, kFill);
  const Expected untouched(20, 20, kFill);
  CEditItem tracker;
  const RECT r{2, 2, 10, 10};
  tracker.SetRect(&r);
  EXPECT_FALSE(tracker.Draw(&image, 1.0f, nullptr, FALSE));  // handle 0, no target
  tracker.SetHandle(1);
  const POINT away{100, 100};
  // The handle now has a figure, but this origin places it outside the 20 by 20 picture. The
  // result tells whether something was drawn, so it is FALSE, as it is for a null picture.
  EXPECT_FALSE(tracker.Draw(&image, 1.0f, &away, FALSE));
  EXPECT_FALSE(tracker.Draw(nullptr, 1.0f, nullptr, FALSE));
  EXPECT_TRUE(untouched.Matches(image));
}

TEST(EditItemTest, RecordKeepsRectangleAndHandleButNotTheTarget) {
  CStringItem text;
  CEditItem tracker;
  const RECT r{1, 2, 300, 400};
  tracker.SetRect(&r);
  tracker.SetZoom(0.25f);
  tracker.SetOrientation(1);
  tracker.SetHandle(9);
  tracker.SetTarget(&text);
  CArchive out;
  ASSERT_TRUE(tracker.Serialize(out));
  // The record is eight values of four bytes each, 32 in all. The target is not among them, as a
  // pointer would mean nothing to a later reader.
  EXPECT_EQ(out.GetBytes().size(), 8u * 4u);

  CArchive in(out.GetBytes());
  CEditItem back;
  // The target is set before reading, so the null found afterwards shows that reading clears it
  // and does not merely leave it alone.
  back.SetTarget(&text);
  ASSERT_TRUE(back.Serialize(in));
  EXPECT_EQ(back.GetRect(FALSE), r);
  EXPECT_EQ(back.GetZoom(), 0.25f);
  EXPECT_EQ(back.GetOrientation(), 1);
  EXPECT_EQ(back.GetHandle(), 9);
  EXPECT_EQ(back.GetTarget(), nullptr);

  // A record cut anywhere reads nothing.
  for (size_t cut = 0; cut < out.GetBytes().size(); ++cut) {
    SCOPED_TRACE(cut);
    CArchive shortIn(out.GetBytes().substr(0, cut));
    CEditItem other;
    other.SetHandle(4);
    EXPECT_FALSE(other.Serialize(shortIn));
    EXPECT_EQ(other.GetHandle(), 4);
  }
}

}  // namespace
