// The page preview picture, read back with the EFF reader, and the crowded-row check.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/ImageFile.h"
#include "foundation/MemoryBlock.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/PictureTestSupport.h"

namespace {

// Pure colours lie 255 apart in two channels, far more than the tolerance of Picture::Near, so
// lossy coding cannot make one pass for another.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// The file under test has two spellings: the native path for stat and remove, and the Windows path
// for the layout and image calls.
std::string NativePath(const std::string& name) { return zuftest::TempFolder() + "/" + name; }
std::string WinPath(const std::string& name) { return fs::FromNativePath(NativePath(name)); }

bool Exists(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0;
}

// A borderless page whose printable rectangle is (0, 0, w, h).
void SetPage(CLayoutManager* page, int w, int h, int orientation = 0) {
  // Written straight into the page instead of through SetupPaper, so any size can be tested. Both
  // edges belong to the area: a width of 99 gives 100 columns.
  page->m_dimensions = PaperDimensions{w, h};
  page->m_margins = PaperMargins{};
  page->SetOrientation(orientation);
}

// Pushes into the list directly, past AddItem, so nothing but the list changes. The page owns the
// item; the pointer returned is for setting it up.
template <typename T>
T* Add(CLayoutManager* page, RECT r) {
  auto item = std::make_unique<T>();
  item->SetRect(&r);
  T* raw = item.get();
  page->m_itemList.push_front(std::move(item));  // in front of what is there
  return raw;
}

CLineItem* AddLine(CLayoutManager* page, RECT r, int width, COLORREF colour) {
  CLineItem* line = Add<CLineItem>(page, r);
  line->SetWidth(width);
  line->SetColor(colour);
  return line;
}

// Owns both blocks that the reader allocates and frees them at the end. A copy would free them a
// second time, so it is filled through a pointer and not returned by value.
struct Picture {
  int width = 0, height = 0;
  BYTE* pixels = nullptr;
  BYTE* mask = nullptr;
  ~Picture() {
    if (pixels) FreeVirtualMemory(pixels);
    if (mask) FreeVirtualMemory(mask);
  }
  // y from the top.
  const BYTE* Pixel(int x, int y) const { return pixels + 4 * ((height - 1 - y) * width + x); }
  // One byte per pixel, with the bottom row stored first like the colours: in a picture 160 high,
  // y = 30 is row 129 of the buffer.
  int Mask(int x, int y) const { return mask[(height - 1 - y) * width + x]; }
  // The bytes are stored blue, green, red, hence p[2] for red. The tolerance allows for what lossy
  // coding does to a flat colour.
  bool Near(int x, int y, COLORREF c, int tolerance = 40) const {
    const BYTE* p = Pixel(x, y);
    return std::abs(p[2] - GetRValue(c)) <= tolerance && std::abs(p[1] - GetGValue(c)) <= tolerance &&
           std::abs(p[0] - GetBValue(c)) <= tolerance;
  }
  // A low mask value means drawn, a high one see-through. Values from 40 to 215 are neither, so a
  // failed Opaque does not imply Clear.
  bool Opaque(int x, int y) const { return Mask(x, y) < 40; }
  bool Clear(int x, int y) const { return Mask(x, y) > 215; }
};

// An ASSERT in here ends this function but not the calling test. Width and height are set last, so
// they are still 0 after a failed read, which the callers' size checks then report.
void ReadBack(const std::string& winPath, Picture* out) {
  CEFFFile file;
  int size[2] = {0, 0};
  ASSERT_EQ(file.ReadRaw(winPath, &out->pixels, &out->mask, size, nullptr), IMG_OK);
  ASSERT_NE(out->mask, nullptr);
  out->width = size[0];
  out->height = size[1];
}

// SavePreviewImage answers 1 when fewer than two visible items are on the page, 0 for an empty
// path, and -3 when the starting quality is 5 or 9. None of these writes a file or changes the
// caller's quality.
TEST(LayoutManagerPreviewTest, ResultsWithoutAPicture) {
  struct Case {
    const char* why;
    int visibleItems, invisibleItems;
    const char* name;  // null: an empty path
    int quality;
    int want;
  } cases[] = {
      {"one visible item", 1, 0, "one.eff", 90, 1},
      {"one visible and one invisible", 1, 1, "two.eff", 90, 1},
      {"no item", 0, 0, "none.eff", 90, 1},
      {"an empty path writes nothing", 2, 0, nullptr, 90, 0},
      {"quality 5 at the start", 2, 0, "q5.eff", 5, -3},
      {"quality 9 at the start", 2, 0, "q9.eff", 9, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    SetPage(&page, 300, 300);
    // The first visibleItems lines are shown and the rest hidden, so the second case has two items
    // on the page but one that counts.
    for (int i = 0; i < c.visibleItems + c.invisibleItems; ++i)
      AddLine(&page, RECT{10, 10 + 5 * i, 100, 10 + 5 * i}, 1, kRed)->SetVisible(i < c.visibleItems);
    int quality = c.quality;
    // A null name must not reach std::string, whose behaviour would be undefined, so it is turned
    // into an empty path here.
    const std::string path = c.name ? WinPath(c.name) : std::string();
    EXPECT_EQ(page.SavePreviewImage(path, "", 0, &quality, FALSE), c.want);
    EXPECT_EQ(quality, c.quality);
    if (c.name) {
      EXPECT_FALSE(Exists(NativePath(c.name)));
    }
  }
}

// The saved size for areas on either side of the limits. Where the pad is worked out from the
// fitted size, it is added to the original one: 120 + 350 = 470 wide and 100 + 212 = 312 high.
// Fitted sizes are rounded up, as 100 x 1024 / 2000 = 51.2 becomes 52.
TEST(LayoutManagerPreviewTest, PaddingAndTheSquarePath) {
  struct Case {
    const char* why;
    int pw, ph;  // printable rectangle (0, 0, pw, ph): the area is pw + 1 by ph + 1 dots
    int width, height;
  } cases[] = {
      {"99 x 119 pads square to 120 and saves 160 x 160", 99, 119, 160, 160},
      {"wide and low, odd difference, square path", 129, 40, 160, 160},
      {"large enough: no pad", 199, 299, 200, 300},
      {"narrow inside the box: the width grows to 160", 99, 599, 160, 600},
      {"low inside the box: the height grows to 160", 499, 99, 500, 160},
      // 120 x 3000 fitted into 768 x 1024 is 41 wide; (160 - 41) x 3000 / 1024 = 348.6 -> 349
      // -> 350 (even).
      {"narrow beyond the box: the pad from the fitted width", 119, 2999, 470, 3000},
      // 2000 x 100 fitted into 1024 x 768 is 52 high; (160 - 52) x 2000 / 1024 = 210.9 -> 211
      // -> 212.
      {"low beyond the box: the pad from the fitted height", 1999, 99, 2000, 312},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    SetPage(&page, c.pw, c.ph);
    // Two lines, because a page with a single visible item gets no preview. They are small and do
    // not affect the size of the picture, which comes from the page.
    AddLine(&page, RECT{0, 0, 10, 0}, 1, kRed);
    AddLine(&page, RECT{0, 5, 10, 5}, 1, kRed);
    int quality = 80;
    const std::string path = WinPath("pad.eff");
    ASSERT_EQ(page.SavePreviewImage(path, "", 0, &quality, FALSE), 0);
    EXPECT_EQ(quality, 80);
    Picture picture;
    ReadBack(path, &picture);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
  }
}

TEST(LayoutManagerPreviewTest, ThePaddedSquareKeepsTheContentInItsPlace) {
  // 100 x 120 dots padded to 120 x 120: the content starts 10 pixels from the left, which the
  // stretch to 160 puts at column 13.
  CLayoutManager page;
  SetPage(&page, 99, 119);
  AddLine(&page, RECT{0, 0, 0, 119}, 3, kBlue);     // vertical, x 0..2 of the area
  AddLine(&page, RECT{0, 60, 99, 60}, 1, kBlue);
  int quality = 100;
  const std::string path = WinPath("square.eff");
  ASSERT_EQ(page.SavePreviewImage(path, "", 0, &quality, FALSE), 0);
  Picture p;
  ReadBack(path, &p);
  ASSERT_EQ(p.width, 160);
  // The pad is 10 dots, and 10 x 160 / 120 = 13.3, so columns up to 10 are well inside it.
  for (int x : {0, 5, 10}) EXPECT_TRUE(p.Clear(x, 30)) << "pad column " << x;
  // The stroke covers dots 10 to 12 of the square, which the stretch spreads over columns 13 to
  // 17. Row 30 is far from the horizontal line, which comes out at row 80.
  EXPECT_TRUE(p.Opaque(15, 30));
  EXPECT_TRUE(p.Near(15, 30, kBlue));
  EXPECT_TRUE(p.Clear(30, 30)) << "beyond the stroke";
  // The content ends after 110 dots, at about column 147.
  EXPECT_TRUE(p.Clear(150, 30)) << "right pad";
}

// One item of each sort in a place of its own, probed in its middle and just beyond its edge.
// Things that must not be drawn are probed where they would have appeared, so a change that starts
// drawing them fails here.
TEST(LayoutManagerPreviewTest, LinesStringsAndWhatIsNotDrawn) {
  FakeLayoutServices services;
  CLayoutManager page;
  // A bordered page: printable rectangle (3, 3, 293, 293), so the area is 291 x 291 and item
  // coordinates shift by 3.
  page.m_dimensions = PaperDimensions{320, 320};
  page.m_margins = PaperMargins{10, 10, 10, 10};
  // The expected positions below are all item coordinates less 3, so a different border would make
  // them meaningless.
  ASSERT_EQ(page.GetPrintableRect().left, 3);
  AddLine(&page, RECT{23, 23, 123, 23}, 9, kRed);         // rows 20..28, columns 20..120
  AddLine(&page, RECT{203, 23, 203, 123}, 9, kGreen);     // columns 200..208
  CStringItem* text = Add<CStringItem>(&page, RECT{43, 163, 143, 203});
  // Without text nothing but the background is painted, and the probes cannot hit a glyph.
  text->SetText("");
  text->SetBackground(TRUE);
  text->SetBackColor(kBlue);
  AddLine(&page, RECT{23, 253, 123, 253}, 9, kRed)->SetVisible(FALSE);
  Add<CInsertImageFrameItem>(&page, RECT{183, 163, 283, 243})->SetVisible(TRUE);
  CMacroStringItem* macro = Add<CMacroStringItem>(&page, RECT{183, 253, 283, 283});
  (void)macro;
  int quality = 100;
  const std::string path = WinPath("items.eff");
  ASSERT_EQ(page.SavePreviewImage(path, "", 0, &quality, FALSE), 0);
  Picture p;
  ReadBack(path, &p);
  // Stops before the probes, which would read outside the buffers of a smaller picture.
  ASSERT_EQ(p.width, 291);
  ASSERT_EQ(p.height, 291);
  EXPECT_TRUE(p.Opaque(70, 24) && p.Near(70, 24, kRed)) << "horizontal line";
  EXPECT_TRUE(p.Clear(70, 33)) << "below the horizontal line's stroke";
  EXPECT_TRUE(p.Opaque(204, 70) && p.Near(204, 70, kGreen)) << "vertical line";
  EXPECT_TRUE(p.Clear(213, 70)) << "right of the vertical line's stroke";
  EXPECT_TRUE(p.Opaque(90, 180) && p.Near(90, 180, kBlue)) << "string background";
  EXPECT_TRUE(p.Opaque(139, 199)) << "the string's rectangle grows by one";
  EXPECT_TRUE(p.Clear(70, 254)) << "invisible line";
  EXPECT_TRUE(p.Clear(230, 200)) << "photo frames are not drawn";
  EXPECT_TRUE(p.Clear(230, 265)) << "macro texts are not drawn";
  EXPECT_TRUE(p.Clear(5, 5)) << "empty page";
}

// Draws text far too long for its rectangle, with a shadow that reaches beyond it as well, and
// then looks at each pixel of the picture for ink outside. Cutting must apply to both text and
// shadow.
TEST(LayoutManagerPreviewTest, StringGlyphsStayInsideTheirRectangle) {
  CLayoutManager page;
  SetPage(&page, 399, 199);
  // The second visible item without which no preview is written. It lies at the bottom, and the
  // scan leaves out the rows from 185 on because of it.
  AddLine(&page, RECT{0, 190, 10, 190}, 1, kRed);
  CStringItem* text = Add<CStringItem>(&page, RECT{50, 40, 250, 100});
  LOGFONT lf;
  lf.lfHeight = -16;  // 60 dots
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "IPAGothic");
  text->SetLogFont(&lf);
  text->SetText("■■■■■■■■■■■■");  // runs beyond the rectangle
  text->SetTextColor(kBlue);
  text->SetShadow(TRUE);
  text->SetShadowOffset(POINT{6, 6});
  text->SetShadowColor(kRed);
  int quality = 100;
  const std::string path = WinPath("text.eff");
  ASSERT_EQ(page.SavePreviewImage(path, "", 0, &quality, FALSE), 0);
  Picture p;
  ReadBack(path, &p);
  int inside = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (!p.Opaque(x, y)) continue;
      if (y >= 185) continue;  // the line
      // Inside the rectangle grown by one, give or take the coder's ringing.
      ASSERT_TRUE(x >= 48 && x <= 253 && y >= 38 && y <= 103) << x << "," << y;
      ++inside;
    }
  // Without this an empty picture would pass, since the loop would find no ink to check.
  EXPECT_GT(inside, 1000);
  EXPECT_TRUE(p.Opaque(250, 70)) << "cut at the right edge, not shortened";
}

// A background item with placement forced past its setter, as a record read back may carry.
class TestBackground : public CBackgroundImageFrameItem {
 public:
  void ForcePlacement(int placement) { m_placement = placement; }
};

// A 400 x 200 picture: left half red, right half blue.
std::string WriteHalves(const std::string& name) {
  // Starts as zeros, so the green and fourth bytes need no setting. All the rows are alike, and it
  // makes no difference which one is stored first.
  std::vector<BYTE> px(400 * 200 * 4);
  for (int i = 0; i < 400 * 200; ++i) {
    const bool left = i % 400 < 200;
    px[4 * i + 0] = left ? 0 : 255;
    px[4 * i + 2] = left ? 255 : 0;
  }
  const std::string path = WinPath(name);
  CBMPFile file;
  EXPECT_EQ(file.SaveRaw(path, px.data(), nullptr, 400, 200), IMG_OK);
  return path;
}

// The picture is 400 x 200 and the rectangle 200 x 200. Cover keeps the scale and shows source
// columns 100 to 299, which puts the border of the colours at x = 200. Inside halves the picture
// to 200 x 100, rows 150 to 250, so the probes at 130 and 270 must be clear.
TEST(LayoutManagerPreviewTest, BackgroundPicturesTurnAndPlaceFromTheirWorkingCopies) {
  const std::string source = WriteHalves("halves.bmp");
  struct Case {
    const char* why;
    int rotation, placement;
    RECT r;  // in a 400 x 400 area
    // Probes (x, y) and whether each is red, blue or clear.
    struct Probe {
      int x, y;
      char what;  // 'r', 'b', 'c'
    } probes[4];
  } cases[] = {
      {"cover of a square cuts the middle", 0, 0, {100, 100, 300, 300},
       {{150, 200, 'r'}, {250, 200, 'b'}, {90, 200, 'c'}, {310, 200, 'c'}}},
      {"a quarter turn clockwise puts the left half on top", 1, 0, {100, 100, 300, 300},
       {{200, 150, 'r'}, {200, 250, 'b'}, {200, 90, 'c'}, {200, 310, 'c'}}},
      {"a half turn swaps the halves", 2, 0, {100, 100, 300, 300},
       {{150, 200, 'b'}, {250, 200, 'r'}, {90, 200, 'c'}, {310, 200, 'c'}}},
      {"a quarter turn back puts the left half at the bottom", 3, 0, {100, 100, 300, 300},
       {{200, 150, 'b'}, {200, 250, 'r'}, {200, 90, 'c'}, {200, 310, 'c'}}},
      {"inside letterboxes the whole picture", 0, 1, {100, 100, 300, 300},
       {{120, 200, 'r'}, {280, 200, 'b'}, {200, 130, 'c'}, {200, 270, 'c'}}},
      {"stretch fills the rectangle", 0, 2, {100, 100, 300, 300},
       {{120, 120, 'r'}, {280, 280, 'b'}, {200, 90, 'c'}, {200, 310, 'c'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    SetPage(&page, 399, 399);
    // Brings the page to two visible items and lies at row 395, away from the probes.
    AddLine(&page, RECT{0, 395, 10, 395}, 1, kRed);
    TestBackground* bg = Add<TestBackground>(&page, c.r);
    ASSERT_EQ(bg->LoadImageFile(source), 0);
    // Rotation and placement are set after loading, so nothing that loading does to them can
    // change the case.
    bg->SetRotation(c.rotation);
    bg->ForcePlacement(c.placement);
    int quality = 100;
    const std::string path = WinPath("bg.eff");
    ASSERT_EQ(page.SavePreviewImage(path, "", 0, &quality, FALSE), 0);
    Picture p;
    ReadBack(path, &p);
    for (const auto& probe : c.probes) {
      SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
      // For a clear pixel just the mask is checked; the colour stored under it has no meaning.
      if (probe.what == 'c') {
        EXPECT_TRUE(p.Clear(probe.x, probe.y));
      } else {
        EXPECT_TRUE(p.Opaque(probe.x, probe.y));
        EXPECT_TRUE(p.Near(probe.x, probe.y, probe.what == 'r' ? kRed : kBlue));
      }
    }
  }
}

// The file the picture was loaded from still exists, so the failure shows that drawing reads the
// working copy. One unreadable picture gives up the whole preview with -1, although the line could
// be drawn.
TEST(LayoutManagerPreviewTest, APictureWithoutItsWorkingCopyWritesNothing) {
  const std::string source = WriteHalves("gone.bmp");
  CLayoutManager page;
  SetPage(&page, 399, 399);
  AddLine(&page, RECT{0, 395, 10, 395}, 1, kRed);
  CBackgroundImageFrameItem* bg = Add<CBackgroundImageFrameItem>(&page, RECT{10, 10, 100, 100});
  ASSERT_EQ(bg->LoadImageFile(source), 0);
  ASSERT_EQ(std::remove(fs::ToNativePath(bg->GetWorkFilePath()).c_str()), 0);
  int quality = 90;
  EXPECT_EQ(page.SavePreviewImage(WinPath("missing.eff"), "", 0, &quality, FALSE), -1);
  EXPECT_FALSE(Exists(NativePath("missing.eff")));
}

// Answers the saved sizes in turn, the last one for every further call.
class SizedServices : public FakeLayoutServices {
 public:
  // The base class is called so that the call is still recorded; its answer is dropped.
  std::uint64_t GetSavedFileSize(const std::string& path) override {
    FakeLayoutServices::GetSavedFileSize(path);
    // Stays on the last entry once the list is used up: big, big, small answers small from the
    // third call on. The list must not be empty, or size() - 1 would wrap around.
    const std::uint64_t size = sizes[std::min(next, sizes.size() - 1)];
    ++next;
    return size;
  }
  std::vector<std::uint64_t> sizes;
  std::size_t next = 0;
};

// Quality goes down in steps of 10 until the file is below the limit; a file of exactly the limit
// is too large. Big, big, small ends at 90, 80, 70 after three checks. Big throughout tries 90
// down to 10, nine checks, and answers -3 with the caller's quality still 90.
TEST(LayoutManagerPreviewTest, TheQualityLoop) {
  const std::uint64_t big = CLayoutManager::kPreviewSizeLimit, small = big - 1;
  struct Case {
    const char* why;
    std::vector<std::uint64_t> sizes;
    BOOL limit;
    int want, quality, sizeCalls;
  } cases[] = {
      {"without the limit one write", {big}, FALSE, 0, 90, 0},
      {"small at once", {small}, TRUE, 0, 90, 1},
      {"two steps down", {big, big, small}, TRUE, 0, 70, 3},
      {"too large down to 10", {big}, TRUE, -3, 90, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SizedServices services;
    services.sizes = c.sizes;
    CLayoutManager page;
    SetPage(&page, 199, 199);
    AddLine(&page, RECT{0, 0, 10, 0}, 1, kRed);
    AddLine(&page, RECT{0, 5, 10, 5}, 1, kRed);
    int quality = 90;
    const std::string path = WinPath("loop.eff");
    // The cases share one file name, so the file of the case before is removed; otherwise the last
    // check could not show that this one wrote anything.
    std::remove(NativePath("loop.eff").c_str());
    EXPECT_EQ(page.SavePreviewImage(path, "C:\\frames\\set.usd", 0, &quality, c.limit), c.want);
    EXPECT_EQ(quality, c.quality);
    EXPECT_EQ(services.next, static_cast<std::size_t>(c.sizeCalls));
    // True for -3 as well: once the loop has started, giving up leaves the last attempt behind,
    // unlike a starting quality of 5 or 9, which writes nothing.
    EXPECT_TRUE(Exists(NativePath("loop.eff"))) << "the last pass stays on disk";
  }
}

// With an empty second path the size must come from the file just written, and the services are
// not asked.
TEST(LayoutManagerPreviewTest, WithoutASizeCheckPathTheWrittenFileIsMeasured) {
  FakeLayoutServices services;
  CLayoutManager page;
  SetPage(&page, 199, 199);
  AddLine(&page, RECT{0, 0, 10, 0}, 1, kRed);
  AddLine(&page, RECT{0, 5, 10, 5}, 1, kRed);
  int quality = 90;
  EXPECT_EQ(page.SavePreviewImage(WinPath("own.eff"), "", 0, &quality, TRUE), 0);
  EXPECT_EQ(quality, 90) << "a small preview passes at once";
  // Searching backwards from position 0 can match at the start alone, so this tests that no
  // recorded call begins with the name.
  for (const std::string& call : services.calls) EXPECT_EQ(call.rfind("GetSavedFileSize", 0), std::string::npos);
}

TEST(LayoutManagerPreviewTest, AFileThatCannotBeWrittenGivesMinus2) {
  CLayoutManager page;
  SetPage(&page, 199, 199);
  AddLine(&page, RECT{0, 0, 10, 0}, 1, kRed);
  AddLine(&page, RECT{0, 5, 10, 5}, 1, kRed);
  int quality = 90;
  // The item count and quality would allow a preview, so -2 can be put down to the folder that
  // does not exist.
  EXPECT_EQ(page.SavePreviewImage(WinPath("no-such-folder\\p.eff"), "", 0, &quality, FALSE), -2);
}

// ---- rows ------------------------------------------------------------------------------------

TEST(LayoutManagerPreviewTest, CheckItemsPerRow) {
  struct Case {
    const char* why;
    int orientation;
    PaperMargins margins;
    int count;
    // Item i's rectangle.
    RECT (*rect)(int i);
    int lineWidth;  // > 0: the items are lines of this width
    bool want;
  } cases[] = {
      {"21 items on separate rows", 0, {}, 21, [](int i) { return RECT{10, 10 * i, 50, 10 * i + 5}; }, 0, true},
      {"21 items crossing one row", 0, {}, 21, [](int i) { return RECT{10 * i, 100, 10 * i + 5, 150}; }, 0, false},
      {"20 items crossing one row", 0, {}, 20, [](int i) { return RECT{10 * i, 100, 10 * i + 5, 150}; }, 0, true},
      {"touching edges count: bottom i meets top i", 0, {}, 21,
       [](int i) { return i % 2 ? RECT{10 * i, 100, 10 * i + 5, 150} : RECT{10 * i, 50, 10 * i + 5, 100}; }, 0, false},
      {"lines meet a row with their stroke", 0, {}, 21, [](int i) { return RECT{0, i, 100, i}; }, 21, false},
      {"thin lines on their own rows", 0, {}, 21, [](int i) { return RECT{0, i, 100, i}; }, 1, true},
      {"landscape counts columns", 1, {}, 21, [](int i) { return RECT{100, 10 * i, 150, 10 * i + 5}; }, 0, false},
      {"landscape ignores crowded rows", 1, {}, 21, [](int i) { return RECT{10 * i, 100, 10 * i + 5, 150}; }, 0, true},
      // Bordered: the printable rectangle is (3, 3, 973, 973); its last row is 972.
      {"the last printable row is checked", 0, {10, 10, 10, 10}, 21,
       [](int i) { return RECT{10 * i, 972, 10 * i + 5, 990}; }, 0, false},
      {"rows above the printable area are not", 0, {10, 10, 10, 10}, 21,
       [](int i) { return RECT{10 * i, 0, 10 * i + 5, 2}; }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutManager page;
    page.m_dimensions = PaperDimensions{1000, 1000};
    page.m_margins = c.margins;
    page.SetOrientation(c.orientation);
    for (int i = 0; i < c.count; ++i) {
      if (c.lineWidth > 0)
        AddLine(&page, c.rect(i), c.lineWidth, kRed);
      else
        Add<CStringItem>(&page, c.rect(i));
    }
    // Compared with FALSE first, because a BOOL may hold another nonzero value than 1 and would
    // then not equal true.
    EXPECT_EQ(page.CheckItemsPerRow() != FALSE, c.want);
  }
}

TEST(LayoutManagerPreviewTest, CheckItemsPerRowCountsOnlyVisibleItems) {
  CLayoutManager page;
  SetPage(&page, 1000, 1000);
  for (int i = 0; i < 22; ++i) Add<CStringItem>(&page, RECT{10 * i, 100, 10 * i + 5, 150});
  // Makes sure that the page is too crowded to begin with; otherwise the second check would prove
  // nothing.
  EXPECT_FALSE(page.CheckItemsPerRow());
  int hidden = 0;
  // Hides the first two of 22, which leaves exactly the 20 that a row may hold.
  for (auto& item : page.m_itemList)
    if (hidden++ < 2) item->SetVisible(FALSE);
  EXPECT_TRUE(page.CheckItemsPerRow());
}

// All 25 items share the same rows, far over the limit, but without paper there is no printable
// row to count them on, so the page passes.
TEST(LayoutManagerPreviewTest, CheckItemsPerRowPassesAPageWithoutRows) {
  CLayoutManager page;  // no paper yet
  for (int i = 0; i < 25; ++i) Add<CStringItem>(&page, RECT{0, 0, 10, 10});
  EXPECT_TRUE(page.CheckItemsPerRow());
}

}  // namespace
