#include "FilterTestSupport.h"

#include "filters/UCF_LVX.h"
#include "filters/UCLvxBlock.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace filtertest;

namespace {

constexpr int kLvx = 11;

// A gray ramp: column x holds (x, x, x), so Y = x.
Image Ramp(int width, int height, int format = UCPF_RGB24) {
  Image image(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetRgb(image, x, y, {x % 256, x % 256, x % 256});
  return image;
}

// A 32-bit word of the block as a caller reads it: by byte offset, little-endian.
std::int32_t Word(const void* block, int offset) {
  const auto* p = static_cast<const std::uint8_t*>(block) + offset;
  return static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 |
                                   static_cast<std::uint32_t>(p[3]) << 24);
}

struct Host {
  explicit Host(Image& image) : desc(image.Desc()) {
    host = std::make_unique<UtilFilter>(&desc, nullptr, kLvx, 56, params);
  }
  UCImageDesc desc;
  int params[14] = {};
  std::unique_ptr<UtilFilter> host;
};

const std::uint8_t* BlockOf(UtilFilter& host) {
  UCAnalysisData data;
  if (host.GetAnalysisData(reinterpret_cast<std::intptr_t>(&data)) != UCR_SUCCESS) return nullptr;
  EXPECT_EQ(data.length, 16028);
  return static_cast<const std::uint8_t*>(data.data);
}

}  // namespace

TEST(LvxAnalysis, InfoAndParameterLength) {
  Image image = Ramp(8, 8);
  UCImageDesc desc = image.Desc();
  int params[14] = {};
  UtilFilter host(&desc, nullptr, kLvx, 56, params);
  EXPECT_EQ(host.GetLastError(), UCR_SUCCESS);
  const UCFilterInfo& info = host.GetState()->info;
  EXPECT_STREQ(info.name, "Lumivex FILTER");
  EXPECT_EQ(info.classValue, 1);
  EXPECT_EQ(info.sampleSizes, 1);
  EXPECT_EQ(info.formatMask, 30);
  EXPECT_EQ(info.overlapLines, 4);
  EXPECT_EQ(info.memoryEstimate, 0);
  EXPECT_EQ(GetFilterFlags(kLvx), 0x90581u);

  UtilFilter wrongLength(&desc, nullptr, kLvx, 52, params);
  EXPECT_EQ(wrongLength.GetLastError(), UCR_BAD_ARGUMENT);
  UtilFilter none(&desc, nullptr, kLvx, 0, nullptr);
  EXPECT_EQ(none.GetLastError(), UCR_BAD_ARGUMENT);

  // Only the four 8-bit colour formats are accepted.
  Image gray(8, 8, UCPF_GRAY8);
  UCImageDesc grayDesc = gray.Desc();
  UtilFilter grayHost(&grayDesc, nullptr, kLvx, 56, params);
  EXPECT_EQ(grayHost.Execute(nullptr, UCM_ANALYZE, 0), UCR_FORMAT_NOT_ACCEPTED);
}

TEST(LvxAnalysis, UniformGrayFailsWithTheFailedFlag) {
  Image image(64, 64, UCPF_BGRX32, 128);
  Host h(image);
  EXPECT_EQ(h.host->Execute(nullptr, UCM_ANALYZE, 0), UCR_STATISTIC_FAILED);
  const std::uint8_t* block = h.host->GetWorkBuffer(UCWB_ANALYSIS);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Word(block, 15000), 1);
  EXPECT_EQ(Word(block, 4096), 64 * 63);  // the samples were taken (last line skipped)
  UCAnalysisData data;
  EXPECT_EQ(h.host->GetAnalysisData(reinterpret_cast<std::intptr_t>(&data)), UCR_NO_ANALYSIS_DATA);

  // A run of both passes stops before processing.
  Image dst(64, 64, UCPF_BGRX32, 7);
  UCImageDesc s = image.Desc(), d = dst.Desc();
  int params[14] = {};
  UtilFilter both(&s, &d, kLvx, 56, params);
  EXPECT_EQ(both.Execute(nullptr, UCM_BOTH, 0), UCR_STATISTIC_FAILED);
  for (std::uint8_t v : dst.bytes) ASSERT_EQ(v, 7);
}

TEST(LvxAnalysis, GridStepAndSize) {
  const struct {
    int w, h, step, gw, gh, portrait;
  } cases[] = {
      {1500, 800, 1, 1500, 800, 0},   {2500, 1200, 2, 1250, 600, 0}, {800, 1500, 1, 800, 1500, 1},
      {999, 40000, 1, 999, 40000, 1}, {3000, 3000, 4, 750, 750, 1},  {10, 10, 1, 10, 10, 1},
  };
  for (const auto& c : cases) {
    const LvxGrid grid = UCF_LVX::SetupGrid(c.w, c.h, c.w * 3);
    EXPECT_EQ(grid.step, c.step) << c.w << "x" << c.h;
    EXPECT_EQ(grid.width, c.gw);
    EXPECT_EQ(grid.height, c.gh);
    EXPECT_EQ(grid.portrait, c.portrait);
  }
  const LvxGrid grid = UCF_LVX::SetupGrid(1500, 800, 4500);
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(grid.x[i], 300 * i);
    EXPECT_EQ(grid.y[i], 160 * i);
  }
  EXPECT_EQ(grid.centreColumn, 750);
  EXPECT_EQ(grid.centreRow, 400);
}

TEST(LvxAnalysis, ZonesOfTheGrid) {
  // 100 x 100: bands at 0, 20, 40, 60, 80, 100; centre at 50.
  const LvxGrid grid = UCF_LVX::SetupGrid(100, 100, 300);
  const struct {
    int f, g, zone;
  } cases[] = {
      {30, 70, 1},  {50, 70, 2},  {70, 70, 3},  // last row band
      {30, 50, 4},  {50, 50, 5},  {70, 50, 6},  // middle
      {30, 30, 8},  {50, 30, 7},  {70, 30, 9},  // first row band
      {30, 39, 8},  {30, 60, 1},  {39, 50, 4},  {40, 50, 5},  {60, 50, 6},
      {20, 50, 10}, {80, 50, 11}, {50, 20, 13}, {49, 20, 12},  // band edges are border
      {0, 99, 10},  {99, 99, 11}, {0, 0, 12},   {99, 0, 13},
  };
  for (const auto& c : cases) EXPECT_EQ(UCF_LVX::Zone(grid, c.f, c.g), c.zone) << c.f << "," << c.g;
}

TEST(LvxAnalysis, SamplesAreClassified) {
  Image image(4, 3, UCPF_RGB24);
  const RgbPixel rows[3][4] = {
      {{255, 255, 255}, {0, 0, 0}, {200, 200, 200}, {0, 200, 0}},
      {{30, 100, 220}, {150, 150, 140}, {230, 60, 50}, {220, 180, 160}},
      {{0, 200, 0}, {0, 200, 0}, {0, 200, 0}, {0, 200, 0}},  // the last line is not visited
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) SetRgb(image, x, y, rows[y][x]);
  Host h(image);
  int left = 0;
  ASSERT_EQ(h.host->BeginAnalysis(&left), UCR_SUCCESS);
  UCImageDesc strip = image.Desc();
  ASSERT_EQ(h.host->AnalyzeStrip(&strip, &left), UCR_SUCCESS);
  const auto* c = reinterpret_cast<const std::uint32_t*>(h.host->GetWorkBuffer(UCWB_HISTOGRAM));
  ASSERT_NE(c, nullptr);

  EXPECT_EQ(c[LVXC_SAMPLES], 6u);  // white and black are not counted
  EXPECT_EQ(c[LVXC_SKIN], 2u);     // the gray 200 is skin (hue -1), as is (220,180,160)
  EXPECT_EQ(c[LVXC_GREEN], 1u);
  EXPECT_EQ(c[LVXC_SKY], 1u);
  EXPECT_EQ(c[LVXC_RED], 1u);
  EXPECT_EQ(c[LVXC_GRAY_BRIGHT], 1u);  // only (150,150,140); the skin gray is not near-gray
  EXPECT_EQ(c[LVXC_SATURATED], 2u);    // sky and red; pure green has saturation 256
  EXPECT_EQ(c[LVXC_EDGE], 4u);
  for (int y : {200, 118, 92, 148, 109, 189}) EXPECT_EQ(c[LVXC_HIST_Y + y], 1u) << y;
  EXPECT_EQ(c[LVXC_HIST_Y + 256 + 200], 1u);      // red of the gray
  EXPECT_EQ(c[LVXC_HIST_SKIN + 200], 1u);         // Y of the gray in the skin histogram
  EXPECT_EQ(c[LVXC_HIST_GREEN + 512 + 200], 1u);  // green channel of the green sample
  EXPECT_EQ(c[LVXC_HIST_SKY + 118], 0u);
  EXPECT_EQ(c[LVXC_HIST_SKY + 92], 1u);
  EXPECT_EQ(c[LVXC_HIST_GRAY + (150 + 150 + 140) / 3], 1u);
  EXPECT_EQ(c[LVXC_HIST_GRAY + 768 + 140], 1u);
  EXPECT_EQ(c[LVXC_HIST_SATURATION + 194], 1u);
  EXPECT_EQ(c[LVXC_HIST_SATURATION + 200], 1u);
  for (int e : {82, 15, 56, 39}) EXPECT_EQ(c[LVXC_HIST_EDGE + e], 1u) << e;
  for (int hue : {120, 217, 60, 3, 19}) EXPECT_EQ(c[LVXC_HIST_HUE + hue], 1u) << hue;
  // A 4 x 3 grid has no central area: line 0 lies before the centre row, line 1 after it.
  EXPECT_EQ(c[LVXC_ZONES], 6u);
  EXPECT_EQ(c[LVXC_ZONES + 10], 2u);
  EXPECT_EQ(c[LVXC_ZONES + 11], 2u);
  EXPECT_EQ(c[LVXC_ZONES + 13], 2u);
  EXPECT_EQ(c[LVXC_ZONES + 12], 0u);
  EXPECT_EQ(c[LVXC_HIST_ZONE + 256 * 13 + 118], 1u);
}

TEST(LvxAnalysis, OneLineStripsAddNothing) {
  Image image = Ramp(200, 20);
  Host h(image);
  int left = 0;
  ASSERT_EQ(h.host->BeginAnalysis(&left), UCR_SUCCESS);
  for (int y = 0; y < 20; ++y) {
    UCImageDesc strip = image.Desc();
    strip.pixels = image.Row(y);
    strip.height = 1;
    ASSERT_EQ(h.host->AnalyzeStrip(&strip, &left), UCR_SUCCESS);
  }
  const auto* c = reinterpret_cast<const std::uint32_t*>(h.host->GetWorkBuffer(UCWB_HISTOGRAM));
  EXPECT_EQ(c[LVXC_SAMPLES], 0u);
  EXPECT_EQ(h.host->EndAnalysis(), UCR_STATISTIC_FAILED);
}

TEST(LvxAnalysis, StepTwoSamplesEveryOtherLineAndPixel) {
  // 2,000 x 1,002: d = 2. Columns alternate between a usable gray and white, so only the even
  // columns give samples; lines 0 to 1,000 are visited (1,001 is the strip's last) and the even
  // ones sampled.
  Image image(2000, 1002, UCPF_BGR24);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int v = x % 2 ? 255 : 20 + (x / 2) % 200;
      SetRgb(image, x, y, {v, v, v});
    }
  Host h(image);
  int left = 0;
  ASSERT_EQ(h.host->BeginAnalysis(&left), UCR_SUCCESS);
  UCImageDesc strip = image.Desc();
  ASSERT_EQ(h.host->AnalyzeStrip(&strip, &left), UCR_SUCCESS);
  const auto* c = reinterpret_cast<const std::uint32_t*>(h.host->GetWorkBuffer(UCWB_HISTOGRAM));
  EXPECT_EQ(c[LVXC_SAMPLES], 1000u * 501u);
}

TEST(LvxAnalysis, StatisticsOfAGrayRamp) {
  // 256 x 65 ramp: Y = x; x = 0 and 255 are not counted, the last line is skipped.
  Image image = Ramp(256, 65);
  Host h(image);
  ASSERT_EQ(h.host->Execute(nullptr, UCM_ANALYZE, 0), UCR_SUCCESS);
  const std::uint8_t* block = BlockOf(*h.host);
  ASSERT_NE(block, nullptr);
  const auto S = [block](int word) { return Word(block, 14608 + 4 * word); };
  EXPECT_EQ(Word(block, 4096), 254 * 64);
  EXPECT_EQ(Word(block, 15000), 0);
  EXPECT_EQ(S(LVXS_BLACK), 0);
  EXPECT_EQ(S(LVXS_WHITE), 254);
  for (int ch = 1; ch <= 3; ++ch) {
    EXPECT_EQ(S(LVXS_BLACK + ch), 0);
    EXPECT_EQ(S(LVXS_WHITE + ch), 254);
  }
  EXPECT_EQ(S(LVXS_MEAN_Y), 127);
  EXPECT_EQ(S(LVXS_SPREAD), 73);
  // No near-gray samples: the channel means become the mean Y, the near-gray means 0.
  for (int ch = 1; ch <= 3; ++ch) {
    EXPECT_EQ(S(LVXS_MEAN_Y + ch), 127);
    EXPECT_EQ(S(LVXS_GRAY_MEAN + ch), 0);
  }
  const int zoneMeans[13] = {76, 127, 178, 76, 127, 178, 127, 76, 178, 48, 206, 51, 203};
  for (int k = 0; k < 13; ++k) EXPECT_EQ(S(LVXS_ZONE_MEANS + k), zoneMeans[k]) << "zone " << k + 1;
  // Landscape key: the darkest of zones 4, 5, 6 (76); zones 1, 4, 8 weigh 3, zones 2, 5, 7
  // weigh 2 (51 below twice a fifth of the range), borders 10 and 12 weigh 1.
  EXPECT_EQ(S(LVXS_SUBJECT), 90);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(S(LVXS_SKIN + ch), 191);  // x = 129..254 are skin (gray, red at least 129)
    EXPECT_EQ(S(LVXS_GREEN + ch), 0);
  }
  EXPECT_EQ(S(LVXS_EDGE_SHARE), 0);
  EXPECT_EQ(S(LVXS_EDGE_STRENGTH), 0);
  EXPECT_EQ(S(LVXS_SATURATION), 0);

  // Histograms and their reduced form.
  EXPECT_EQ(Word(block, 4 * 100), 64);             // Y bin 100
  EXPECT_EQ(Word(block, 1024 + 4 * 0), 0);         // R bin 0
  EXPECT_EQ(Word(block, 10508 + 4 * 50), 64);      // Y bin 100 reduced
  EXPECT_EQ(Word(block, 10508 + 512 + 4 * 0), 0);  // R bin 0 reduced
  EXPECT_EQ(Word(block, 14604), 64);               // min(16,256 div 50, largest reduced bin)
}

TEST(LvxAnalysis, DefaultsWrittenIntoTheBlock) {
  Image image = Ramp(256, 65, UCPF_XRGB32);
  Host h(image);
  ASSERT_EQ(h.host->Execute(nullptr, UCM_ANALYZE, 0), UCR_SUCCESS);
  const std::uint8_t* block = BlockOf(*h.host);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Word(block, 4100), 0);    // stored main curves unused
  EXPECT_EQ(Word(block, 10248), 1);   // switches enabled
  EXPECT_EQ(Word(block, 10436), 12);  // sharpening radius
  EXPECT_EQ(Word(block, 10440), 1);   // sparse kernels
  EXPECT_EQ(Word(block, 10504), 0);
  EXPECT_EQ(Word(block, 14956), 0);
  const int switches[16] = {1, 1, 5, 0, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Word(block, 10252 + 4 * i), switches[i]) << i;
  const int tuning[31] = {0,   255, 500, 200, 128, 4, 4,  0, 55, 192, 27, 0,   9,   32,  124, 0,
                          219, 191, 184, 0,   192, 0, 20, 0, 8,  -16, 0,  120, 200, 100, 100};
  for (int i = 0; i < 31; ++i) EXPECT_EQ(Word(block, 14832 + 4 * i), tuning[i]) << i;
  // The main curves of the default correction rise over the whole range.
  const std::uint8_t* red = block + 4104 + 256;
  for (int i = 1; i < 256; ++i) EXPECT_GE(red[i], red[i - 1]) << i;
  EXPECT_LE(red[0], 5);
  EXPECT_GE(red[255], 250);
  // The summary's black point is the ramp's black level.
  EXPECT_EQ(Word(block, 10316), 0);
}

TEST(LvxAnalysis, LongThinImageSumsPastThirtyTwoBits) {
  // 999 x 24,000 pixels give d = 1 and about 24 million samples of Y 190..253: the sum of Y
  // passes 2^32. The strips are fed one by one from a single 200-line buffer.
  const int width = 999, height = 24000, lines = 200;
  Image strip(width, lines, UCPF_BGR24);
  long long rowSum = 0;
  for (int x = 0; x < width; ++x) rowSum += 190 + x % 64;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = 190 + x % 64;
      SetRgb(strip, x, y, {v, v, v});
    }
  UCImageDesc source = strip.Desc();
  source.height = source.fullHeight = height;
  int params[14] = {};
  UtilFilter host(&source, nullptr, kLvx, 56, params);
  int left = 0;
  ASSERT_EQ(host.BeginAnalysis(&left), UCR_SUCCESS);
  UCImageDesc piece = strip.Desc();
  while (left > 0) ASSERT_EQ(host.AnalyzeStrip(&piece, &left), UCR_SUCCESS);
  ASSERT_EQ(host.EndAnalysis(), UCR_SUCCESS);
  const std::uint8_t* block = BlockOf(host);
  ASSERT_NE(block, nullptr);
  const long long samples = static_cast<long long>(height / lines) * (lines - 1) * width;
  EXPECT_EQ(Word(block, 4096), samples);
  EXPECT_GT(samples * 190, 1LL << 32);
  EXPECT_EQ(Word(block, 14608 + 4 * LVXS_MEAN_Y), rowSum / width);
}

TEST(LvxAnalysis, SetAndGetAnalysisData) {
  Image image = Ramp(256, 65);
  Host h(image);
  UCAnalysisData data;
  EXPECT_EQ(h.host->GetAnalysisData(reinterpret_cast<std::intptr_t>(&data)), UCR_NO_ANALYSIS_DATA);
  ASSERT_EQ(h.host->Execute(nullptr, UCM_ANALYZE, 0), UCR_SUCCESS);
  ASSERT_EQ(h.host->GetAnalysisData(reinterpret_cast<std::intptr_t>(&data)), UCR_SUCCESS);
  std::vector<std::uint8_t> saved(static_cast<const std::uint8_t*>(data.data),
                                  static_cast<const std::uint8_t*>(data.data) + data.length);

  // Refused blocks leave the present one in place.
  const auto set = [&](std::vector<std::uint8_t>& bytes, int length) {
    UCAnalysisData pair{length, bytes.data()};
    return h.host->SetAnalysisData(reinterpret_cast<std::intptr_t>(&pair));
  };
  std::vector<std::uint8_t> edited = saved;
  EXPECT_EQ(set(edited, 16027), UCR_BAD_ARGUMENT);
  UCAnalysisData null{16028, nullptr};
  EXPECT_EQ(h.host->SetAnalysisData(reinterpret_cast<std::intptr_t>(&null)), UCR_BAD_ARGUMENT);
  const struct {
    int offset, value;
    bool accepted;
  } edits[] = {
      {10256, 12, false}, {10256, -1, false}, {10256, 254, false}, {10256, 255, true},
      {10256, 0, true},   {10256, 11, true},  {10260, 6, false},   {10260, -1, false},
      {10260, 0, true},   {10260, 5, true},
  };
  for (const auto& e : edits) {
    edited = saved;
    std::memcpy(edited.data() + e.offset, &e.value, 4);
    EXPECT_EQ(set(edited, 16028), e.accepted ? UCR_SUCCESS : UCR_BAD_ARGUMENT)
        << e.offset << " = " << e.value;
    const std::uint8_t* now = BlockOf(*h.host);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(Word(now, e.offset), e.accepted ? e.value : Word(saved.data(), e.offset));
    ASSERT_EQ(set(saved, 16028), UCR_SUCCESS);
  }

  // Handing back the block itself keeps its bytes.
  ASSERT_EQ(h.host->GetAnalysisData(reinterpret_cast<std::intptr_t>(&data)), UCR_SUCCESS);
  EXPECT_EQ(h.host->SetAnalysisData(reinterpret_cast<std::intptr_t>(&data)), UCR_SUCCESS);
  const std::uint8_t* now = BlockOf(*h.host);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(std::memcmp(now, saved.data(), saved.size()), 0);

  // A block handed to a fresh host is present there.
  Host other(image);
  ASSERT_EQ(set(saved, 16028), UCR_SUCCESS);
  UCAnalysisData pair{16028, saved.data()};
  EXPECT_EQ(other.host->SetAnalysisData(reinterpret_cast<std::intptr_t>(&pair)), UCR_SUCCESS);
  const std::uint8_t* copy = BlockOf(*other.host);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, saved.data(), saved.size()), 0);
}
