#include "dialogs/WizardDialog.h"

#include "ImageProcessing/Image.h"
#include "dialogs/SelectStartDialog.h"
#include "tests/editor/WizardFixture.h"

namespace {

class WizardDialogTest : public WizardTest {};

constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kWhite = RGB(255, 255, 255);

COLORREF PixelOf(CImage& image, int x, int y) {
  return ::GetPixel(image.GetDC()->GetSafeHdc(), x, y);
}

// Paints the page onto a grey picture of its size, as its paint handler does before the icons.
void Paint(CWizardDialog& page, CImage* canvas) {
  ASSERT_TRUE(canvas->Create(page.width(), page.height()));
  canvas->FillRect(0, 0, page.width(), page.height(), kGrey);
  page.DrawPage(canvas->GetDC());
}

// Where each pixel of a region went: count of those that are not as expected.
int Mismatches(CImage& canvas, int left, int top, int width, int height,
               const std::function<COLORREF(int, int)>& expected) {
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (PixelOf(canvas, left + x, top + y) != expected(x, y)) ++wrong;
  return wrong;
}

TEST_F(WizardDialogTest, DrawPagePutsTheBannerTopRightAndThePictureBottomLeft) {
  Run(WIZARD_START, [&] {
    auto* page = Active<CSelectStartDialog>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->size(), QSize(497, 312));
    CImage banner, picture, canvas;
    ASSERT_TRUE(banner.LoadBitmapResource(405));
    ASSERT_TRUE(picture.LoadBitmapResource(407));
    const int bw = banner.GetWidth(), bh = banner.GetHeight();
    const int pw = picture.GetWidth(), ph = picture.GetHeight();
    Paint(*page, &canvas);

    EXPECT_EQ(Mismatches(canvas, 497 - bw, 0, bw, bh,
                         [&](int x, int y) { return PixelOf(banner, x, y); }),
              0);
    EXPECT_EQ(Mismatches(canvas, 0, 312 - ph, pw, ph,
                         [&](int x, int y) { return PixelOf(picture, x, y); }),
              0);
    // White left of the banner (the title starts at x 10) and down to the picture.
    EXPECT_EQ(Mismatches(canvas, 0, 0, 10, bh, [](int, int) { return kWhite; }), 0);
    EXPECT_EQ(Mismatches(canvas, 0, bh, pw, 312 - ph - bh, [](int, int) { return kWhite; }), 0);
    // The title is drawn in the white band, in black.
    EXPECT_GT(Mismatches(canvas, 10, 0, 497 - bw - 10, bh, [](int, int) { return kWhite; }), 0);
    EXPECT_EQ(PixelOf(canvas, 10 + 2, 2), kWhite);
    // The rest of the page is left as it was.
    EXPECT_EQ(Mismatches(canvas, pw, bh, 497 - pw, 312 - bh, [](int, int) { return kGrey; }), 0);
  });
}

TEST_F(WizardDialogTest, WithoutTheBannerTheColumnRunsFromTheTop) {
  Run(WIZARD_START, [&] {
    auto* page = Active<CSelectStartDialog>();
    ASSERT_NE(page, nullptr);
    CImage canvas;
    // An empty title and a provider without pictures.
    page->m_strTitle.clear();
    SetResourceProvider(nullptr);
    Paint(*page, &canvas);
    EXPECT_EQ(Mismatches(canvas, 0, 0, 497, 312, [](int, int) { return kGrey; }), 0);
    SetResourceProvider(&art_);

    // Banner missing, page picture present.
    struct OnlyPage : ResourceProvider {
      ArtworkResourceProvider* art;
      HBITMAP LoadBitmapResource(int id) override {
        return id == 405 ? nullptr : art->LoadBitmapResource(id);
      }
      HICON LoadIconResource(int id) override { return art->LoadIconResource(id); }
    } onlyPage;
    onlyPage.art = &art_;
    SetResourceProvider(&onlyPage);
    Paint(*page, &canvas);
    SetResourceProvider(&art_);
    EXPECT_EQ(Mismatches(canvas, 0, 0, 110, 312 - 200, [](int, int) { return kWhite; }), 0);
    EXPECT_EQ(Mismatches(canvas, 110, 0, 497 - 110, 312, [](int, int) { return kGrey; }), 0);
  });
}

TEST_F(WizardDialogTest, TheStartPagePaintsTheIconsOfItsOptions) {
  for (const int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    app_.editableFrameType = type;
    Run(WIZARD_START, [&] {
      auto* page = Active<CSelectStartDialog>();
      ASSERT_NE(page, nullptr);
      const QImage shot = page->grab().toImage();
      // Icon centres over the page's face: 250 single, 257 camera, 251 open.
      auto painted = [&](int staticId) {
        const QWidget* at = page->GetDlgItemWidget(staticId);
        const QRgb face = page->palette().color(QPalette::Window).rgb();
        return shot.pixel(at->x() + 16, at->y() + 16) != face;
      };
      EXPECT_EQ(painted(2022), type != 1);
      EXPECT_EQ(painted(2024), type != 2);
      EXPECT_TRUE(painted(2023));
    });
  }
}

}  // namespace
