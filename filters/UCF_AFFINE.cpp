/*
 * Rotates by walking the destination and mapping each pixel back into the source in fixed point.
 * ProcessStrip checks parameters and layouts, MakeGeometry turns the angle into integer constants,
 * and Transform steps through the rows that UCRowWriter supplies, picking a sampling routine for
 * each pixel. Source coordinates count 1024 units per pixel, so a shift by 10 gives the column or
 * row and the low bits give the fraction. The lines of the source layout are taken as the whole
 * image height, because the rotation centre is derived from them.
 */
#include "filters/UCF_AFFINE.h"

#include "filters/UCCubicTable.h"
#include "filters/UCResult.h"
#include "filters/UCRowWriter.h"

#include <cmath>
#include <cstring>

namespace {

// C and S are cosine and sine times 512; Ox and Oy are the source centre in 1/1024 pixels, so half
// a width Ws is 512 * Ws.
struct Geometry {
  std::int64_t C, S, Ox, Oy;
};

// The fixed-point rotation; at exact quarter angles the axis that runs backwards loses one
// 1/1024 unit, so that its last pixel maps onto the last source pixel instead of past it.
Geometry MakeGeometry(double angle, int Ws, int Hs) {
  Geometry g;
  // Truncating toward zero turns the tiny cosine that floating point leaves at 90 degrees into
  // exactly 0, so a quarter turn moves along one source axis only.
  g.C = static_cast<std::int64_t>(std::trunc(std::cos(angle * 0.017453292519943295) * 512.0));
  g.S = static_cast<std::int64_t>(std::trunc(std::sin(angle * 0.017453292519943295) * 512.0));
  g.Ox = 512 * static_cast<std::int64_t>(Ws);
  g.Oy = 512 * static_cast<std::int64_t>(Hs);
  const double a = std::fabs(angle);
  // With source and destination 4 wide, X starts at 2048 + 2048 - 1 = 4095, which is column 3;
  // without the -1 it would be 4096, column 4, and come out white.
  if (a == 180.0) {
    g.Ox -= 1;
    g.Oy -= 1;
  } else if (a == 90.0 || a == 270.0) {
    if (g.S > 0) g.Ox -= 1;  // X falls with the destination row
    if (g.S < 0) g.Oy -= 1;  // Y falls with the destination column
  }
  return g;
}

template <class T>
struct Sampler {
  const UCPixelLayout& src;
  int samples[4];
  int count = 0;
  // ~T(0) is promoted to int and gives -1; the cast back to T makes it 255 or 65535.
  static constexpr std::int64_t kWhite = static_cast<T>(~T(0));

  // Lists the sample indexes to process. An unused index of -1 matches none, so all samples are
  // kept.
  Sampler(const UCPixelLayout& s, int unused) : src(s) {
    for (int i = 0; i < s.samplesPerPixel; ++i)
      if (i != unused) samples[count++] = i;
  }
  const T* Pixel(int x, int y) const {
    return reinterpret_cast<const T*>(src.pixels + static_cast<std::ptrdiff_t>(src.stride) * y +
                                      static_cast<std::ptrdiff_t>(x) * src.bytesPerPixel);
  }
  // Neighbours beyond the edge read as white, so bilinear results along the border blend towards
  // white.
  std::int64_t At(int x, int y, int s) const {
    if (x < 0 || y < 0 || x >= src.width || y >= src.lines) return kWhite;
    return Pixel(x, y)[s];
  }
};

template <class T>
void Bilinear(const Sampler<T>& sm, std::int64_t X, std::int64_t Y, T* out) {
  const int x0 = static_cast<int>(X >> 10), y0 = static_cast<int>(Y >> 10);
  // Nine of the ten fraction bits are kept, so a weight pair always adds up to 512.
  const std::int64_t fx = (X >> 1) & 511, fy = (Y >> 1) & 511;
  for (int k = 0; k < sm.count; ++k) {
    const int s = sm.samples[k];
    const std::int64_t tl = sm.At(x0, y0, s), tr = sm.At(x0 + 1, y0, s);
    const std::int64_t bl = sm.At(x0, y0 + 1, s), br = sm.At(x0 + 1, y0 + 1, s);
    // Each row's share is shifted by 18 (two 9-bit weights) on its own, so both truncate: flat 255
    // at fx = 0, fy = 256 gives 127 + 127 = 254. Adding before the shift would change the output.
    out[s] = static_cast<T>((((512 - fy) * ((512 - fx) * tl + fx * tr)) >> 18) +
                            ((fy * ((512 - fx) * bl + fx * br)) >> 18));
  }
}

// Pixel checks no bounds, so columns x0 - 1 to x0 + 2 and the same span of rows must lie inside
// the source. Transform ensures this by calling only for x0 from 2 to Ws - 3, and likewise for
// rows; closer to the edge it uses Bilinear.
template <class T>
void Bicubic(const Sampler<T>& sm, std::int64_t X, std::int64_t Y, T* out) {
  const int x0 = static_cast<int>(X >> 10), y0 = static_cast<int>(Y >> 10);
  const UCCubicRow* table = GetCubicTable();
  const std::int16_t* wx = table[((X >> 1) & 511) >> 3];
  const std::int16_t* wy = table[((Y >> 1) & 511) >> 3];
  for (int k = 0; k < sm.count; ++k) {
    const int s = sm.samples[k];
    std::int64_t sum = 0;
    for (int a = 0; a < 4; ++a) {
      const T* row = sm.Pixel(x0 - 1, y0 - 1 + a);
      std::int64_t line = 0;
      for (int b = 0; b < 4; ++b)
        line += wx[b] * static_cast<std::int64_t>(
                            reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(row) +
                                                       b * sm.src.bytesPerPixel)[s]);
      sum += wy[a] * line;
    }
    // Both weight rows sum to 1024, so the scale is 2^20 and 0x80000 rounds to nearest. The
    // negative weights can push the result outside the sample range, hence the clamp.
    std::int64_t v = (sum + 0x80000) >> 20;
    if (v < 0) v = 0;
    if (v > Sampler<T>::kWhite) v = Sampler<T>::kWhite;
    out[s] = static_cast<T>(v);
  }
}

template <class T>
void Transform(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst,
               const Geometry& g, int interpolation) {
  const Sampler<T> sm(src, src.bytesPerSample == 1 ? src.unused : -1);
  const std::int64_t Ws = src.width, Hs = src.lines, Wd = dst.width, Hd = dst.lines;
  for (int i = 0; i < dst.lines && out.Row(); ++i) {
    // Equals C * (2j - Wd) - S * (2i - Hd) + Ox at j = 0: doubled distances from the destination
    // centre times 512 give 1/1024 units. The inner loop then adds 2C and 2S per pixel.
    std::int64_t X = -2 * g.S * i + Hd * g.S - Wd * g.C + g.Ox;
    std::int64_t Y = 2 * g.C * i - Wd * g.S - Hd * g.C + g.Oy;
    std::uint8_t* d = out.Row();
    for (int j = 0; j < dst.width; ++j, d += dst.bytesPerPixel, X += 2 * g.C, Y += 2 * g.S) {
      T* px = reinterpret_cast<T*>(d);
      if (X < 0 || Y < 0 || (X >> 10) >= Ws || (Y >> 10) >= Hs) {
        for (int k = 0; k < sm.count; ++k) px[sm.samples[k]] = static_cast<T>(Sampler<T>::kWhite);
        continue;
      }
      if (interpolation == 1) {
        const T* p = sm.Pixel(static_cast<int>(X >> 10), static_cast<int>(Y >> 10));
        for (int k = 0; k < sm.count; ++k) px[sm.samples[k]] = p[sm.samples[k]];
      } else if (interpolation == 2 && X >= 2048 && (X >> 10) < Ws - 2 && Y >= 2048 &&
                 (Y >> 10) < Hs - 2) {
        Bicubic(sm, X, Y, px);
      } else {
        Bilinear(sm, X, Y, px);
      }
    }
    out.Advance();
  }
}

}  // namespace

int UCF_AFFINE::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Affine FILTER", 3, 3, UCPF_MASK_ALL, -1, 0);
  return UCR_SUCCESS;
}

int UCF_AFFINE::ProcessStrip() {
  if (!m_pDestination || !m_pDestination->pixels) return UCR_NO_DESTINATION;
  // {double angle, int interpolation, int not read}
  if (!m_pParameters || ParameterLength() < 12) return UCR_BAD_ARGUMENT;
  double angle = 0;
  std::memcpy(&angle, m_pParameters, sizeof angle);
  int interpolation = 0;
  std::memcpy(&interpolation, static_cast<const std::uint8_t*>(m_pParameters) + 8, 4);
  // A non-finite angle would reach the integer casts in MakeGeometry as NaN, where the conversion
  // is undefined.
  if (interpolation < 0 || interpolation > 2 || !std::isfinite(angle)) return UCR_BAD_ARGUMENT;
  UCStripLayout layout;
  int result = BuildStripLayout(m_pSource, m_pDestination, &layout);
  if (result != UCR_SUCCESS) return result;
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  // The destination is written with the source's sample positions.
  if (src.format != dst.format) return UCR_FORMAT_MISMATCH;
  if (!src.pixels || src.width < 1 || src.lines < 1) return UCR_BAD_ARGUMENT;
  const Geometry g = MakeGeometry(angle, src.width, src.lines);
  UCRowWriter out(*this, dst);
  if (!out.Begin()) return UCR_SUCCESS;
  if (src.bytesPerSample == 1)
    Transform<std::uint8_t>(out, src, dst, g, interpolation);
  else
    Transform<std::uint16_t>(out, src, dst, g, interpolation);
  out.Finish();
  return UCR_SUCCESS;
}
