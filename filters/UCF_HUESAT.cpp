/*
 * Changes hue, saturation and lightness of colour pixels with integer arithmetic and lookup
 * tables. Attach checks that four int parameters and a colour format are present, Prepare limits
 * the parameters and fills one host buffer with three tables, and ProcessStrip sends each row
 * through the 8-bit or 16-bit entry to the shared Convert. The table layout depends on m_nFormat,
 * so a strip is converted only when its format equals the one Prepare saw. EndProcess gives the
 * buffer back.
 */
#include "filters/UCF_HUESAT.h"

#include "filters/UCResult.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTableBuffer = 0;
constexpr int kParameterBytes = 16;
// Beyond this saturation the 16-bit entries of the 8-bit tables would wrap.
constexpr int kSaturationLimit = 4000;

// The table sizes in bytes and the offsets of S1 and S2 in the buffer.
constexpr int kSmallS1 = 256, kSmallS2 = kSmallS1 + 512, kSmallBytes = 1792;
// Holds 65,536 two-byte lightness entries, as many four-byte S1 entries, and 131,071 four-byte S2
// entries, because S2 is indexed by the sum of two samples.
constexpr int kWideS1 = 131072, kWideS2 = kWideS1 + 262144, kWideBytes = 917504;

// The remainder keeps the sign of the dividend in C++, so -30 stays -30 and needs the added turn
// to become 330.
int WrapHue(int hue) {
  hue %= 360;
  return hue < 0 ? hue + 360 : hue;
}

// Lightness, S1 and S2 for the top sample value (255 or 65,535).
template <class Sample, class Entry>
void MakeTables(int b, int c, int top, Sample* lightness, Entry* s1, Entry* s2) {
  // A positive b moves a sample towards the top value, any other b scales it towards 0: for sample
  // 100 of 255, b = 50 gives 177 and b = -50 gives 50. S1 and S2 are in quarter steps. Together
  // they yield 4 * (v + c / 100 * (v - mean)), where mean is a third of the sum of all three
  // samples, so c = 0 changes nothing and c = -100 gives grey.
  for (int i = 0; i <= top; ++i) {
    const double v = b > 0 ? b * 0.01 * (top - i) + i : (b + 100) * 0.01 * i;
    lightness[i] = static_cast<Sample>(static_cast<int>(v));
    s1[i] = static_cast<Entry>((2LL * c + 300) * i / 75);
  }
  for (int i = 0; i <= 2 * top; ++i) s2[i] = static_cast<Entry>(-static_cast<long long>(c) * i / 75);
}

}  // namespace

int UCF_HUESAT::GetInfo(const UCImageDesc* source, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  *info = UCFilterInfo();
  const int format = source ? source->format : 0;
  // Exactly one format bit may be set, because the table size depends on the format. A null source
  // counts as format 0 and is refused too.
  if (!(format & UCPF_MASK_COLOR) || (format & (format - 1))) return UCR_UNSUPPORTED;
  FillInfo(info, "HueSaturation FILTER", 1, 3, UCPF_MASK_COLOR, 0,
           format == UCPF_RGB48 ? kWideBytes : kSmallBytes);
  return UCR_SUCCESS;
}

int UCF_HUESAT::Attach() {
  const int result = UCFilter::Attach();
  if (result != UCR_SUCCESS) return result;
  if (!m_pParameters || ParameterLength() < kParameterBytes) return UCR_NO_PARAMETERS;
  if (!(m_nFormat & UCPF_MASK_COLOR)) return UCR_UNSUPPORTED;
  return UCR_SUCCESS;
}

int UCF_HUESAT::Prepare() {
  int p[4] = {};
  for (int i = 0; i < 4; ++i)
    if (!ParameterInt(i, &p[i])) return UCR_NO_PARAMETERS;
  if (!m_pHost) return UCR_NO_STATE;
  // Outside these ranges the tables leave the sample range or their entry widths.
  m_nLightness = std::clamp(p[0], -100, 100);
  m_nSaturation = std::clamp(p[2], -kSaturationLimit, kSaturationLimit);
  m_nColorize = p[3];
  const long long hue = p[1];
  // One correction of +-360 brings a rotated hue into 0..360 only for parameters in
  // -300..420; others are taken modulo a turn, which rotates the same way.
  m_nHue = p[1] >= -300 && p[1] <= 420 ? p[1] : WrapHue(p[1]);
  if (m_nColorize) {
    // Colorize takes the parameter as an angle around 180: 0 becomes 180, 200 becomes 20 and -200
    // becomes 340. Convert then uses m_nHue as the final hue and adds no pixel hue.
    long long h = hue + 180;
    if (h < 0)
      h = hue + 540;
    else if (h > 360)
      h = hue - 180;
    m_nHue = h >= 0 && h <= 360 ? static_cast<int>(h) : WrapHue(static_cast<int>(hue % 360) + 180);
  }
  const bool wide = m_nFormat == UCPF_RGB48;
  m_pTables = m_pHost->AllocWorkBuffer(kTableBuffer, wide ? kWideBytes : kSmallBytes);
  if (!m_pTables) return UCR_OUT_OF_MEMORY;
  if (wide) {
    MakeTables(m_nLightness, m_nSaturation, 65535, reinterpret_cast<std::uint16_t*>(m_pTables),
               reinterpret_cast<std::int32_t*>(m_pTables + kWideS1),
               reinterpret_cast<std::int32_t*>(m_pTables + kWideS2));
  } else {
    MakeTables(m_nLightness, m_nSaturation, 255, m_pTables,
               reinterpret_cast<std::int16_t*>(m_pTables + kSmallS1),
               reinterpret_cast<std::int16_t*>(m_pTables + kSmallS2));
  }
  return UCR_SUCCESS;
}

// Handles one line for either sample width. Each pixel is read completely before it is written, so
// src and dst may be the same line when the steps are equal.
template <class Sample, class Entry>
void UCF_HUESAT::Convert(const Sample* src, Sample* dst, int srcStep, int dstStep, int count,
                         int red, int green, int blue, int hue, int colorize,
                         const Sample* lightness, const Entry* s1, const Entry* s2, int top) {
  const long long full = 4LL * (top + 1);  // 1,024 or 262,144
  // Drops the two fraction bits and clamps. The result must stay within 0..top because it is used
  // as an index into the lightness table.
  auto finish = [&](long long y) -> Sample {
    if (y >= full) return static_cast<Sample>(top);
    if (y < 0) return 0;
    return static_cast<Sample>(y >> 2);
  };
  for (int i = 0; i < count; ++i, src += srcStep, dst += dstStep) {
    int R = src[red], G = src[green], B = src[blue];
    const int M = std::max({R, G, B}), m = std::min({R, G, B});
    // A grey pixel has no hue and v would be 0 as a divisor, so it skips hue and saturation, also
    // in colorize mode. Only lightness affects it.
    if (M != m) {
      const int v = M - m;
      int h = hue;
      if (!colorize) {
        // Hue in whole degrees, from the largest sample: red lies around 0, green around 120, blue
        // around 240. Red 200, green 100 and blue 50 give 50 * 60 / 150 = 20.
        if (R == M)
          h = (G - B) * 60 / v;
        else if (G == M)
          h = (B - R) * 60 / v + 120;
        else
          h = (R - G) * 60 / v + 240;
        h += hue;
        if (h < 0)
          h += 360;
        else if (h > 360)
          h -= 360;
      }
      // Each sector of 60 degrees fixes which sample is largest, middle and smallest, and f is the
      // distance, 0 to 60, that sets the middle one. A hue of exactly 360 reaches the default case
      // with f = 0, which equals hue 0.
      const int s = h / 60;
      int f = 0;
      int* largest = &R;
      int* middle = &G;
      int* smallest = &B;
      switch (s) {
        case 0: largest = &R; middle = &G; smallest = &B; f = h; break;
        case 1: largest = &G; middle = &R; smallest = &B; f = 120 - h; break;
        case 2: largest = &G; middle = &B; smallest = &R; f = h - 120; break;
        case 3: largest = &B; middle = &G; smallest = &R; f = 240 - h; break;
        case 4: largest = &B; middle = &R; smallest = &G; f = h - 240; break;
        default: largest = &R; middle = &B; smallest = &G; f = 360 - h; break;
      }
      // The largest and smallest values survive the rotation and only the middle one is
      // recomputed. Turning the hue of 200, 100, 50 from 20 to 140 gives f = 20 and q = 50 + 20 *
      // 150 / 60 = 100, so green becomes 200, blue 100 and red 50.
      const int q = m + static_cast<int>(static_cast<long long>(f) * v / 60);
      // With c = 50 and samples 200, 100 and 60, the largest becomes (1066 - 106) >> 2 = 240, that
      // is 200 plus half its distance of 80 from the mean 120.
      const int sum = M + q + m;
      *largest = finish(static_cast<long long>(s1[M]) + s2[sum - M]);
      *middle = finish(static_cast<long long>(s1[q]) + s2[sum - q]);
      *smallest = finish(static_cast<long long>(s1[m]) + s2[sum - m]);
    }
    // Lightness comes last and works on the saturated values.
    if (m_nLightness != 0) {
      R = lightness[R];
      G = lightness[G];
      B = lightness[B];
    }
    dst[red] = static_cast<Sample>(R);
    dst[green] = static_cast<Sample>(G);
    dst[blue] = static_cast<Sample>(B);
  }
}

void UCF_HUESAT::ConvertPixels8(const std::uint8_t* src, std::uint8_t* dst, int srcStep,
                                int dstStep, int count, int red, int green, int blue, int hue,
                                int colorize) {
  Convert(src, dst, srcStep, dstStep, count, red, green, blue, hue, colorize, m_pTables,
          reinterpret_cast<const std::int16_t*>(m_pTables + kSmallS1),
          reinterpret_cast<const std::int16_t*>(m_pTables + kSmallS2), 255);
}

void UCF_HUESAT::ConvertPixels16(const std::uint16_t* src, std::uint16_t* dst, int srcStep,
                                 int dstStep, int count, int red, int green, int blue, int hue,
                                 int colorize) {
  Convert(src, dst, srcStep, dstStep, count, red, green, blue, hue, colorize,
          reinterpret_cast<const std::uint16_t*>(m_pTables),
          reinterpret_cast<const std::int32_t*>(m_pTables + kWideS1),
          reinterpret_cast<const std::int32_t*>(m_pTables + kWideS2), 65535);
}

int UCF_HUESAT::ProcessStrip() {
  // The pointer must still be the host's current buffer for this slot, since Convert reads the
  // tables without further checks.
  if (!m_pTables || !m_pHost || m_pHost->GetWorkBuffer(kTableBuffer) != m_pTables)
    return UCR_NO_WORK_BUFFER;
  UCStripLayout layout;
  const int built = BuildStripLayout(m_pSource, m_pDestination, &layout);
  if (built != UCR_SUCCESS) return built;
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  if (src.lines <= 0) return UCR_SUCCESS;
  if (!src.pixels) return UCR_STRIP_WITHOUT_PIXELS;
  // A strip in another format is left unconverted, and the call still reports success.
  if (!layout.sameFormat || src.format != m_nFormat) return UCR_SUCCESS;
  if (layout.hasDestination && (dst.width < src.width || dst.lines < src.lines))
    return UCR_BAD_ARGUMENT;
  const bool wide = src.format == UCPF_RGB48;
  const std::uint8_t* srcRow = src.pixels;
  std::uint8_t* dstRow = dst.pixels;
  for (int y = 0; y < src.lines; ++y, srcRow += src.stride, dstRow += dst.stride) {
    // Steps count samples, hence samplesPerPixel for the 16-bit rows, while the strides advance
    // byte pointers.
    if (wide) {
      ConvertPixels16(reinterpret_cast<const std::uint16_t*>(srcRow),
                      reinterpret_cast<std::uint16_t*>(dstRow), src.samplesPerPixel,
                      dst.samplesPerPixel, src.width, src.red, src.green, src.blue, m_nHue,
                      m_nColorize);
    } else {
      ConvertPixels8(srcRow, dstRow, src.bytesPerPixel, dst.bytesPerPixel, src.width, src.red,
                     src.green, src.blue, m_nHue, m_nColorize);
    }
    // Progress is relative to this strip and stays below 100: the last of 50 lines reports 98. A
    // nonzero answer stops the run, and the lines done so far remain converted.
    if (ReportProgress(static_cast<int>(100LL * y / src.lines)) != 0) return UCR_STOPPED;
  }
  return UCR_SUCCESS;
}

// Clearing the pointer makes ProcessStrip refuse to run until Prepare has built new tables.
int UCF_HUESAT::EndProcess() {
  if (m_pHost) m_pHost->FreeWorkBuffer(kTableBuffer);
  m_pTables = nullptr;
  return UCR_SUCCESS;
}
