// Block transfers, stretching and device-independent rows.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/Raster.h"

namespace {

using gdi::Raster;
using gdi::SourceView;

// An extent that may be negative: the pixels origin, origin - 1, ... when it is.
struct Run {
  int start;
  int count;
  bool mirror;
};

Run Normalize(int origin, int extent) {
  if (extent < 0) return {origin + extent + 1, -extent, true};
  return {origin, extent, false};
}

// The device pixels of a run of logical pixels.
Run Mapped(Run run, const gdi::DeviceScale& scale) {
  const int start = scale.Edge(run.start);
  return {start, scale.Edge(run.start + run.count) - start, run.mirror};
}

bool UsesSource(unsigned op) { return (((op >> 2) ^ op) & 0x33) != 0; }
bool UsesPattern(unsigned op) { return (((op >> 4) ^ op) & 0x0F) != 0; }

// Source index of destination index i for a nearest-pixel map of n onto m pixels.
inline int MapIndex(int i, int n, int m, bool mirror) {
  long long j = mirror ? n - 1 - i : i;
  return static_cast<int>(((2 * j + 1) * m) / (2LL * n));
}

// A copy of as many source pixels as logical destination pixels onto a destination of a larger
// ratio: each destination pixel takes the source pixel of the logical pixel whose cell holds it,
// so that pieces copied side by side meet the way their logical pixels do. The logical starts
// are those of the destination runs.
struct Cells {
  const gdi::DeviceScale* scale = nullptr;
  int logicalX = 0;
  int logicalY = 0;
};

// The source index (from the run's start, mirrored when asked) of each destination pixel of a
// run that covers the cells of count logical pixels from logicalStart.
void CellIndex(std::vector<int>& map, const gdi::DeviceScale& scale, Run d, int logicalStart, int count,
               bool mirror) {
  map.resize(static_cast<size_t>(d.count));
  int logical = logicalStart;
  for (int i = 0; i < d.count; ++i) {
    while (logical + 1 < logicalStart + count && scale.Edge(logical + 1) <= d.start + i) ++logical;
    const int offset = logical - logicalStart;
    map[static_cast<size_t>(i)] = mirror ? count - 1 - offset : offset;
  }
}

// A copy of a band of whole 32-bit pixels onto itself upside down (a vertical flip, the
// picture readers' last step) as row swaps in place: no copy of the band, no pass that clears
// one. False, with nothing done, for every other transfer.
bool FlipInPlace(const Raster& raster, const SourceView& src, Run dx, Run dy, Run sx, Run sy,
                 unsigned op, const Cells& cells) {
  const Bitmap& dst = *raster.Target();
  if (op != 0xCC || cells.scale || src.bpp != 32 || dst.BitsPerPixel() != 32) return false;
  if (dx.mirror != sx.mirror || dy.mirror == sy.mirror) return false;
  if (dx.start != sx.start || dx.count != sx.count || dy.start != sy.start || dy.count != sy.count)
    return false;
  // The whole band must be visible and inside the bitmap: a clipped flip keeps the pixels it
  // does not reach, which row swaps would move.
  const RECT box = raster.ClipBox();
  if (raster.Clipped() || dx.start < box.left || dx.start + dx.count > box.right ||
      dy.start < box.top || dy.start + dy.count > box.bottom)
    return false;
  const size_t bytes = 4 * static_cast<size_t>(dx.count);
  const size_t offset = 4 * static_cast<size_t>(dx.start);
  std::unique_ptr<BYTE[]> row(new BYTE[bytes]);
  Bitmap& target = *raster.Target();
  for (int i = 0; i < dy.count / 2; ++i) {
    BYTE* a = target.Row(dy.start + i) + offset;
    BYTE* b = target.Row(dy.start + dy.count - 1 - i) + offset;
    std::memcpy(row.get(), a, bytes);
    std::memcpy(a, b, bytes);
    std::memcpy(b, row.get(), bytes);
  }
  return true;
}

// Draws the source rectangle (top-based, normalized) onto the destination rectangle.
void Transfer(HDC dstDc, const SourceView* source, Run dx, Run dy, Run sx, Run sy, unsigned op,
              Cells cells = {}) {
  Raster raster(dstDc);
  if (!raster.Ok() || dx.count <= 0 || dy.count <= 0) return;
  Bitmap& dst = *raster.Target();
  DWORD pattern = dstDc->brush && !dstDc->brush->IsNull() ? Bitmap::ToPixel32(dstDc->brush->Colour()) : 0;

  SourceView src;
  std::unique_ptr<BYTE[]> copy;
  if (source) {
    if (sx.count <= 0 || sy.count <= 0) return;
    src = *source;
    if (src.bits == dst.Bits() && FlipInPlace(raster, src, dx, dy, sx, sy, op, cells)) return;
    // Any other transfer within one bitmap reads from a copy of the source rows (written whole
    // before it is read, so not cleared first).
    if (src.bits == dst.Bits()) {
      int top = std::max(0, sy.start), bottom = std::min(src.height, sy.start + sy.count);
      if (top >= bottom) return;
      copy.reset(new BYTE[static_cast<size_t>(bottom - top) * src.stride]);
      for (int y = top; y < bottom; ++y)
        std::memcpy(copy.get() + static_cast<size_t>(y - top) * src.stride, src.Row(y), src.stride);
      src.bits = copy.get();
      src.height = bottom - top;
      src.bottomUp = false;
      sy.start -= top;
    }
  }
  bool mirrorX = dx.mirror != sx.mirror, mirrorY = dy.mirror != sy.mirror;
  std::vector<int> xmap(dx.count), ymap;
  if (source && cells.scale) {
    CellIndex(xmap, *cells.scale, dx, cells.logicalX, sx.count, mirrorX);
    for (int& k : xmap) k += sx.start;
    CellIndex(ymap, *cells.scale, dy, cells.logicalY, sy.count, mirrorY);
  } else {
    for (int i = 0; i < dx.count; ++i)
      xmap[i] = source ? sx.start + MapIndex(i, dx.count, sx.count, mirrorX) : 0;
  }
  bool fast = source && src.bpp == 32 && dst.BitsPerPixel() == 32 && op == 0xCC;
  bool oneToOne = fast && !mirrorX && dx.count == sx.count;

  for (int i = 0; i < dy.count; ++i) {
    int y = dy.start + i;
    int syRow = !source ? 0 : sy.start + (ymap.empty() ? MapIndex(i, dy.count, sy.count, mirrorY) : ymap[i]);
    if (source && (syRow < 0 || syRow >= src.height)) continue;
    const BYTE* srow = source ? src.Row(syRow) : nullptr;
    raster.ForVisible(y, dx.start, dx.start + dx.count, [&](int l, int r) {
      if (fast) {
        DWORD* d = reinterpret_cast<DWORD*>(dst.Row(y));
        const DWORD* s = reinterpret_cast<const DWORD*>(srow);
        if (oneToOne) {
          int first = xmap[l - dx.start], last = xmap[r - 1 - dx.start];
          int from = l, to = r;
          if (first < 0) from += -first;
          if (last >= src.width) to -= last - src.width + 1;
          if (from < to) std::memcpy(d + from, s + xmap[from - dx.start], 4 * (to - from));
          return;
        }
        const int* map = xmap.data() - dx.start;
        for (int x = l; x < r; ++x) {
          int k = map[x];
          if (static_cast<unsigned>(k) < static_cast<unsigned>(src.width)) d[x] = s[k];
        }
        return;
      }
      for (int x = l; x < r; ++x) {
        DWORD s = 0;
        if (source) {
          int k = xmap[x - dx.start];
          if (k < 0 || k >= src.width) continue;
          s = src.Pixel32(k, syRow);
          (void)srow;
        }
        if (dst.BitsPerPixel() == 32) {
          DWORD* d = reinterpret_cast<DWORD*>(dst.Row(y)) + x;
          *d = op == 0xCC ? s : gdi::Mix3(op, pattern, s, *d);
        } else {
          DWORD d = Bitmap::ToPixel32(dst.GetPixel(x, y));
          dst.SetPixel(x, y, Bitmap::FromPixel32(gdi::Mix3(op, pattern, s, d) & 0xFFFFFF));
        }
      }
    });
  }
}

// A view of caller-supplied rows described by a header; false for what cannot be read.
bool ViewOf(const BITMAPINFO* header, const void* bits, SourceView* view) {
  if (!header || !bits) return false;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biHeight == 0 || h.biHeight == static_cast<LONG>(0x80000000))
    return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  view->bits = static_cast<const BYTE*>(bits);
  view->width = h.biWidth;
  view->height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
  view->bpp = bpp;
  view->stride = DibStride(h.biWidth, bpp);
  if (view->stride <= 0) return false;
  view->bottomUp = h.biHeight > 0;
  if (bpp <= 8) {
    int count = h.biClrUsed ? static_cast<int>(h.biClrUsed) : (1 << bpp);
    view->palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + h.biSize);
    view->paletteCount = std::min(count, 1 << bpp);
  }
  return true;
}

}  // namespace

namespace {

// The cells of a logical 1:1 copy from pixels of ratio 1 onto a larger ratio; none otherwise.
Cells CellsOf(const gdi::DeviceScale& to, const gdi::DeviceScale& from, Run x, Run y, int cxSrc,
              int cySrc) {
  if (to.IsIdentity() || !from.IsIdentity() || x.count != std::abs(cxSrc) || y.count != std::abs(cySrc))
    return {};
  return Cells{&to, x.start, y.start};
}

}  // namespace

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int cxSrc,
                int cySrc, DWORD rop) {
  if (!dst) return FALSE;
  unsigned op = (rop >> 16) & 0xFF;
  if (!dst->Target()) return FALSE;
  // Each side in its own pixels: a source of another ratio is scaled to the destination's.
  const gdi::DeviceScale to = dst->Scale();
  if (!UsesSource(op)) {
    Transfer(dst, nullptr, Mapped(Normalize(x, cx), to), Mapped(Normalize(y, cy), to), Run{}, Run{}, op);
    return TRUE;
  }
  if (!src || !src->Target()) return FALSE;
  const gdi::DeviceScale from = src->Scale();
  SourceView view = SourceView::Of(*src->Target());
  const Run rx = Normalize(x, cx), ry = Normalize(y, cy);
  Transfer(dst, &view, Mapped(rx, to), Mapped(ry, to), Mapped(Normalize(xSrc, cxSrc), from),
           Mapped(Normalize(ySrc, cySrc), from), op, CellsOf(to, from, rx, ry, cxSrc, cySrc));
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop) {
  if (cx < 0 || cy < 0) return FALSE;
  return StretchBlt(dst, x, y, cx, cy, src, xSrc, ySrc, cx, cy, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop) {
  unsigned op = (rop >> 16) & 0xFF;
  if (!dc || UsesSource(op)) return FALSE;
  (void)UsesPattern;
  return StretchBlt(dc, x, y, cx, cy, nullptr, 0, 0, 0, 0, rop);
}

int StretchDIBits(HDC dc, int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc,
                  const void* bits, const BITMAPINFO* header, UINT, DWORD rop) {
  SourceView view;
  if (!dc || !dc->Target() || !ViewOf(header, bits, &view)) return -1;
  unsigned op = (rop >> 16) & 0xFF;
  Run sx = Normalize(xSrc, cxSrc);
  Run sy = Normalize(ySrc, cySrc);
  // Rows of bottom-up data are counted from the bottom.
  if (view.bottomUp) sy.start = view.height - sy.start - sy.count;
  const gdi::DeviceScale to = dc->Scale();
  const Run rx = Normalize(x, cx), ry = Normalize(y, cy);
  Transfer(dc, &view, Mapped(rx, to), Mapped(ry, to), sx, sy, op,
           CellsOf(to, gdi::DeviceScale(), rx, ry, cxSrc, cySrc));
  return sy.count;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD cx, DWORD cy, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* header, UINT) {
  if (!dc || !dc->Target() || !header || !bits || lines == 0) return 0;
  SourceView view;
  if (!ViewOf(header, bits, &view)) return 0;
  view.height = static_cast<int>(lines);
  int w = static_cast<int>(cx), h = static_cast<int>(cy);
  if (w <= 0 || h <= 0) return 0;
  // The rows go 1:1 into the destination's logical pixels, so onto its device cells.
  const gdi::DeviceScale to = dc->Scale();
  if (view.bottomUp) {
    // Bottom-based rows [ySrc, ySrc + h) of the whole picture; the band holds [startScan, +lines).
    int low = std::max(ySrc, static_cast<int>(startScan));
    int high = std::min(ySrc + h, static_cast<int>(startScan + lines));
    if (low >= high) return static_cast<int>(lines);
    int bandTop = static_cast<int>(lines) - 1 - (high - 1 - static_cast<int>(startScan));
    int destTop = y + (ySrc + h - high);
    const Run rx{x, w, false}, ry{destTop, high - low, false};
    Transfer(dc, &view, Mapped(rx, to), Mapped(ry, to), Run{xSrc, w, false}, Run{bandTop, high - low, false},
             0xCC, CellsOf(to, gdi::DeviceScale(), rx, ry, w, high - low));
  } else {
    const Run rx{x, w, false}, ry{y, h, false};
    Transfer(dc, &view, Mapped(rx, to), Mapped(ry, to), Run{xSrc, w, false},
             Run{ySrc - static_cast<int>(startScan), h, false}, 0xCC, CellsOf(to, gdi::DeviceScale(), rx, ry, w, h));
  }
  return static_cast<int>(lines);
}

namespace {

// Expands run-length rows into an index buffer of width x height (bottom-up); false on bad data.
bool ExpandRle(const BYTE* data, size_t size, bool four, int width, int height, std::vector<BYTE>* out) {
  out->assign(static_cast<size_t>(width) * height, 0);
  int x = 0, row = 0;
  size_t i = 0;
  auto put = [&](BYTE v) {
    if (x < width && row < height) (*out)[static_cast<size_t>(row) * width + x] = v;
    ++x;
  };
  while (i + 1 < size) {
    BYTE n = data[i], v = data[i + 1];
    i += 2;
    if (n > 0) {
      for (int k = 0; k < n; ++k) put(four ? static_cast<BYTE>((k & 1) ? (v & 15) : (v >> 4)) : v);
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      ++row;
    } else if (v == 1) {  // end of picture
      return true;
    } else if (v == 2) {  // delta: right and up
      if (i + 1 >= size) return false;
      x += data[i];
      row += data[i + 1];
      i += 2;
    } else {  // literal run, padded to 2 bytes
      size_t bytes = four ? (v + 1u) / 2u : v;
      if (i + bytes > size) return false;
      for (int k = 0; k < v; ++k)
        put(four ? static_cast<BYTE>((k & 1) ? (data[i + k / 2] & 15) : (data[i + k / 2] >> 4))
                 : data[i + k]);
      i += (bytes + 1) & ~static_cast<size_t>(1);
    }
    if (row >= height) return true;
  }
  return true;
}

}  // namespace

int SetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT lines, const void* bits,
              const BITMAPINFO* header, UINT) {
  if (!bitmap || !bits || !header) return 0;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  SourceView view;
  std::vector<BYTE> expanded;
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    bool four = h.biCompression == BI_RLE4;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight <= 0 ||
        h.biBitCount != (four ? 4 : 8))
      return 0;
    if (!ExpandRle(static_cast<const BYTE*>(bits), h.biSizeImage, four, h.biWidth, h.biHeight, &expanded))
      return 0;
    view.bits = expanded.data();
    view.width = h.biWidth;
    view.height = h.biHeight;
    view.bpp = 8;
    view.stride = h.biWidth;
    view.bottomUp = true;
    view.palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + h.biSize);
    view.paletteCount = h.biClrUsed ? std::min<int>(h.biClrUsed, 1 << h.biBitCount) : 1 << h.biBitCount;
    startScan = 0;
    lines = static_cast<UINT>(h.biHeight);
  } else if (!ViewOf(header, bits, &view)) {
    return 0;
  }
  if (h.biCompression == BI_RGB) view.height = static_cast<int>(lines);
  int w = std::min(view.width, bitmap->Width());
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    long long memRow = static_cast<long long>(startScan) + i;  // from the bottom
    if (memRow >= bitmap->Height()) break;
    int dstY = bitmap->Height() - 1 - static_cast<int>(memRow);
    // Row i of the data, counted from its first row in memory.
    int srcY = view.bottomUp ? view.height - 1 - static_cast<int>(i) : static_cast<int>(i);
    if (bitmap->BitsPerPixel() == 32 && view.bpp == 32) {
      std::memcpy(bitmap->Row(dstY), view.Row(srcY), 4 * static_cast<size_t>(w));
    } else {
      for (int x = 0; x < w; ++x) {
        DWORD p = view.Pixel32(x, srcY);
        if (bitmap->BitsPerPixel() == 32)
          bitmap->SetRawPixel(x, dstY, p & 0xFFFFFF);
        else
          bitmap->SetPixel(x, dstY, Bitmap::FromPixel32(p));
      }
    }
    ++done;
  }
  return done;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFO* header,
              UINT) {
  if (!bitmap || !header || header->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = header->bmiHeader;
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(header) + h.biSize);
  if (!bits) {
    bool describeOnly = h.biBitCount == 0;
    h.biWidth = bitmap->Width();
    h.biHeight = bitmap->Height();
    h.biPlanes = 1;
    if (describeOnly) h.biBitCount = static_cast<WORD>(bitmap->BitsPerPixel());
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibStride(bitmap->Width(), h.biBitCount)) * bitmap->Height();
    if (!describeOnly && h.biBitCount <= 8 && h.biBitCount == bitmap->BitsPerPixel()) {
      const auto& pal = bitmap->Palette();
      for (size_t i = 0; i < pal.size(); ++i) table[i] = pal[i];
    }
    return bitmap->Height();
  }
  int bpp = h.biBitCount;
  if (h.biCompression != BI_RGB) return 0;
  if (bpp != 24 && bpp != 32 && !(bpp <= 8 && bpp == bitmap->BitsPerPixel())) return 0;
  int w = std::min<int>(h.biWidth > 0 ? h.biWidth : 0, bitmap->Width());
  int stride = DibStride(h.biWidth, bpp);
  if (stride <= 0) return 0;
  if (bpp <= 8) {
    const auto& pal = bitmap->Palette();
    for (size_t i = 0; i < pal.size(); ++i) table[i] = pal[i];
  }
  SourceView view = SourceView::Of(*bitmap);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    long long memRow = static_cast<long long>(startScan) + i;
    if (memRow >= bitmap->Height()) break;
    int srcY = bitmap->Height() - 1 - static_cast<int>(memRow);
    BYTE* out = static_cast<BYTE*>(bits) + static_cast<size_t>(i) * stride;
    if (bpp <= 8) {
      std::memcpy(out, bitmap->Row(srcY), std::min(stride, bitmap->Stride()));
    } else if (bpp == 32 && bitmap->BitsPerPixel() == 32) {
      std::memcpy(out, bitmap->Row(srcY), 4 * static_cast<size_t>(w));
    } else {
      for (int x = 0; x < w; ++x) {
        DWORD p = view.Pixel32(x, srcY);
        BYTE* o = out + x * (bpp / 8);
        o[0] = static_cast<BYTE>(p);
        o[1] = static_cast<BYTE>(p >> 8);
        o[2] = static_cast<BYTE>(p >> 16);
        if (bpp == 32) o[3] = 0;
      }
    }
    ++done;
  }
  return done;
}
