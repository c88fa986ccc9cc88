/*
 * Changes hue, saturation and value of pixels whose colour lies in chosen ranges, fading out
 * towards the edges. Prepare turns the ranges into three membership tables stored back to back in
 * m_table. CorrectPixel multiplies a pixel's three memberships and scales every change by the
 * product. It serves both ProcessLines for strips and CorrectPixels for packed RGB rows. Without a
 * successful Prepare the former returns an error and the latter leaves its data alone.
 */
#include "filters/UCF_NEWMEMC.h"

#include "filters/UCResult.h"

#include <algorithm>

namespace {

constexpr std::int64_t kFullMembership = 16581375;  // 255^3
constexpr std::int64_t kHueUnit = 15300;            // 60 degrees in 1/255 degree
constexpr std::int64_t kHueCircle = 91800;          // 360 degrees in 1/255 degree
constexpr std::int64_t kSextantScale = 3901500;     // 15,300 * 255

// The degrees from a to b going upwards around the circle, 0..359.
int DegreesUp(long long a, long long b) {
  // The remainder of a negative number is negative in C++, hence the added 360: from 350 to 10
  // gives -340, then 20.
  return static_cast<int>(((b - a) % 360 + 360) % 360);
}

}  // namespace

void UCF_NEWMEMC::MakeHueTable(int from, int to, std::uint8_t* table) {
  // A range with from above to runs through 0: 340 to 20 covers 340 to 360 and 0 to 20.
  const auto inside = [from, to](int i) {
    return from <= to ? (from <= i && i <= to) : (i >= from || i <= to);
  };
  for (int i = 0; i < kHueEntries; ++i) {
    // 0 and 360 degrees are the same hue.
    int value = inside(i) || (i == 0 && inside(360)) || (i == 360 && inside(0)) ? 255 : 0;
    // The rising ramp ends at "from", the falling ramp starts at "to", 50 degrees each, taken
    // around the circle.
    const int below = DegreesUp(i, from);
    // With from = 100, entry 90 is 10 degrees below and gets 40 * 255 / 50 = 204. Taking the
    // maximum keeps full entries at 255 and lets the stronger ramp win where two overlap.
    if (below >= 1 && below < 50) value = std::max(value, ((50 - below) * 255) / 50);
    const int above = DegreesUp(to, i);
    if (above >= 1 && above < 50) value = std::max(value, ((50 - above) * 255) / 50);
    table[i] = static_cast<std::uint8_t>(value);
  }
}

// Full membership inside the range with ramps 20 percent wide on either side, and no wrapping. For
// 40 to 60, entry 30 gets 127 and entry 70 gets 128. If from is above to, no entry reaches 255.
void UCF_NEWMEMC::MakePercentTable(int from, int to, std::uint8_t* table) {
  for (int i = 0; i < kPercentEntries; ++i) {
    // Wide arithmetic: the range ends come from the caller's block.
    const long long f = from, t = to;
    int value = 0;
    if (f <= i && i <= t) value = 255;
    if (i < f && i >= f - 20) value = std::max(value, static_cast<int>((i - (f - 20)) * 255 / 20));
    if (i > t && i <= t + 20) value = std::max(value, static_cast<int>(255 - (i - t) * 255 / 20));
    table[i] = static_cast<std::uint8_t>(value);
  }
}

int UCF_NEWMEMC::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "New Memory color FILTER", 1, 1, UCPF_MASK_COLOR8, 0, 0);
  return UCR_SUCCESS;
}

int UCF_NEWMEMC::Prepare() {
  // Cleared first, so a failed Prepare cannot leave the previous tables in use.
  m_bPrepared = false;
  // Words 4 to 12 of the block; the first four belong to whoever shares it.
  int w[9];
  for (int i = 0; i < 9; ++i)
    if (!ParameterInt(4 + i, &w[i])) return m_pParameters ? UCR_BAD_ARGUMENT : UCR_NO_PARAMETERS;
  m_nHueShift = w[0];
  m_nSatChange = w[1];
  m_nValueChange = w[2];
  if (m_nHueShift == 0 && m_nSatChange == 0 && m_nValueChange == 0) return UCR_BAD_ARGUMENT;
  // Words 7 and 8 bound the hue in degrees, 9 and 10 the saturation and 11 and 12 the value, both
  // in percent.
  MakeHueTable(w[3], w[4], m_table);
  MakePercentTable(w[5], w[6], m_table + kHueEntries);
  MakePercentTable(w[7], w[8], m_table + kHueEntries + kPercentEntries);
  m_bPrepared = true;
  return UCR_SUCCESS;
}

// Converts the pixel to hue, saturation and value, applies the weighted changes and converts back.
// For 200, 100, 50, V is 200, S is 150 * 255 / 200 = 191 and H is 5100, which is 20 degrees.
void UCF_NEWMEMC::CorrectPixel(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const {
  const std::int64_t R = red, G = green, B = blue;
  const std::int64_t V = std::max({R, G, B}), m = std::min({R, G, B});
  // Black has no saturation.
  std::int64_t S = V == 0 ? 0 : (V - m) * 255 / V;
  std::int64_t H = 0;
  if (V != m) {
    // When two channels share the maximum, both formulas give the same hue, so it does not matter
    // that the later one overwrites.
    if (R == V) H = (G - B) * kHueUnit / (V - m);
    if (G == V) H = (B - R) * kHueUnit / (V - m) + 2 * kHueUnit;
    if (B == V) H = (R - G) * kHueUnit / (V - m) + 4 * kHueUnit;
    if (H < 0) H += kHueCircle;
  }
  const std::uint8_t* hueT = m_table;
  const std::uint8_t* satT = m_table + kHueEntries;
  const std::uint8_t* valT = satT + kPercentEntries;
  const std::int64_t t = static_cast<std::int64_t>(hueT[H / 255]) * satT[S * 100 / 255] *
                         valT[V * 100 / 255];
  // Outside the ranges the pixel keeps its exact bytes, with no rounding from the conversion.
  if (t == 0) return;

  // w is the saturation change in percent after weighting. If it is not negative it acts on S
  // here: a change of 20 at full membership adds 51 of 255. A negative one is applied to the RGB
  // samples at the end.
  const std::int64_t w = t * m_nSatChange / kFullMembership;
  // At full membership this adds 255 units per degree of shift. The wrap that follows keeps H
  // within the circle, so the sextant below is 0 to 5.
  H += ((t / 255) * m_nHueShift) / 255;
  H %= kHueCircle;
  if (H < 0) H += kHueCircle;
  if (w >= 0) S = std::clamp<std::int64_t>(S + t * m_nSatChange / 6502500, 0, 255);

  std::int64_t X[3];
  if (S == 0) {
    X[0] = X[1] = X[2] = V;
  } else {
    // The sextant tells which channel is largest and which is smallest; r places the middle one.
    // With H = 5100, S = 191 and V = 200, lowest is 50 and rising is 100, which gives back 200,
    // 100, 50.
    const std::int64_t sextant = H / kHueUnit, r = H % kHueUnit;
    const std::int64_t lowest = (255 - S) * V / 255;
    const std::int64_t rising = V * (kSextantScale - (kHueUnit - r) * S) / kSextantScale;
    const std::int64_t falling = (kSextantScale - S * r) * V / kSextantScale;
    switch (sextant) {
      case 0: X[0] = V; X[1] = rising; X[2] = lowest; break;
      case 1: X[0] = falling; X[1] = V; X[2] = lowest; break;
      case 2: X[0] = lowest; X[1] = V; X[2] = rising; break;
      case 3: X[0] = lowest; X[1] = falling; X[2] = V; break;
      case 4: X[0] = rising; X[1] = lowest; X[2] = V; break;
      default: X[0] = V; X[1] = lowest; X[2] = falling; break;
    }
  }
  const std::int64_t E = std::max({X[0], X[1], X[2]}), L = std::min({X[0], X[1], X[2]});

  const std::int64_t u = std::clamp<std::int64_t>(t * m_nValueChange / kFullMembership, -100, 100);
  // Positive u moves samples towards the largest, negative u towards the smallest: 200, 100, 50
  // becomes 200, 150, 125 at 50 and 125, 75, 50 at -50. The limit of 100 keeps them from
  // overshooting.
  for (auto& x : X) x += u >= 0 ? (E - x) * u / 100 : (x - L) * u / 100;
  if (w < 0) {
    // The gray point comes from the extremes before the value change. At w = -100 all three
    // samples land on it.
    const std::int64_t grey = (E + L) / 2;
    for (auto& x : X) x += w * (x - grey) / 100;
  }
  red = static_cast<std::uint8_t>(std::clamp<std::int64_t>(X[0], 0, 255));
  green = static_cast<std::uint8_t>(std::clamp<std::int64_t>(X[1], 0, 255));
  blue = static_cast<std::uint8_t>(std::clamp<std::int64_t>(X[2], 0, 255));
}

void UCF_NEWMEMC::CorrectPixels(std::uint8_t* rgb, int count) {
  if (!m_bPrepared || !rgb) return;
  for (int i = 0; i < count; ++i, rgb += 3) CorrectPixel(rgb[0], rgb[1], rgb[2]);
}

int UCF_NEWMEMC::ProcessLines(const UCStripLayout* layout) {
  if (!m_bPrepared) return UCR_BAD_ARGUMENT;
  const UCPixelLayout& src = layout->src;
  const UCPixelLayout& dst = layout->dst;
  if (src.lines <= 0) return UCR_SUCCESS;
  if (!src.pixels) return UCR_STRIP_WITHOUT_PIXELS;
  // Like the base loop, a destination of another format is left as it is.
  if (!layout->sameFormat || !(src.format & UCPF_MASK_COLOR8)) return UCR_SUCCESS;
  if (layout->hasDestination && (dst.width < src.width || dst.lines < src.lines))
    return UCR_BAD_ARGUMENT;
  const std::uint8_t* srcRow = src.pixels;
  std::uint8_t* dstRow = dst.pixels;
  for (int y = 0; y < src.lines; ++y, srcRow += src.stride, dstRow += dst.stride) {
    const std::uint8_t* s = srcRow;
    std::uint8_t* o = dstRow;
    for (int x = 0; x < src.width; ++x, s += src.bytesPerPixel, o += dst.bytesPerPixel) {
      // Works on copies, so the source row is not altered when the destination is a separate
      // buffer. Other bytes of a destination pixel are not written.
      std::uint8_t r = s[src.red], g = s[src.green], b = s[src.blue];
      CorrectPixel(r, g, b);
      o[dst.red] = r;
      o[dst.green] = g;
      o[dst.blue] = b;
    }
    if (CountLineAndReport() != UCR_SUCCESS) return UCR_STOPPED;
  }
  return UCR_SUCCESS;
}
