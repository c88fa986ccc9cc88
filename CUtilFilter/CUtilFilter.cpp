/*
 * Runs one engine filter over a source and an optional destination, both described as pixel
 * buffers. An entry point checks its pointers and argument, fills the two descriptors and calls
 * the derived class's Run, which hands a filter id and a parameter block to RunFilter. RunFilter
 * builds a host over the descriptors, executes it and destroys it before returning, while the
 * engine's events come back through ProgressCallback to the window. The descriptors stay filled
 * after a run, until the next setup starts with Reset.
 */
#include "CUtilFilter/CUtilFilter.h"

#include <cstdint>
#include <new>

#include "ImageProcessing/Image.h"

namespace {

// Rows of a width in pixels of the given bytes; 0 (a stride the engine refuses) when the width
// is not positive or the row would not fit an int.
int RowBytes(int width, int bytesPerPixel) {
  // The 3 taken off the quotient leaves room to round the row up to a multiple of four: at 3 bytes
  // per pixel the longest accepted row is 2147483637 bytes.
  if (width <= 0 || width > INT32_MAX / bytesPerPixel - 3) return 0;
  return width * bytesPerPixel;
}

// The sub-rectangle spans the whole picture. The format is not written, so it keeps its default
// until SetPixelFormats sets it.
void DescribeBuffer(UCImageDesc* desc, void* pixels, int width, int height, int stride) {
  desc->fullWidth = width;
  desc->fullHeight = height;
  desc->width = width;
  desc->height = height;
  desc->stride = stride;
  desc->pixels = static_cast<std::uint8_t*>(pixels);
  desc->subLeft = 0;
  desc->subTop = 0;
  desc->subRight = width;
  desc->subBottom = height;
}

bool IsUsable32(const CImage* image) {
  return image && image->IsValid() && image->GetBits() && image->GetBitsPerPixel() == 32;
}

void DescribeImage(UCImageDesc* desc, const CImage* image) {
  DescribeBuffer(desc, image->GetBits(), image->GetWidth(), image->GetHeight(),
                 image->GetWidthBytes());
}

// Row bytes of a format at a working width; -1 for a format the wrappers do not use.
int StrideOf(int format, int width) {
  switch (format) {
    case UCPF_GRAY8:
      return RowBytes(width, 1);
    case UCPF_RGB24:
      return RowBytes(width, 3);
    case UCPF_BGR24:
      return CImage::WidthBytes(RowBytes(width, 3));
    case UCPF_BGRX32:
      return RowBytes(width, 4);
    default:
      return -1;
  }
}

}  // namespace

CUtilFilter::CUtilFilter() { Reset(); }

CUtilFilter::~CUtilFilter() { CUtilFilter::Reset(); }

int CUtilFilter::SetProgressWindow(Window* window) {
  m_pProgressWindow = window;
  return 1;
}

void CUtilFilter::Reset() {
  m_source = UCImageDesc();
  m_destination = UCImageDesc();
  m_pHost.reset();
}

int CUtilFilter::SetImages(CImage* source, CImage* destination) {
  Reset();
  if (!IsUsable32(source)) {
    Reset();
    return 0;
  }
  DescribeImage(&m_source, source);
  // An unusable destination is not an error here: its descriptor stays at the defaults, and the
  // filter's Run sees null or default pixels.
  if (IsUsable32(destination)) DescribeImage(&m_destination, destination);
  return 1;
}

int CUtilFilter::SetBuffers(void* source, int width, int height, void* destination,
                            int destinationWidth, int destinationHeight) {
  Reset();
  DescribeBuffer(&m_source, source, width, height, RowBytes(width, 4));
  if (destination) {
    DescribeBuffer(&m_destination, destination, destinationWidth, destinationHeight,
                   RowBytes(destinationWidth, 4));
  }
  return 1;
}

int CUtilFilter::ExecuteBuffersFormat(int argument, void* source, int width, int height,
                                      int sourceFormat, void* destination, int destinationWidth,
                                      int destinationHeight, int destinationFormat) {
  Require(source && (destination || !NeedsDestination()));
  CheckArgument(argument);
  SetBuffers(source, width, height, destination, destinationWidth, destinationHeight);
  // Must follow SetBuffers, which resets the formats and fills in the widths that the new strides
  // are computed from.
  SetPixelFormats(sourceFormat, destinationFormat);
  return Run(argument);
}

int CUtilFilter::ExecuteBuffers(int argument, void* source, int width, int height,
                                void* destination, int destinationWidth, int destinationHeight) {
  Require(source && (destination || !NeedsDestination()));
  CheckArgument(argument);
  SetBuffers(source, width, height, destination, destinationWidth, destinationHeight);
  return Run(argument);
}

int CUtilFilter::ExecuteImages(int argument, CImage* source, CImage* destination) {
  Require(source && (destination || !NeedsDestination()));
  Require(SetImages(source, destination) == 1);
  CheckArgument(argument);
  return Run(argument);
}

int CUtilFilter::SetPixelFormats(int sourceFormat, int destinationFormat) {
  m_source.format = sourceFormat;
  m_destination.format = destinationFormat;
  const int sourceStride = StrideOf(sourceFormat, m_source.width);
  Require(sourceStride >= 0);
  m_source.stride = sourceStride;
  // The format is checked even when there is no destination, so callers must pass a known one in
  // that case too.
  const int destinationStride = StrideOf(destinationFormat, m_destination.width);
  Require(destinationStride >= 0);
  m_destination.stride = destinationStride;
  return 1;
}

int CUtilFilter::OnProgress(int event, UtilFilter* host) {
  if (!m_pProgressWindow) return 0;
  const LPARAM percent = event == UCFE_PROGRESS && host ? host->GetPercent() : 0;
  return static_cast<int>(
      m_pProgressWindow->SendMessage(WM_FILTER_PROGRESS, static_cast<WPARAM>(event), percent));
}

int CUtilFilter::ProgressCallback(void* userData, int event, UtilFilter* host) {
  // The window's answer is dropped, so it cannot stop a run.
  if (auto* wrapper = static_cast<CUtilFilter*>(userData)) wrapper->OnProgress(event, host);
  return 0;
}

void CUtilFilter::Require(bool condition) {
  if (!condition) throw EID_FAILED;
}

void CUtilFilter::ThrowForEngineResult(int result) {
  // Tested first, because the next line would turn this code into EID_FAILED as well.
  if (result == UCR_OUT_OF_MEMORY) throw EID_NO_RESOURCE;
  if (result != UCR_SUCCESS) throw EID_FAILED;
}

int CUtilFilter::RunFilter(int filterId, const UCImageDesc* destination, int parameterLength,
                           const void* parameters) {
  // The host is gone before this method returns, so a caller may pass the address of a local as
  // its parameters, as CRotate does. The nothrow form gives null on exhaustion, reported as
  // EID_NO_RESOURCE instead of std::bad_alloc.
  m_pHost.reset(new (std::nothrow)
                    UtilFilter(&m_source, destination, filterId, parameterLength, parameters));
  if (!m_pHost) throw EID_NO_RESOURCE;
  try {
    if (m_pHost->GetLastError() != 0) throw EID_FAILED;
    m_pHost->SetUserData(this);
    ThrowForEngineResult(m_pHost->Execute(&CUtilFilter::ProgressCallback, UCM_BOTH, 0));
  } catch (...) {
    // Dropped before rethrowing, so a failed run leaves no host behind in the wrapper.
    m_pHost.reset();
    throw;
  }
  m_pHost.reset();
  return 1;
}
