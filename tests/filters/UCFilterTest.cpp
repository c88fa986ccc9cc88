/*
 * Checks how pixel formats are decoded into layouts, and runs filter 0, which complements samples,
 * through the UtilFilter host. The runs cover work in place, a separate destination, bands in
 * memory and bands handed out through the callback. A further test drives the analysis pass by
 * hand, from BeginAnalysis through AnalyzeStrip to EndAnalysis, to see the histogram the base
 * class gathers.
 */
#include "FilterTestSupport.h"

#include "filters/UCFilter.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace filtertest;

namespace {

// Runs filter 0 over the whole image. A null dst means in place; an error from constructing the
// host is returned without calling Execute.
int RunInverse(Image& src, Image* dst) {
  UCImageDesc s = src.Desc();
  UCImageDesc d;
  if (dst) d = dst->Desc();
  UtilFilter host(&s, dst ? &d : nullptr, 0, 0, nullptr);
  if (host.GetLastError()) return host.GetLastError();
  return host.Execute(nullptr, UCM_BOTH, 0);
}

}  // namespace

TEST(PixelFormats, DecodeAndLayouts) {
  struct Row {
    int format, spp, bps, red, green, blue, unused;
  };
  // Channel columns are sample indexes within a pixel, and unused is -1 where all samples carry
  // data. Gray formats name sample 0 for all three colours.
  const Row rows[] = {{1, 1, 1, 0, 0, 0, -1}, {2, 3, 1, 0, 1, 2, -1}, {4, 3, 1, 2, 1, 0, -1},
                      {8, 4, 1, 2, 1, 0, 3},  {16, 4, 1, 1, 2, 3, 0}, {32, 1, 2, 0, 0, 0, -1},
                      {64, 3, 2, 0, 1, 2, -1}};
  std::uint8_t buffer[64] = {};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "format " << r.format);
    int spp = -1, bps = -1;
    EXPECT_EQ(DecodePixelFormat(r.format, &spp, &bps), 0);
    EXPECT_EQ(spp, r.spp);
    EXPECT_EQ(bps, r.bps);
    UCImageDesc d;
    d.format = r.format;
    d.width = 2;
    d.height = 1;
    // Sixteen bytes hold a row of the widest format: two pixels of 3 * 2 bytes need 12.
    d.stride = 16;
    d.pixels = buffer;
    UCPixelLayout l;
    ASSERT_EQ(BuildPixelLayout(&d, &l), 0);
    EXPECT_EQ(l.bytesPerPixel, r.spp * r.bps);
    EXPECT_EQ(l.red, r.red);
    EXPECT_EQ(l.green, r.green);
    EXPECT_EQ(l.blue, r.blue);
    EXPECT_EQ(l.unused, r.unused);
    // Sample pointers advance by the sample size in bytes: for format 64 the last one is buffer +
    // 2 * 2.
    EXPECT_EQ(l.sample[r.spp - 1], buffer + (r.spp - 1) * r.bps);
  }
  // Both start at 9 so that the zeros below prove the failing call writes its outputs.
  int spp = 9, bps = 9;
  EXPECT_EQ(DecodePixelFormat(3, &spp, &bps), UCR_UNSUPPORTED);
  EXPECT_EQ(spp, 0);
  EXPECT_EQ(bps, 0);
  UCPixelLayout l;
  EXPECT_EQ(BuildPixelLayout(nullptr, &l), UCR_NULL_DESCRIPTOR);
  UCImageDesc bad;
  bad.format = 3;
  EXPECT_EQ(BuildPixelLayout(&bad, &l), UCR_UNSUPPORTED);
  // The descriptor holds a pointer: it is larger than the 88 bytes of 32-bit builds.
  EXPECT_GE(sizeof(UCImageDesc), 88u);
}

TEST(InverseFilter, ComplementsEverySample) {
  Image gray(3, 1, UCPF_GRAY8);
  gray.bytes = {0, 1, 255};
  ASSERT_EQ(RunInverse(gray, nullptr), 0);
  EXPECT_EQ(gray.bytes, std::vector<std::uint8_t>({255, 254, 0}));

  Image bgrx(2, 1, UCPF_BGRX32);
  // The unused fourth byte is complemented with the others: 4 becomes 251 and 253 becomes 2.
  bgrx.bytes = {1, 2, 3, 4, 250, 251, 252, 253};
  ASSERT_EQ(RunInverse(bgrx, nullptr), 0);
  EXPECT_EQ(bgrx.bytes, std::vector<std::uint8_t>({254, 253, 252, 251, 5, 4, 3, 2}));

  Image wide(2, 1, UCPF_GRAY16);
  const std::uint16_t values[2] = {0, 1000};
  // The 16-bit samples are copied in and out with memcpy, which needs no alignment of the byte
  // buffer. The complement is taken over the full sample: 65535 - 1000 = 64535.
  std::memcpy(wide.bytes.data(), values, 4);
  Image out(2, 1, UCPF_GRAY16);
  ASSERT_EQ(RunInverse(wide, &out), 0);
  std::uint16_t got[2];
  std::memcpy(got, out.bytes.data(), 4);
  EXPECT_EQ(got[0], 65535);
  EXPECT_EQ(got[1], 64535);
}

TEST(InverseFilter, DestinationOfAnotherFormatIsLeftAlone) {
  Image src(2, 2, UCPF_RGB24, 10);
  Image dst(2, 2, UCPF_BGR24, 77);
  // A format mismatch is not reported as an error: the run returns 0 and writes nothing.
  EXPECT_EQ(RunInverse(src, &dst), 0);
  for (auto b : dst.bytes) EXPECT_EQ(b, 77);
  // A destination too small for the source is refused instead of overrun.
  Image small(1, 2, UCPF_RGB24, 77);
  EXPECT_EQ(RunInverse(src, &small), UCR_BAD_ARGUMENT);
}

TEST(InverseFilter, InfoAndBaseAnswers) {
  Image src(2, 2, UCPF_GRAY8);
  UCImageDesc s = src.Desc();
  UtilFilter host(&s, nullptr, 0, 0, nullptr);
  const UCFilterInfo& info = host.GetState()->info;
  EXPECT_STREQ(info.name, "Inverse FILTER");
  // 127 is the sum of the seven format bits 1, 2, 4, 8, 16, 32 and 64, so each format is accepted.
  EXPECT_EQ(info.formatMask, 127);
  EXPECT_EQ(info.overlapLines, 0);
  EXPECT_EQ(info.memoryEstimate, 3072);
  EXPECT_EQ(info.memoryEstimate2, 3072);
  UCFilter* filter = host.GetFilter();
  EXPECT_EQ(filter->Command(0, 0), UCR_UNKNOWN_COMMAND);
  EXPECT_EQ(filter->Command(16, 0), UCR_UNKNOWN_COMMAND);
  // Filled with non-zero values so that the checks below show the refused call clearing both
  // fields.
  UCAnalysisData data{5, &data};
  EXPECT_EQ(host.GetAnalysisData(reinterpret_cast<std::intptr_t>(&data)), UCR_UNSUPPORTED);
  EXPECT_EQ(data.length, 0);
  EXPECT_EQ(data.data, nullptr);
  EXPECT_EQ(host.SetSecondImage(88, nullptr), UCR_UNSUPPORTED);

  // Without a host, each of these codes is refused with UCR_NO_HOST, even 99; the hosted filter
  // above answers UCR_UNKNOWN_COMMAND to codes it does not know.
  UCFilter orphan(nullptr);
  for (int code : {1, 8, 10, 15, 99}) EXPECT_EQ(orphan.Command(code, 0), UCR_NO_HOST);
}

TEST(InverseFilter, HistogramCountsEachChannel) {
  Image src(2, 1, UCPF_BGR24);
  src.bytes = {10, 20, 30, 10, 20, 30};
  UCImageDesc s = src.Desc();
  // The base class with an analysis pass, as the analysing filters build on it.
  const UCFilterEntry entry{0, 0x20287, CreateFilter<UCFilter>, "INVS"};
  UtilFilter host(&s, nullptr, entry, 0, nullptr);
  int left = 0;
  ASSERT_EQ(host.BeginAnalysis(&left), 0);
  ASSERT_EQ(host.AnalyzeStrip(&s, &left), 0);
  const auto* counts = reinterpret_cast<const std::uint32_t*>(host.GetWorkBuffer(UCWB_HISTOGRAM));
  ASSERT_NE(counts, nullptr);
  // The counters are three runs of 256 in the order red, green, blue, whatever the byte order in
  // memory. The first byte of a BGR pixel, 10, is therefore counted at 512 + 10.
  EXPECT_EQ(counts[30], 2u);        // red
  EXPECT_EQ(counts[256 + 20], 2u);  // green
  EXPECT_EQ(counts[512 + 10], 2u);  // blue
  std::uint32_t total = 0;
  for (int i = 0; i < 768; ++i) total += counts[i];
  // Two pixels of three channels give six counts, so no other counter was touched.
  EXPECT_EQ(total, 6u);
  EXPECT_EQ(host.EndAnalysis(), 0);
  // EndAnalysis releases the histogram, so the counts must be read before it.
  EXPECT_EQ(host.GetWorkBuffer(UCWB_HISTOGRAM), nullptr);
}

TEST(InverseFilter, BandedRunsGiveTheWholeResult) {
  Image whole(5, 13, UCPF_BGR24);
  FillNoise(whole, 3);
  Image expected = whole;
  for (auto& b : expected.bytes) b = static_cast<std::uint8_t>(~b);

  // Bands in memory, in place.
  Image inPlace = whole;
  UCImageDesc s = inPlace.Desc();
  {
    UtilFilter host(&s, nullptr, 0, 0, nullptr);
    // Thirteen lines in bands of 4 end with a band of a single line.
    ASSERT_EQ(host.Execute(nullptr, UCM_PROCESS, 4), 0);
  }
  EXPECT_EQ(inPlace.bytes, expected.bytes);

  // Band output into a 4-line buffer, collected by the callback.
  Image src = whole;
  s = src.Desc();
  Image band(5, 4, UCPF_BGR24);
  UCImageDesc b = band.Desc();
  std::vector<std::uint8_t> collected;
  Recorder recorder;
  // The lines are copied out during the event because the next band is written into the same
  // 4-line buffer. The working descriptor gives the height of the current band, which is 1 for the
  // last.
  recorder.answer = [&](int event, UtilFilter* host) {
    if (event == UCFE_OUTPUT_READY) {
      const UCImageDesc* d = host->GetWorkingDestination();
      collected.insert(collected.end(), d->pixels, d->pixels + d->height * d->stride);
    }
    return 0;
  };
  UtilFilter host(&s, &b, 0, 0, nullptr);
  host.SetUserData(&recorder);
  ASSERT_EQ(host.Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 4), 0);
  EXPECT_EQ(collected, expected.bytes);
}
