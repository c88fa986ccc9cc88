// The mask canvas keeps one byte a pixel; every drawing on it must leave the byte 2 the same
// drawing leaves on a 32-bit canvas, and the plane and the EFF written from it must be those of
// the 32-bit form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CUtilFilter/Resize.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/EncoderClock.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/LargeImage.h"
#include "foundation/MemoryBlock.h"
#include "foundation/Units.h"
#include "platform/Fs.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"
#include "tests/common/TempFolder.h"

namespace {

// Not multiples of the 64-pixel bands and tiles, so every drawing meets partial ones.
constexpr int kW = 150;
constexpr int kH = 140;

BYTE* Writable(const CLargeImage& image) { return const_cast<BYTE*>(image.GetBits()); }

// A transparency that differs from its neighbours in both directions.
BYTE MaskPattern(int i) { return static_cast<BYTE>((i * 37 + i / kW * 11) % 256); }

// The mask's bytes and the 32-bit form of the same mask: byte 2 the transparency, the other
// bytes unlike it, so a fold from the wrong byte or a row out of place shows.
void MakeMaskAndReference(CLargeImage* canvas, CLargeImage* reference) {
  ASSERT_EQ(canvas->Create(kW, kH), 1);
  ASSERT_EQ(canvas->CreateMask(), 1);
  ASSERT_EQ(canvas->GetMask()->GetPixelBytes(), 1);
  ASSERT_EQ(reference->Create(kW, kH), 1);
  BYTE* plane = Writable(*canvas->GetMask());
  BYTE* wide = Writable(*reference);
  for (int i = 0; i < kW * kH; ++i) {
    const BYTE m = MaskPattern(i);
    plane[i] = m;
    wide[4 * i + 0] = static_cast<BYTE>(m ^ 0x5A);
    wide[4 * i + 1] = static_cast<BYTE>(m + 101);
    wide[4 * i + 2] = m;
    wide[4 * i + 3] = static_cast<BYTE>(~m);
  }
}

std::vector<BYTE> ByteTwo(const CLargeImage& image) {
  std::vector<BYTE> out(static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = image.GetBits()[4 * i + 2];
  return out;
}

std::vector<BYTE> PlaneOf(const CLargeImage& mask) {
  return std::vector<BYTE>(mask.GetBits(), mask.GetBits() + mask.GetWidth() * mask.GetHeight());
}

// Pixels where the plane and the 32-bit form differ, with the first one (y from the top).
::testing::AssertionResult SameTransparency(const CLargeImage& mask, const CLargeImage& reference) {
  const std::vector<BYTE> plane = PlaneOf(mask), expected = ByteTwo(reference);
  int wrong = 0;
  std::string first;
  for (std::size_t i = 0; i < plane.size(); ++i)
    if (plane[i] != expected[i] && ++wrong == 1)
      first = std::to_string(i % kW) + "," + std::to_string(kH - 1 - static_cast<int>(i / kW)) +
              ": " + std::to_string(plane[i]) + " instead of " + std::to_string(expected[i]);
  if (!wrong) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ, first at " << first;
}

struct FontOwner {
  explicit FontOwner(int height) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "IPAGothic");
    font = CreateFontIndirect(&lf);
  }
  ~FontOwner() { DeleteObject(font); }
  HFONT font;
};

// What a drawing may take besides its target: a font, a 32-bit picture, and a mask with its
// 32-bit form.
struct Inputs {
  HFONT font = nullptr;
  const CLargeImage* picture = nullptr;
  const CLargeImage* pictureMask = nullptr;
  const CLargeImage* pictureMaskWide = nullptr;
};

struct DrawCase {
  const char* why;
  // Draws on target; wide tells the 32-bit form from the mask.
  std::function<void(CLargeImage* target, bool wide, const Inputs& in)> draw;
};

void Text(CLargeImage* target, HFONT font, int bkMode, COLORREF text, COLORREF back, RECT r,
          UINT format, bool strips) {
  target->SetFont(font);
  target->SetBkMode(bkMode);
  target->SetTextColor(text);
  target->SetBkColor(back);
  if (strips)
    target->DrawTextStrips("写真Wg文字", -1, &r, format);
  else
    target->DrawText("写真Wg文字", -1, &r, format);
  target->SetFont(nullptr);
}

const DrawCase kDrawCases[] = {
    {"banded fill across bands",
     [](CLargeImage* t, bool, const Inputs&) { t->FillRect(3, 10, 50, 120, RGB(77, 5, 9)); }},
    {"banded fill past every edge",
     [](CLargeImage* t, bool, const Inputs&) { t->FillRect(-5, -7, 300, 40, RGB(200, 1, 2)); }},
    {"solid fill",
     [](CLargeImage* t, bool, const Inputs&) { t->FillSolid(10, 20, 130, 100, RGB(33, 200, 100)); }},
    {"transparent text over tile borders",
     [](CLargeImage* t, bool, const Inputs& in) {
       Text(t, in.font, TRANSPARENT, RGB(123, 45, 67), RGB(0, 0, 0), RECT{20, 40, 150, 140},
            DT_LEFT | DT_TOP | DT_NOPREFIX, false);
     }},
    {"opaque text with a background",
     [](CLargeImage* t, bool, const Inputs& in) {
       Text(t, in.font, OPAQUE, RGB(17, 99, 0), RGB(250, 3, 160), RECT{-10, 50, 160, 130},
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false);
     }},
    {"text in strips without clipping",
     [](CLargeImage* t, bool, const Inputs& in) {
       Text(t, in.font, TRANSPARENT, RGB(5, 6, 7), RGB(0, 0, 0), RECT{30, 60, 80, 120},
            DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, true);
     }},
    {"stretch from a 32-bit canvas",
     [](CLargeImage* t, bool, const Inputs& in) {
       t->StretchBltFrom(in.picture, -4, 6, 170, 120, 2, 1, 25, 19);
     }},
    {"stretch from another mask",
     [](CLargeImage* t, bool wide, const Inputs& in) {
       t->StretchBltFrom(wide ? in.pictureMaskWide : in.pictureMask, 5, 3, 111, 97, -3, 2, 31, 22);
     }},
};

TEST(LargeImageMaskTest, DrawingOnTheMaskGivesTheBytesOfThe32BitForm) {
  FontOwner font(-46);
  ASSERT_NE(font.font, nullptr);
  // A picture whose colour bytes all differ, and a second mask with its 32-bit form.
  CLargeImage picture, pictureWide, other;
  ASSERT_EQ(picture.Create(29, 23), 1);
  for (int i = 0; i < 29 * 23; ++i)
    for (int k = 0; k < 4; ++k) Writable(picture)[4 * i + k] = static_cast<BYTE>(i * (k + 3) + 50 * k);
  ASSERT_EQ(other.Create(29, 23), 1);
  ASSERT_EQ(other.CreateMask(), 1);
  ASSERT_EQ(pictureWide.Create(29, 23), 1);
  for (int i = 0; i < 29 * 23; ++i) {
    const BYTE m = static_cast<BYTE>(i * 13 + 7);
    Writable(*other.GetMask())[i] = m;
    std::memset(Writable(pictureWide) + 4 * i, 0x33, 4);
    Writable(pictureWide)[4 * i + 2] = m;
  }
  const Inputs in{font.font, &picture, other.GetMask(), &pictureWide};
  const RECT clip{40, 25, 101, 97};  // crosses tile and band borders
  for (const DrawCase& c : kDrawCases) {
    for (const bool clipped : {false, true}) {
      SCOPED_TRACE(std::string(c.why) + (clipped ? ", clipped" : ""));
      CLargeImage canvas, reference;
      MakeMaskAndReference(&canvas, &reference);
      const std::vector<BYTE> before = PlaneOf(*canvas.GetMask());
      CLargeImage* mask = canvas.GetMask();
      if (clipped) {
        mask->SetClipRect(&clip);
        reference.SetClipRect(&clip);
      }
      c.draw(mask, false, in);
      c.draw(&reference, true, in);
      EXPECT_NE(PlaneOf(*mask), before) << "nothing was drawn";
      EXPECT_TRUE(SameTransparency(*mask, reference));
    }
  }
}

TEST(LargeImageMaskTest, ColourKeyAndPlaneFollowThePixels) {
  const COLORREF key = RGB(10, 200, 30);
  CLargeImage canvas;
  ASSERT_EQ(canvas.Create(kW, kH), 1);
  ASSERT_EQ(canvas.CreateMask(), 1);
  // The key at scattered pixels, near misses (one byte off, the fourth byte only) elsewhere.
  std::vector<BYTE> expected(kW * kH);
  BYTE* bits = Writable(canvas);
  for (int i = 0; i < kW * kH; ++i) {
    BYTE* p = bits + 4 * i;
    p[0] = 30;
    p[1] = 200;
    p[2] = 10;
    p[3] = static_cast<BYTE>(i);
    switch (i % 7) {
      case 1: p[0] = 31; break;
      case 3: p[1] = 0; break;
      case 5: p[2] = 11; break;
      default: break;
    }
    expected[i] = (i % 7 == 1 || i % 7 == 3 || i % 7 == 5) ? 0 : 255;
  }
  ASSERT_EQ(canvas.SetMaskFromColorKey(&canvas, key), 1);
  EXPECT_EQ(PlaneOf(*canvas.GetMask()), expected);
  BYTE* plane = canvas.GetMaskPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_NE(plane, canvas.GetMask()->GetBits()) << "a copy, not the mask itself";
  EXPECT_EQ(std::vector<BYTE>(plane, plane + kW * kH), expected);
  FreeVirtualMemory(plane);
  // A mask is no colour source: neither for a key nor for a 32-bit canvas.
  CLargeImage target;
  ASSERT_EQ(target.Create(kW, kH), 1);
  ASSERT_EQ(target.CreateMask(), 1);
  EXPECT_EQ(target.SetMaskFromColorKey(canvas.GetMask(), key), 0);
  const std::vector<BYTE> untouched(target.GetBits(), target.GetBits() + 4 * kW * kH);
  EXPECT_EQ(target.StretchBltFrom(canvas.GetMask(), 0, 0, kW, kH, 0, 0, kW, kH), 0);
  EXPECT_EQ(std::vector<BYTE>(target.GetBits(), target.GetBits() + 4 * kW * kH), untouched);
}

std::string TempPath(const std::string& name) {
  return fs::FromNativePath(zuftest::TempFolder() + "/" + name);
}

std::string NativeBytes(const std::string& path) {
  return zuftest::ReadNativeFile(fs::ToNativePath(path));
}

// The EFF a canvas with a 32-bit mask was written as: the pixels and byte 2 of the mask rows,
// reduced first (each 32-bit buffer by area averaging) when the canvas exceeds maxSize.
int SaveAsThe32BitForm(const std::string& path, const CLargeImage& canvas,
                       const CLargeImage& wideMask, const int* maxSize) {
  const int w = canvas.GetWidth(), h = canvas.GetHeight();
  if (!maxSize) {
    return CEFFFile().SaveRawMaskPixels(path, canvas.GetBits(), wideMask.GetBits(), w, h, 0, 90);
  }
  RECT fit;
  CalcFitRect(&fit, w, h, maxSize[0], maxSize[1], TRUE, nullptr);
  const int sw = fit.right - fit.left, sh = fit.bottom - fit.top;
  std::vector<BYTE> pixels(static_cast<std::size_t>(sw) * sh * 4), mask(pixels.size());
  CResize resize;
  resize.ExecuteBuffers(2, Writable(canvas), w, h, pixels.data(), sw, sh);
  resize.ExecuteBuffers(2, Writable(wideMask), w, h, mask.data(), sw, sh);
  return CEFFFile().SaveRawMaskPixels(path, pixels.data(), mask.data(), sw, sh, 0, 90);
}

TEST(LargeImageMaskTest, TheEffWrittenFromTheMaskIsThatOfThe32BitForm) {
  // Both files carry the time they were written: one time for both, so every byte compares.
  const encoderclock::FixedTime written(1704205432);
  CLargeImage canvas, wideMask;
  MakeMaskAndReference(&canvas, &wideMask);
  BYTE* bits = Writable(canvas);
  for (int i = 0; i < kW * kH; ++i)
    for (int k = 0; k < 3; ++k) bits[4 * i + k] = static_cast<BYTE>(i * (k + 1) / 3);
  const int smaller[2] = {61, 61};
  for (const int* maxSize : {static_cast<const int*>(nullptr), smaller}) {
    SCOPED_TRACE(maxSize ? "reduced" : "own size");
    const std::string saved = TempPath("mask.eff"), expected = TempPath("wide.eff");
    int size[2] = {0, 0};
    ASSERT_EQ(canvas.SaveEFF(saved, maxSize, size, 0, 90), IMG_OK);
    ASSERT_EQ(SaveAsThe32BitForm(expected, canvas, wideMask, maxSize), IMG_OK);
    EXPECT_EQ(size[0], maxSize ? 61 : kW);
    const std::string a = NativeBytes(saved), b = NativeBytes(expected);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the files differ";
  }
  // The mask canvas alone is no picture to write.
  EXPECT_EQ(canvas.GetMask()->SaveEFF(TempPath("alone.eff"), nullptr, nullptr, 0, 90),
            IMG_NOT_AVAILABLE);
}

}  // namespace
