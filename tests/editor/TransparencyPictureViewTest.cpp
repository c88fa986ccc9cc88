// The transparency editor's view on a real widget, headless: loading the working copy with its
// mask and the automatic turn, the zoom fit and steps, centring, the bars' steps, the strip
// render against a full render, the checker phase and the pixel grid on pixels, autoscroll, the
// rendering switch of the first zoom; then painting the mask, undo, the progress box and the
// commit into the item.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "CUtilFilter/CUtilFilter.h"
#include "ImageProcessing/BMPFile.h"
#include "Script/LocalizeScript.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/CDialog.h"
#include "dialogs/DialogTemplate.h"
#include "foundation/Check.h"
#include "foundation/MemoryBlock.h"
#include "foundation/WindowGeometry.h"
#include "layout/BackgroundImageFrameItem.h"
#include "picture/ProgressDialog.h"
#include "picture/RangePictureView.h"
#include "picture/TransparencyGeometry.h"
#include "picture/TransparencyPictureView.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"
#include "platform/gdi/Bitmap.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/PictureTestSupport.h"

namespace {

using View = CTransparencyPictureView;

// The build's source root is a native path; the program's own file functions take the converted
// form.
std::string SourceRes() { return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"); }

const DialogTemplate kHost{9901, 400, 300, "host", {}};

// Source pixel (x, y), counted from the top: blue x, green y, red 7; its mask byte (x + 3y).
BYTE MaskAt(int x, int y) { return static_cast<BYTE>(x + 3 * y); }

// Rows are built bottom-up, four bytes a pixel in the order blue, green, red, mask: buffer row 0
// holds y = h - 1. Because blue and green name the source position, a test can tell where a
// displayed pixel came from after any turn. Values wrap at 256, so this reading is unique only for
// pictures up to 256 pixels a side.
std::vector<BYTE> MaskedPixels(int w, int h) {
  std::vector<BYTE> p(static_cast<std::size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;
    for (int x = 0; x < w; ++x) {
      BYTE* q = &p[(static_cast<std::size_t>(row) * w + x) * 4];
      q[0] = static_cast<BYTE>(x);
      q[1] = static_cast<BYTE>(y);
      q[2] = 7;
      q[3] = MaskAt(x, y);
    }
  }
  return p;
}

// Gives each test a host dialog, the real artwork and fake services. A test makes an item with
// Item, puts a view on it with Open and then drives that view through messages, mouse events or
// direct calls. The static helpers read the view's buffers with y counted from the top, although
// the buffers are stored bottom-up.
class TransparencyPictureViewTest : public testing::Test {
 protected:
  TransparencyPictureViewTest()
      : artwork_(SourceRes()),
        shell_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini")),
        dialog_(&kHost) {
    // The providers are global to the program, so the earlier ones are kept and put back by the
    // destructor.
    previousResources_ = GetResourceProvider();
    previousCursors_ = GetCursorProvider();
    SetResourceProvider(&artwork_);
    SetCursorProvider(&artwork_);
  }
  ~TransparencyPictureViewTest() override {
    // The view goes first, while the artwork providers it was working with are still installed.
    view_.reset();
    SetCursorProvider(previousCursors_);
    SetResourceProvider(previousResources_);
  }

  // A background item whose working copy is a w x h 32-bit BMP written here; pixels given or
  // the masked pattern above.
  std::unique_ptr<CBackgroundImageFrameItem> Item(int w, int h,
                                                  const std::vector<BYTE>* pixels = nullptr) {
    auto item = std::make_unique<CBackgroundImageFrameItem>();
    // The counter gives each item of a test its own file, so a second item does not overwrite the
    // first one's working copy.
    const std::string path = picturetest::TestPath("work" + std::to_string(++files_) + ".bmp");
    const std::vector<BYTE> own = pixels ? *pixels : MaskedPixels(w, h);
    CBMPFile file;
    // EXPECT instead of ASSERT, because an ASSERT can only be used in a function returning void.
    EXPECT_EQ(file.WriteRaw32(path, own.data(), w, h), IMG_OK);
    item->SetWorkFilePath(path);
    return item;
  }

  // A view on the item with a client area of cw x ch (without bars).
  View& Open(CImageFrameItem* item, int cw, int ch, std::unique_ptr<View> made = nullptr) {
    // The fixture holds one view at a time: a second Open destroys the earlier view, and a
    // reference returned before is then dangling. A derived view can be handed in ready made.
    view_ = made ? std::move(made) : std::make_unique<View>();
    EXPECT_EQ(view_->Create(&dialog_, 0, 0), 1);
    EXPECT_EQ(view_->InitFromItem(item), 1);
    const int frame = view_->frameWidth();
    // The frame takes its width on both sides, so it is added twice to leave exactly cw by ch
    // inside. Bars that appear later make the client smaller than that, which is why tests measure
    // it again with Client.
    view_->resize(cw + 2 * frame, ch + 2 * frame);
    return *view_;
  }

  static QSize Client(View& v) { return v.viewport()->size(); }

  // The pointer moved over the client area without buttons.
  static void Hover(View& v, QPoint at) {
    // Sent straight to the viewport, so the view has handled the move, cursor choice included,
    // when this returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), v.viewport()->mapToGlobal(QPointF(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.viewport(), &move);
  }

  // A copy and not a pointer, so that one rendering can be compared with the next one into the
  // same buffer. Empty as long as no buffer exists.
  static std::vector<BYTE> BackBytes(View& v) {
    CImage& image = v.GetBackBuffer();
    const BYTE* bits = image.GetBits();
    if (!bits) return {};
    return std::vector<BYTE>(
        bits, bits + static_cast<std::size_t>(image.GetWidthBytes()) * image.GetHeight());
  }

  // The back buffer's colour at client x, y.
  static COLORREF At(View& v, int x, int y) {
    // Row 0 of the buffer is the bottom line, so client line y is row height - 1 - y. There is no
    // range check: the buffer must exist and the point must lie inside it.
    CImage& image = v.GetBackBuffer();
    const BYTE* p = image.GetBits() +
                    static_cast<std::size_t>(image.GetWidthBytes()) * (image.GetHeight() - 1 - y) +
                    4 * x;
    return RGB(p[2], p[1], p[0]);
  }

  // Mask rows are padded, so the step from row to row is MaskStride and not the picture's width.
  static BYTE MaskByte(View& v, int x, int y) {
    const SIZE s = v.GetPictureSize();
    return v.GetMask()[static_cast<std::size_t>(v.MaskStride()) * (s.cy - 1 - y) + x];
  }

  // Unlike the mask, the pixels need no padding: at four bytes each, a row is exactly width * 4
  // bytes.
  static COLORREF PixelOf(View& v, int x, int y) {
    const SIZE s = v.GetPictureSize();
    const BYTE* p = v.GetPixels() + (static_cast<std::size_t>(s.cy - 1 - y) * s.cx + x) * 4;
    return RGB(p[2], p[1], p[0]);
  }

  // The scroll code sits in the low 16 bits and the position above them. The position is widened
  // before the shift, because shifting a value such as 100000 by 16 would overflow an int.
  static WPARAM Scroll(int code, int position = 0) {
    return static_cast<WPARAM>(code) | (static_cast<WPARAM>(position) << 16);
  }

  ArtworkResourceProvider artwork_;
  FakeFoundationServices shell_;
  FakeModalServices modal_;
  FakeLayoutServices layout_;
  CDialog dialog_;
  // Declared after dialog_, on which the view is created, so the view would go first even without
  // the reset in the destructor.
  std::unique_ptr<View> view_;
  ResourceProvider* previousResources_ = nullptr;
  CursorProvider* previousCursors_ = nullptr;
  int files_ = 0;
};

// A quarter clockwise brings the source's bottom-left pixel (0,242) to the top left, a half turn
// brings (160,242), and a quarter back brings (160,0). With rotation 4 the view picks the turn
// itself: the tall picture is turned in the wide frame, to 1 or 3 by the orientation, and stays
// upright in the tall frame.
TEST_F(TransparencyPictureViewTest, LoadsPixelsAndMaskTurnedTogetherWithRowsPadded) {
  // 161 x 243: the turned width 243 and the plain width 161 both need row padding.
  const struct {
    const char* why;
    int rotation;
    int orientation;
    RECT frame;
    int expected;
    // Source pixel shown at the display's top-left corner.
    int cornerX, cornerY;
  } cases[] = {
      {"rotation 0 as stored", 0, 0, {0, 0, 100, 300}, 0, 0, 0},
      {"rotation 1: a quarter clockwise", 1, 0, {0, 0, 100, 300}, 1, 0, 242},
      {"rotation 2: a half turn", 2, 0, {0, 0, 100, 300}, 2, 160, 242},
      {"rotation 3: a quarter back", 3, 0, {0, 0, 100, 300}, 3, 160, 0},
      {"automatic, wide frame, tall picture, orientation 0", 4, 0, {0, 0, 300, 100}, 1, 0, 242},
      {"automatic, wide frame, tall picture, orientation 1", 4, 1, {0, 0, 300, 100}, 3, 160, 0},
      {"automatic, tall frame, tall picture, orientation 0", 4, 0, {0, 0, 100, 300}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto item = Item(161, 243);
    item->SetRotation(c.rotation);
    item->SetOrientation(c.orientation);
    item->SetRect(&c.frame);
    // The used range is the whole picture, so the automatic rows weigh 161 by 243 against the
    // frame's shape.
    const RECT used{0, 0, 161, 243};
    item->SetUsedRange(&used);
    View& v = Open(item.get(), 200, 200);
    EXPECT_EQ(v.GetRotation(), c.expected);
    const bool quarter = c.expected == 1 || c.expected == 3;
    EXPECT_EQ(v.GetPictureSize().cx, quarter ? 243 : 161);
    EXPECT_EQ(v.GetPictureSize().cy, quarter ? 161 : 243);
    // A row of 243 mask bytes takes at least 244, one of 161 at least 164. Code stepping by the
    // plain width would drift further with each row.
    EXPECT_EQ(v.MaskStride() % 4, 0);
    EXPECT_EQ(PixelOf(v, 0, 0), RGB(7, c.cornerY, c.cornerX));
    // Every displayed pixel keeps its own mask byte, and the undo copy is the mask.
    const SIZE s = v.GetPictureSize();
    // Mismatches are counted and checked once, as a wrong turn would otherwise print a failure for
    // tens of thousands of pixels.
    int wrong = 0;
    for (int y = 0; y < s.cy; ++y)
      for (int x = 0; x < s.cx; ++x) {
        // Blue and green give back the source x and y, so the expected mask byte follows from the
        // pixel alone, whatever the turn.
        const COLORREF c0 = PixelOf(v, x, y);
        if (MaskByte(v, x, y) != MaskAt(GetBValue(c0), GetGValue(c0))) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    // Compares whole rows with their stride, so the padding bytes have to agree as well.
    EXPECT_EQ(std::memcmp(v.GetMask(), v.GetBackupMask(),
                          static_cast<std::size_t>(v.MaskStride()) * s.cy),
              0);
  }
}

// No used range is set here, so the shape comes from the loaded 160 by 240 picture. It is tall in
// a wide frame and gets turned, which makes the displayed width 240.
TEST_F(TransparencyPictureViewTest, AutomaticTurnWithoutUsedRangeTakesThePreviewSize) {
  CBackgroundImageFrameItem item;
  ASSERT_EQ(item.LoadImageFile(picturetest::WriteBmp("tall.bmp", 160, 240)), 0);
  item.SetRotation(4);
  const RECT wide{0, 0, 300, 100};
  item.SetRect(&wide);
  View& v = Open(&item, 200, 200);
  EXPECT_EQ(v.GetRotation(), 1);
  EXPECT_EQ(v.GetPictureSize().cx, 240);
}

TEST_F(TransparencyPictureViewTest, LoadFailuresThrowAndLeaveTheViewReset) {
  CBackgroundImageFrameItem noCopy;
  auto broken = Item(20, 20);
  // Overwrites the file after Item wrote it properly, so the path exists but its content cannot be
  // read as a picture.
  zuftest::WriteNativeFile(fs::ToNativePath(broken->GetWorkFilePath()), "not a picture");
  const struct {
    const char* why;
    CImageFrameItem* item;
    int code;
  } cases[] = {
      {"no item", nullptr, EID_FAILED},
      {"no working copy", &noCopy, EID_FAILED},
      {"an unreadable working copy", broken.get(), EID_NO_RESOURCE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto good = Item(30, 20);
    View v;
    // A good item is loaded first and the level changed, so the checks below show that a failing
    // load clears the old state and does not merely leave a fresh view empty.
    ASSERT_EQ(v.InitFromItem(good.get()), 1);
    v.SetLevel(30);
    // Stays 0 when nothing is thrown, which then fails the comparison with the expected code.
    int thrown = 0;
    try {
      v.InitFromItem(c.item);
    } catch (enumErrorID e) {
      thrown = e;
    }
    EXPECT_EQ(thrown, c.code);
    EXPECT_EQ(v.GetPixels(), nullptr);
    EXPECT_EQ(v.GetMask(), nullptr);
    EXPECT_EQ(v.GetItem(), nullptr);
    // The settings go back to their starting values too: the level of 30 set above is 100 again.
    EXPECT_EQ(v.GetLevel(), 100);
    EXPECT_EQ(v.GetBlurRadius(), 50);
  }
}

TEST_F(TransparencyPictureViewTest, FitZoomPicksTheStep) {
  const struct {
    const char* why;
    int w, h, cw, ch;
    int zoom;
  } cases[] = {
      {"an exact fit", 400, 300, 400, 300, 100}, {"24.9 percent", 1000, 1000, 249, 400, 10},
      {"25 percent", 1000, 1000, 250, 400, 25},  {"just below 200", 201, 100, 400, 300, 100},
      {"a tiny picture", 20, 20, 400, 300, 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto item = Item(c.w, c.h);
    View& v = Open(item.get(), c.cw, c.ch);
    v.FitZoom();
    EXPECT_EQ(v.GetZoom(), c.zoom);
    // The free function must agree with the view when given the same picture and client sizes.
    EXPECT_EQ(transparencyview::FitZoomFor(c.w, c.h, c.cw, c.ch), c.zoom);
  }
}

// 300 lies between the steps 200 and 400. It is refused with an exception and not rounded, and the
// zoom in force stays.
TEST_F(TransparencyPictureViewTest, ZoomStepsOutsideTheListAreRefused) {
  auto item = Item(50, 40);
  View& v = Open(item.get(), 200, 200);
  int thrown = 0;
  try {
    v.SetZoom(300, 0, 0);
  } catch (enumErrorID e) {
    thrown = e;
  }
  EXPECT_EQ(thrown, EID_FAILED);
  EXPECT_EQ(v.GetZoom(), 100);
}

TEST_F(TransparencyPictureViewTest, NothingRendersBeforeTheFirstZoom) {
  auto item = Item(120, 90);
  View& v = Open(item.get(), 300, 200);
  // Lets the pending resize and paint events arrive; even these must not create the buffer yet.
  QCoreApplication::processEvents();
  EXPECT_FALSE(v.IsRenderingOn());
  EXPECT_FALSE(v.GetBackBuffer().IsValid());
  // The rendering switch is a flag only: switched off, a resize leaves the buffer alone.
  EXPECT_EQ(v.SendMessage(View::WM_SETREDRAW, TRUE, 0), 0);
  EXPECT_TRUE(v.IsRenderingOn());
  EXPECT_EQ(v.SendMessage(View::WM_SETREDRAW, FALSE, 0), 0);
  // The size really changes here, so the missing buffer shows that the switch held the rendering
  // back.
  v.resize(v.width() + 10, v.height());
  EXPECT_FALSE(v.GetBackBuffer().IsValid());

  // The first zoom turns rendering on by itself, although it was just switched off by message.
  v.SetZoom(100, 0, 0);
  EXPECT_TRUE(v.IsRenderingOn());
  ASSERT_TRUE(v.GetBackBuffer().IsValid());
  EXPECT_EQ(v.GetBackBuffer().GetWidth(), Client(v).width());
  // A pixel of mask 0 shows the picture's own colour; the margin shows the workspace.
  const POINT off = v.GetOffset();
  const COLORREF shown = At(v, off.x, off.y);
  const BYTE m = MaskAt(0, 0);
  // Guards the colour check below: the picture's own colour appears unmixed only where the mask is
  // 0.
  ASSERT_EQ(m, 0);
  EXPECT_EQ(shown, RGB(7, 0, 0));
  EXPECT_EQ(At(v, 0, 0), View::kWorkspaceColor);
}

// The 300 by 200 picture in a 500 by 400 client leaves (500 - 300) / 2 = 100 at the side and (400
// - 200) / 2 = 100 above. The picture covers x 100 to 399, so x 50 lies in the margin and x 150 on
// the picture.
TEST_F(TransparencyPictureViewTest, SmallPictureIsCentredWithoutBarsAndItsMarginIgnoresClicks) {
  auto item = Item(300, 200);
  View& v = Open(item.get(), 500, 400);
  v.SetZoom(100, 0, 0);
  v.SetTool(View::kToolZoomIn);
  EXPECT_EQ(v.GetOffset().x, 100);
  EXPECT_EQ(v.GetOffset().y, 100);
  EXPECT_FALSE(v.IsScrollingX());
  EXPECT_FALSE(v.IsScrollingY());
  EXPECT_FALSE(v.horizontalScrollBar()->isVisible());
  const RECT area = v.GetPictureArea();
  EXPECT_EQ(area.left, 100);
  EXPECT_EQ(area.right, 400);

  QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 200));
  EXPECT_EQ(v.GetZoom(), 100);
  Hover(v, QPoint(150, 200));
  EXPECT_EQ(v.GetCursorId(), View::kCursorZoomIn);
  Hover(v, QPoint(50, 200));
  EXPECT_EQ(v.GetCursorId(), IDC_ARROW);
  QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 200));
  // The same click on the picture moves one step up the list, so the margin click above was
  // ignored for its place and not for the tool.
  EXPECT_EQ(v.GetZoom(), 200);
}

// At 10 percent the 2000 pixel picture is 200 wide and covers 50 to 249 of the 300 client, so the
// pointer at (150,150) is over the picture in each row, even at the smallest step.
TEST_F(TransparencyPictureViewTest, ZoomToolsStopAtTheEndsWithTheNoZoomCursor) {
  const struct {
    const char* why;
    int tool;
    int zoom;
    int cursor;
    int after;
  } cases[] = {
      {"zoom in at 800", View::kToolZoomIn, 800, View::kCursorNoZoom, 800},
      {"zoom in at 400", View::kToolZoomIn, 400, View::kCursorZoomIn, 800},
      {"zoom out at 10", View::kToolZoomOut, 10, View::kCursorNoZoom, 10},
      {"zoom out at 25", View::kToolZoomOut, 25, View::kCursorZoomOut, 10},
      {"another tool", 0, 100, IDC_CROSS, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto item = Item(2000, 2000);
    View& v = Open(item.get(), 300, 300);
    v.SetZoom(c.zoom, 0, 0);
    v.SetTool(c.tool);
    Hover(v, QPoint(150, 150));
    EXPECT_EQ(v.GetCursorId(), c.cursor);
    // A shape tool's press runs the tracker's loop until the release.
    if (c.tool == 0)
      QTimer::singleShot(0, v.viewport(), [&v] {
        // Queued before the click, because the press does not return until the tracker's nested
        // loop has received a release.
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
      });
    QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    EXPECT_EQ(v.GetZoom(), c.after);
  }
}

TEST_F(TransparencyPictureViewTest, ZoomInCentresTheClickedPoint) {
  auto item = Item(2000, 1000);
  View& v = Open(item.get(), 400, 300);
  v.SetZoom(100, 0, 0);
  v.SetTool(View::kToolZoomIn);
  QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  ASSERT_EQ(v.GetZoom(), 200);
  // Picture point (300, 200) in the middle: origin = point - visible / 2.
  const RECT visible = v.GetVisibleRect();
  EXPECT_EQ(v.GetOrigin().x, 300 - RectWidth(visible) / 2);
  EXPECT_EQ(v.GetOrigin().y, 200 - RectHeight(visible) / 2);
  EXPECT_EQ(v.GetBackBuffer().GetWidth(), Client(v).width());
}

// A step is an eighth of the picture's extent rounded down: 1001 / 8 = 125. Line and page codes
// both use it, so from 300 a step back gives 175, and from 0 the position stays at 0.
TEST_F(TransparencyPictureViewTest, LineAndPageScrollsBothMoveAnEighth) {
  const struct {
    const char* why;
    UINT message;
    int code;
    int start;
    int expected;
  } cases[] = {
      {"line right", View::WM_HSCROLL, View::SB_LINEDOWN, 0, 125},
      {"page right", View::WM_HSCROLL, View::SB_PAGEDOWN, 0, 125},
      {"line left", View::WM_HSCROLL, View::SB_LINEUP, 300, 175},
      {"page left", View::WM_HSCROLL, View::SB_PAGEUP, 300, 175},
      {"line left at the start", View::WM_HSCROLL, View::SB_LINEUP, 0, 0},
      {"line down", View::WM_VSCROLL, View::SB_LINEDOWN, 0, 125},
      {"page up", View::WM_VSCROLL, View::SB_PAGEUP, 300, 175},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto item = Item(1001, 1001);
    View& v = Open(item.get(), 400, 300);
    v.SetZoom(100, 0, 0);
    EXPECT_EQ(v.GetPageSize(Qt::Horizontal), 125);
    // Puts the view at the row's start position by the same message route, before the step under
    // test.
    v.SendMessage(c.message, Scroll(View::SB_THUMBPOSITION, c.start), 0);
    v.SendMessage(c.message, Scroll(c.code), 0);
    const POINT o = v.GetOrigin();
    EXPECT_EQ(c.message == View::WM_HSCROLL ? o.x : o.y, c.expected);
  }
}

TEST_F(TransparencyPictureViewTest, TheLastPositionLeavesOneColumnPastThePicture) {
  // The range counts the page: last = width - ceil(client / factor) + 1.
  auto item = Item(1000, 200);
  View& v = Open(item.get(), 400, 300);
  v.SetZoom(200, 0, 0);
  const int client = Client(v).width();
  // (client + 1) / 2 is half the client rounded up. With a client 380 wide the last position would
  // be 1000 - 190 + 1 = 811.
  EXPECT_EQ(v.GetLastPosition(Qt::Horizontal), 1000 - (client + 1) / 2 + 1);
  v.SendMessage(View::WM_HSCROLL, Scroll(View::SB_THUMBPOSITION, 5000), 0);
  EXPECT_EQ(v.GetOrigin().x, v.GetLastPosition(Qt::Horizontal));
  // The column past the picture shows the workspace.
  const int edge = 2 * (1000 - v.GetOrigin().x);
  EXPECT_EQ(At(v, edge, 10), View::kWorkspaceColor);
  EXPECT_NE(At(v, edge - 1, 10), View::kWorkspaceColor);
}

TEST_F(TransparencyPictureViewTest, StripRenderEqualsAFullRender) {
  // Per zoom a picture whose page times the zoom stays below the client extent, so the line
  // and page scrolls take the strip path; thumbs jump near and far.
  const struct {
    // An eighth of the width times the zoom is 125, 150 and 120 client pixels, all well below the
    // client of 300. An eighth of the height gives 112, 124 and 96, below 250.
    int zoom;
    int w, h;
  } zooms[] = {{100, 1000, 900}, {200, 600, 500}, {800, 120, 100}};
  const struct {
    const char* why;
    UINT message;
    int code;
    // Read for the thumb codes; the line and page rows leave it at 0.
    int position;
  } scrolls[] = {
      {"line right", View::WM_HSCROLL, View::SB_LINEDOWN, 0},
      {"page left", View::WM_HSCROLL, View::SB_PAGEUP, 0},
      {"thumb right by 7", View::WM_HSCROLL, View::SB_THUMBTRACK, 27},
      {"thumb left by 10", View::WM_HSCROLL, View::SB_THUMBPOSITION, 17},
      {"thumb far right", View::WM_HSCROLL, View::SB_THUMBPOSITION, 100000},
      {"line down", View::WM_VSCROLL, View::SB_LINEDOWN, 0},
      {"page up", View::WM_VSCROLL, View::SB_PAGEUP, 0},
      {"thumb down by 5", View::WM_VSCROLL, View::SB_THUMBTRACK, 25},
      {"thumb up by 6", View::WM_VSCROLL, View::SB_THUMBPOSITION, 19},
      {"thumb far down", View::WM_VSCROLL, View::SB_THUMBPOSITION, 100000},
  };
  for (const auto& z : zooms) {
    for (BOOL checker : {FALSE, TRUE}) {
      auto item = Item(z.w, z.h);
      View& v = Open(item.get(), 300, 250);
      v.SetZoom(z.zoom, 0, 0);
      v.SetCheckerBackground(checker);
      ASSERT_TRUE(v.IsScrollingX());
      ASSERT_TRUE(v.IsScrollingY());
      // Starts both axes at 20. The scrolls then run one after another on the same view, so their
      // order matters: the page left undoes the line right, and only from 20 is the thumb to 27 a
      // move by 7 and the one to 17 a move by 10.
      v.SendMessage(View::WM_HSCROLL, Scroll(View::SB_THUMBPOSITION, 20), 0);
      v.SendMessage(View::WM_VSCROLL, Scroll(View::SB_THUMBPOSITION, 20), 0);
      for (const auto& s : scrolls) {
        SCOPED_TRACE(testing::Message()
                     << "zoom " << z.zoom << ", checker " << checker << ", " << s.why);
        const POINT before = v.GetOrigin();
        v.SendMessage(s.message, Scroll(s.code, s.position), 0);
        const POINT after = v.GetOrigin();
        // A scroll that did not move would compare a picture with itself and prove nothing.
        ASSERT_TRUE(before.x != after.x || before.y != after.y) << "the view did not move";
        const std::vector<BYTE> strip = BackBytes(v);
        // Draws the whole client again at the same position, which gives the reference for the
        // bytes left by the scroll.
        v.Render(0, RECT{});
        const std::vector<BYTE> full = BackBytes(v);
        // Stops the test on a difference, since the loop below uses one index for both buffers.
        ASSERT_EQ(strip.size(), full.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < full.size(); ++i) differ += strip[i] != full[i];
        EXPECT_EQ(differ, 0u);
      }
    }
  }
}

TEST_F(TransparencyPictureViewTest, CheckerKeepsItsPhaseToThePicture) {
  // A fully transparent picture shows only its background.
  std::vector<BYTE> clear = MaskedPixels(400, 400);
  // Starts at the fourth byte, the mask, and sets each pixel to fully transparent.
  for (std::size_t i = 3; i < clear.size(); i += 4) clear[i] = 255;
  const COLORREF grey = RGB(0xC0, 0xC0, 0xC0), white = RGB(255, 255, 255);

  {
    SCOPED_TRACE("odd offsets, zoom 100");
    std::vector<BYTE> small = MaskedPixels(169, 161);
    for (std::size_t i = 3; i < small.size(); i += 4) small[i] = 255;
    auto clearItem = Item(169, 161, &small);
    View& v = Open(clearItem.get(), 500, 400);
    v.SetZoom(100, 0, 0);
    v.SetCheckerBackground(TRUE);
    // (500 - 169) / 2 and (400 - 161) / 2 are rounded down to 165 and 119. The odd offset matters:
    // tiles counted from the client's corner would change colour elsewhere.
    ASSERT_EQ(v.GetOffset().x, 165);
    ASSERT_EQ(v.GetOffset().y, 119);
    EXPECT_EQ(At(v, 165, 119), grey);
    // Tiles are 8 client pixels wide and begin at the picture's corner, so 165 to 172 is the first
    // column and 119 to 126 the first row. At (173,127) both have changed once and the colour is
    // grey again.
    EXPECT_EQ(At(v, 172, 126), grey);
    EXPECT_EQ(At(v, 173, 119), white);
    EXPECT_EQ(At(v, 165, 127), white);
    EXPECT_EQ(At(v, 173, 127), grey);
    EXPECT_EQ(At(v, 164, 119), View::kWorkspaceColor);
    v.SetCheckerBackground(FALSE);
    EXPECT_EQ(At(v, 165, 119), white);
    EXPECT_EQ(At(v, 173, 127), white);
  }
  {
    SCOPED_TRACE("scrolled to column 3 and row 5 at zoom 200");
    auto item = Item(400, 400, &clear);
    View& v = Open(item.get(), 300, 250);
    v.SetZoom(200, 0, 0);
    v.SetCheckerBackground(TRUE);
    // At zoom 200 column 3 is 6 client pixels and row 5 is 10, so the tile pattern has to shift by
    // the same amounts as the picture.
    v.SendMessage(View::WM_HSCROLL, Scroll(View::SB_THUMBPOSITION, 3), 0);
    v.SendMessage(View::WM_VSCROLL, Scroll(View::SB_THUMBPOSITION, 5), 0);
    // Tiles start at x -6 and y -10: grey x -6..1, white 2..9; rows -10..-3, -2..5, 6..13.
    EXPECT_EQ(At(v, 1, 6), grey);
    EXPECT_EQ(At(v, 2, 6), white);
    EXPECT_EQ(At(v, 1, 5), white);
    EXPECT_EQ(At(v, 2, 5), grey);
    // x 10 is in the third tile column and y 14 in the fourth row, an odd number of changes from
    // the grey first tile, so it is white. At y 6, the third row, the changes are even and it is
    // grey.
    EXPECT_EQ(At(v, 10, 14), white);
    EXPECT_EQ(At(v, 10, 6), grey);
  }
}

TEST_F(TransparencyPictureViewTest, PixelGridDotsKeepTheirParityAtOddOffsets) {
  std::vector<BYTE> red(static_cast<std::size_t>(21) * 17 * 4);
  // Fills in red only; the mask bytes stay 0, so no background shines through and a colour other
  // than this red must come from the grid.
  for (std::size_t i = 0; i < red.size(); i += 4) red[i + 2] = 200;  // mask 0: opaque
  auto item = Item(21, 17, &red);
  View& v = Open(item.get(), 503, 403);
  v.SetZoom(800, 0, 0);
  // The picture is 21 * 8 = 168 by 17 * 8 = 136 client pixels, so the offsets are 335 / 2 and 267
  // / 2 rounded down, both odd.
  ASSERT_EQ(v.GetOffset().x, 167);
  ASSERT_EQ(v.GetOffset().y, 133);
  const COLORREF even = At(v, 168, 133), odd = At(v, 169, 133);
  EXPECT_NE(even, odd);
  EXPECT_TRUE(even == RGB(0, 0, 0) || even == RGB(255, 255, 255));
  EXPECT_TRUE(odd == RGB(0, 0, 0) || odd == RGB(255, 255, 255));
  // Every horizontal line (y 133 + 8i) over the picture's width, by client x parity.
  int wrong = 0;
  // The columns where (x - 167) is a multiple of 8 are skipped, because vertical grid lines cross
  // there and set their own dots.
  for (int i = 0; i < 17; ++i)
    for (int x = 167; x < 167 + 168; ++x)
      if ((x - 167) % 8 != 0 && At(v, x, 133 + 8 * i) != ((x & 1) ? odd : even)) ++wrong;
  EXPECT_EQ(wrong, 0);
  // Vertical lines (x 167 + 8i) alternate by client y parity too.
  const COLORREF evenY = At(v, 175, 134), oddY = At(v, 175, 135);
  EXPECT_NE(evenY, oddY);
  wrong = 0;
  // Here the crossings with the horizontal lines are skipped: these lie at y 133 + 8i, and 133
  // leaves 5 when divided by 8.
  for (int i = 0; i < 21; ++i)
    for (int y = 134; y < 133 + 136; ++y)
      if (y % 8 != 5 && At(v, 167 + 8 * i, y) != ((y & 1) ? oddY : evenY)) ++wrong;
  EXPECT_EQ(wrong, 0);
  // Between the lines the picture shows; at 400 there is no grid.
  EXPECT_EQ(At(v, 170, 136), RGB(200, 0, 0));
  v.SetZoom(400, 0, 0);
  const POINT off = v.GetOffset();
  EXPECT_EQ(At(v, off.x, off.y), RGB(200, 0, 0));
}

// The answer names the directions in which the view really moved. At origin 0 a pointer on the
// left gives 0 and no autoscrolling. The far edge itself does not scroll yet; one pixel beyond it
// does.
TEST_F(TransparencyPictureViewTest, AutoScrollMovesTenPixelsTowardsThePointer) {
  const struct {
    const char* why;
    int x, y;
    int startX, startY;
    int bits;
    int originX, originY;
    BOOL autoscrolling;
  } cases[] = {
      {"left at the start", -5, 100, 0, 0, 0, 0, 0, FALSE},
      {"right", 301, 100, 0, 0, View::kScrolledRight, 10, 0, TRUE},
      {"on the right edge", 300, 100, 0, 0, 0, 0, 0, FALSE},
      {"left and up", -1, -1, 50, 50, View::kScrolledLeft | View::kScrolledUp, 40, 40, TRUE},
      {"down", 100, 251, 0, 0, View::kScrolledDown, 0, 10, TRUE},
      {"inside", 100, 100, 50, 50, 0, 50, 50, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto item = Item(1000, 1000);
    View& v = Open(item.get(), 300, 250);
    v.SetZoom(100, 0, 0);
    v.SendMessage(View::WM_HSCROLL, Scroll(View::SB_THUMBPOSITION, c.startX), 0);
    v.SendMessage(View::WM_VSCROLL, Scroll(View::SB_THUMBPOSITION, c.startY), 0);
    // The pointer uses the client measured with the bars.
    const QSize client = Client(v);
    // The table is written for a client of 300 by 250, but the bars make the real one smaller.
    // Values from 300 up are moved to the same distance from the real edge, so 301 becomes one
    // past the width; y is treated alike from 250.
    const int x = c.x >= 300 ? client.width() + (c.x - 300) : c.x;
    const int y = c.y >= 250 ? client.height() + (c.y - 250) : c.y;
    EXPECT_EQ(v.AutoScroll(x, y, View::kTimerRubberBand), c.bits);
    EXPECT_EQ(v.GetOrigin().x, c.originX);
    EXPECT_EQ(v.GetOrigin().y, c.originY);
    EXPECT_EQ(v.IsAutoScrolling(), c.autoscrolling);
  }
}

TEST_F(TransparencyPictureViewTest, AutoScrollTimerSetsTheTrackerForceUntilItStops) {
  auto item = Item(1000, 1000);
  View& v = Open(item.get(), 300, 250);
  v.SetZoom(100, 0, 0);
  ASSERT_EQ(v.AutoScroll(-1, 100, View::kTimerRubberBand), 0);
  ASSERT_EQ(v.AutoScroll(Client(v).width() + 1, 100, View::kTimerRubberBand), View::kScrolledRight);
  // The tick is called directly, so the test does not depend on a real timer.
  v.OnTimer(View::kTimerRubberBand);
  EXPECT_TRUE(v.GetTracker().GetForceRedraw());
  // Back inside: autoscrolling ends and the next tick clears the force flag.
  EXPECT_EQ(v.AutoScroll(10, 10, View::kTimerRubberBand), 0);
  EXPECT_FALSE(v.IsAutoScrolling());
  // The flag outlives the end of the autoscroll by design of this order: AutoScroll only ends the
  // state, and the tick after it clears the flag.
  v.OnTimer(View::kTimerRubberBand);
  EXPECT_FALSE(v.GetTracker().GetForceRedraw());
}

// The 100 pixel picture fits into the 300 client, so there is no range to scroll. Neither the
// origin nor the centring offset (300 - 100) / 2 = 100 may move.
TEST_F(TransparencyPictureViewTest, ScrollsAreIgnoredWithoutABar) {
  auto item = Item(100, 100);
  View& v = Open(item.get(), 300, 250);
  v.SetZoom(100, 0, 0);
  v.SendMessage(View::WM_HSCROLL, Scroll(View::SB_LINEDOWN), 0);
  EXPECT_EQ(v.GetOrigin().x, 0);
  EXPECT_EQ(v.GetOffset().x, 100);
}

// ---- the mask: shapes, undo, progress and commit ----------------------------------------------

std::vector<BYTE> MaskCopy(View& v) {
  // Takes the padded rows whole, so comparing two copies covers each stored byte. The view must
  // hold a mask.
  return std::vector<BYTE>(
      v.GetMask(), v.GetMask() + static_cast<std::size_t>(v.MaskStride()) * v.GetPictureSize().cy);
}

TEST_F(TransparencyPictureViewTest, ShapesChangeTheMaskAndTwoUndosGiveItBack) {
  auto item = Item(64, 48);
  View& v = Open(item.get(), 200, 200);
  v.SetZoom(100, 0, 0);
  // Without blur the shape has hard edges and at level 100 it writes 255, so single bytes can be
  // predicted.
  v.SetBlurRadius(0);
  v.SetLevel(100);
  const std::vector<BYTE> before = MaskCopy(v);
  // The snapshot has to come before the shape, as it is the state that the first undo brings back.
  ASSERT_EQ(v.Snapshot(), 1);
  ASSERT_EQ(v.ApplyShape(RECT{12, 10, 2, 3}), 1);  // dragged up and left
  const std::vector<BYTE> after = MaskCopy(v);
  EXPECT_EQ(MaskByte(v, 2, 3), 255);
  // The rectangle is put in order to (2,3,12,10) with exclusive right and bottom sides: (11,9) is
  // the last painted pixel, and (12,10) keeps its 12 + 3 * 10 = 42.
  EXPECT_EQ(MaskByte(v, 11, 9), 255);
  EXPECT_EQ(MaskByte(v, 12, 10), MaskAt(12, 10));
  // The rendered picture shows the change: fully transparent over white.
  const POINT off = v.GetOffset();
  EXPECT_EQ(At(v, off.x + 5, off.y + 5), RGB(255, 255, 255));
  // Undo exchanges the mask with the kept copy and does not walk back a history, so the calls
  // alternate: before, after, before.
  EXPECT_EQ(v.Undo(), 1);
  EXPECT_EQ(MaskCopy(v), before);
  EXPECT_EQ(v.Undo(), 1);
  EXPECT_EQ(MaskCopy(v), after);
  EXPECT_EQ(v.Undo(), 1);
  EXPECT_EQ(MaskCopy(v), before);
}

TEST_F(TransparencyPictureViewTest, CameraFrameSetsAlwaysUseTheFullLevel) {
  const struct {
    const char* why;
    int mode;
    BYTE inside;
  } cases[] = {{"set", 0, 255}, {"cancel", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Set before the item and the view are made. With this flag on, the level 30 chosen below must
    // have no effect on the result.
    layout_.dscFrame = TRUE;
    auto item = Item(40, 40);
    View& v = Open(item.get(), 200, 200);
    v.SetZoom(100, 0, 0);
    v.SetBlurRadius(0);
    v.SetLevel(30);
    v.SetMode(c.mode);
    v.ApplyShape(RECT{20, 20, 30, 30});
    // The pattern byte at (25,25) is 25 + 75 = 100, so both expected values, 255 and 0, prove that
    // the shape wrote there.
    EXPECT_EQ(MaskByte(v, 25, 25), c.inside);
  }
}

// Watches the progress box from inside the blur's progress messages.
class WatchedView : public View {
 public:
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The base class answers first, so the box already shows the position of this message when it
    // is looked at.
    const LRESULT answer = View::SendMessage(message, wParam, lParam);
    if (message == WM_FILTER_PROGRESS && GetProgressDialog()) {
      CProgressDialog* box = GetProgressDialog();
      // Keeps a true once seen, since the box is gone by the time the test can ask.
      visible = visible || box->isVisible();
      positions.push_back(box->GetPos());
      text = box->GetDlgItemText(CProgressDialog::kTextId);
    } else if (message == WM_FILTER_PROGRESS) {
      // Remembers any progress message that came while no box existed.
      withoutBox = true;
    }
    return answer;
  }
  bool visible = false;
  bool withoutBox = false;
  std::vector<int> positions;
  std::string text;
};

TEST_F(TransparencyPictureViewTest, ABlurShowsTheProgressBoxUntilTheShapeIsApplied) {
  auto item = Item(200, 150);
  dialog_.show();
  auto made = std::make_unique<WatchedView>();
  // Ownership moves into the fixture with the next call; this plain pointer stays valid until the
  // view is replaced.
  WatchedView* watched = made.get();
  View& v = Open(item.get(), 300, 200, std::move(made));
  v.SetZoom(100, 0, 0);
  v.SetBlurRadius(30);
  v.SetLevel(100);
  v.ApplyShape(RECT{50, 40, 120, 100});
  EXPECT_TRUE(watched->visible);
  EXPECT_FALSE(watched->withoutBox);
  ASSERT_FALSE(watched->positions.empty());
  // Compares the first and last positions only, so the number of messages and their spacing are
  // left open.
  EXPECT_GT(watched->positions.back(), watched->positions.front());
  CLocalizeScript script;
  std::string expected;
  // The expected text is looked up in the same localized captions and not written out here.
  ASSERT_TRUE(script.GetCaption(148, &expected));
  EXPECT_EQ(watched->text, expected);
  // The pointer must be cleared and the window gone as well, which the loop over the top-level
  // widgets checks.
  EXPECT_EQ(v.GetProgressDialog(), nullptr);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<CProgressDialog*>(w), nullptr);
  // Blurred: the middle is set fully, the edge partly, the outside of the padding not at all.
  EXPECT_EQ(MaskByte(v, 85, 70), 255);
  // The corner (50,40) lies on the blurred edge and gets only part of the level, while (85,70) is
  // the middle of the shape. The point (10,70) is 40 pixels left of it, farther than the radius
  // 30, and keeps its 10 + 3 * 70 = 220.
  EXPECT_LT(MaskByte(v, 50, 40), 255);
  EXPECT_EQ(MaskByte(v, 10, 70), MaskAt(10, 70));
  dialog_.hide();
}

TEST_F(TransparencyPictureViewTest, InputWaitingWhileAShapeIsAppliedIsDropped) {
  auto item = Item(100, 100);
  View& v = Open(item.get(), 200, 200);
  v.SetZoom(100, 0, 0);
  v.SetBlurRadius(0);
  // The zoom tool builds no shape, yet its application drains the queue like any other: the
  // click queued meanwhile must not zoom.
  v.SetTool(View::kToolZoomIn);
  // Posted and not sent, so the click is still waiting in the queue when the shape is applied. The
  // queue takes ownership of the event.
  QCoreApplication::postEvent(
      v.viewport(), new QMouseEvent(QEvent::MouseButtonPress, QPointF(60, 60), QPointF(60, 60),
                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  const std::vector<BYTE> before = MaskCopy(v);
  v.ApplyShape(RECT{10, 10, 20, 20});
  // Would deliver the click if it were still queued, so the unchanged zoom after it means that the
  // event was taken out.
  QCoreApplication::processEvents();
  EXPECT_EQ(v.GetZoom(), 100);
  EXPECT_EQ(MaskCopy(v), before);
  // The same click delivered normally zooms.
  QCoreApplication::postEvent(
      v.viewport(), new QMouseEvent(QEvent::MouseButtonPress, QPointF(60, 60), QPointF(60, 60),
                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::processEvents();
  // The control for the check above: the very same event zooms from 100 to 200 when nothing drains
  // it.
  EXPECT_EQ(v.GetZoom(), 200);
  EXPECT_FALSE(v.IsSquare());
}

// What a shortcut's key sends its owner: counted where it arrives.
class ShortcutOwner : public QObject {
 public:
  int fired = 0;
  // Counts and then passes the event on, so the object otherwise behaves like any other.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Shortcut) ++fired;
    return QObject::event(event);
  }
};

TEST_F(TransparencyPictureViewTest, AShortcutTypedWhileAShapeIsAppliedDoesNotFire) {
  auto item = Item(100, 100);
  View& v = Open(item.get(), 200, 200);
  v.SetZoom(100, 0, 0);
  v.SetTool(0);
  ShortcutOwner owner;
  auto postShortcut = [&owner] {
    // The shortcut event is built by hand, so no real key press or focused window is needed.
    QCoreApplication::postEvent(&owner, new QShortcutEvent(QKeySequence(QStringLiteral("Alt+O")), 1));
  };
  for (int radius : {0, 5}) {  // without and with the progress box
    SCOPED_TRACE(radius);
    v.SetBlurRadius(radius);
    postShortcut();
    v.ApplyShape(RECT{10, 10, 30, 30});
    // Gives a shortcut left in the queue its chance to arrive before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.fired, 0);
  }
  // Typed once the view answers again, it fires.
  postShortcut();
  QCoreApplication::processEvents();
  EXPECT_EQ(owner.fired, 1);
}

// The program's artwork without the checker tile.
class NoCheckerTile : public ResourceProvider {
 public:
  // Keeps the pointer without owning it: the wrapped provider must live longer than this one.
  explicit NoCheckerTile(ResourceProvider* all) : all_(all) {}
  HBITMAP LoadBitmapResource(int id) override {
    // A null handle stands for a missing picture, which the view reports as EID_NO_RESOURCE; all
    // other ids go through to the real artwork.
    return id == View::kCheckerTile ? nullptr : all_->LoadBitmapResource(id);
  }
  HICON LoadIconResource(int id) override { return all_->LoadIconResource(id); }

 private:
  ResourceProvider* all_;
};

// A direct call lets the exception reach its caller. A failure inside a message handler does not
// leave SendMessage: without a modal run it is dropped, during one it is shown in a box and ends
// the dialog with 3.
TEST_F(TransparencyPictureViewTest, HandlerFailuresEndTheDialogOnlyWhileItRunsModally) {
  NoCheckerTile provider(&artwork_);
  SetResourceProvider(&provider);
  auto item = Item(100, 100);
  View& v = Open(item.get(), 200, 200);
  dialog_.show();
  // Works although the tile is missing, because the checker background is not switched on yet.
  v.SetZoom(100, 0, 0);
  int thrown = 0;
  try {
    v.SetCheckerBackground(TRUE);
  } catch (enumErrorID e) {
    thrown = e;
  }
  EXPECT_EQ(thrown, EID_NO_RESOURCE);
  // A size message renders over the missing tile: dropped without a modal run...
  EXPECT_EQ(v.SendMessage(View::WM_SIZE, 0, 0), 0);
  EXPECT_TRUE(modal_.boxes.empty());
  EXPECT_TRUE(dialog_.isVisible());
  // The dialog was shown without a modal loop until here; it is hidden so that DoModal can start
  // it anew.
  dialog_.hide();
  // ...reported, and the dialog ended with 3, while it runs modally.
  QTimer::singleShot(0, &dialog_, [&] { v.SendMessage(View::WM_SIZE, 0, 0); });
  QTimer::singleShot(60000, &dialog_, [&] {  // only ends a dialog that never ends itself
    if (dialog_.isVisible()) dialog_.done(IDCANCEL);
  });
  // Blocks until the queued size message has failed and ended the dialog; 3 differs from the
  // IDCANCEL that the fallback timer would give.
  EXPECT_EQ(dialog_.DoModal(), 3);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 24);
  // The replacement is a local object, so the real artwork is put back before it goes out of
  // scope.
  SetResourceProvider(&artwork_);
}

// The mask byte of file pixel (x, y) counted from the top, read at the file's pixel offset.
BYTE FileMask(const std::string& bytes, int x, int y) {
  // Puts four little-endian bytes together. The casts to BYTE come first, as a plain char may be
  // signed and a value from 128 up would fill the higher bits with ones.
  auto u32 = [&](int at) {
    return static_cast<std::uint32_t>(
        static_cast<BYTE>(bytes[at]) | static_cast<BYTE>(bytes[at + 1]) << 8 |
        static_cast<BYTE>(bytes[at + 2]) << 16 | static_cast<BYTE>(bytes[at + 3]) << 24);
  };
  // In the BMP header the pixel offset stands at byte 10, the width at 18 and the height at 22.
  // Rows run bottom-up and need no padding at four bytes a pixel, and the mask is the fourth byte.
  const std::uint32_t offset = u32(10);
  const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
  return static_cast<BYTE>(bytes[offset + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4 + 3]);
}

TEST_F(TransparencyPictureViewTest, CommitAtRotationOneWritesTheMaskTurnedBack) {
  CBackgroundImageFrameItem item;
  ASSERT_EQ(item.LoadImageFile(picturetest::WriteBmp("commit.bmp", 200, 160)), 0);
  item.SetRotation(1);
  // Makes the quarter and half turn previews exist beforehand, so that the checks at the end can
  // tell what the commit did to each.
  ASSERT_TRUE(item.PrepareRotatedImage(1, FALSE));
  ASSERT_TRUE(item.PrepareRotatedImage(2, FALSE));
  View& v = Open(&item, 300, 300);
  ASSERT_EQ(v.GetPictureSize().cx, 160);
  v.SetZoom(100, 0, 0);
  v.SetBlurRadius(0);
  v.SetLevel(50);
  // A shape in one corner only, so that a commit turned the wrong way or mirrored would put it in
  // another place and be noticed.
  v.ApplyShape(RECT{3, 7, 40, 20});  // near the displayed top-left corner only
  ASSERT_EQ(v.Commit(), 1);
  const std::string bytes = picturetest::FileBytes(item.GetWorkFilePath());
  // Displayed (x, y) came from file (y, 159 - x) at rotation 1.
  int wrong = 0, painted = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 160; ++x) {
      // The displayed (0,0) belongs to file (0,159), the bottom-left pixel, and the displayed
      // (159,0) to file (0,0), the top-left one.
      const BYTE shown = MaskByte(v, x, y);
      painted += shown != 0;
      wrong += FileMask(bytes, y, 159 - x) != shown;
    }
  EXPECT_EQ(wrong, 0);
  // The rectangle from (3,7) to (40,20) covers 37 columns and 13 rows, 481 pixels. This also rules
  // out that an empty mask matched an empty file.
  EXPECT_EQ(painted, 37 * 13);
  // The rotation-0 preview holds the mask in the file's orientation; the half turn is released.
  CImage* preview = item.GetImage();
  ASSERT_TRUE(preview->HasMask());
  BYTE* plane = preview->GetMaskPlane();
  ASSERT_NE(plane, nullptr);
  wrong = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x)
      wrong += plane[static_cast<std::size_t>(159 - y) * 200 + x] != FileMask(bytes, x, y);
  // The plane is handed out as memory of the caller's own, to be released here.
  FreeVirtualMemory(plane);
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(item.GetImage180()->IsValid());
  // The quarter turn, unlike the half turn, is still there and carries the new mask.
  ASSERT_TRUE(item.GetImage90()->HasMask());
}

TEST_F(TransparencyPictureViewTest, AFailedCommitEndsWithThreeAndChangesNothing) {
  CBackgroundImageFrameItem item;
  ASSERT_EQ(item.LoadImageFile(picturetest::WriteBmp("keep.bmp", 180, 170)), 0);
  // The working copy behind a link: the writer refuses to write through it, whoever runs.
  const std::string real = fs::ToNativePath(item.GetWorkFilePath());
  const std::string link = zuftest::TempFolder() + "/linked.bmp";
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  // Remembers the item's real path, which is replaced by the link for the length of the test.
  const std::string own = item.GetWorkFilePath();
  item.SetWorkFilePath(fs::FromNativePath(link));
  const std::string fileBefore = picturetest::FileBytes(item.GetWorkFilePath());
  // May be null when the preview has no mask. The check below compares that state too, and the
  // bytes only when both planes exist.
  BYTE* planeBefore = item.GetImage()->GetMaskPlane();
  const bool hadMask = planeBefore != nullptr;

  View& v = Open(&item, 300, 300);
  v.SetZoom(100, 0, 0);
  v.SetBlurRadius(0);
  v.ApplyShape(RECT{0, 0, 50, 50});
  // Starts at -1 so that a commit that never ran cannot be taken for one that answered 0.
  int committed = -1;
  // Queued to run inside the modal loop, because a failure ends the dialog and shows its box only
  // while the dialog runs modally.
  QTimer::singleShot(0, &dialog_, [&] { committed = v.Commit(); });
  const int result = dialog_.DoModal();
  EXPECT_EQ(committed, 0);
  EXPECT_EQ(result, 3);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 24);
  EXPECT_EQ(picturetest::FileBytes(item.GetWorkFilePath()), fileBefore);
  BYTE* planeAfter = item.GetImage()->GetMaskPlane();
  EXPECT_EQ(planeAfter != nullptr, hadMask);
  if (planeBefore && planeAfter) {
    // One byte a pixel for 180 by 170; the width is a multiple of 4, so the rows have no padding
    // to leave out.
    EXPECT_EQ(std::memcmp(planeBefore, planeAfter, 180u * 170u), 0);
  }
  if (planeBefore) FreeVirtualMemory(planeBefore);
  if (planeAfter) FreeVirtualMemory(planeAfter);
  view_.reset();
  // Puts the real path back once the view is gone, so that the item ends with its own working copy
  // and not with the link.
  item.SetWorkFilePath(own);
}

TEST_F(TransparencyPictureViewTest, ProgressBoxCentresOverItsParentOrStaysHidden) {
  {
    SCOPED_TRACE("without a parent");
    CProgressDialog box;
    ASSERT_TRUE(box.Create(nullptr));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.GetPos(), 0);
    // The position is kept even though the box was not shown, so callers need not ask whether
    // there is a parent.
    box.SetPos(100);
    EXPECT_EQ(box.GetPos(), 100);
  }
  {
    SCOPED_TRACE("over the dialog");
    dialog_.resize(600, 400);
    dialog_.move(100, 50);
    dialog_.show();
    CProgressDialog box;
    ASSERT_TRUE(box.Create(&dialog_));
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    POINT expected{};
    // The expected place comes from the program's own centring function, so it follows the box's
    // real size and the limits that function applies.
    CalcCenterPosition(&expected, &box, &dialog_);
    EXPECT_EQ(box.pos(), QPoint(expected.x, expected.y));
    box.SetText("abc");
    EXPECT_EQ(box.GetDlgItemText(CProgressDialog::kTextId), "abc");
    dialog_.hide();
  }
}

}  // namespace

// The exclusive-or drawing is its own inverse: the first message changes the buffer, the same
// message again restores each byte. This is how a preview is taken away without rendering the
// picture anew. Rectangles held backwards and ones reaching past the picture must cancel out just
// as exactly.
TEST_F(TransparencyPictureViewTest, TrackerPreviewIsExclusiveOrAndTheViewDrawsItAlone) {
  const struct {
    const char* why;
    int tool;
    int zoom;
    RECT tracker;  // as the tracker holds it: start, then pointer
  } cases[] = {
      {"rectangle", 0, 100, RECT{40, 30, 140, 90}},
      {"ellipse dragged up and left", 1, 100, RECT{140, 90, 40, 30}},
      {"quarter ellipse", View::kToolQuarterEllipse, 100, RECT{140, 90, 40, 30}},
      {"star at 200 percent", 4, 200, RECT{41, 33, 141, 93}},
      {"rectangle past the picture", 0, 100, RECT{250, 200, 400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto item = Item(300, 260);
    View& v = Open(item.get(), 300, 260);
    v.SetZoom(c.zoom, 0, 0);
    v.SetTool(c.tool);
    const std::vector<BYTE> clean = BackBytes(v);
    TrackerDrawRecord record;
    // The record only points to the rectangle, which must stay alive and unchanged through both
    // messages for the second to undo the first.
    record.rect = &c.tracker;
    // The answer 0 tells the tracker that the view has drawn the preview, so the default drag
    // rectangle is not used.
    EXPECT_EQ(v.SendMessage(WM_TRACKER_DRAW, reinterpret_cast<WPARAM>(&record), 0), 0);
    const std::vector<BYTE> drawn = BackBytes(v);
    EXPECT_NE(drawn, clean);
    // The same preview again removes it.
    v.SendMessage(WM_TRACKER_DRAW, reinterpret_cast<WPARAM>(&record), 0);
    EXPECT_EQ(BackBytes(v), clean);
  }
}

TEST_F(TransparencyPictureViewTest, PreviewIsClippedToThePictureAndSnappedAbove100) {
  auto item = Item(100, 100);  // centred in the client
  View& v = Open(item.get(), 300, 260);
  v.SetZoom(100, 0, 0);
  // (300 - 100) / 2 = 100 and (260 - 100) / 2 = 80, so the rectangle from (10,10) to (60,50) lies
  // wholly in the margin.
  ASSERT_EQ(v.GetOffset(), (POINT{100, 80}));
  const std::vector<BYTE> clean = BackBytes(v);
  // Outside the picture nothing changes: the margin keeps its colour.
  const RECT outside{10, 10, 60, 50};
  TrackerDrawRecord record;
  record.rect = &outside;
  v.SendMessage(WM_TRACKER_DRAW, reinterpret_cast<WPARAM>(&record), 0);
  EXPECT_EQ(BackBytes(v), clean);

  // At 400 percent a corner between pixel borders is drawn on the border before it.
  auto big = Item(300, 300);
  // Replaces the fixture's view, so v must not be used from here on.
  View& z = Open(big.get(), 300, 260);
  z.SetZoom(400, 0, 0);
  const RECT odd{10, 10, 30, 30};
  record.rect = &odd;
  // Both colours are read before the preview is drawn. At 400 percent a picture pixel is 4 client
  // pixels wide, so x 10 snaps back to the border at 8.
  const COLORREF border = At(z, 8, 20), inside = At(z, 10, 20);
  z.SendMessage(WM_TRACKER_DRAW, reinterpret_cast<WPARAM>(&record), 0);
  // The left edge runs along x = 8 and 9 (snapped), not from 10.
  EXPECT_NE(At(z, 8, 20), border);
  EXPECT_EQ(At(z, 10, 20), inside);
}

// One autoscroll step is 10 picture pixels. At 100 percent the anchor moves 10 client pixels; at
// 25 percent it moves 2.5, so from 50 the exact places are 52.5, 55 and 57.5, seen as 52, 55 and
// 57. Dropping the half at each step would give 52, 54 and 56 and let the anchor slide off the
// picture.
TEST_F(TransparencyPictureViewTest, AnchorMovesAgainstTheAutoscrollKeepingFractions) {
  const struct {
    const char* why;
    int zoom;
    int pointerX;  // left of the client: scrolls left
    std::vector<LONG> lefts;  // the anchor after each step
  } cases[] = {
      {"at 100 percent whole pixels", 100, -5, {60, 70, 80}},
      {"at 25 percent the halves add up", 25, -5, {52, 55, 57}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto item = Item(4000, 1000);
    View& v = Open(item.get(), 300, 250);
    v.SetZoom(c.zoom, 0, 0);
    v.SendMessage(View::WM_HSCROLL, Scroll(View::SB_THUMBPOSITION, 1000), 0);
    ASSERT_EQ(v.GetOrigin().x, 1000);
    CTracker tracker;
    // The left and top sides are the anchor where the drag began, the right and bottom sides the
    // pointer; -5 is just outside the client.
    tracker.m_rect = RECT{50, 50, c.pointerX, 100};
    for (LONG expected : c.lefts) {
      // Filled with a rectangle that is not empty, so that finding it empty afterwards proves that
      // the view emptied it. This makes the tracker draw again although the mouse did not move.
      RECT previous{1, 2, 3, 4};
      v.SendMessage(WM_TRACKER_CHANGED, reinterpret_cast<WPARAM>(&previous),
                    reinterpret_cast<LPARAM>(&tracker));
      EXPECT_EQ(tracker.m_rect.left, expected);
      EXPECT_TRUE(IsRectEmpty(&previous));
    }
    // Three steps of 10 picture pixels from 1000, the same at both zooms.
    EXPECT_EQ(v.GetOrigin().x, 970);
    // Back inside: nothing moves, the previous rectangle stays.
    tracker.m_rect.right = 100;
    RECT previous{1, 2, 3, 4};
    v.SendMessage(WM_TRACKER_CHANGED, reinterpret_cast<WPARAM>(&previous),
                  reinterpret_cast<LPARAM>(&tracker));
    EXPECT_EQ(previous, (RECT{1, 2, 3, 4}));
  }
}

TEST_F(TransparencyPictureViewTest, PolygonInputTakesTheCaptureBack) {
  auto item = Item(400, 300);
  View& v = Open(item.get(), 400, 300);
  // Only a visible widget can grab the mouse, so the host dialog has to be on the screen.
  dialog_.show();
  v.SetZoom(100, 0, 0);
  v.SetTool(View::kToolPolygon);
  QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  // The first click starts a polygon and leaves the mouse grabbed between clicks, unlike the other
  // shapes, whose drag ends with the release.
  ASSERT_EQ(v.GetInputState(), 1);
  ASSERT_EQ(QWidget::mouseGrabber(), v.viewport());
  QWidget other;
  other.show();
  other.grabMouse();
  ASSERT_EQ(QWidget::mouseGrabber(), &other);
  // A plain move without buttons is enough for the view to notice that it lost the grab and to
  // take it back.
  Hover(v, QPoint(80, 60));
  EXPECT_EQ(QWidget::mouseGrabber(), v.viewport());
  v.CancelPolygon();
  EXPECT_EQ(v.GetInputState(), 0);
  // Cancelling must give up the grab together with the input state, or the viewport would go on
  // swallowing the mouse input of other widgets.
  EXPECT_NE(QWidget::mouseGrabber(), v.viewport());
  dialog_.hide();
}
