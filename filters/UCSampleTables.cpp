/*
 * Replaces the colour samples of a strip by their table entries. MapStripThroughTables checks the
 * strip and picks the sample width, then the MapLines template runs the loop for 8-bit or 16-bit
 * samples and reports progress after each line.
 */
#include "filters/UCSampleTables.h"

#include "filters/UCFilter.h"
#include "filters/UCResult.h"

namespace {

template <class Sample>
int MapLines(UCFilter& filter, const UCStripLayout& layout, const Sample* tables,
             bool separateColours) {
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  const int entries = sizeof(Sample) == 1 ? 256 : 65536;
  const bool separate = separateColours && src.samplesPerPixel != 1;
  const Sample* red = tables;
  // Separate 8-bit tables start at entries 0, 256 and 512; otherwise all three pointers share the
  // first table.
  const Sample* green = separate ? tables + entries : tables;
  const Sample* blue = separate ? tables + 2 * entries : tables;
  const std::uint8_t* srcRow = src.pixels;
  std::uint8_t* dstRow = dst.pixels;
  for (int y = 0; y < src.lines; ++y, srcRow += src.stride, dstRow += dst.stride) {
    const auto* s = reinterpret_cast<const Sample*>(srcRow);
    auto* d = reinterpret_cast<Sample*>(dstRow);
    for (int x = 0; x < src.width; ++x, s += src.samplesPerPixel, d += dst.samplesPerPixel) {
      if (src.samplesPerPixel == 1) {
        d[0] = red[s[0]];
        continue;
      }
      const Sample r = s[src.red], g = s[src.green], b = s[src.blue];
      // The source's channel offsets also serve the destination, because only strips with
      // sameFormat set get here.
      d[src.red] = red[r];
      d[src.green] = green[g];
      d[src.blue] = blue[b];
    }
    if (filter.ReportProgress(static_cast<int>(100LL * y / src.lines)) != 0) return UCR_STOPPED;
  }
  return UCR_SUCCESS;
}

}  // namespace

int MapStripThroughTables(UCFilter& filter, const UCStripLayout& layout, int format,
                          const std::uint8_t* tables, bool separateColours) {
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  // Comes before the pixel test, so that an empty strip without pixels counts as success.
  if (src.lines <= 0) return UCR_SUCCESS;
  if (!src.pixels) return UCR_STRIP_WITHOUT_PIXELS;
  if (!layout.sameFormat || src.format != format) return UCR_SUCCESS;
  if (layout.hasDestination && (dst.width < src.width || dst.lines < src.lines))
    return UCR_BAD_ARGUMENT;
  if (src.bytesPerSample == 2)
    return MapLines(filter, layout, reinterpret_cast<const std::uint16_t*>(tables),
                    separateColours);
  return MapLines(filter, layout, tables, separateColours);
}
