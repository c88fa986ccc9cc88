// The editor's windows on a screen at 200 %: this suite's cases run in a process of their own
// with QT_SCALE_FACTOR=2 (ctest's editor_scaled), where every window has a device pixel ratio
// of 2. What our drawing layer paints has the screen's own pixels: the page as a drawing at
// twice the zoom at scale 1, the picture editors' pictures at twice their zoom, the wizard's
// title in its font at twice the size and its pictures from their vector sources at twice their
// size. The geometry stays logical: a click selects the same item, a drag moves it as far in
// page dots as at scale 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QTest>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "app/ZUFEditorView.h"
#include "dialogs/CDialog.h"
#include "dialogs/DialogTemplate.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/SelectStartDialog.h"
#include "dialogs/WizardDialog.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "picture/RangeGeometry.h"
#include "picture/RangePictureView.h"
#include "picture/TrackerOverlay.h"
#include "picture/TransparencyPictureView.h"
#include "platform/Fs.h"
#include "platform/gdi/DeviceScale.h"
#include "tests/common/LogFonts.h"
#include "tests/editor/ArtworkFixture.h"
#include "tests/editor/ViewTestSupport.h"
#include "tests/editor/WizardFixture.h"
#include "tests/layout/PictureTestSupport.h"

namespace {

#define REQUIRE_SCALE_TWO()                                                        \
  if (qApp->devicePixelRatio() != 2.0)                                             \
  GTEST_SKIP() << "drawn at 200 %: runs under QT_SCALE_FACTOR=2 (ctest editor_scaled)"

#define REQUIRE_FRACTIONAL_SCALE()                                                 \
  if (qApp->devicePixelRatio() != 1.5)                                             \
  GTEST_SKIP() << "drawn at 150 %: runs under QT_SCALE_FACTOR=1.5 (ctest editor_fractional)"

bool SamePixels(CImage& a, CImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  return std::memcmp(a.GetBits(), b.GetBits(), static_cast<size_t>(a.GetWidthBytes()) * a.GetHeight()) == 0;
}

// ---- the editor view -----------------------------------------------------------------------

class ViewAtScreenScale : public viewtest::ViewFixture {};

// Texts and lines have the screen's pixels: the view's screen image holds what the page drawn at
// twice the zoom on a plain image of its pixels holds, and the window shows it pixel for pixel.
TEST_F(ViewAtScreenScale, PageHoldsThePixelsOfTwiceTheZoomAtScaleOne) {
  REQUIRE_SCALE_TWO();
  ShowAt(400, 300, 0.1f);
  auto* text = Add(std::make_unique<CStringItem>(), RECT{200, 200, 2200, 800});
  text->SetHidden(FALSE);
  text->SetText("作成方法の選択\r\nAbc");
  const LOGFONT lf = zuftest::JapaneseLogFont("IPAGothic", -150);
  text->SetLogFont(&lf);
  auto* line = Add(std::make_unique<CLineItem>(), RECT{100, 1000, 2700, 1000});
  line->SetHidden(FALSE);
  line->SetWidth(9);
  line->SetColor(RGB(200, 20, 40));
  view_.RecalcScrollSizes();
  view_.CenterLayout();
  CImage& screen = view_.m_imgScreen;
  ASSERT_EQ(screen.GetDevicePixelRatio(), 2.0);
  const int w = screen.GetLogicalWidth(), h = screen.GetLogicalHeight();
  ASSERT_EQ(w, view_.viewport()->width());
  ASSERT_EQ(screen.GetWidth(), 2 * w);

  const POINT scroll = view_.GetScrollPosition();
  const POINT at{2 * (lm()->m_ptOrigin.x - scroll.x), 2 * (lm()->m_ptOrigin.y - scroll.y)};
  CImage twice;
  ASSERT_TRUE(twice.Create(2 * w, 2 * h));
  twice.FillRect(0, 0, 2 * w, 2 * h, CZUFEditorView::kBackgroundColor);
  lm()->SetZoomAll(0.2f, FALSE);
  lm()->DrawAtZoom(&twice, &at);
  lm()->SetZoomAll(0.1f, FALSE);
  EXPECT_TRUE(SamePixels(screen, twice));

  QImage shown = view_.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage expected = ToQImage(&screen);
  shown.setDevicePixelRatio(1);
  expected.setDevicePixelRatio(1);
  EXPECT_EQ(shown, expected);
}

// Hit tests, handles and drags stay logical: the point over a frame selects it at 200 % as at
// 100 %, and a drag of 30 x 20 logical pixels at zoom 0.5 moves it by 60 x 40 page dots.
TEST_F(ViewAtScreenScale, AClickSelectsTheSameItemAndADragMovesItAsFarInPageDots) {
  REQUIRE_SCALE_TWO();
  ShowAt(400, 300, 0.5f);
  view_.RecalcScrollSizes();
  view_.ScrollToPosition(POINT{40, 60});
  lm()->m_nTool = CLayoutManager::kToolSelect;
  auto* near = Add(std::make_unique<CInsertImageFrameItem>(), RECT{100, 200, 300, 400});
  auto* far = Add(std::make_unique<CInsertImageFrameItem>(), RECT{340, 200, 540, 400});
  near->SetSelected(FALSE);
  far->SetSelected(FALSE);
  const POINT origin = lm()->m_ptOrigin;
  const POINT printable = lm()->GetPrintableOrigin(TRUE);
  // The far frame's middle, page dot (440, 300), a pixel right of the near one's edge at 0.5.
  const QPoint press(origin.x + printable.x + 220 - 40, origin.y + printable.y + 150 - 60);
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, press);
  EXPECT_TRUE(far->IsSelected());
  EXPECT_FALSE(near->IsSelected());
  QTest::mousePress(view_.viewport(), Qt::LeftButton, Qt::NoModifier, press);
  QTest::mouseMove(view_.viewport(), press + QPoint(15, 10));
  QTest::mouseMove(view_.viewport(), press + QPoint(30, 20));
  QTest::mouseRelease(view_.viewport(), Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 20));
  EXPECT_EQ(far->GetRect(FALSE), (RECT{400, 240, 600, 440}));
  EXPECT_EQ(near->GetRect(FALSE), (RECT{100, 200, 300, 400}));
}

// ---- the picture editors -------------------------------------------------------------------

class PictureEditorsAtScreenScale : public ArtworkFixture {};

// The range editor at zoom z shows the picture as a viewer at zoom 2 z at scale 1 does: at 100 %
// each picture pixel on a 2 x 2 block of device pixels, at 50 % each on one. The range's frame
// keeps its logical width (two logical pixels, four device pixels).
TEST_F(PictureEditorsAtScreenScale, RangeEditorShowsThePictureAtTwiceItsZoom) {
  REQUIRE_SCALE_TWO();
  auto frame = std::make_unique<CInsertImageFrameItem>();
  ASSERT_EQ(frame->LoadImageFile(picturetest::WriteJpeg("range.jpg", 300, 200)), 0);
  const RECT used{40, 30, 240, 170};
  frame->SetUsedRange(&used);
  const Bitmap* picture = frame->GetImage()->GetDC()->m_hDC->Target();
  CRangePictureView view;
  view.LoadItem(frame.get());
  view.resize(500, 400);
  for (int zoom : {100, 50}) {
    SCOPED_TRACE(zoom);
    view.SetZoom(zoom, 0, 0);
    const QImage& shown = view.GetDisplayImage();
    ASSERT_EQ(shown.devicePixelRatio(), 2.0);
    ASSERT_EQ(shown.size(), 2 * view.viewport()->size());
    const QRect area = view.PictureArea();
    const int perPixel = 2 * zoom / 100;  // device pixels per picture pixel, as at zoom 2 z
    const POINT o = view.GetOrigin(), off = view.GetClientOffset();
    const RECT range{rangeview::ScaleDown(used.left - o.x, zoom) + off.x, rangeview::ScaleDown(used.top - o.y, zoom) + off.y,
                     rangeview::ScaleUp(used.right - o.x, zoom) + off.x, rangeview::ScaleUp(used.bottom - o.y, zoom) + off.y};
    int wrong = 0;
    for (int y = 2 * area.top(); y < 2 * (area.top() + area.height()); ++y)
      for (int x = 2 * area.left(); x < 2 * (area.left() + area.width()); ++x) {
        // Outside the frame's band (a logical pixel before the range's edges to one inside).
        const bool band = x >= 2 * (range.left - 1) && x < 2 * range.right && y >= 2 * (range.top - 1) &&
                          y < 2 * range.bottom &&
                          !(x >= 2 * (range.left + 1) && x < 2 * (range.right - 2) &&
                            y >= 2 * (range.top + 1) && y < 2 * (range.bottom - 2));
        const COLORREF c = picture->GetPixel((x - 2 * area.left()) / perPixel, (y - 2 * area.top()) / perPixel);
        const QRgb expected = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) ^ (band ? 0x808080u : 0u);
        wrong += shown.pixel(x, y) != expected;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The transparency editor: an opaque picture at 100 % on 2 x 2 blocks; the pixel grid at 800 %
// in dotted lines one device pixel wide, on the first device column and row of each pixel.
TEST_F(PictureEditorsAtScreenScale, TransparencyEditorShowsThePictureAtTwiceItsZoom) {
  REQUIRE_SCALE_TWO();
  const int w = 60, h = 40;
  std::vector<BYTE> pixels = picturetest::Pixels(w, h, 0);
  auto item = std::make_unique<CBackgroundImageFrameItem>();
  const std::string path = picturetest::TestPath("transparency.bmp");
  CBMPFile file;
  ASSERT_EQ(file.WriteRaw32(path, pixels.data(), w, h), IMG_OK);
  item->SetWorkFilePath(path);
  static const DialogTemplate host{9902, 400, 300, "host", {}};
  CDialog dialog(&host);
  CTransparencyPictureView view;
  ASSERT_EQ(view.Create(&dialog, 0, 0), 1);
  ASSERT_EQ(view.InitFromItem(item.get()), 1);
  view.resize(300 + 2 * view.frameWidth(), 200 + 2 * view.frameWidth());
  const auto at = [&view](int x, int y) {
    CImage& image = view.GetBackBuffer();
    const BYTE* p = image.GetBits() + static_cast<size_t>(image.GetWidthBytes()) * (image.GetHeight() - 1 - y) + 4 * x;
    return RGB(p[2], p[1], p[0]);
  };
  const auto source = [&](int x, int y) {
    const BYTE* p = &pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
    return RGB(p[2], p[1], p[0]);
  };
  view.SetZoom(100, 0, 0);
  ASSERT_EQ(view.GetBackBuffer().GetDevicePixelRatio(), 2.0);
  RECT area = view.GetPictureArea();
  int wrong = 0;
  for (int y = 2 * area.top; y < 2 * area.bottom; ++y)
    for (int x = 2 * area.left; x < 2 * area.right; ++x)
      wrong += at(x, y) != source((x - 2 * area.left) / 2, (y - 2 * area.top) / 2);
  EXPECT_EQ(wrong, 0);

  view.SetZoom(800, 0, 0);
  area = view.GetPictureArea();
  int gridColumn = 0, gridRow = 0, inside = 0;
  for (int py = 0; py < 4; ++py)
    for (int px = 0; px < 4; ++px) {
      const int left = 2 * area.left + 16 * px, top = 2 * area.top + 16 * py;
      const COLORREF c = source(view.GetOrigin().x + px, view.GetOrigin().y + py);
      for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 16; ++dx) {
          const bool differs = at(left + dx, top + dy) != c;
          if (dx == 0) gridColumn += differs;
          else if (dy == 0) gridRow += differs;
          else inside += differs;
        }
    }
  EXPECT_GT(gridColumn, 0);
  EXPECT_GT(gridRow, 0);
  EXPECT_EQ(inside, 0);
}

// ---- the wizard ----------------------------------------------------------------------------

class WizardAtScreenScale : public WizardTest {};

// The first page's title is the title drawn in its font at twice the size at scale 1, and its
// banner and option icons are their vector sources drawn at twice their size.
TEST_F(WizardAtScreenScale, FirstPageTitleAndPicturesHaveTheScreensPixels) {
  REQUIRE_SCALE_TWO();
  Run(WIZARD_START, [&] {
    auto* page = Active<CSelectStartDialog>();
    ASSERT_NE(page, nullptr);
    // The page's own painting, without the controls over it.
    QImage shot(2 * page->size(), QImage::Format_RGB32);
    shot.setDevicePixelRatio(2.0);
    page->render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
    CImage banner;
    ASSERT_TRUE(banner.LoadBitmapResource(CWizardDialog::kBannerBitmapId, 2.0));
    const int bw = banner.GetLogicalWidth(), bh = banner.GetLogicalHeight();
    const Bitmap* bannerPixels = banner.GetDC()->m_hDC->Target();
    ASSERT_EQ(bannerPixels->Width(), 2 * bw);
    int wrong = 0;
    for (int y = 0; y < 2 * bh; ++y)
      for (int x = 0; x < 2 * bw; ++x) {
        const COLORREF c = bannerPixels->GetPixel(x, y);
        wrong += shot.pixel(2 * (page->width() - bw) + x, y) != qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
      }
    EXPECT_EQ(wrong, 0);

    // The title in the white band left of the banner (and of the options' icons, which reach
    // into it).
    CImage twice;
    const int tw = 2 * (page->width() - bw), th = 2 * bh;
    ASSERT_TRUE(twice.Create(tw, th));
    twice.FillRect(0, 0, tw, th, RGB(255, 255, 255));
    // The title entry's 12 points are 16 pixels at scale 1.
    LOGFONT lf = zuftest::JapaneseLogFont("IPAPGothic", -32);
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirect(&lf);
    HDC dc = twice.GetDC()->GetSafeHdc();
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT title{2 * CWizardDialog::kTitleLeft, 0, tw, th};
    ::DrawText(dc, page->m_strTitle.c_str(), -1, &title, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    ASSERT_FALSE(page->m_strTitle.empty());
    wrong = 0;
    int ink = 0;
    const int beforeIcons = 2 * page->GetDlgItemWidget(CSelectStartDialog::kNewFrameIconId)->x();
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < std::min(tw, beforeIcons); ++x) {
        const COLORREF c = ::GetPixel(dc, x, y);
        ink += c != RGB(255, 255, 255);
        wrong += shot.pixel(x, y) != qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
      }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(wrong, 0);


    // An option's icon: its vector source at twice its size, where it is opaque.
    HICON icon = LoadIconById(CSelectStartDialog::kOpenFrameIcon, 2.0);
    ASSERT_NE(icon, nullptr);
    const QWidget* place = page->GetDlgItemWidget(CSelectStartDialog::kOpenFrameIconId);
    wrong = 0;
    for (int y = 0; y < icon->Height(); ++y)
      for (int x = 0; x < icon->Width(); ++x) {
        if (icon->Mask()->RawPixel(x, y)) continue;
        const COLORREF c = icon->Colour()->GetPixel(x, y);
        wrong += shot.pixel(2 * place->x() + x, 2 * place->y() + y) != qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
      }
    EXPECT_EQ(icon->Width(), 2 * icon->LogicalWidth());
    EXPECT_EQ(wrong, 0);
    DestroyIcon(icon);
  });
}

// ---- fractional scales ---------------------------------------------------------------------

// The tracker's drag frame lies on whole device pixels at 150 %: as wide on every side, one
// logical pixel's width (two device pixels), wherever the rectangle lies.
TEST(TrackerAtFractionalScale, TheDragFrameIsAsWideOnEverySide) {
  REQUIRE_FRACTIONAL_SCALE();
  QWidget host;
  host.resize(200, 150);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  TrackerOverlay overlay(&host);
  const RECT rects[] = {{10, 10, 51, 40}, {11, 13, 60, 77}, {3, 4, 100, 101}, {21, 22, 28, 35}};
  for (const RECT& r : rects) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " " << r.right << "," << r.bottom);
    overlay.ShowDragRect(&r);
    QImage shot(300, 225, QImage::Format_RGB32);
    shot.setDevicePixelRatio(1.5);
    shot.fill(Qt::red);
    overlay.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
    const auto framed = [&](int x, int y) { return shot.pixel(x, y) != qRgb(255, 0, 0); };
    const int midY = (r.top + r.bottom) * 3 / 4, midX = (r.left + r.right) * 3 / 4;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int x = 0; x < midX; ++x) left += framed(x, midY);
    for (int x = midX; x < shot.width(); ++x) right += framed(x, midY);
    for (int y = 0; y < midY; ++y) top += framed(midX, y);
    for (int y = midY; y < shot.height(); ++y) bottom += framed(midX, y);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 2);
  }
}

// A press on the outermost device row or column of a picture selects it at 150 %, as a press
// on its outermost pixels does at 100 %: what is drawn as the item is hit as the item.
class ViewAtFractionalScale : public viewtest::ViewFixture {};

TEST_F(ViewAtFractionalScale, APressOnTheOutermostDevicePixelsOfAPictureSelectsIt) {
  REQUIRE_FRACTIONAL_SCALE();
  constexpr QRgb kPicture = qRgb(200, 30, 60);
  ShowAt(500, 400, 0.1f);
  auto* picture = Add(std::make_unique<CBackgroundImageFrameItem>(), RECT{333, 517, 1111, 1203});
  std::vector<BYTE> colour(40 * 30 * 4, 0);
  for (size_t i = 0; i < colour.size(); i += 4) {
    colour[i] = qBlue(kPicture);
    colour[i + 1] = qGreen(kPicture);
    colour[i + 2] = qRed(kPicture);
  }
  ASSERT_EQ(picture->GetImage()->SetFromBGRA(colour.data(), 40, 30, nullptr, nullptr, 0, FALSE), 0);
  picture->SetHidden(FALSE);
  lm()->m_nTool = CLayoutManager::kToolSelect;
  const gdi::DeviceScale scale(1.5);
  // The logical pixel whose device pixels hold device pixel d.
  const auto logical = [&](int d) {
    int x = static_cast<int>(d / 1.5);
    while (scale.Edge(x + 1) <= d) ++x;
    while (scale.Edge(x) > d) --x;
    return x;
  };
  for (const float zoom : {0.1f, 0.13f, 0.23f}) {
    SCOPED_TRACE(zoom);
    lm()->SetZoomAll(zoom, FALSE);
    view_.RecalcScrollSizes();
    view_.CenterLayout();
    QImage shown = ToQImage(&view_.m_imgScreen);
    shown.setDevicePixelRatio(1);
    QRect drawn;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if ((shown.pixel(x, y) & 0xFFFFFFu) == (kPicture & 0xFFFFFFu)) drawn |= QRect(x, y, 1, 1);
    ASSERT_FALSE(drawn.isEmpty());
    const QPoint middle = drawn.center();
    for (const QPoint d : {QPoint(drawn.left(), middle.y()), QPoint(drawn.right(), middle.y()),
                           QPoint(middle.x(), drawn.top()), QPoint(middle.x(), drawn.bottom())}) {
      picture->SetSelected(FALSE);
      const QPoint press(logical(d.x()), logical(d.y()));
      QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, press);
      EXPECT_TRUE(picture->IsSelected()) << "device " << d.x() << "," << d.y();
    }
  }
}

}  // namespace
