#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include "app/ZUFEditorApp.h"

namespace {

constexpr LONG kNo = CZUFEditorApp::kNotSaved;
const RECT kWork{0, 0, 1280, 1024};
const RECT kNone{0, 0, 0, 0};  // no tool box shown

void ExpectRect(const RECT& got, const RECT& want) {
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}

}  // namespace

TEST(WindowPlacement, MainWindowIsClampedEachAxisByItself) {
  const struct {
    const char* why;
    RECT saved, present, want;
  } cases[] = {
      {"nothing saved keeps the present place at 400 x 500", {kNo, kNo, kNo, kNo},
       {30, 40, 830, 640}, {30, 40, 430, 540}},
      {"only the left unsaved counts as nothing saved", {kNo, 10, 500, 500}, {5, 6, 100, 100},
       {5, 6, 405, 506}},
      {"inside stays", {100, 50, 900, 650}, {0, 0, 1, 1}, {100, 50, 900, 650}},
      {"wider than the work area spans it exactly", {-100, 0, 1500, 600}, {0, 0, 1, 1},
       {0, 0, 1280, 600}},
      {"past the right edge moves left whole", {1000, 0, 1400, 500}, {0, 0, 1, 1},
       {880, 0, 1280, 500}},
      {"left of the work area moves right whole", {-50, 0, 350, 500}, {0, 0, 1, 1},
       {0, 0, 400, 500}},
      {"taller than the work area spans it", {0, -10, 400, 1100}, {0, 0, 1, 1},
       {0, 0, 400, 1024}},
      {"below the bottom moves up", {0, 900, 400, 1200}, {0, 0, 1, 1}, {0, 724, 400, 1024}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectRect(PlaceMainWindow(c.saved, c.present, kWork), c.want);
  }
}

TEST(WindowPlacement, BarsFollowTheMainWindowOrTheirSavedPlace) {
  const RECT main{100, 100, 500, 600};
  const SIZE toolBox{282, 400};
  const SIZE modeBar{398, 48};
  // Nothing saved: the tool box right of the main window, top-aligned; the mode bar under it,
  // left-aligned.
  ExpectRect(PlaceToolBoxFrame({kNo, kNo, kNo, kNo}, toolBox, main, kWork), {500, 100, 782, 500});
  ExpectRect(PlaceModeBarFrame({kNo, kNo}, modeBar, main, kNone, kWork), {100, 600, 498, 648});
  // A main window at the work area's bottom-right corner pushes both back inside, never right
  // or down.
  const RECT corner{1000, 700, 1280, 1024};
  ExpectRect(PlaceToolBoxFrame({kNo, kNo, kNo, kNo}, toolBox, corner, kWork), {998, 624, 1280, 1024});
  // The mode bar, with no room below, goes above it, slid left into the work area.
  ExpectRect(PlaceModeBarFrame({kNo, kNo}, modeBar, corner, kNone, kWork), {882, 652, 1280, 700});
  // Saved: the tool box is clamped like the main window (and may get shorter) ...
  ExpectRect(PlaceToolBoxFrame({1200, -20, 1482, 1200}, toolBox, main, kWork), {998, 0, 1280, 1024});
  // ... the mode bar keeps its size and is only shifted.
  ExpectRect(PlaceModeBarFrame({1100, 1000}, modeBar, main, kNone, kWork), {882, 976, 1280, 1024});
  ExpectRect(PlaceModeBarFrame({-30, 10}, modeBar, main, kNone, kWork), {0, 10, 398, 58});
  ExpectRect(PlaceModeBarFrame({-30, 10}, SIZE{1400, 48}, main, kNone, kWork), {-120, 10, 1280, 58});
}

// Nothing kept: the mode bar opens whole beside the main window, below, above, on the right (as
// the tool box stands) or on the left, the first with room; where no side has room, at the
// main window's bottom-left corner shifted inside.
TEST(WindowPlacement, TheModeBarOpensOnTheFirstSideWithRoom) {
  const SIZE modeBar{398, 48};
  const RECT tall{0, 0, 800, 1000};
  const struct {
    const char* why;
    RECT main, toolBox, want;
  } cases[] = {
      {"room below: under the main window", {0, 0, 800, 900}, kNone, {0, 900, 398, 948}},
      {"room below, slid left along the bottom edge", {1000, 0, 1280, 900}, kNone, {882, 900, 1280, 948}},
      {"no room below: above it, left-aligned", {0, 100, 800, 1024}, kNone, {0, 52, 398, 100}},
      {"no room below or above: beside it, bottoms aligned", tall, kNone, {800, 952, 1198, 1000}},
      {"room only on the left: there, bottoms aligned", {400, 0, 1280, 1024}, kNone, {2, 976, 400, 1024}},
      {"room on the left, slid up into the work area", {500, -20, 1280, 1040}, kNone, {102, 976, 500, 1024}},
      {"the tool box beside it reaching down: under the tool box", tall, {800, 0, 1082, 960},
       {800, 960, 1198, 1008}},
      {"the tool box filling the room beside it: pushed in as below", tall, {800, 0, 1082, 1000},
       {0, 976, 398, 1024}},
      {"the tool box higher up is no hindrance", tall, {800, 0, 1082, 400}, {800, 952, 1198, 1000}},
      {"no room on any side: at its bottom-left corner, shifted inside", {0, 0, 1280, 1000}, kNone,
       {0, 976, 398, 1024}},
      {"maximized: at the work area's bottom-left corner", kWork, kNone, {0, 976, 398, 1024}},
      {"nearly full screen: at its bottom-left corner, shifted inside", {8, 8, 1272, 1016}, kNone,
       {8, 976, 406, 1024}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectRect(PlaceModeBarFrame({kNo, kNo}, modeBar, c.main, c.toolBox, kWork), c.want);
  }
}

// A kept place stays wherever the main window stands, over it or under it (the bar is stacked
// above the main window), only shifted into the work area.
TEST(WindowPlacement, AKeptModeBarPlaceStaysWhereverTheMainWindowStands) {
  const SIZE modeBar{398, 48};
  const struct {
    const char* why;
    RECT main;
    POINT kept;
    RECT want;
  } cases[] = {
      {"on the page", {100, 100, 500, 600}, {150, 300}, {150, 300, 548, 348}},
      {"only its right end on the main window", {100, 100, 500, 600}, {-200, 200}, {0, 200, 398, 248}},
      {"shifted inside onto the main window", {100, 100, 500, 600}, {-300, 590}, {0, 590, 398, 638}},
      {"on a maximized main window", kWork, {300, 400}, {300, 400, 698, 448}},
      {"at a maximized main window's corner", kWork, {0, 0}, {0, 0, 398, 48}},
      {"clear of it", {100, 100, 500, 600}, {600, 100}, {600, 100, 998, 148}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectRect(PlaceModeBarFrame(c.kept, modeBar, c.main, kNone, kWork), c.want);
  }
}
