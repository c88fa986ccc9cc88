// These checksums pin the blur's exact output, bit for bit: they were taken from the direct
// (tap by tap) implementation and must not change when the filter is made faster. Every road
// through the host (whole, banded, band output, strip-fed, pushed strips) must give the same
// samples as the whole in-place run whose checksum is pinned.
#include "FilterTestSupport.h"

#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

using namespace filtertest;

namespace {

constexpr int kGauss = 13;
// The order matters: position f here selects hashes[f] in each golden row, so reordering the list
// would compare every format with another one's checksum.
constexpr int kFormats[5] = {UCPF_GRAY8, UCPF_RGB24, UCPF_BGR24, UCPF_BGRX32, UCPF_XRGB32};
// Each row gets three more bytes than its pixels need, so a road that takes the row length for the
// stride goes wrong from the second row on.
constexpr int kExtraStride = 3;

// The xor comes before the multiplication, which is what makes this the 1a variant. The product is
// meant to wrap modulo 2^64, as unsigned arithmetic does. Every byte counts, padding and unused
// bytes included, so a stray write outside the samples changes the hash too.
std::uint64_t Fnv1a64(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

// Noise with a saturated block and a black block, so the sums reach their largest values and
// the edges see both extremes. The row padding holds noise too and must stay untouched.
Image Picture(int width, int height, int format) {
  // The content depends on size and format but not on radius, so all radii of one size start from
  // the same picture. Any change to the seed, the stride or the two blocks below invalidates every
  // pinned hash.
  Image image(width, height, format, 0, kExtraStride);
  FillNoise(image, static_cast<unsigned>(width * 7919 + height * 104729 + format));
  const int bpp = image.BytesPerPixel();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.Row(y) + x * bpp;
      // For 64x48 the white block covers columns 0 to 20 and rows 0 to 23, and the black one
      // columns 48 to 63 and rows 32 to 47. Tiny pictures may get neither: at 1x1, (1 + 1) / 3 is
      // 0 and 1 - 1 / 4 is 1, so the single pixel stays noise. At 2x2 only the top left pixel
      // turns white.
      if (x < (width + 1) / 3 && y < (height + 1) / 2) std::fill(p, p + bpp, 255);
      if (x >= width - width / 4 && y >= height - height / 3) std::fill(p, p + bpp, 0);
    }
  return image;
}

// The red, green and blue (or gray) samples of every pixel, without unused bytes and padding:
// what every road must agree on.
std::vector<std::uint8_t> Samples(const std::vector<std::uint8_t>& bytes, int width, int height,
                                  int stride, int format) {
  // The stride is a parameter because the roads return their rows with the stride of their own
  // band buffer rather than that of the picture.
  int spp = 0, bps = 0, r = 0, g = 0, b = 0, u = 0;
  DecodePixelFormat(format, &spp, &bps);
  PixelSampleIndexes(format, &r, &g, &b, &u);
  std::vector<std::uint8_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Multiplying x by the sample count gives a byte offset only because all formats used here
      // have one-byte samples. A 16-bit format would need the sample size as well.
      const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(y) * stride + x * spp;
      if (spp == 1) {
        out.push_back(p[0]);
      } else {
        // Samples are gathered by colour rather than by position, so the result is red, green,
        // blue for every colour layout.
        out.push_back(p[r]);
        out.push_back(p[g]);
        out.push_back(p[b]);
      }
    }
  return out;
}

std::vector<std::uint8_t> Samples(const Image& image) {
  return Samples(image.bytes, image.width, image.height, image.stride, image.format);
}

// A null dst blurs src in place, which is why src is not const. The filter's code is returned
// unchecked, so the same helper serves the golden runs and the tests that expect a refusal.
int Blur(Image& src, Image* dst, int radius, unsigned mode, int bandLines) {
  const int params[2] = {radius, 0};
  return ExecuteFilter(src, dst, {kGauss, 8, params}, mode, bandLines);
}

// Band output: the host asks for a band buffer on event 6 and hands every band out on event 32.
std::vector<std::uint8_t> BandOutput(const Image& picture, int radius, int band) {
  // The buffer is never taller than the picture: a band of 5 on a picture 3 rows high gets 3
  // lines. It starts as 0x5a, so lines the filter fails to write do not pass for black.
  Image bandBuffer(picture.width, std::min(band, picture.height), picture.format, 0x5a,
                   kExtraStride);
  const int params[2] = {radius, 0};
  const RoadOutput output = RunBandOutput(picture, bandBuffer, {kGauss, 8, params}, band);
  EXPECT_EQ(output.result, 0);
  // The collected rows keep the band buffer's stride, so that is the one to walk them with. Its
  // padding and unused bytes do not come from the picture, hence the comparison by samples.
  return Samples(output.bytes, picture.width, picture.height, bandBuffer.stride, picture.format);
}

// Strip-fed: every source piece comes from the callback.
std::vector<std::uint8_t> StripFed(const Image& picture, int radius, int band) {
  // Unlike the band output buffer, this one keeps its full height even when the picture has fewer
  // rows, so a 1x1 picture is run with a buffer of 4 lines.
  Image bandBuffer(picture.width, band, picture.format, 0, kExtraStride);
  const int params[2] = {radius, 0};
  const RoadOutput output = RunStripFed(picture, bandBuffer, {kGauss, 8, params}, band);
  EXPECT_EQ(output.result, 0);
  return Samples(output.bytes, picture.width, picture.height, bandBuffer.stride, picture.format);
}

// Pushed strips: the first holds the band and the overlap, the last ones may hold no source.
std::vector<std::uint8_t> Pushed(const Image& picture, int radius, int band) {
  // The output starts at zero instead of as a copy of the picture, so a row that no strip delivers
  // shows up as black samples.
  Image out(picture.width, picture.height, picture.format, 0, kExtraStride);
  const int params[2] = {radius, 0};
  const PushedRun run = RunPushedStrips(picture, out, {kGauss, 8, params}, band);
  EXPECT_EQ(run.begin, 0);
  // The overlap is the number of rows a band needs from below itself, and radius - 1 is pinned as
  // part of the contract with the caller. With 17 rows, radius 10 and band 6 the first strip takes
  // 6 + 9 = 15 rows, which leaves 2 for all the later ones.
  EXPECT_EQ(run.overlap, radius - 1);
  // Each strip's result is checked on its own, and a failure prints the strip number times the
  // band height, the output row where that band starts.
  for (std::size_t i = 0; i < run.strips.size(); ++i)
    EXPECT_EQ(run.strips[i], 0) << static_cast<int>(i) * band;
  EXPECT_EQ(run.end, 0);
  return Samples(out);
}

// One pinned case: a size, a radius and a checksum per format. The size and the radius together
// are the key by which a row is looked up.
struct Golden {
  int width, height, radius;
  std::uint64_t hashes[5];  // by kFormats
};

// FNV-1a-64 of the whole buffer (rows with padding) after the in-place blur of Picture().
const Golden kGolden[] = {
    {1, 1, 2, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 3, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 4, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 5, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 6, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 10, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 18, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 19, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 29, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 30, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 50, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 99, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 100, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 118, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {1, 1, 119, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
    {2, 2, 2, {0x16e655418296c24cull, 0xa11b50f2a1e7206eull, 0xa9caf88e40d3a6ddull, 0x41f66fc515e8f42aull, 0xd5b684fa3826661aull}},
    {2, 2, 3, {0xb10181ae7aa7427bull, 0x7c80027ada72add0ull, 0x44523b8b8e49e488ull, 0x558af269f03d9229ull, 0x7f74a39c848355a2ull}},
    {2, 2, 4, {0x50859f01e0d47fc1ull, 0x59be2c1886e5b2a8ull, 0xd952b48894790f65ull, 0x2cf42f9b0c9f621eull, 0x706b27d7dac5a354ull}},
    {2, 2, 5, {0x7f17dbaab112c2f1ull, 0xb4ae85ea2e7c28e2ull, 0x518db6e4c4a28f7bull, 0x14cb498c3165dceaull, 0x87c862f2b88312b2ull}},
    {2, 2, 6, {0x3a3bcd73136edf84ull, 0x3bc102d075883cf8ull, 0xd78973467fb816deull, 0xab36bd6ffdec330cull, 0xbd71e1f10887a723ull}},
    {2, 2, 10, {0x0e2db47309e100d2ull, 0x87c63a512890a600ull, 0xd80c0828d42f7c77ull, 0x64e1ad3cf5e3786aull, 0x96eb5ebbdc8bbfaeull}},
    {2, 2, 18, {0x9e0becb0ba0a5675ull, 0x1ae98b2fe63161beull, 0x07b4c36d51045238ull, 0x2a69d3b03e4099f3ull, 0x04d7ac546879b198ull}},
    {2, 2, 19, {0x9e0becb0ba0a5675ull, 0xea695d90ee0f4931ull, 0x07b4c36d51045238ull, 0xa5aa78de7d71c950ull, 0x04d7ac546879b198ull}},
    {2, 2, 29, {0x08af526df56bc5ceull, 0x2b146cc7d8888540ull, 0x54346926adafc600ull, 0x046af0fbd2f0a8a5ull, 0xf41e4f83da0d7230ull}},
    {2, 2, 30, {0x08af526df56bc5ceull, 0xb75619ec0303b3a8ull, 0x5cc2e77d4bf25858ull, 0x0ce64328182fdbe8ull, 0xda58a17625bd3c69ull}},
    {2, 2, 50, {0x81dfc87514aba8dfull, 0x9d3b4e05e650692aull, 0xf3ccb6fff32557c9ull, 0xb6872d5e43072d0full, 0xe2bbce8d08506c40ull}},
    {2, 2, 99, {0x7f03e0da72572748ull, 0x205876e816cda66eull, 0xa56e4da5729076afull, 0x54f04457d48349d7ull, 0x4781064eb9ff7cd8ull}},
    {2, 2, 100, {0x7f03e0da72572748ull, 0x205876e816cda66eull, 0xa56e4da5729076afull, 0x54f04457d48349d7ull, 0x4781064eb9ff7cd8ull}},
    {2, 2, 118, {0x7f03e0da72572748ull, 0x208cef5fbfe46964ull, 0x79760548798a2050ull, 0xb5fbe10c39170d86ull, 0x1742d0125229474cull}},
    {2, 2, 119, {0x7f03e0da72572748ull, 0x1fa6be065aa06f1cull, 0x79760548798a2050ull, 0xb5fbe10c39170d86ull, 0x1742d0125229474cull}},
    {3, 17, 2, {0x5008a9dadb052684ull, 0x3957645a7e5f787cull, 0xbf709e245acb9603ull, 0xe623ab4556ad9a9eull, 0xc7e55d37d0f5c82full}},
    {3, 17, 3, {0x1c5799c9b74f2a89ull, 0x3027c954c1a329c4ull, 0x4d522d89cee877dcull, 0x787307e41904d59full, 0x7f4ecfb7a6d02654ull}},
    {3, 17, 4, {0x6ed99b4386ae107cull, 0x127d2b69728f9b12ull, 0x7ed9286531c9e176ull, 0x598e64fd8bfc8eebull, 0xe81223a67017b879ull}},
    {3, 17, 5, {0x54aa020941867192ull, 0xae5daba0954ed5aeull, 0xe47a90cfb390dad6ull, 0xe1af4be529abfce1ull, 0x8b733257fd26e4d1ull}},
    {3, 17, 6, {0xff8997cd0ae8162bull, 0x3f6250dc3e22ae72ull, 0x679832f4a8ba3cc1ull, 0x4b143399d48b2a82ull, 0x441d06674a49b0fdull}},
    {3, 17, 10, {0x7cc58a95db0d19e2ull, 0x396d04ac897576f5ull, 0xb5b97d59d3b07749ull, 0x542ced7cfcf5b4baull, 0x83b890611c730e59ull}},
    {3, 17, 18, {0xb3f73ba83917ab7eull, 0x95c4f59a6e501d32ull, 0x4ea1bf82d5ed392full, 0x0bf240ae0ffb6f34ull, 0x1adea13f80267f16ull}},
    {3, 17, 19, {0x8dc007b325b27731ull, 0x41966efee4bb4a89ull, 0x341762f4dc18cf85ull, 0x2d2643002db0db8eull, 0xf24213a17398a731ull}},
    {3, 17, 29, {0x1fb2b41614306f2eull, 0xe8746350b9bfef7eull, 0x9be64723e6b5b0dbull, 0x01372381ec1ff369ull, 0x6a92eff5e2bd6108ull}},
    {3, 17, 30, {0x7686c4d2131fdc47ull, 0xf060e0bfb2a02560ull, 0x979f0cee3de7ed5full, 0x6c7d0deec6d5426cull, 0xaab685ea7d33a715ull}},
    {3, 17, 50, {0xeee58859d4c6a0d8ull, 0xa7f63431fc0acdedull, 0x4d123f1e064077b9ull, 0xf5ba391ca3931112ull, 0x4b04ae20016c7dcfull}},
    {3, 17, 99, {0xccc38431c39713a8ull, 0x8ba0e3ea2295e743ull, 0xd5899c5498c7fd11ull, 0x6a95054e33a8ae4bull, 0x77714de43ea1b1a3ull}},
    {3, 17, 100, {0xefd6e18df29d86bfull, 0x9299fc5360b70329ull, 0x18041a912254632aull, 0x77abc92b4ed6e291ull, 0x2349f834f3561d1cull}},
    {3, 17, 118, {0x443cc4d9ccb9362full, 0x855c8d0b6c0ff4c5ull, 0x3f4613db76fd6805ull, 0xf773415a1063f3f1ull, 0x4d8404d50bd34f47ull}},
    {3, 17, 119, {0x420c6278c00eeb8bull, 0xec1b46ffea319c56ull, 0xfc817e562a6ddf70ull, 0xe7dba4307f8e65a6ull, 0x4d8514b4a4983521ull}},
    {17, 3, 2, {0x02363967856165d7ull, 0xbd04fc9120500b2bull, 0x7b2b86db83160174ull, 0x4d24b4ae899214afull, 0x53614543f21dc97eull}},
    {17, 3, 3, {0xd20c34c4a2ba66d5ull, 0xee578af560db876full, 0xde28a36a989f475cull, 0x3fdfc92dc49d5072ull, 0x55fb2bce08868ebfull}},
    {17, 3, 4, {0xe1110572da07218bull, 0xff514b46835fc6c6ull, 0x6105b6215b83bafbull, 0x7ea19fe0ebd13078ull, 0x70850fb0c5cef606ull}},
    {17, 3, 5, {0xd7a6bd1f0b0db442ull, 0x412e8fa8e266d28dull, 0x6d73f5a3a62710b1ull, 0x2db1bbfee8394c4full, 0x24ab8c7df793f459ull}},
    {17, 3, 6, {0xae832fb2228d6858ull, 0xc23a77a1aa022f4bull, 0x313a4b11f8005b5aull, 0xbeb062f4033083deull, 0xb6b07a5e225271cdull}},
    {17, 3, 10, {0xfb2eeecd1b5e180bull, 0xceabc063e52dc63full, 0xc3f9d1781b06274cull, 0x15a4d55d8259ec0cull, 0x0bc3d1cf56c729e6ull}},
    {17, 3, 18, {0xc7ceb3d304eba42bull, 0x7346305a182748d6ull, 0x4b8d6daadd5274a1ull, 0x1bb0bb2029532356ull, 0x468c9cece0e2ce94ull}},
    {17, 3, 19, {0x9840cef4d44360ebull, 0x3ef0c28913b4a7f5ull, 0x9544bd559d89b054ull, 0xec0cf9cbc7872e83ull, 0x265fa8224964b153ull}},
    {17, 3, 29, {0x2ad72a4c53a5e378ull, 0x83fd126c18371d32ull, 0x7446001d71d6e3b7ull, 0x95a261722f0217afull, 0x6dd5ddeb3013ec02ull}},
    {17, 3, 30, {0x7f9a8f12ee5bbba0ull, 0x39d2755e3fe12cf6ull, 0xb8c66ab00c000b21ull, 0xddc6b89054a1d97cull, 0xcf6b1433dac5b6e9ull}},
    {17, 3, 50, {0x441869c07a11c919ull, 0x2c1361858b7297f3ull, 0xef3993c767d28037ull, 0xb0b480d5bf868bb4ull, 0x14b7b3b6afda2d14ull}},
    {17, 3, 99, {0xc88acd1cfe3bede7ull, 0x58dd983b5479f909ull, 0xf189e29f53d4db2bull, 0x8aff2a225e67f486ull, 0xd06b36eaf97a404aull}},
    {17, 3, 100, {0x1967d7d211cddc67ull, 0x93e3b8675e4f5180ull, 0x9937df03d22c96a9ull, 0x65c76dfbbcf217e0ull, 0xc67a4a5d705ed54aull}},
    {17, 3, 118, {0x91d80168ddb9a4d1ull, 0x7fb485f4f51870c0ull, 0x357745de1eed53b9ull, 0xcfd3f8f696a5d31aull, 0xcbbad99c4841dc39ull}},
    {17, 3, 119, {0x6586109be0c37a2dull, 0xff9e6e0376511679ull, 0xec6bdbfa9a761e43ull, 0x8c67d0572f07a7b0ull, 0xd45b451911b19bb7ull}},
    {64, 48, 2, {0x1176c84597b17f2cull, 0xb69b3ab0bca7715dull, 0x8b6af4db299a2ce0ull, 0x7b5076e2c842297dull, 0x864a225cc4c07138ull}},
    {64, 48, 3, {0xd8b7770b4cdcbdd4ull, 0x3e41c75b744aebabull, 0x2caca5a8dab44fc4ull, 0xd84cb80b556a92b2ull, 0x79d78c1abe689e8full}},
    {64, 48, 4, {0x0a608d09397aa2a1ull, 0x9aa43d89d99f9ab6ull, 0xb0f2636b9eac0a89ull, 0x470d18215068fa9eull, 0x7a47b5ed3c9ea962ull}},
    {64, 48, 5, {0xb7bc8e5b0f23755dull, 0x7232dbadc5be2712ull, 0x885ccf8a33b09ddaull, 0x3f5eda182ea2ff69ull, 0x198d8c743f529d01ull}},
    {64, 48, 6, {0x411a5946fc57fba8ull, 0xc5402fb70bb46922ull, 0x58a60fa8aad30863ull, 0x3e7b419f4d98a5faull, 0x564d0601c502dedaull}},
    {64, 48, 10, {0xcc6901c2722eba06ull, 0x039436e2e718c94cull, 0xb3999d1a10b6c62full, 0x8ef797c227d2abd4ull, 0xe99eb7f5a11b2c90ull}},
    {64, 48, 18, {0x935ddc7387172484ull, 0xd3dcd229a61df195ull, 0xf40f82767bf9e1acull, 0x7e555458197f8ce9ull, 0xc27852b767f8b88cull}},
    {64, 48, 19, {0x994e149c992576a8ull, 0xb75ff666f3173dd0ull, 0x606c19626c72bcf4ull, 0x1330bdcc8081d35eull, 0x528f424b701fd208ull}},
    {64, 48, 29, {0x4b9d29fb6034b0c7ull, 0x5e9db0e54e945b16ull, 0xffdde8c1532ee371ull, 0x0e4e546b6acd2254ull, 0x9dc909eb7f8c8b3eull}},
    {64, 48, 30, {0x025ab5987e426f0eull, 0x61778c90bf63cf1aull, 0xbb1079c3b764cc45ull, 0x18f35ec9990c14bfull, 0xd78f3744c7e3c8a4ull}},
    {64, 48, 50, {0xb28a19047b0910e4ull, 0x5ff1b3354b63e076ull, 0xe6b94b5a24d33e2dull, 0x39f33f6704d730bdull, 0x24bbaf679005ae7aull}},
    {64, 48, 99, {0x2023815f1d3147b1ull, 0xfb7fc47574f01573ull, 0x9f6287c54d127df3ull, 0x6a3a142d7e9ca7bbull, 0xb6489a467b59b92aull}},
    {64, 48, 100, {0x075d914b7cf96844ull, 0x4a574c333a7efc79ull, 0xf90c611319c33b3cull, 0xcdf97dcabe5ab447ull, 0xf79bfe3f17286aa6ull}},
    {64, 48, 118, {0x7d69daf9379fd76aull, 0x59be2aca989c9592ull, 0x7b15bf8f72c7cfe2ull, 0xed9bdd658a582df8ull, 0x09499e8d5cdbb572ull}},
    {64, 48, 119, {0xdc5a3c9ba68184fdull, 0x593e4bfa5ffbcb62ull, 0xd2a092ba854b2c64ull, 0xfd270cd779c3749eull, 0xa92ac4c2ccf562f4ull}},
    {301, 203, 2, {0x506fe6bf2fd4a5feull, 0x7f6982c4b352e2b8ull, 0x2c1b21c63ab651a8ull, 0x2c66f0936c396861ull, 0xd404b62ee449703bull}},
    {301, 203, 3, {0xb7970c32d55b4ef3ull, 0x193ec62c1b36a706ull, 0xf5e05b6a2c7cc2f8ull, 0xe5339c5c810d91fdull, 0xfb73d0dd75982da0ull}},
    {301, 203, 5, {0x630031a9b6489d2full, 0x6287d6472b519656ull, 0x99649491cae996aaull, 0xf42307cab5a052a1ull, 0x15efde291779e453ull}},
    {301, 203, 6, {0x8f165d88f6d1b42dull, 0x6056a064c40982a5ull, 0x2c5573057c44642full, 0x87821d3ac8e1f7e5ull, 0xd22980db1ceeb1d0ull}},
    {301, 203, 10, {0x576be2842a8c8adbull, 0x7529924c0c8c09a9ull, 0x36608adff4f62090ull, 0x286cf3971592c732ull, 0xe5a4df56bcb4a600ull}},
    {301, 203, 30, {0xc4990f49227053c4ull, 0x1f1134e041f7488bull, 0xde9b026bf900a9afull, 0x066f232e049d2b09ull, 0x815ec991945ed1e9ull}},
    {2, 3, 119, {0xa163a522f48681b0ull, 0xdd6a1167bcbda322ull, 0x20af34ecd240c2a0ull, 0x1d473158b994308eull, 0xf9edd9eed778f2e7ull}},
    {2, 3, 300, {0x2958faf4a17ddd22ull, 0xd2049bbb8cf78bc9ull, 0x616e7d9e5807b55bull, 0x060e777d0fa6c577ull, 0x99ea5d4de0d9d39aull}},
    {2, 3, 1000, {0x2958faf4a17ddd22ull, 0xd11b0592392eb34dull, 0x058d313cdc16ed81ull, 0x2d4bff784caaa737ull, 0xcf431cde9f117010ull}},
    {1, 1, 1000, {0x16ae68f042ca10b7ull, 0x91fdc972fe2c6d7bull, 0x11f280b983095c1dull, 0xde92e518383f5801ull, 0x936d6fea984a2126ull}},
};

// A plain scan, which is enough for a table of this length. Null means that no row is pinned for
// the case; the caller reports this as a failure and does not skip it.
const Golden* Find(int width, int height, int radius) {
  for (const Golden& g : kGolden)
    if (g.width == width && g.height == height && g.radius == radius) return &g;
  return nullptr;
}

// Blurs one picture in place in each format, compares the hash with the pinned one and, with
// allRoads, holds every other road to that same in-place result. The ASSERTs leave only this
// function, so after a failed run the remaining formats are skipped but the calling test goes on
// with its next case.
void CheckCase(int width, int height, int radius, bool allRoads) {
  const Golden* golden = Find(width, height, radius);
  std::string line = "{" + std::to_string(width) + ", " + std::to_string(height) + ", " +
                     std::to_string(radius) + ", {";
  // A case without a pinned row starts out as failed, so a new size or radius cannot pass
  // unnoticed. Its hashes are still computed for the message at the end.
  bool same = golden != nullptr;
  for (int f = 0; f < 5; ++f) {
    const int format = kFormats[f];
    const Image picture = Picture(width, height, format);
    // The blur overwrites its input, so it works on a copy. The untouched picture is needed again
    // as the source of each road below.
    Image inPlace = picture;
    ASSERT_EQ(Blur(inPlace, nullptr, radius, UCM_BOTH, 0), 0) << format;
    const std::uint64_t hash = Fnv1a64(inPlace.bytes);
    char text[32];
    // The fixed width of 16 digits keeps leading zeros, so the text has the form of the table's
    // own entries. With prefix and suffix it takes 21 characters and the terminator, well inside
    // the 32.
    std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", hash);
    line += std::string(f ? ", " : "") + text;
    // The missing-row case is left out here, since there is no pinned value to name; it is caught
    // by the check after the loop. A mismatch does not stop the loop, so one run shows all the
    // formats that changed.
    if (golden && golden->hashes[f] != hash) {
      same = false;
      ADD_FAILURE() << width << "x" << height << " radius " << radius << " format " << format;
    }
    if (!allRoads) continue;
    // The roads are compared with this run and not with the table, so if the blur itself changes
    // they still tell whether they agree with each other.
    const std::vector<std::uint8_t> expected = Samples(inPlace);
    const std::string what = std::to_string(width) + "x" + std::to_string(height) + " r" +
                             std::to_string(radius) + " f" + std::to_string(format);
    {
      // Into a destination that starts as a copy, so untouched bytes agree as well.
      Image src = picture, dst = picture;
      ASSERT_EQ(Blur(src, &dst, radius, UCM_BOTH, 0), 0) << what;
      EXPECT_EQ(dst.bytes, inPlace.bytes) << what;
      // With a separate destination the source must come back unchanged, padding included.
      EXPECT_EQ(src.bytes, picture.bytes) << what;
    }
    // In place, a band's lower neighbours are still original but its upper ones are already
    // blurred. The result equals the whole run only if the filter keeps the original data it needs
    // across bands. A band of 1 makes that happen at every row, and 7 does not divide most of the
    // heights, so the last band is short.
    for (int band : {1, 7}) {
      Image banded = picture;
      ASSERT_EQ(Blur(banded, nullptr, radius, UCM_PROCESS, band), 0) << what;
      EXPECT_EQ(banded.bytes, inPlace.bytes) << what << " band " << band;
    }
    // These three roads fill buffers of their own, so only samples are compared. The band heights
    // 5, 4 and 6 differ from each other and from those above, which puts the seams on different
    // rows.
    EXPECT_EQ(BandOutput(picture, radius, 5), expected) << what;
    EXPECT_EQ(StripFed(picture, radius, 4), expected) << what;
    EXPECT_EQ(Pushed(picture, radius, 6), expected) << what;
  }
  line += "}},";
  // The message is the complete table row for this case with the hashes just computed. It is
  // printed only on failure, whether the row is missing or differs.
  EXPECT_TRUE(same) << "golden row: " << line;
}

}  // namespace

TEST(SuperGaussianGolden, SmallPicturesEveryRadiusEveryRoad) {
  // Most of these sizes are smaller than most of the radii, so the blur reaches past both edges at
  // once. The flat and the tall picture make that happen in one direction more than in the other.
  const int sizes[][2] = {{1, 1}, {2, 2}, {3, 17}, {17, 3}, {64, 48}};
  for (const auto& size : sizes)
    for (int radius : {2, 3, 4, 5, 6, 10, 18, 19, 29, 30, 50, 99, 100, 118, 119})
      CheckCase(size[0], size[1], radius, true);
}

TEST(SuperGaussianGolden, LargerPicture) {
  // Radius 30 is only compared with its hash; the other roads are run up to 10. Radius 4 has no
  // pinned row at this size, so adding it here needs a table row first.
  for (int radius : {2, 3, 5, 6, 10, 30}) CheckCase(301, 203, radius, radius <= 10);
}

TEST(SuperGaussianGolden, RadiiPastTheDoubledSums) {
  // Above 118 the horizontal sums need 64 bits.
  for (int radius : {119, 300, 1000}) CheckCase(2, 3, radius, radius == 119);
  // A single pixel has only itself to be averaged with, so its pinned hashes are the same as for
  // radius 2.
  CheckCase(1, 1, 1000, false);
}

TEST(SuperGaussianGolden, SaturatedStaysSaturated) {
  for (int format : kFormats)
    for (int radius : {118, 119, 500}) {
      Image flat(5, 4, format, 255, kExtraStride);
      ASSERT_EQ(Blur(flat, nullptr, radius, UCM_BOTH, 0), 0);
      // White gives the largest sums there are, so an overflow would show as a dark sample and a
      // scale slightly too low as 254.
      for (std::uint8_t v : Samples(flat)) ASSERT_EQ(v, 255) << format << " r" << radius;
    }
}

TEST(SuperGaussianGolden, Limits) {
  Image gray(4, 3, UCPF_GRAY8);
  // The smallest radius accepted is 2.
  EXPECT_EQ(Blur(gray, nullptr, 1, UCM_BOTH, 0), UCR_BAD_ARGUMENT);
  // The vertical sums are 32-bit: 255 times the tap sum must fit, which holds up to 6487.
  EXPECT_EQ(Blur(gray, nullptr, 6488, UCM_BOTH, 0), UCR_BAD_ARGUMENT);
  const int params[2] = {6487, 0};
  UCImageDesc s = gray.Desc();
  // The largest radius is only constructed, not run: the limit is enforced when the host is built,
  // so a zero error code is enough to show that 6487 is accepted. The null destination descriptor
  // stands for in-place use.
  UtilFilter host(&s, nullptr, kGauss, 8, params);
  EXPECT_EQ(host.GetLastError(), 0);
  for (int format : {UCPF_GRAY16, UCPF_RGB48}) {
    Image wide(4, 3, format);
    // The radius is valid here, so the refusal can only be about the 16-bit samples, and it has a
    // code of its own, distinct from that of a bad radius.
    EXPECT_EQ(Blur(wide, nullptr, 3, UCM_BOTH, 0), UCR_FORMAT_NOT_ACCEPTED) << format;
  }
}
