#include "layout/PreparedPicture.h"

#include <cmath>
#include <utility>

#include "ImageProcessing/ImageFile.h"
#include "foundation/Folders.h"
#include "foundation/MemoryBlock.h"
#include "layout/ImageFrameItem.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

bool SamePictureLimits(const PictureLimits& a, const PictureLimits& b) {
  return a.minSize.cx == b.minSize.cx && a.minSize.cy == b.minSize.cy &&
         a.maxSize.cx == b.maxSize.cx && a.maxSize.cy == b.maxSize.cy &&
         a.maxAspect == b.maxAspect;
}

PreparedPicture::~PreparedPicture() {
  FreePixels();
  if (!m_workFile.empty()) DeleteFileForce(m_workFile);
}

void PreparedPicture::FreePixels() {
  if (m_pixels) FreeVirtualMemory(m_pixels);
  m_pixels = nullptr;
}

std::string PreparedPicture::TakeWorkFile() { return std::exchange(m_workFile, std::string()); }

void PreparedPicture::Read(const std::string& path, const PictureLimits& limits) {
  m_path = path;
  m_limits = limits;
  m_result = CImageFrameItem::kLoadFailed;
  int size[2] = {0, 0};
  const int maxSize[2] = {limits.maxSize.cx, limits.maxSize.cy};
  const bool limited = limits.maxSize.cx >= 0 || limits.maxSize.cy >= 0;
  const int read =
      CImage::ReadRawFile(path, &m_pixels, nullptr, size, limited ? maxSize : nullptr);
  int result = CImageFrameItem::kLoadOk;
  if (read != IMG_OK) {
    result = read == IMG_NOT_AVAILABLE ? CImageFrameItem::kLoadNotAvailable
                                       : CImageFrameItem::kLoadFailed;
  } else if (!m_pixels) {
    result = CImageFrameItem::kLoadFailed;
  }
  if ((limits.maxSize.cx >= 0 && size[0] > limits.maxSize.cx) ||
      (limits.maxSize.cy >= 0 && size[1] > limits.maxSize.cy))
    result = CImageFrameItem::kLoadTooLarge;
  m_result = result;
  if (result != CImageFrameItem::kLoadOk) return;

  const int width = size[0], height = size[1];
  if ((limits.minSize.cx >= 0 && width < limits.minSize.cx) ||
      (limits.minSize.cy >= 0 && height < limits.minSize.cy)) {
    m_result = CImageFrameItem::kLoadTooSmall;
    return;
  }
  if (limits.maxAspect >= 0.0 &&
      (std::ceil(static_cast<double>(width) / height) > limits.maxAspect ||
       std::ceil(static_cast<double>(height) / width) > limits.maxAspect)) {
    m_result = CImageFrameItem::kLoadBadAspect;
    return;
  }
  const int target[2] = {CImageFrameItem::kPreviewSize, CImageFrameItem::kPreviewSize};
  if (m_preview.SetFromBGRA(m_pixels, width, height, target, &m_scale, kWhite, TRUE) != IMG_OK ||
      !m_preview.IsValid()) {
    m_result = CImageFrameItem::kLoadFailed;
    return;
  }
  m_width = width;
  m_height = height;
}

void PreparedPicture::ReadWithWorkCopy(const std::string& path, const PictureLimits& limits,
                                       WorkCopyWriter writer, const std::string& workFile) {
  m_writer = writer;
  m_workFile = workFile;
  Read(path, limits);
  if (m_result == CImageFrameItem::kLoadOk &&
      (!writer || !writer(path, m_pixels, m_width, m_height, m_workFile))) {
    m_result = CImageFrameItem::kLoadFailed;
  }
  FreePixels();
  if (m_result != CImageFrameItem::kLoadOk && !m_workFile.empty()) {
    DeleteFileForce(m_workFile);
    m_workFile.clear();
  }
}
