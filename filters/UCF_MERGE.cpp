/*
 * Blends each strip of the image with a second image held as a layer. SetSecondImage has to supply
 * the layer before Prepare, which checks its size and builds the blend object from the parameter
 * words. ProcessLines then passes that object one row at a time. EndProcess drops it, so another
 * Prepare is needed before more strips.
 */
#include "filters/UCF_MERGE.h"

#include "filters/UCResult.h"

#include <cstring>
#include <new>

int UCF_MERGE::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Merge FILTER", 1, 1, UCPF_MASK_COLOR8, 0, 65536);
  return UCR_SUCCESS;
}

int UCF_MERGE::SetSecondImage(const void* pair) {
  const int result = m_layer.Set(pair);
  // The flag follows what the layer holds after the call, not the result code.
  m_bSecondImage = m_layer.IsPresent() ? 1 : 0;
  return result;
}

int UCF_MERGE::Prepare() {
  // Dropped first, so that after a failed Prepare ProcessLines refuses to run instead of using old
  // settings.
  m_pMerge.reset();
  if (!m_layer.IsPresent()) return UCR_NO_SECOND_IMAGE;
  // The layer is read at the image's own rows and columns.
  if (!m_pSource || !m_layer.Covers(m_pSource->width, m_desc.height)) return UCR_BAD_ARGUMENT;
  if (!m_pParameters) return UCR_NO_PARAMETERS;
  int mode = 0, opacity = 0;
  if (!ParameterInt(0, &mode) || !ParameterInt(1, &opacity)) return UCR_BAD_ARGUMENT;
  // The colour of mode 11 follows the two words; a block without it means black.
  std::uint8_t colour[3] = {0, 0, 0};
  // Eleven bytes are two 4-byte words plus three colour bytes at offset 8.
  if (ParameterLength() >= 11)
    std::memcpy(colour, static_cast<const std::uint8_t*>(m_pParameters) + 8, 3);
  m_pMerge.reset(new (std::nothrow) UCFilterMerge(mode, opacity, colour));
  if (!m_pMerge || !m_pMerge->GetTable()) {
    m_pMerge.reset();
    return UCR_NO_WORK_BUFFER;
  }
  return UCR_SUCCESS;
}

int UCF_MERGE::ProcessLines(const UCStripLayout* layout) {
  if (!m_pMerge) return UCR_NO_WORK_BUFFER;
  const UCPixelLayout& src = layout->src;
  const UCPixelLayout& dst = layout->dst;
  if (src.lines <= 0) return UCR_SUCCESS;
  if (!src.pixels || !dst.pixels) return UCR_STRIP_WITHOUT_PIXELS;
  if (!(src.format & UCPF_MASK_COLOR8) || !(dst.format & UCPF_MASK_COLOR8)) return UCR_UNSUPPORTED;
  if (dst.width < src.width || dst.lines < src.lines) return UCR_BAD_ARGUMENT;
  // Layer rows are addressed by image position: a strip at row 64 with 16 lines needs 80 layer
  // rows.
  if (!m_layer.Covers(src.width, layout->stripY + src.lines)) return UCR_BAD_ARGUMENT;
  const std::uint8_t* srcRow = src.pixels;
  std::uint8_t* dstRow = dst.pixels;
  for (int i = 0; i < src.lines; ++i, srcRow += src.stride, dstRow += dst.stride) {
    // Each buffer steps by its own pixel size, so a destination of another layout stays inside
    // its rows.
    m_pMerge->MergeLine(srcRow, src.red, src.green, src.blue, src.bytesPerPixel,
                        m_layer.Row(layout->stripY + i), dstRow, dst.red, dst.green, dst.blue,
                        dst.bytesPerPixel, src.width);
  }
  return UCR_SUCCESS;
}

int UCF_MERGE::EndProcess() {
  m_pMerge.reset();
  return UCR_SUCCESS;
}
