/*
 * Runs the merge, blur mask, texture, memory colour and CMM filters on small images and compares
 * the resulting bytes with values computed in the tests. Most cases go through FilterRun, which
 * builds a UtilFilter host, attaches the optional second image and executes, so a refusal at any
 * stage comes back as one result code. Cases that need callbacks, an altered descriptor or the
 * filter object drive the host themselves. Weights, curves and membership tables are also checked
 * directly, since the pixel expectations build on them. Noise comes from numbered fills, and a
 * copy taken before a run serves as the reference.
 */
#include "FilterTestSupport.h"

#include "filters/UCF_BLURMASK.h"
#include "filters/UCF_NEWMEMC.h"
#include "filters/UCF_TEXTURE.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using namespace filtertest;

namespace {

constexpr int kCmm = 14;
constexpr int kNewMemoryColour = 15;
constexpr int kMerge = 16;
constexpr int kBlurMask = 17;
constexpr int kTexture = 18;
// The descriptor size in this build. Second images are accepted with this length as well as with
// 88, so a test for a wrong length must avoid both values.
constexpr int kDescLength = static_cast<int>(sizeof(UCImageDesc));

// One filter call described as data. The members are filled by position in the tests, as in
// {kMerge, {0, 100}, &layer}, so their order is part of every call site.
struct FilterRun {
  int id = 0;
  std::vector<int> params;
  Image* second = nullptr;
  unsigned mode = UCM_BOTH;
  int bandLines = 0;

  int On(Image& src, Image* dst = nullptr) const {
    // The descriptors are declared ahead of the host and therefore outlive it; the host is given
    // their addresses, and they must stay valid until Execute returns.
    UCImageDesc s = src.Desc(), d, l;
    if (dst) d = dst->Desc();
    UtilFilter host(&s, dst ? &d : nullptr, id, static_cast<int>(params.size() * 4),
                    params.data());
    // Parameter refusals show up here, before Execute. Returning them through the same int lets a
    // test compare one value whether construction, the second image or the run failed.
    if (host.GetLastError()) return host.GetLastError();
    if (second) {
      l = second->Desc();
      const int result = host.SetSecondImage(kDescLength, &l);
      if (result) return result;
    }
    return host.Execute(nullptr, mode, bandLines);
  }
};

// Delivers red, green, blue in that order whatever the pixel layout, so expectations can be
// written once for RGB, BGR and 32-bit formats. It reads single bytes, which limits it to 8-bit
// samples.
void Rgb(const Image& img, int x, int y, int out[3]) {
  int r = 0, g = 0, b = 0, u = 0;
  PixelSampleIndexes(img.format, &r, &g, &b, &u);
  const std::uint8_t* p = img.Row(y) + x * img.BytesPerPixel();
  out[0] = p[r];
  out[1] = p[g];
  out[2] = p[b];
}

// Every byte but the colour samples of each pixel.
bool OtherBytesEqual(const Image& a, const Image& b) {
  // Both images are walked with the format and size of the first, so the second must have the same
  // layout. Row padding is not compared, and in a 24-bit format no byte is left to compare, which
  // makes the result true.
  int r = 0, g = 0, bl = 0, u = 0;
  PixelSampleIndexes(a.format, &r, &g, &bl, &u);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width * a.BytesPerPixel(); ++x) {
      const int k = x % a.BytesPerPixel();
      if (k == r || k == g || k == bl) continue;
      if (a.Row(y)[x] != b.Row(y)[x]) return false;
    }
  return true;
}

// The blur mask's blur written out: separable weights, edges repeated, truncating division.
std::vector<int> ReferenceBlur(const Image& src, int radius) {
  // A radius r has 2r - 1 weights: radius 3 gives 5 weights and h = 2, so the window reaches two
  // pixels to either side.
  std::vector<std::int16_t> w(2 * radius - 1);
  UCF_BLURMASK::MakeWeights(radius, w.data());
  long long s = 0;
  for (int v : w) s += v;
  const int h = radius - 1;
  std::vector<int> out(static_cast<std::size_t>(src.width) * src.height * 3);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      for (int c = 0; c < 3; ++c) {
        long long t = 0;
        for (int i = 0; i <= 2 * h; ++i)
          for (int j = 0; j <= 2 * h; ++j) {
            int rgb[3];
            Rgb(src, std::clamp(x + j - h, 0, src.width - 1), std::clamp(y + i - h, 0, src.height - 1),
                rgb);
            t += static_cast<long long>(w[i]) * w[j] * rgb[c];
          }
        // The weights apply once per direction, hence the square of their sum. Radius 2 has
        // weights 1, 1, 1, so s is 3 and the divisor 9. The result is packed as red, green, blue
        // without row padding, and callers index it that way.
        out[(static_cast<std::size_t>(y) * src.width + x) * 3 + c] = static_cast<int>(t / (s * s));
      }
  return out;
}

}  // namespace

// --- merge --------------------------------------------------------------------------------

TEST(MergeFilter, NormalAtFullOpacityCopiesTheLayer) {
  for (int format : {UCPF_RGB24, UCPF_BGR24, UCPF_BGRX32, UCPF_XRGB32}) {
    Image src(5, 4, format);
    FillNoise(src, 1);
    Image layer(5, 4, UCPF_GRAY8);
    FillNoise(layer, 2);
    const Image before = src;
    ASSERT_EQ((FilterRun{kMerge, {0, 100}, &layer}.On(src)), 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        int rgb[3];
        Rgb(src, x, y, rgb);
        for (int c : rgb) EXPECT_EQ(c, *layer.Pixel(x, y)) << format;
      }
    EXPECT_TRUE(OtherBytesEqual(src, before)) << format;
  }
}

// The first word picks the blend mode, the second the opacity in percent. Mode 4 multiplies with
// truncation: 100 under a layer value of 200 gives 20000 / 255 = 78.
TEST(MergeFilter, ZeroOpacityAndMultiply) {
  Image src(6, 3, UCPF_BGR24);
  FillNoise(src, 3);
  Image layer(6, 3, UCPF_GRAY8);
  FillNoise(layer, 4);
  Image copy = src;
  ASSERT_EQ((FilterRun{kMerge, {0, 0}, &layer}.On(copy)), 0);
  EXPECT_EQ(copy.bytes, src.bytes);
  // This second run works on the same copy. That is sound because opacity 0 has just been shown to
  // leave it equal to src, from which the products below are computed.
  ASSERT_EQ((FilterRun{kMerge, {4, 100}, &layer}.On(copy)), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(copy.Pixel(x, y)[k], src.Pixel(x, y)[k] * *layer.Pixel(x, y) / 255);
}

TEST(MergeFilter, ColourModeTakesTheColourAfterTheTwoWords) {
  Image src(2, 1, UCPF_RGB24);
  src.bytes = {100, 100, 100, 100, 100, 100};
  Image layer(2, 1, UCPF_GRAY8);
  layer.bytes = {0, 255};
  // Red 200, green 0, blue 40 in the third word's bytes.
  std::vector<int> params = {11, 100, 0};
  const std::uint8_t colour[3] = {200, 0, 40};
  // The colour is laid down byte by byte in memory order, so it does not depend on how the machine
  // orders the bytes of an int. The fourth byte keeps the zero from the initialiser.
  std::memcpy(&params[2], colour, 3);
  // For the black layer pixel, red is (100 + 255 * 200) >> 8 = 51100 >> 8 = 199, green is 100 >> 8
  // = 0 and blue is (100 + 10200) >> 8 = 40.
  ASSERT_EQ((FilterRun{kMerge, params, &layer}.On(src)), 0);
  // A black layer value lays the colour on fully: (in + 255 * colour) >> 8; white leaves it.
  EXPECT_EQ(src.bytes, std::vector<std::uint8_t>({199, 0, 40, 100, 100, 100}));
}

TEST(MergeFilter, LayerRowsFollowTheBands) {
  Image src(4, 7, UCPF_BGR24);
  FillNoise(src, 5);
  Image layer(4, 7, UCPF_GRAY8);
  FillNoise(layer, 6);
  // Seven rows in bands of 3 split into 3, 3 and 1, so a short last band is covered too. If the
  // layer row restarted at each band, rows 3 to 6 would receive the wrong layer values.
  for (int band : {1, 3}) {
    Image copy = src;
    ASSERT_EQ((FilterRun{kMerge, {0, 100}, &layer, UCM_PROCESS, band}.On(copy)), 0);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(copy.Pixel(x, y)[1], *layer.Pixel(x, y)) << band;
  }
  // A destination of another pixel size is stepped by its own pixels.
  Image dst(4, 7, UCPF_BGRX32, 9);
  // The source has 3 bytes per pixel and the destination 4. The fill value 9 must survive in the
  // fourth byte, because only the colour samples are written.
  ASSERT_EQ((FilterRun{kMerge, {0, 100}, &layer}.On(src, &dst)), 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(dst.Pixel(x, y)[2], *layer.Pixel(x, y));
      EXPECT_EQ(dst.Pixel(x, y)[3], 9);
    }
}

TEST(BlendFilters, TheSecondImageIsTakenWithTheDocumentedLengthOrTheRealSize) {
  Image src(4, 4, UCPF_BGR24);
  UCImageDesc s = src.Desc();
  Image layer(4, 4, UCPF_GRAY8);
  UCImageDesc l = layer.Desc();
  // One four-word block is shared by the three filters. The host is never executed and its last
  // error is not read, so this test speaks about the descriptor length alone.
  const int params[4] = {0, 100, 0, 100};
  for (int filter : {kMerge, kBlurMask, kTexture}) {
    SCOPED_TRACE(filter);
    UtilFilter host(&s, nullptr, filter, 16, params);
    EXPECT_EQ(host.SetSecondImage(88, &l), 0);
    EXPECT_EQ(host.SetSecondImage(kDescLength, &l), 0);
    for (int wrong : {0, 84, 87, 89, kDescLength + 8}) {
      EXPECT_EQ(host.SetSecondImage(wrong, &l), UCR_BAD_ARGUMENT) << wrong;
    }
  }
}

TEST(MergeFilter, SecondImageChecks) {
  Image src(4, 4, UCPF_BGR24);
  FillNoise(src, 7);
  const Image before = src;
  EXPECT_EQ((FilterRun{kMerge, {0, 100}}.On(src)), UCR_NO_SECOND_IMAGE);

  UCImageDesc s = src.Desc();
  const int params[2] = {0, 100};
  Image layer(4, 4, UCPF_GRAY8);
  UCImageDesc l = layer.Desc();
  {
    UtilFilter host(&s, nullptr, kMerge, 8, params);
    EXPECT_EQ(host.SetSecondImage(kDescLength - 1, &l), UCR_BAD_ARGUMENT);
    EXPECT_EQ(host.SetSecondImage(kDescLength, nullptr), UCR_NULL_DESCRIPTOR);
    UCImageDesc colour = src.Desc();
    // A refused second image leaves the host without one, so the Execute that follows reports a
    // missing image instead of running with the colour descriptor.
    EXPECT_EQ(host.SetSecondImage(kDescLength, &colour), UCR_UNSUPPORTED);
    EXPECT_EQ(host.Execute(nullptr, UCM_BOTH, 0), UCR_NO_SECOND_IMAGE);
    // A later gray layer is taken; a refused one afterwards drops it again.
    EXPECT_EQ(host.SetSecondImage(kDescLength, &l), 0);
    EXPECT_EQ(host.SetSecondImage(kDescLength, &colour), UCR_UNSUPPORTED);
    EXPECT_EQ(host.Execute(nullptr, UCM_BOTH, 0), UCR_NO_SECOND_IMAGE);
    UCImageDesc empty = l;
    empty.pixels = nullptr;
    EXPECT_EQ(host.SetSecondImage(kDescLength, &empty), UCR_BAD_ARGUMENT);
  }
  // A layer smaller than the image is refused before anything is written.
  for (auto [w, h] : {std::pair{3, 4}, std::pair{4, 3}}) {
    Image small(w, h, UCPF_GRAY8);
    EXPECT_EQ((FilterRun{kMerge, {0, 100}, &small}.On(src)), UCR_BAD_ARGUMENT);
  }
  // Covers every refused run above, including those through the host, whose descriptor was taken
  // from this same image.
  EXPECT_EQ(src.bytes, before.bytes);
  // Gray and 16-bit images are not taken.
  Image gray(4, 4, UCPF_GRAY8);
  EXPECT_EQ((FilterRun{kMerge, {0, 100}, &layer}.On(gray)), UCR_FORMAT_NOT_ACCEPTED);
}

// --- blur mask ----------------------------------------------------------------------------

TEST(BlurMaskFilter, Weights) {
  std::int16_t w2[3], w5[9];
  UCF_BLURMASK::MakeWeights(2, w2);
  // Radius 2 sums to 3 and radius 5 to 14, so the two-dimensional divisors are 9 and 196.
  EXPECT_EQ(std::vector<int>(w2, w2 + 3), std::vector<int>({1, 1, 1}));
  UCF_BLURMASK::MakeWeights(5, w5);
  EXPECT_EQ(std::vector<int>(w5, w5 + 9), std::vector<int>({1, 1, 2, 2, 2, 2, 2, 1, 1}));
  // Radius 2 averages its 3 x 3 neighbourhood: D = 9, truncated.
  Image src(3, 3, UCPF_RGB24, 0);
  *src.Pixel(1, 1) = 200;
  Image mask(3, 3, UCPF_GRAY8, 255);
  // 200 / 9 truncates to 22 in the centre. The corner gets 22 as well: with edges repeated, its
  // window still meets the bright pixel once. A mask of 255 leaves a 1/256 share to the image, so
  // the centre is 5810 >> 8 = 22 and the corner 5610 >> 8 = 21.
  ASSERT_EQ((FilterRun{kBlurMask, {2, 0, 0, 100}, &mask}.On(src)), 0);
  // (22 * 255 + 200) >> 8 in the centre, (22 * 255 + 0) >> 8 around it.
  EXPECT_EQ(*src.Pixel(1, 1), (22 * 255 + 200) >> 8);
  EXPECT_EQ(*src.Pixel(0, 0), (22 * 255) >> 8);
}

TEST(BlurMaskFilter, MaskMixesBlurAndImage) {
  for (int format : {UCPF_BGR24, UCPF_XRGB32}) {
    Image src(7, 6, format);
    FillNoise(src, 8);
    const Image before = src;
    Image black(7, 6, UCPF_GRAY8, 0);
    Image copy = src;
    // With mask value 0 the mix is (in * 256) >> 8, which returns the input exactly, so whole
    // images can be compared.
    ASSERT_EQ((FilterRun{kBlurMask, {3, 0, 0, 100}, &black}.On(copy)), 0);
    EXPECT_EQ(copy.bytes, src.bytes);

    // A mask of varying values, into a destination and in bands.
    Image mask(7, 6, UCPF_GRAY8);
    FillNoise(mask, 9);
    *mask.Pixel(0, 0) = 255;
    const std::vector<int> blur = ReferenceBlur(src, 3);
    // Radius 3 reaches two rows up and down, so with bands of 2 the blur needs source rows that
    // lie outside the band being written. The result must match the unbanded run.
    for (int band : {0, 2}) {
      Image dst(7, 6, format, 0x5A);
      ASSERT_EQ((FilterRun{kBlurMask, {3, 0, 0, 100}, &mask, UCM_PROCESS, band}.On(src, &dst)), 0);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
          int in[3], out[3];
          Rgb(src, x, y, in);
          Rgb(dst, x, y, out);
          const int m = *mask.Pixel(x, y);
          for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out[c], (blur[(y * 7 + x) * 3 + c] * m + in[c] * (256 - m)) >> 8)
                << format << " band " << band << " " << x << "," << y;
        }
      if (format == UCPF_XRGB32) {
        // In this format byte 0 of each pixel carries no colour, so it keeps the destination's
        // fill and is not copied from the source.
        for (int i = 0; i < 7 * 6; ++i) EXPECT_EQ(dst.bytes[i * 4], 0x5A);
      }
    }
    EXPECT_EQ(src.bytes, before.bytes);
  }
}

// Without a mask the third word selects the blend mode and the fourth the opacity, and the blur
// arrives unscaled, without the 255/256 loss of a full mask. These runs write in place, so the
// filter must blur from original rows even after their neighbours have been overwritten; the
// reference is computed from the untouched src.
TEST(BlurMaskFilter, WithoutMaskBlendsTheBlurIn) {
  Image src(9, 5, UCPF_BGRX32);
  FillNoise(src, 10);
  const std::vector<int> blur = ReferenceBlur(src, 5);
  Image normal = src;
  ASSERT_EQ((FilterRun{kBlurMask, {5, 0, 0, 100}}.On(normal)), 0);
  Image lighten = src;
  ASSERT_EQ((FilterRun{kBlurMask, {5, 0, 6, 100}}.On(lighten)), 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      int in[3], n[3], l[3];
      Rgb(src, x, y, in);
      Rgb(normal, x, y, n);
      Rgb(lighten, x, y, l);
      for (int c = 0; c < 3; ++c) {
        const int b = blur[(y * 9 + x) * 3 + c];
        EXPECT_EQ(n[c], b);
        EXPECT_EQ(l[c], std::max(b, in[c]));
      }
    }
  EXPECT_TRUE(OtherBytesEqual(normal, src));
  Image none = src;
  ASSERT_EQ((FilterRun{kBlurMask, {5, 0, 0, 0}}.On(none)), 0);
  EXPECT_EQ(none.bytes, src.bytes);
}

TEST(BlurMaskFilter, ShortImagesAndEveryRoad) {
  // Two lines under radius 5: only rows 0 and 1 are read.
  Image buffer(4, 4, UCPF_BGR24, 255);
  FillNoise(buffer, 11);
  // Rows 2 and 3 become a bright guard area behind the shortened image. Reading them would raise
  // the blur, and writing them would break the 255 check at the end.
  for (int y = 2; y < 4; ++y) std::fill(buffer.Row(y), buffer.Row(y) + 12, 255);
  Image two(4, 2, UCPF_BGR24);
  std::copy(buffer.bytes.begin(), buffer.bytes.begin() + 24, two.bytes.begin());
  const std::vector<int> blur = ReferenceBlur(two, 5);
  UCImageDesc s = buffer.Desc();
  // Both heights are cut, so the filter sees a two-row image, while the pixel memory still holds
  // four rows of 12 bytes.
  s.height = s.fullHeight = 2;
  const int params[4] = {5, 0, 0, 100};
  {
    UtilFilter host(&s, nullptr, kBlurMask, 16, params);
    ASSERT_EQ(host.Execute(nullptr, UCM_BOTH, 0), 0);
  }
  // The buffer is blue, green, red and the reference red, green, blue, so the index is mirrored
  // inside each pixel: byte 0 compares with entry 2, byte 5 with entry 3.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(buffer.bytes[i], blur[(i / 3) * 3 + (2 - i % 3)]);
  for (int i = 24; i < 48; ++i) EXPECT_EQ(buffer.bytes[i], 255);

  // Band output and pushed strips give the whole result.
  Image src(5, 11, UCPF_RGB24);
  FillNoise(src, 12);
  Image whole = src;
  ASSERT_EQ((FilterRun{kBlurMask, {4, 0, 0, 100}}.On(whole)), 0);
  {
    Image copy = src;
    UCImageDesc cs = copy.Desc();
    Image band(5, 4, UCPF_RGB24);
    std::vector<std::uint8_t> collected;
    Recorder recorder;
    recorder.answer = [&](int event, UtilFilter* host) {
      UCImageDesc* d = host->GetWorkingDestination();
      // The same four-row buffer is offered for each band, so its content has to be collected at
      // the output event before the next band overwrites it.
      if (event == UCFE_NEED_DESTINATION) d->pixels = band.bytes.data();
      if (event == UCFE_OUTPUT_READY)
        collected.insert(collected.end(), d->pixels, d->pixels + d->height * d->stride);
      return 0;
    };
    const int p4[4] = {4, 0, 0, 100};
    UtilFilter host(&cs, nullptr, kBlurMask, 16, p4);
    host.SetUserData(&recorder);
    // Eleven rows in bands of 4 arrive as 4, 4 and 3. The collected bytes match the whole image
    // only if the working destination reports the reduced height for the last band.
    ASSERT_EQ(host.Execute(Recorder::Callback, UCM_BOTH | UCM_BAND_OUTPUT, 4), 0);
    EXPECT_EQ(collected, whole.bytes);
  }
}

TEST(BlurMaskFilter, RefusesAndStops) {
  Image src(4, 10, UCPF_BGR24);
  UCImageDesc s = src.Desc();
  const int one[4] = {1, 0, 0, 100};
  UtilFilter radiusOne(&s, nullptr, kBlurMask, 16, one);
  EXPECT_EQ(radiusOne.GetLastError(), UCR_BAD_ARGUMENT);
  UtilFilter twelve(&s, nullptr, kBlurMask, 12, one + 0);
  EXPECT_EQ(twelve.GetLastError(), UCR_BAD_ARGUMENT);
  Image gray(4, 10, UCPF_GRAY8);
  EXPECT_EQ((FilterRun{kBlurMask, {3, 0, 0, 100}}.On(gray)), UCR_FORMAT_NOT_ACCEPTED);
  Image small(4, 9, UCPF_GRAY8);
  EXPECT_EQ((FilterRun{kBlurMask, {3, 0, 0, 100}, &small}.On(src)), UCR_BAD_ARGUMENT);

  FillNoise(src, 13);
  const Image before = src;
  const int params[4] = {3, 0, 0, 100};
  UtilFilter host(&s, nullptr, kBlurMask, 16, params);
  Recorder recorder;
  recorder.answer = [](int event, UtilFilter*) { return event == UCFE_PROGRESS ? 1 : 0; };
  host.SetUserData(&recorder);
  // A nonzero answer to a progress event ends the run. The first report comes after one row of
  // ten, which is the 10 percent expected next.
  EXPECT_EQ(host.Execute(Recorder::Callback, UCM_BOTH, 0), UCR_STOPPED);
  EXPECT_EQ(recorder.percents, std::vector<int>({10}));
  // Twelve bytes are one row of 4 pixels. Row 0 may already have been written when the stop takes
  // effect; all later rows must be untouched.
  EXPECT_TRUE(std::equal(before.bytes.begin() + 12, before.bytes.end(), src.bytes.begin() + 12));
}

// --- texture ------------------------------------------------------------------------------

TEST(TextureFilter, Curves) {
  std::uint8_t t[256];
  // The first argument is the contrast, the third the pivot. Contrast 0 is the identity, and 100
  // is a step in which the pivot itself belongs to the upper side.
  UCF_TEXTURE::MakeTextureCurve(0, 0, 128, t);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(t[v], v);
  UCF_TEXTURE::MakeTextureCurve(100, 0, 128, t);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(t[v], v >= 128 ? 255 : 0);
  const struct {
    int c, x, v, expected;
  } cases[] = {{-50, 128, 0, 64},   {-50, 128, 255, 192}, {-100, 128, 17, 128},
               {50, 128, 100, 72},  {50, 128, 64, 0},     {50, 128, 200, 255},
               {96, 128, 124, 35},  {95, 128, 122, 10},   {97, 128, 128, 128}};
  // Contrast 50 doubles the distance from the pivot: 100 lies 28 below 128 and lands 56 below, at
  // 72, while 200 would reach 272 and is held at 255. Contrast -50 halves the distance, taking 0
  // to 64, and -100 flattens everything to 128.
  for (const auto& c : cases) {
    UCF_TEXTURE::MakeTextureCurve(c.c, 0, c.x, t);
    EXPECT_EQ(t[c.v], c.expected) << c.c << " " << c.v;
  }
}

TEST(TextureFilter, TileShiftsEveryChannelAndWraps) {
  Image tile(3, 2, UCPF_GRAY8);
  tile.bytes = {0, 100, 255, 37, 200, 128};
  // Band height 1 is the telling case for tile rows: restarting the tile at each band would repeat
  // its row 0 all the way down. Bands of 2 match the tile height and would hide that.
  for (int band : {0, 1, 2}) {
    Image src(7, 5, UCPF_BGRX32);
    FillNoise(src, 14);
    const Image before = src;
    ASSERT_EQ((FilterRun{kTexture, {0, 128, 127}, &tile, UCM_PROCESS, band}.On(src)), 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        // The tile repeats in both directions, so pixel (6, 4) uses tile byte (0, 0). With
        // contrast 0 and a third word of 127 the shift is half the tile byte and never negative:
        // 37 adds 18 and 255 adds 127, with the sum held at 255.
        const int d = tile.bytes[(y % 2) * 3 + x % 3] >> 1;
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(src.Pixel(x, y)[k], std::min(255, before.bytes[y * src.stride + x * 4 + k] + d))
              << band << " " << x << "," << y;
        EXPECT_EQ(src.Pixel(x, y)[3], before.bytes[y * src.stride + x * 4 + 3]);
      }
  }
  // Hard contrast: -64 below the pivot, +64 from it on.
  Image src(6, 2, UCPF_RGB24, 100);
  src.bytes[0] = 10;
  // A third word of 0 lets the shift go both ways. The byte 128 equals the pivot and counts as
  // upper, so 100 becomes 164 there, while 37 takes 100 down to 36.
  ASSERT_EQ((FilterRun{kTexture, {100, 128, 0}, &tile}.On(src)), 0);
  EXPECT_EQ(src.Pixel(0, 0)[0], 0);    // 10 - 64, clamped
  EXPECT_EQ(src.Pixel(0, 0)[1], 36);
  EXPECT_EQ(src.Pixel(2, 0)[0], 164);  // tile byte 255
  EXPECT_EQ(src.Pixel(2, 1)[0], 164);  // tile byte 128
  EXPECT_EQ(src.Pixel(0, 1)[0], 36);   // tile byte 37
}

TEST(TextureFilter, RefusesEmptyTilesAndMissingTiles) {
  Image src(4, 4, UCPF_BGR24);
  // The texture filter cannot run without its tile, unlike the blur mask filter, which then blends
  // the blur in directly.
  EXPECT_EQ((FilterRun{kTexture, {0, 128, 127}}.On(src)), UCR_NO_SECOND_IMAGE);
  UCImageDesc s = src.Desc();
  const int params[3] = {0, 128, 127};
  Image tile(2, 2, UCPF_GRAY8);
  // A tile without columns or rows has no byte to repeat, so it is refused when attached, and the
  // host stays without a second image.
  for (auto [w, h] : {std::pair{0, 2}, std::pair{2, 0}}) {
    UtilFilter host(&s, nullptr, kTexture, 12, params);
    UCImageDesc l = tile.Desc();
    l.width = w;
    l.height = h;
    EXPECT_EQ(host.SetSecondImage(kDescLength, &l), UCR_BAD_ARGUMENT);
    EXPECT_EQ(host.Execute(nullptr, UCM_BOTH, 0), UCR_NO_SECOND_IMAGE);
  }
}

// --- new memory colour --------------------------------------------------------------------

TEST(NewMemoryColour, HueTableAroundZero) {
  // Index 360 is the same hue as index 0, so the table has 361 entries and both ends must agree.
  std::uint8_t t[361];
  UCF_NEWMEMC::MakeHueTable(0, 0, t);
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[360], 255);
  // Membership falls over 50 degrees on either side of the range, with truncation: one degree away
  // gives 49 * 255 / 50 = 249, 49 degrees away gives 5, and 50 gives 0.
  for (int i = 1; i < 50; ++i) {
    EXPECT_EQ(t[i], (50 - i) * 255 / 50) << i;
    EXPECT_EQ(t[360 - i], (50 - i) * 255 / 50) << 360 - i;
  }
  for (int i = 50; i <= 310; ++i) EXPECT_EQ(t[i], 0) << i;

  // A range that wraps past 360, and overlapping ramps take the larger value.
  UCF_NEWMEMC::MakeHueTable(350, 20, t);
  // A first hue larger than the last means the range runs through 360, here from 350 up and on to
  // 20.
  for (int i : {350, 355, 359, 360, 0, 10, 20}) EXPECT_EQ(t[i], 255) << i;
  EXPECT_EQ(t[21], 49 * 255 / 50);
  EXPECT_EQ(t[349], 49 * 255 / 50);
  EXPECT_EQ(t[301], 255 / 50);
  EXPECT_EQ(t[300], 0);
  UCF_NEWMEMC::MakeHueTable(100, 120, t);
  EXPECT_EQ(t[50], 0);
  EXPECT_EQ(t[75], 25 * 255 / 50);
  EXPECT_EQ(t[110], 255);
  EXPECT_EQ(t[169], 255 / 50);
  EXPECT_EQ(t[0], 0);
}

TEST(NewMemoryColour, PercentTable) {
  std::uint8_t t[101];
  UCF_NEWMEMC::MakePercentTable(30, 60, t);
  EXPECT_EQ(t[9], 0);
  EXPECT_EQ(t[10], 0);
  // The percent ramps are 20 wide. The rising side truncates the membership and the falling side
  // truncates the loss, so halfway up is 127 but halfway down is 128, and the steps next to the
  // range are 242 and 243.
  EXPECT_EQ(t[20], 127);
  EXPECT_EQ(t[29], 242);
  for (int i = 30; i <= 60; ++i) EXPECT_EQ(t[i], 255);
  EXPECT_EQ(t[61], 255 - 255 / 20);
  EXPECT_EQ(t[70], 255 - 10 * 255 / 20);
  EXPECT_EQ(t[80], 0);
  EXPECT_EQ(t[100], 0);
  // Range ends from the caller's block may be anything.
  UCF_NEWMEMC::MakePercentTable(INT_MIN, INT_MAX, t);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(t[i], 255);
  // Reversed ends mean an empty range here, whereas a reversed hue range wraps. With such extreme
  // ends, adding or subtracting the ramp width does not fit in an int, so the builders must not
  // rely on that sum.
  UCF_NEWMEMC::MakePercentTable(INT_MAX, INT_MIN, t);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(t[i], 0);
  std::uint8_t h[361];
  UCF_NEWMEMC::MakeHueTable(INT_MIN, INT_MAX, h);
  for (int i = 0; i <= 360; ++i) EXPECT_EQ(h[i], 255);
}

namespace {

// Word 4 on: hue shift, saturation change, value change, hue, saturation and value ranges.
std::vector<int> Memc(int hue, int sat, int val, int h0, int h1, int s0 = 0, int s1 = 100,
                      int v0 = 0, int v1 = 100) {
  // Thirteen words in all. The default saturation and value ranges span 0 to 100, which leaves the
  // hue range as the only restriction.
  return {0, 0, 0, 0, hue, sat, val, h0, h1, s0, s1, v0, v1};
}

std::vector<std::uint8_t> Pixels(const Image& img) { return img.bytes; }

}  // namespace

TEST(NewMemoryColour, PixelExamples) {
  const struct {
    std::vector<int> params;
    std::vector<std::uint8_t> in, out;
  } cases[] = {
      // Black has no saturation and stays black; no division by zero.
      {Memc(0, 50, 50, 0, 360), {0, 0, 0}, {0, 0, 0}},
      // Red turned by 120 degrees at full membership.
      {Memc(120, 0, 0, 0, 0), {255, 0, 0}, {0, 255, 0}},
      // Gray counts as hue 0 with saturation 0.
      {Memc(0, 100, 0, 0, 0, 0, 10), {128, 128, 128}, {128, 0, 0}},
      {Memc(0, 100, 0, 0, 0, 30, 100), {128, 128, 128}, {128, 128, 128}},
      // Taking the saturation away moves towards the middle of the extremes.
      {Memc(0, -100, 0, 0, 360), {200, 100, 100}, {150, 150, 150}},
      // Raising the value pulls every channel towards the largest.
      {Memc(0, 0, 100, 0, 360), {200, 100, 100}, {200, 200, 200}},
      // Outside the hue range nothing changes.
      {Memc(0, 0, 100, 100, 140), {200, 100, 100}, {200, 100, 100}},
  };
  // In the saturation case the extremes 200 and 100 meet at 150. In the last case the input has
  // hue 0, which is 100 degrees from the range start and beyond the 50 degree ramp, so its
  // membership is 0.
  for (const auto& c : cases) {
    Image img(1, 1, UCPF_RGB24);
    img.bytes = c.in;
    ASSERT_EQ((FilterRun{kNewMemoryColour, c.params}.On(img)), 0);
    EXPECT_EQ(Pixels(img), c.out) << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]);
  }
}

TEST(NewMemoryColour, CorrectPixelsMatchesTheFilter) {
  const std::vector<int> params = Memc(-40, 30, -20, 300, 40, 10, 90, 20, 100);
  Image src(16, 16, UCPF_BGRX32);
  FillNoise(src, 15);
  Image dst(16, 16, UCPF_BGRX32, 0x77);
  ASSERT_EQ((FilterRun{kNewMemoryColour, params}.On(src, &dst)), 0);
  UCImageDesc s = src.Desc();
  UtilFilter host(&s, nullptr, kNewMemoryColour, static_cast<int>(params.size() * 4), params.data());
  ASSERT_EQ(host.GetLastError(), 0);
  UCFilter* filter = host.GetFilter();
  // Execute is not called on this host, so the prepare command has to be sent by hand before
  // CorrectPixels can be used.
  ASSERT_EQ(filter->Command(UCC_PREPARE, 0), 0);
  std::vector<std::uint8_t> packed;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int rgb[3];
      Rgb(src, x, y, rgb);
      packed.insert(packed.end(), {std::uint8_t(rgb[0]), std::uint8_t(rgb[1]), std::uint8_t(rgb[2])});
    }
  // The count is in pixels, 16 * 16, not bytes. The samples are packed as red, green, blue
  // although the image itself is BGRX.
  filter->CorrectPixels(packed.data(), 256);
  int changed = 0;
  for (int i = 0; i < 256; ++i) {
    int out[3], in[3];
    Rgb(dst, i % 16, i / 16, out);
    Rgb(src, i % 16, i / 16, in);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], packed[i * 3 + c]) << i;
    changed += out[0] != in[0] || out[1] != in[1] || out[2] != in[2];
    EXPECT_EQ(dst.bytes[i * 4 + 3], 0x77);
  }
  // Keeps the comparison meaningful: two paths that both left the pixels alone would agree as
  // well.
  EXPECT_GT(changed, 50);
}

TEST(NewMemoryColour, RefusesAndStops) {
  Image src(3, 4, UCPF_BGR24);
  // Three zero changes are refused as a bad argument, not run as a filter without effect.
  EXPECT_EQ((FilterRun{kNewMemoryColour, Memc(0, 0, 0, 0, 360)}.On(src)), UCR_BAD_ARGUMENT);
  // The hue shift is 10 here, so the refusal comes from the block length and not from the rule
  // about zero changes.
  EXPECT_EQ((FilterRun{kNewMemoryColour, {0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 100, 0}}.On(src)),
            UCR_BAD_ARGUMENT);  // one word short
  Image gray(3, 4, UCPF_GRAY8);
  EXPECT_EQ((FilterRun{kNewMemoryColour, Memc(10, 0, 0, 0, 360)}.On(gray)), UCR_FORMAT_NOT_ACCEPTED);

  FillNoise(src, 16);
  const Image before = src;
  const std::vector<int> params = Memc(90, 0, 0, 0, 360);
  UCImageDesc s = src.Desc();
  UtilFilter host(&s, nullptr, kNewMemoryColour, static_cast<int>(params.size() * 4), params.data());
  Recorder recorder;
  recorder.answer = [](int event, UtilFilter*) { return event == UCFE_PROGRESS ? 1 : 0; };
  host.SetUserData(&recorder);
  EXPECT_EQ(host.Execute(Recorder::Callback, UCM_BOTH, 0), UCR_STOPPED);
  EXPECT_EQ(recorder.percents, std::vector<int>({25}));
  // Nine bytes are one row of 3 pixels, and one row of four is the 25 percent reported. The
  // finished row keeps its new colours after the stop, so an in-place run that is stopped leaves a
  // partly changed image.
  EXPECT_NE(std::vector<std::uint8_t>(src.bytes.begin(), src.bytes.begin() + 9),
            std::vector<std::uint8_t>(before.bytes.begin(), before.bytes.begin() + 9));
  EXPECT_TRUE(std::equal(before.bytes.begin() + 9, before.bytes.end(), src.bytes.begin() + 9));
}

// --- CMM ----------------------------------------------------------------------------------

TEST(CmmFilter, WritesNothing) {
  for (int format : {UCPF_BGR24, UCPF_RGB48}) {
    Image src(3, 3, format);
    FillNoise(src, 17);
    const Image before = src;
    Image dst(3, 3, format, 0x33);
    // Success is reported with an empty parameter block, yet the destination keeps its fill: the
    // source is not even copied across. The 48-bit format is accepted here as well.
    ASSERT_EQ((FilterRun{kCmm, {}}.On(src, &dst)), 0);
    EXPECT_EQ(src.bytes, before.bytes);
    EXPECT_EQ(dst.bytes, std::vector<std::uint8_t>(dst.bytes.size(), 0x33));
  }
  Image gray(3, 3, UCPF_GRAY8);
  EXPECT_EQ((FilterRun{kCmm, {}}.On(gray)), UCR_FORMAT_NOT_ACCEPTED);
}
