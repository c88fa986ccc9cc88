#include "filters/UCF_RESIZE.h"

#include "filters/UCCubicTable.h"
#include "filters/UCResult.h"
#include "filters/UCRowWriter.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The samples modes 0 and 1 compute: every sample of the pixel but the unused byte.
struct SampleList {
  int index[4];
  int count = 0;
  explicit SampleList(const UCPixelLayout& l) {
    const int unused = l.bytesPerSample == 1 ? l.unused : -1;
    for (int i = 0; i < l.samplesPerPixel; ++i)
      if (i != unused) index[count++] = i;
  }
};

template <class T>
const T* PixelAt(const UCPixelLayout& l, int x, int y) {
  return reinterpret_cast<const T*>(l.pixels + static_cast<std::ptrdiff_t>(l.stride) * y +
                                    static_cast<std::ptrdiff_t>(x) * l.bytesPerPixel);
}

template <class T>
void Bilinear(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst) {
  const SampleList samples(src);
  const std::int64_t sx = static_cast<std::int64_t>(src.width) * 1024 / dst.width;
  const std::int64_t sy = static_cast<std::int64_t>(src.lines) * 1024 / dst.lines;
  const int bpp = src.bytesPerPixel;
  for (int j = 0; j < dst.lines && out.Row(); ++j) {
    const std::int64_t Y = j * sy;
    const int y0 = static_cast<int>(Y >> 10);
    const std::int64_t fy = Y & 1023;
    const std::uint8_t* top = src.pixels + static_cast<std::ptrdiff_t>(src.stride) * y0;
    // The last source row has no row below it: it pairs with itself.
    const std::uint8_t* below = y0 + 1 < src.lines ? top + src.stride : top;
    std::uint8_t* d = out.Row();
    for (int k = 0; k < dst.width; ++k, d += dst.bytesPerPixel) {
      const std::int64_t X = k * sx;
      const int x0 = static_cast<int>(X >> 10);
      const std::int64_t fx = X & 1023;
      const int right = x0 < src.width - 1 ? bpp : 0;
      const T* tl = reinterpret_cast<const T*>(top + static_cast<std::ptrdiff_t>(x0) * bpp);
      const T* tr = reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(tl) + right);
      const T* bl = reinterpret_cast<const T*>(below + static_cast<std::ptrdiff_t>(x0) * bpp);
      const T* br = reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(bl) + right);
      T* o = reinterpret_cast<T*>(d);
      for (int n = 0; n < samples.count; ++n) {
        const int s = samples.index[n];
        o[s] = static_cast<T>((((1024 - fy) * ((1024 - fx) * tl[s] + fx * tr[s])) >> 20) +
                              ((fy * ((1024 - fx) * bl[s] + fx * br[s])) >> 20));
      }
    }
    out.Advance();
  }
}

template <class T>
void Cubic(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst,
           const int* columns, const std::uint8_t* phases, int* buffer) {
  const SampleList samples(src);
  const UCCubicRow* table = GetCubicTable();
  const int spp = src.samplesPerPixel;
  const int count = samples.count;
  const std::int64_t maxValue = static_cast<T>(~T(0));
  const std::int64_t Hs = src.lines, Hd = dst.lines;
  for (int j = 0; j < dst.lines && out.Row(); ++j) {
    int y = 0, q = 0;
    if (Hd > 1) {
      y = static_cast<int>(j * (Hs - 1) / (Hd - 1));
      q = static_cast<int>((j * (Hs - 1) * 64 / (Hd - 1)) & 63);
    }
    const std::int16_t* w = table[q];
    const T* rows[4];
    for (int o = 0; o < 4; ++o) {
      const int r = std::clamp(y - 1 + o, 0, src.lines - 1);
      rows[o] = reinterpret_cast<const T*>(src.pixels + static_cast<std::ptrdiff_t>(src.stride) * r);
    }
    // Vertical pass into the row buffer, one padding pixel on the left and two on the right.
    const int step = src.bytesPerPixel / static_cast<int>(sizeof(T));
    int* b = buffer + spp;
    for (int x = 0; x < src.width; ++x, b += spp) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * step;
      for (int n = 0; n < count; ++n) {
        const int s = samples.index[n];
        b[s] = w[0] * rows[0][at + s] + w[1] * rows[1][at + s] + w[2] * rows[2][at + s] +
               w[3] * rows[3][at + s];
      }
    }
    std::memcpy(buffer, buffer + spp, sizeof(int) * spp);
    const int* last = buffer + static_cast<std::ptrdiff_t>(src.width) * spp;
    std::memcpy(buffer + static_cast<std::ptrdiff_t>(src.width + 1) * spp, last, sizeof(int) * spp);
    std::memcpy(buffer + static_cast<std::ptrdiff_t>(src.width + 2) * spp, last, sizeof(int) * spp);
    // Horizontal pass.
    std::uint8_t* d = out.Row();
    for (int i = 0; i < dst.width; ++i, d += dst.bytesPerPixel) {
      const std::int16_t* h = table[phases[i]];
      const int* c = buffer + static_cast<std::ptrdiff_t>(columns[i]) * spp;  // column x - 1
      T* o = reinterpret_cast<T*>(d);
      for (int n = 0; n < count; ++n) {
        const int s = samples.index[n];
        std::int64_t v = static_cast<std::int64_t>(h[0]) * c[s] +
                         static_cast<std::int64_t>(h[1]) * c[spp + s] +
                         static_cast<std::int64_t>(h[2]) * c[2 * spp + s] +
                         static_cast<std::int64_t>(h[3]) * c[3 * spp + s];
        v = (v + 0x80000) >> 20;
        o[s] = static_cast<T>(std::clamp<std::int64_t>(v, 0, maxValue));
      }
    }
    out.Advance();
  }
}

template <class T>
void AreaAverage(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst) {
  const int hx = src.width / dst.width;
  const int hy = src.lines / dst.lines;
  const std::int64_t sx = static_cast<std::int64_t>(src.width) * 1024 / dst.width;
  const std::int64_t sy = static_cast<std::int64_t>(src.lines) * 1024 / dst.lines;
  const bool gray = src.samplesPerPixel == 1;
  const int srcIdx[3] = {src.red, src.green, src.blue};
  const int dstIdx[3] = {dst.red, dst.green, dst.blue};
  const int channels = gray ? 1 : 3;
  for (int j = 0; j < dst.lines && out.Row(); ++j) {
    const int y0 = static_cast<int>((j * sy) >> 10);
    const int rows = j == dst.lines - 1 ? hy : static_cast<int>(((j + 1) * sy) >> 10) - y0;
    std::uint8_t* d = out.Row();
    for (int k = 0; k < dst.width; ++k, d += dst.bytesPerPixel) {
      const int x0 = static_cast<int>((k * sx) >> 10);
      const int cols = k == dst.width - 1 ? hx : static_cast<int>(((k + 1) * sx) >> 10) - x0;
      std::uint64_t sum[3] = {0, 0, 0};
      for (int y = y0; y < y0 + rows; ++y) {
        const T* p = PixelAt<T>(src, x0, y);
        const int step = src.bytesPerPixel / static_cast<int>(sizeof(T));
        for (int x = 0; x < cols; ++x, p += step)
          for (int c = 0; c < channels; ++c) sum[c] += p[gray ? 0 : srcIdx[c]];
      }
      const std::uint64_t area = static_cast<std::uint64_t>(rows) * cols;
      T* o = reinterpret_cast<T*>(d);
      for (int c = 0; c < channels; ++c) o[gray ? 0 : dstIdx[c]] = static_cast<T>(sum[c] / area);
    }
    out.Advance();
  }
}

}  // namespace

int UCF_RESIZE::GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
                        UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Resizing FILTER", 3, 3, UCPF_MASK_ALL, -1, 0);
  if (parameterLength != 8 || !parameters) return UCR_BAD_ARGUMENT;
  int mode = 0;
  std::memcpy(&mode, parameters, sizeof mode);
  int spp = 0, bps = 0;
  if (mode == 1 && source && DecodePixelFormat(source->format, &spp, &bps) == UCR_SUCCESS) {
    const long long W = source->width;
    const long long estimate = 5 * W + 4 * (W + 3) * spp;
    info->memoryEstimate = static_cast<int>(std::min<long long>(estimate, INT_MAX));
  }
  return UCR_SUCCESS;
}

int UCF_RESIZE::Mode() const {
  int mode = -1;
  return ParameterInt(0, &mode) ? mode : -1;
}

int UCF_RESIZE::BuildCubicTables(const UCPixelLayout& src, const UCPixelLayout& dst) {
  const long long Wd = dst.width, Ws = src.width;
  const long long bytes = Wd * static_cast<long long>(sizeof(int)) + Wd +
                          (Ws + 3) * src.samplesPerPixel * static_cast<long long>(sizeof(int)) +
                          static_cast<long long>(sizeof(int));
  if (bytes > INT_MAX || !m_pHost) return UCR_OUT_OF_MEMORY;
  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(0, static_cast<int>(bytes));
  if (!buffer) return UCR_OUT_OF_MEMORY;
  // Ints first, then the row buffer, then the byte-sized phases, so every int is aligned.
  m_pColumns = reinterpret_cast<int*>(buffer);
  m_pRowBuffer = m_pColumns + Wd;
  m_pPhases = reinterpret_cast<std::uint8_t*>(m_pRowBuffer + (Ws + 3) * src.samplesPerPixel);
  for (long long i = 0; i < Wd; ++i) {
    if (Wd == 1) {
      m_pColumns[i] = 0;
      m_pPhases[i] = 0;
      continue;
    }
    // 64-bit products: i * (Ws - 1) * 64 passes 2^32 on large pictures.
    m_pColumns[i] = static_cast<int>(i * (Ws - 1) / (Wd - 1));
    m_pPhases[i] = static_cast<std::uint8_t>((i * (Ws - 1) * 64 / (Wd - 1)) & 63);
  }
  return UCR_SUCCESS;
}

int UCF_RESIZE::Prepare() {
  m_pColumns = nullptr;
  m_pPhases = nullptr;
  m_pRowBuffer = nullptr;
  if (!m_pDestination || !m_pDestination->pixels) return UCR_NO_DESTINATION;
  if (Mode() != 1) return UCR_SUCCESS;
  UCPixelLayout src, dst;
  if (BuildPixelLayout(m_pSource, &src) != UCR_SUCCESS ||
      BuildPixelLayout(m_pDestination, &dst) != UCR_SUCCESS)
    return UCR_UNSUPPORTED;
  if (src.width < 1 || dst.width < 1) return UCR_BAD_ARGUMENT;
  return BuildCubicTables(src, dst);
}

int UCF_RESIZE::ProcessStrip() {
  if (!m_pDestination || !m_pDestination->pixels) return UCR_NO_DESTINATION;
  UCStripLayout layout;
  int result = BuildStripLayout(m_pSource, m_pDestination, &layout);
  if (result != UCR_SUCCESS) return result;
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  const int mode = Mode();
  if (mode < 0 || mode > 2) return UCR_BAD_ARGUMENT;
  if (!src.pixels || src.width < 1 || src.lines < 1 || dst.width < 1 || dst.lines < 1)
    return UCR_BAD_ARGUMENT;
  // Modes 0 and 1 write the source's sample positions; mode 2 places red, green and blue by
  // each layout's indexes, which needs samples of one size and the same kind (gray or colour).
  if (mode != 2 && src.format != dst.format) return UCR_FORMAT_MISMATCH;
  if (mode == 2 && (src.bytesPerSample != dst.bytesPerSample ||
                    (src.samplesPerPixel == 1) != (dst.samplesPerPixel == 1)))
    return UCR_FORMAT_MISMATCH;
  if (mode == 2 && (src.width / dst.width == 0 || src.lines / dst.lines == 0))
    return UCR_UNSUPPORTED;
  if (mode == 1) {
    // The tables come from prepare; a strip sent without it builds them here.
    if (!m_pColumns) {
      result = BuildCubicTables(src, dst);
      if (result != UCR_SUCCESS) return result;
    }
  }
  UCRowWriter out(*this, dst);
  if (!out.Begin()) return UCR_SUCCESS;
  const bool wide = src.bytesPerSample != 1;
  switch (mode) {
    case 0:
      if (wide) Bilinear<std::uint16_t>(out, src, dst);
      else Bilinear<std::uint8_t>(out, src, dst);
      break;
    case 1:
      if (wide) Cubic<std::uint16_t>(out, src, dst, m_pColumns, m_pPhases, m_pRowBuffer);
      else Cubic<std::uint8_t>(out, src, dst, m_pColumns, m_pPhases, m_pRowBuffer);
      break;
    default:
      if (wide) AreaAverage<std::uint16_t>(out, src, dst);
      else AreaAverage<std::uint8_t>(out, src, dst);
      break;
  }
  out.Finish();
  return UCR_SUCCESS;
}

int UCF_RESIZE::EndProcess() {
  if (m_pHost) m_pHost->FreeWorkBuffer(0);
  m_pColumns = nullptr;
  m_pPhases = nullptr;
  m_pRowBuffer = nullptr;
  return UCR_SUCCESS;
}
