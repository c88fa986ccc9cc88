/*
 * Inverts images line by line and, when asked, counts how often sample values occur, with virtual
 * steps that derived filters can replace. Command turns a host code into a call of one step.
 * Attach has to come first, because it fetches the source, destination and parameters that later
 * steps read. Analysis takes its histogram buffer in BeginAnalysis, fills it band by band in
 * AnalyzeStrip and gives it back in FreeAnalysis. ProcessStrip lays out the current band and hands
 * it to ProcessLines, which goes down through the line and sample methods. The line counter runs
 * on across the bands of a pass.
 */
#include "filters/UCFilter.h"

#include "filters/UCResult.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <cstring>

// Only the host is stored here; the image descriptors and parameters stay unset until Attach runs.
UCFilter::UCFilter(UtilFilter* host) : m_bAnalysisHeld(0), m_bSecondImage(0), m_pHost(host) {}

void UCFilter::FillInfo(UCFilterInfo* info, const char* name, int classValue, int sampleSizes,
                        int formatMask, int overlapLines, int memoryEstimate) {
  *info = UCFilterInfo();
  // The copy stops one byte short of the field, so a long name is cut and the last byte keeps its
  // value from the reset above.
  std::strncpy(info->name, name, sizeof(info->name) - 1);
  info->classValue = classValue;
  info->sampleSizes = sampleSizes;
  info->formatMask = formatMask;
  info->overlapLines = overlapLines;
  info->memoryEstimate = memoryEstimate;
}

int UCFilter::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Inverse FILTER", 3, 3, UCPF_MASK_ALL, 0, 3072);
  info->memoryEstimate2 = 3072;
  return UCR_SUCCESS;
}

// Without a host every code is refused. The argument matters to three commands only, which take it
// as a pointer. The line counter restarts at the beginning of an analysis and at prepare, not per
// strip, so progress keeps growing from band to band.
int UCFilter::Command(int code, std::intptr_t argument) {
  if (!m_pHost) return UCR_NO_HOST;
  switch (code) {
    case UCC_ATTACH: return Attach();
    case UCC_BEGIN_ANALYSIS: m_nLines = 0; return BeginAnalysis();
    case UCC_ANALYZE_STRIP: return AnalyzeStrip();
    case UCC_END_ANALYSIS: return EndAnalysis();
    case UCC_FREE_ANALYSIS: return FreeAnalysis();
    case UCC_SECOND_IMAGE: return SetSecondImage(reinterpret_cast<const void*>(argument));
    case UCC_OVERLAP_LINES: return GetOverlapLines();
    case UCC_PREPARE: m_nLines = 0; return Prepare();
    case UCC_BEGIN_PROCESS: return BeginProcess();
    case UCC_PROCESS_STRIP: return ProcessStrip();
    case UCC_END_PROCESS: return EndProcess();
    case UCC_SET_ANALYSIS_DATA: return SetAnalysisData(reinterpret_cast<const void*>(argument));
    case UCC_GET_ANALYSIS_DATA:
      return GetAnalysisData(reinterpret_cast<UCAnalysisData*>(argument));
    case UCC_FREE_ANALYSIS_DATA: return FreeAnalysisData();
    case UCC_TERMINATE: return Terminate();
    default: return UCR_UNKNOWN_COMMAND;
  }
}

void UCFilter::CorrectPixels(std::uint8_t*, int) {}

// m_desc is a copy taken now, while m_pSource and m_pDestination keep pointing at the host's
// descriptors, which the strip steps read again for each band. A null destination is accepted
// here, a null source is not. The result is that of decoding the format.
int UCFilter::Attach() {
  if (!m_pHost) return UCR_NO_STATE;
  m_pParameters = m_pHost->GetParameters();
  m_pSource = m_pHost->GetWorkingSource();
  m_pDestination = m_pHost->GetWorkingDestination();
  if (!m_pSource) return UCR_NO_STATE;
  m_desc = *m_pSource;
  m_nFormat = m_desc.format;
  return DecodePixelFormat(m_nFormat, &m_nSamplesPerPixel, &m_nBytesPerSample);
}

// Picks the counter layout by format. Kinds 0 and 2 use 4-byte counters, kinds 1 and 3 use 8-byte
// ones; AccumulateHistogram casts the buffer by the same kind, so sizes and casts must change
// together. For 24-bit colour that is 3 * 256 * 4 = 3072 bytes.
int UCFilter::BeginAnalysis() {
  int size = 0;
  switch (m_nFormat) {
    case UCPF_RGB24:
    case UCPF_BGR24:
    case UCPF_BGRX32:
    case UCPF_XRGB32: m_nHistogramKind = 0; size = 3 * 256 * 4; break;
    case UCPF_RGB48: m_nHistogramKind = 1; size = 3 * 65536 * 8; break;
    case UCPF_GRAY8: m_nHistogramKind = 2; size = 256 * 4; break;
    case UCPF_GRAY16: m_nHistogramKind = 3; size = 65536 * 8; break;
    default: return UCR_OUT_OF_MEMORY;
  }
  std::uint8_t* buffer = m_pHost ? m_pHost->AllocWorkBuffer(UCWB_HISTOGRAM, size) : nullptr;
  if (!buffer) return UCR_OUT_OF_MEMORY;
  // Cleared once per analysis, since the strips only add to the counts.
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  return UCR_SUCCESS;
}

int UCFilter::AnalyzeStrip() {
  BuildStripLayout(m_pSource, nullptr, &m_layout);
  return AccumulateHistogram(&m_layout);
}

// Releases the analysis buffer but leaves the histogram alone, so its counts can still be read
// until FreeAnalysis.
int UCFilter::EndAnalysis() {
  if (m_pHost) m_pHost->FreeWorkBuffer(UCWB_ANALYSIS);
  m_bAnalysisHeld = 0;
  return UCR_SUCCESS;
}

int UCFilter::FreeAnalysis() {
  if (m_pHost) m_pHost->FreeWorkBuffer(UCWB_HISTOGRAM);
  return UCR_SUCCESS;
}

int UCFilter::SetSecondImage(const void*) { return UCR_UNSUPPORTED; }
int UCFilter::GetOverlapLines() { return -1; }
int UCFilter::Prepare() { return UCR_SUCCESS; }
int UCFilter::BeginProcess() { return UCR_SUCCESS; }

// The layout is rebuilt for every strip, because the host's descriptors may describe a different
// band each time.
int UCFilter::ProcessStrip() {
  BuildStripLayout(m_pSource, m_pDestination, &m_layout);
  return ProcessLines(&m_layout);
}

int UCFilter::EndProcess() { return UCR_SUCCESS; }
int UCFilter::SetAnalysisData(const void*) { return UCR_UNSUPPORTED; }

// The result is reset even though the call is refused, so the caller does not read stale length or
// pointer values.
int UCFilter::GetAnalysisData(UCAnalysisData* data) {
  if (data) *data = UCAnalysisData();
  return UCR_UNSUPPORTED;
}

// The flag guards the release, so a second call does not reach the host again.
int UCFilter::FreeAnalysisData() {
  if (m_bAnalysisHeld) {
    if (m_pHost) m_pHost->FreeWorkBuffer(UCWB_ANALYSIS);
    m_bAnalysisHeld = 0;
  }
  return UCR_SUCCESS;
}

int UCFilter::Terminate() { return UCR_SUCCESS; }

int UCFilter::CountLineAndReport() {
  ++m_nLines;
  const long long height = m_desc.height;
  const long long percent = height > 0 ? static_cast<long long>(m_nLines) * 100 / height : 100;
  return ReportProgress(static_cast<int>(std::min<long long>(percent, 100))) != 0 ? UCR_STOPPED
                                                                                   : UCR_SUCCESS;
}

// Walks the band by each buffer's own stride. A band without lines succeeds before its pixel
// pointer is checked. When the host asks to stop, the lines already written stay in the
// destination.
int UCFilter::ProcessLines(const UCStripLayout* layout) {
  const UCPixelLayout& src = layout->src;
  const UCPixelLayout& dst = layout->dst;
  if (src.lines <= 0) return UCR_SUCCESS;
  if (!src.pixels) return UCR_STRIP_WITHOUT_PIXELS;
  if (!layout->sameFormat) return UCR_SUCCESS;
  // The loop runs over the source's size in both buffers.
  if (layout->hasDestination && (dst.width < src.width || dst.lines < src.lines))
    return UCR_BAD_ARGUMENT;
  const std::uint8_t* srcRow = src.pixels;
  std::uint8_t* dstRow = dst.pixels;
  if (src.format & UCPF_MASK_8BIT) {
    for (int y = 0; y < src.lines; ++y) {
      ProcessLine8(srcRow, dstRow, src.bytesPerPixel, dst.bytesPerPixel, src.width,
                   src.samplesPerPixel);
      if (CountLineAndReport() != UCR_SUCCESS) return UCR_STOPPED;
      srcRow += src.stride;
      dstRow += dst.stride;
    }
  } else if (src.format & UCPF_MASK_16BIT) {
    for (int y = 0; y < src.lines; ++y) {
      // Steps are in samples here, not bytes, because the pointers move in 16-bit units.
      ProcessLine16(reinterpret_cast<const std::uint16_t*>(srcRow),
                    reinterpret_cast<std::uint16_t*>(dstRow), src.samplesPerPixel,
                    dst.samplesPerPixel, src.width, src.samplesPerPixel);
      if (CountLineAndReport() != UCR_SUCCESS) return UCR_STOPPED;
      srcRow += src.stride;
      dstRow += dst.stride;
    }
  }
  return UCR_SUCCESS;
}

void UCFilter::ProcessLine8(const std::uint8_t* src, std::uint8_t* dst, int srcStep, int dstStep,
                            int count, int samplesPerPixel) {
  for (int i = 0; i < count; ++i) {
    for (int s = 0; s < samplesPerPixel; ++s) ProcessSample8(dst + s, src + s);
    src += srcStep;
    dst += dstStep;
  }
}

void UCFilter::ProcessLine16(const std::uint16_t* src, std::uint16_t* dst, int srcStep,
                             int dstStep, int count, int samplesPerPixel) {
  for (int i = 0; i < count; ++i) {
    for (int s = 0; s < samplesPerPixel; ++s) ProcessSample16(dst + s, src + s);
    src += srcStep;
    dst += dstStep;
  }
}

// The complement is computed as an int and cut back to the low byte: 200 becomes -201, which is
// stored as 55, the same as 255 - 200.
void UCFilter::ProcessSample8(std::uint8_t* out, const std::uint8_t* in) {
  *out = static_cast<std::uint8_t>(~*in);
}

void UCFilter::ProcessSample16(std::uint16_t* out, const std::uint16_t* in) {
  *out = static_cast<std::uint16_t>(~*in);
}

// Adds one band to the running counts. Colour counts lie in three consecutive blocks, red, green,
// blue, whatever the order inside the pixel: a green value of 10 in 8-bit colour raises slot 256 +
// 10 = 266.
int UCFilter::AccumulateHistogram(const UCStripLayout* layout) {
  std::uint8_t* buffer = m_pHost ? m_pHost->GetWorkBuffer(UCWB_HISTOGRAM) : nullptr;
  if (!buffer) return UCR_NO_WORK_BUFFER;
  const UCPixelLayout& src = layout->src;
  if (!src.pixels) return UCR_SUCCESS;
  const std::uint8_t* row = src.pixels;
  for (int y = 0; y < src.lines; ++y, row += src.stride) {
    const std::uint8_t* p = row;
    switch (m_nHistogramKind) {
      case 0: {
        auto* counts = reinterpret_cast<std::uint32_t*>(buffer);
        for (int x = 0; x < src.width; ++x, p += src.bytesPerPixel) {
          ++counts[p[src.red]];
          ++counts[256 + p[src.green]];
          ++counts[512 + p[src.blue]];
        }
        break;
      }
      case 1: {
        auto* counts = reinterpret_cast<std::uint64_t*>(buffer);
        for (int x = 0; x < src.width; ++x, p += src.bytesPerPixel) {
          // The pixel step is in bytes, but the channel offsets index 16-bit samples, hence the
          // cast after each step.
          const auto* q = reinterpret_cast<const std::uint16_t*>(p);
          ++counts[q[src.red]];
          ++counts[65536 + q[src.green]];
          ++counts[131072 + q[src.blue]];
        }
        break;
      }
      case 2: {
        auto* counts = reinterpret_cast<std::uint32_t*>(buffer);
        for (int x = 0; x < src.width; ++x, p += src.bytesPerPixel) ++counts[*p];
        break;
      }
      default: {
        auto* counts = reinterpret_cast<std::uint64_t*>(buffer);
        for (int x = 0; x < src.width; ++x, p += src.bytesPerPixel)
          ++counts[*reinterpret_cast<const std::uint16_t*>(p)];
        break;
      }
    }
  }
  return UCR_SUCCESS;
}

// Compares the two descriptors before laying them out, so the sameness flags are set even if a
// layout then fails. A destination without pixels is treated like none.
int UCFilter::BuildStripLayout(const UCImageDesc* source, const UCImageDesc* destination,
                               UCStripLayout* layout) {
  *layout = UCStripLayout();
  if (!source) return UCR_NULL_DESCRIPTOR;
  if (destination && destination->pixels) {
    layout->hasDestination = 1;
    if (destination->format != source->format) layout->sameFormat = 0;
    if (destination->word9 != source->word9) layout->sameWord9 = 0;
    if (destination->byteSwap != source->byteSwap) layout->sameByteSwap = 0;
    if (destination->width != source->width || destination->height != source->height)
      layout->sameSize = 0;
  }
  int result = BuildPixelLayout(source, &layout->src);
  if (result != UCR_SUCCESS) return result;
  if (layout->hasDestination) {
    result = BuildPixelLayout(destination, &layout->dst);
    if (result != UCR_SUCCESS) return result;
  } else {
    // With no destination, output goes over the source pixels.
    layout->dst = layout->src;
  }
  if (source->stripFlag) {
    layout->stripX = source->stripX;
    layout->stripY = source->stripLineCounter;
  }
  return UCR_SUCCESS;
}

// Without a host the answer is 0, which callers take as carry on.
int UCFilter::ReportProgress(int percent) {
  if (!m_pHost) return 0;
  return m_pHost->ReportProgress(std::min(percent, 100));
}

int UCFilter::OutputBandReady(int lines) {
  return m_pHost ? m_pHost->OutputBandReady(lines) : 0;
}

// The whole int must lie inside the block: index 2 needs at least 12 bytes. On failure the value
// is left untouched, so callers can preset a default. The byte copy puts no alignment demand on
// the block.
bool UCFilter::ParameterInt(int index, int* value) const {
  if (!m_pParameters || index < 0) return false;
  if (static_cast<long long>(index + 1) * 4 > ParameterLength()) return false;
  std::memcpy(value, static_cast<const std::uint8_t*>(m_pParameters) + index * 4, 4);
  return true;
}

int UCFilter::ParameterLength() const { return m_pHost ? m_pHost->GetParameterLength() : 0; }
