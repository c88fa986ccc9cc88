// The decoder's blue-green-red order gives the bytes of its red-green-blue order with the first
// and third of each pixel exchanged, and every answer, size and row count the same: for the
// codec's own streams (three and four components, every sampling), the reference library's
// (restart intervals, other layouts, CMYK), direct colours and damaged data. The suite runs
// under every ZUF_CPU level, so the plain, SSE2 and AVX2 roads are each held to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageProcessing/JpegDecoder.h"
#include "tests/imaging/JpegGoldenCases.h"
#include "tests/imaging/JpegOrderedDecode.h"

namespace {

using jpeggolden::Bytes;
using jpegorder::Decode;
using jpegorder::Run;

void ExpectSwappedOrder(const std::string& name, const Bytes& stream, std::size_t chunkSize,
                        int outSize = 307200) {
  const Run rgb = Decode(stream, JpegPixelOrder::kRgb, chunkSize, outSize);
  const Run bgr = Decode(stream, JpegPixelOrder::kBgr, chunkSize, outSize);
  ASSERT_EQ(rgb.answers, bgr.answers) << name;
  ASSERT_EQ(rgb.bytes.size(), bgr.bytes.size()) << name;
  if (rgb.bytes.empty()) return;
  ASSERT_TRUE(rgb.components == 3 || rgb.components == 4) << name;
  Bytes swapped = rgb.bytes;
  for (std::size_t i = 0; i + 2 < swapped.size(); i += static_cast<std::size_t>(rgb.components))
    std::swap(swapped[i], swapped[i + 2]);
  EXPECT_TRUE(swapped == bgr.bytes) << name;
}

TEST(JpegPixelOrder, OwnStreamsInEveryLayout) {
  for (const jpeggolden::EncodeCase& c : jpeggolden::EncodeCases()) {
    if (c.dstSize != 400000 || c.bandRows != 32) continue;
    std::vector<int> answers;
    const Bytes s = jpeggolden::EncodeStream(c, answers);
    ExpectSwappedOrder(jpeggolden::Name(c), s, 5000);
  }
}

TEST(JpegPixelOrder, ChunksOutputRowsDirectColoursAndDamage) {
  std::vector<int> answers;
  const Bytes eff = jpeggolden::EncodeStream({61, 35, 2, 90, true, jpeggolden::Kind::kPhoto}, answers);
  const Bytes jpeg = jpeggolden::EncodeStream({61, 35, 0, 90, false, jpeggolden::Kind::kBars}, answers);
  for (const Bytes* s : {&eff, &jpeg}) {
    ExpectSwappedOrder("chunk1", *s, 1);
    ExpectSwappedOrder("chunk7 one MCU row out", *s, 7, 16 * 61 * 4);
    ExpectSwappedOrder("direct", jpeggolden::WithDirectSegment(*s), 333);
    ExpectSwappedOrder("damaged", jpeggolden::Damaged(*s, 900, 97, 0x5A), 5000);
  }
}

TEST(JpegPixelOrder, ReferenceLibraryStreams) {
  const std::string folder = std::string(ZUF_TEST_DATA) + "/imaging/jpegcodec";
  for (const std::string& name : jpeggolden::ReferenceStreamNames()) {
    const Bytes s = jpeggolden::ReadFile(folder + "/" + name);
    ASSERT_FALSE(s.empty()) << name;
    ExpectSwappedOrder(name, s, 5000);
    ExpectSwappedOrder(name + " chunk13", s, 13, 60000);
    ExpectSwappedOrder(name + " direct", jpeggolden::WithDirectApp0(s), 5000);
  }
}

}  // namespace
