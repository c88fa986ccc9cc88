// Photo-information texts: macro codes, placeholders, the frame font, layout and drawing.
#include <gtest/gtest.h>

#include "layout/InsertImageFrameItem.h"
#include "layout/MacroStringItem.h"
#include "platform/Archive.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;
using layouttest::InkBounds;
using layouttest::MakeTarget;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 160);

// The text is linked once and the flags change afterwards, so code and placeholder must be worked
// out from the frame at each call. Kind 1 joins the chosen fields in a fixed order with single
// spaces, and a field left out leaves no double space: exposure and ISO give "%E %I". The path
// flag matters to kind 2 alone, and an unknown kind gives empty strings even with every flag set.
TEST(MacroStringItemTest, CodesAndPlaceholdersFollowKindAndFrameFlags) {
  CInsertImageFrameItem frame;
  CMacroStringItem text;
  EXPECT_EQ(text.GetMacroCode(), "");  // no frame
  text.SetLinkedFrame(&frame);
  struct Case {
    const char* why;
    int kind;
    bool exposure, fnumber, iso, camera, flash, fullPath;
    const char* code;
    const char* placeholder;
  } cases[] = {
      {"date and time", 0, 0, 0, 0, 0, 0, 0, "%Y.%L.%D  %H:%M:%S", "XXXX.XX.XX  XX:XX:XX"},
      {"exposure and ISO", 1, 1, 0, 1, 0, 0, 0, "%E %I", "X/XXs ISOXXX"},
      {"every exposure field", 1, 1, 1, 1, 1, 1, 0, "%E %U %I %C %A",
       "X/XXs FX.X ISOXXX XXXXXXXX XXX"},
      {"no exposure field", 1, 0, 0, 0, 0, 0, 0, "", ""},
      {"file name", 2, 0, 0, 0, 0, 0, 0, "%f", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
      {"file name with path", 2, 0, 0, 0, 0, 0, 1, "%F", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
      {"another kind", 3, 1, 1, 1, 1, 1, 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    text.SetKind(c.kind);
    frame.SetShowExposureTime(c.exposure);
    frame.SetShowFNumber(c.fnumber);
    frame.SetShowIsoSpeed(c.iso);
    frame.SetShowCameraName(c.camera);
    frame.SetShowFlash(c.flash);
    frame.SetFullPathFileName(c.fullPath);
    EXPECT_EQ(text.GetMacroCode(), c.code);
    EXPECT_EQ(text.GetPlaceholderText(), c.placeholder);
  }
}

// Without a frame there is no font to give, and the call fails. Size 1 means 50 dots, and both
// other values tried mean 40.
TEST(MacroStringItemTest, FontComesFromTheFrame) {
  CInsertImageFrameItem frame;
  CMacroStringItem text;
  LOGFONT lf;
  EXPECT_FALSE(text.GetFrameFont(&lf));
  text.SetLinkedFrame(&frame);
  frame.SetFontFace("IPAGothic");
  // Size 1 comes first, so 0 and 2 have to bring the height back down to 40.
  for (int size : {1, 0, 2}) {
    frame.SetFontSize(size);
    ASSERT_TRUE(text.GetFrameFont(&lf));
    EXPECT_EQ(lf.lfHeight, size == 1 ? 50 : 40) << size;
    EXPECT_STREQ(lf.lfFaceName, "IPAGothic");
  }
  // Cut at whole characters within 31 bytes of code page 932 (two bytes each here).
  std::string longFace;
  for (int i = 0; i < 20; ++i) longFace += "\xE6\x98\x8E";  // "明"
  frame.SetFontFace(longFace);
  ASSERT_TRUE(text.GetFrameFont(&lf));
  // 31 / 2 leaves 15 whole characters. They are compared in UTF-8, where each takes three bytes,
  // so 45 bytes remain.
  EXPECT_EQ(std::string(lf.lfFaceName), longFace.substr(0, 15 * 3));
}

// A quarter turn runs 0, 1, 2, 3 and back to 0; a direction outside that range, such as 7, is left
// as it is. The handles sit at the two ends of the writing direction: left and right for direction
// 0, top and bottom for direction 1.
TEST(MacroStringItemTest, TurnsAndHandlesFollowTheDirection) {
  CMacroStringItem text;
  const int forward[5] = {1, 2, 3, 0, 7};
  const int start[5] = {0, 1, 2, 3, 7};
  for (int i = 0; i < 5; ++i) {
    text.SetDirection(start[i]);
    text.Rotate90(TRUE);
    EXPECT_EQ(text.GetDirection(), forward[i]);
  }
  const RECT r{10, 10, 50, 20};
  text.SetRect(&r);
  text.SetDirection(0);
  // Four dots outside the left edge, 10 - 4 = 6, at mid-height (10 + 20) / 2 = 15.
  EXPECT_EQ(text.GetHandlePoint(3, FALSE), (POINT{6, 15}));
  EXPECT_EQ(text.GetHandlePoint(4, FALSE), (POINT{54, 15}));
  EXPECT_EQ(text.GetHandlePoint(1, FALSE), (POINT{0, 0}));
  // Handle 4 reported as its number plus 2.
  EXPECT_EQ(text.HitTest(POINT{54, 15}), 6);
  EXPECT_EQ(text.HitTest(POINT{30, 2}), 0);  // no top handle
  text.SetDirection(1);
  EXPECT_EQ(text.GetHandlePoint(1, FALSE), (POINT{30, 6}));
  EXPECT_EQ(text.GetHandlePoint(6, FALSE), (POINT{30, 24}));
  EXPECT_EQ(text.HitTest(POINT{30, 6}), 3);
  EXPECT_EQ(text.HitTest(POINT{30, 15}), 1);
}

// Whenever something needed is absent, the frame, the main window or the string, the result is an
// empty rectangle at the item's top-left corner. It is not an error, so callers must expect zero
// width and height.
TEST(MacroStringItemTest, CalcTextRectNeedsAFrameAndAMainWindow) {
  CInsertImageFrameItem frame;
  frame.SetFontFace("IPAGothic");
  CMacroStringItem text;
  const RECT r{100, 200, 300, 400};
  text.SetRect(&r);
  const std::string s = "XXXX.XX.XX  XX:XX:XX";
  EXPECT_EQ(text.CalcTextRect(&s), (RECT{100, 200, 100, 200}));  // no frame
  text.SetLinkedFrame(&frame);
  EXPECT_EQ(text.CalcTextRect(&s), (RECT{100, 200, 100, 200}));  // no main window
  // The services are created only at this point. They are handed to nobody, yet the next
  // measurement already depends on them, so the earlier calls show the state without a main
  // window.
  FakeLayoutServices services;
  services.mainWindow = TRUE;
  EXPECT_EQ(text.CalcTextRect(nullptr), (RECT{100, 200, 100, 200}));
  const RECT across = text.CalcTextRect(&s);
  EXPECT_GT(across.right - across.left, across.bottom - across.top);
  EXPECT_GT(across.bottom - across.top, 40);  // a 40-dot cell plus the descent
  text.SetDirection(1);
  const RECT down = text.CalcTextRect(&s);
  // Direction 1 turns the text by a quarter, so the measured width and height change places
  // exactly.
  EXPECT_EQ(down.right - down.left, across.bottom - across.top);
  EXPECT_EQ(down.bottom - down.top, across.right - across.left);
  frame.SetFontSize(1);
  // For the turned text the horizontal extent is the height of the character cell, which grows as
  // the font goes from 40 to 50 dots.
  EXPECT_GT(text.CalcTextRect(&s).right - 100, down.right - 100);
}

// The frame's state wins over the argument: SetSelected(FALSE) on the text leaves it selected
// while its frame is.
TEST(MacroStringItemTest, SelectionFollowsTheFrame) {
  CInsertImageFrameItem frame;
  CMacroStringItem text;
  text.SetLinkedFrame(&frame);
  // The qualified call runs the base class's version directly, so the text is checked through its
  // own SetSelected() alone.
  frame.CImageFrameItem::SetSelected(TRUE);
  text.SetSelected(FALSE);
  EXPECT_TRUE(text.IsSelected());
  frame.CImageFrameItem::SetSelected(FALSE);
  text.SetSelected(FALSE);
  EXPECT_FALSE(text.IsSelected());
}

TEST(MacroStringItemTest, DrawsThePlaceholderIntoItsCellInEveryDirection) {
  CInsertImageFrameItem frame;
  frame.SetFontFace("IPAGothic");
  frame.SetFontColor(kWhite);  // drawn on a black key, so white glyphs stay
  CMacroStringItem text;
  const RECT r{10, 10, 190, 190};
  text.SetRect(&r);
  text.SetHidden(FALSE);
  CImage target;
  MakeTarget(&target, 200, 200, kBlue);
  // Drawing needs the frame, which supplies font and colour, so an unlinked text refuses.
  EXPECT_FALSE(text.Draw(&target, 0.5f, nullptr, FALSE));  // no frame
  text.SetLinkedFrame(&frame);
  for (int direction = 0; direction < 4; ++direction) {
    SCOPED_TRACE(direction);
    text.SetDirection(direction);
    // A fresh background for each direction, or the ink of the previous one would enter the
    // bounds.
    MakeTarget(&target, 200, 200, kBlue);
    ASSERT_TRUE(text.Draw(&target, 0.5f, nullptr, FALSE));
    const RECT ink = InkBounds(target, kBlue);
    ASSERT_LT(ink.left, ink.right);
    // The scaled rectangle is (5, 5, 95, 95); the cell lies in its corner of the direction.
    EXPECT_GE(ink.left, 5);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 95);
    EXPECT_LE(ink.bottom, 95);
    const bool across = direction == 1 || direction == 3;
    // In directions 1 and 3 the text runs vertically, so its ink is taller than it is wide.
    EXPECT_EQ(across, ink.bottom - ink.top > ink.right - ink.left);
    // One check for each direction: the text lies along the top, right, bottom or left edge of the
    // scaled rectangle, in that order.
    const bool nearTheStart[4] = {ink.top < 20, ink.right > 80, ink.bottom > 80, ink.left < 20};
    EXPECT_TRUE(nearTheStart[direction]);
    bool white = false;
    for (int y = ink.top; y < ink.bottom && !white; ++y)
      for (int x = ink.left; x < ink.right && !white; ++x) white = At(target, x, y) == kWhite;
    // InkBounds() counts every pixel that is not blue, so a leftover black background would
    // satisfy the checks above. Finding a pure white pixel shows that glyphs in the frame's colour
    // were really drawn.
    EXPECT_TRUE(white);
  }
}

// A frame pointer means nothing in a stored record, so loading leaves the text unlinked and the
// link has to be set again afterwards. A copy in memory keeps pointing at the same frame.
TEST(MacroStringItemTest, RecordCarriesKindAndDirectionButNoLink) {
  CInsertImageFrameItem frame;
  CMacroStringItem text;
  text.SetLinkedFrame(&frame);
  text.SetKind(2);
  text.SetDirection(3);
  CArchive store;
  ASSERT_TRUE(text.Serialize(store));
  CMacroStringItem back;
  // Linked before loading, so the null pointer found afterwards shows that loading clears the link
  // and does not merely leave it untouched.
  back.SetLinkedFrame(&frame);
  CArchive load(store.GetBytes());
  ASSERT_TRUE(back.Serialize(load));
  EXPECT_EQ(back.GetKind(), 2);
  EXPECT_EQ(back.GetDirection(), 3);
  EXPECT_EQ(back.GetLinkedFrame(), nullptr);
  CMacroStringItem copy;
  copy.CopyFrom(text);
  EXPECT_EQ(copy.GetLinkedFrame(), &frame);
  EXPECT_EQ(copy.GetDirection(), 3);
}

}  // namespace
