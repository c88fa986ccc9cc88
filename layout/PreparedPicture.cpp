#include "layout/PreparedPicture.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "ImageProcessing/FittedImageRows.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PixelConvert.h"
#include "foundation/ByteBudget.h"
#include "foundation/Folders.h"
#include "foundation/MemoryBlock.h"
#include "foundation/Paths.h"
#include "foundation/SaveJournal.h"
#include "foundation/TempFolders.h"
#include "layout/ImageFrameItem.h"
#include "platform/AsciiCase.h"

namespace {

// The pictures whose bytes a save can write again as they are: an EFF file is read by its
// name (the raw-read table), and its decoding is all a background's working copy holds.
bool IsEffPicture(const std::string& path) {
  return ascii::EqualsNoCase(GetFileExtension(path), ".eff");
}

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A read's failure to get memory: its pixels, or an image in memory it could not create (a read
// creates no file).
bool IsNoMemory(int read) { return read == IMG_NO_MEMORY || read == IMG_CREATE_FAILED; }

// The load result of a raw read: its failure, or the item's size limit passed.
int ReadResult(int read, const int* size, const PictureLimits& limits) {
  int result = CImageFrameItem::kLoadOk;
  switch (read) {
    case IMG_OK: break;
    case IMG_NOT_AVAILABLE: result = CImageFrameItem::kLoadNotAvailable; break;
    case IMG_OPEN_FAILED: result = CImageFrameItem::kLoadUnreadable; break;
    default:
      result = IsNoMemory(read) ? CImageFrameItem::kLoadNoMemory : CImageFrameItem::kLoadFailed;
      break;
  }
  if ((limits.maxSize.cx >= 0 && size[0] > limits.maxSize.cx) ||
      (limits.maxSize.cy >= 0 && size[1] > limits.maxSize.cy))
    result = CImageFrameItem::kLoadTooLarge;
  return result;
}

// The result of a picture read whole and within the largest size: too small, a bad aspect or
// fine.
int ShapeResult(int width, int height, const PictureLimits& limits) {
  if ((limits.minSize.cx >= 0 && width < limits.minSize.cx) ||
      (limits.minSize.cy >= 0 && height < limits.minSize.cy))
    return CImageFrameItem::kLoadTooSmall;
  if (limits.maxAspect >= 0.0 &&
      (std::ceil(static_cast<double>(width) / height) > limits.maxAspect ||
       std::ceil(static_cast<double>(height) / width) > limits.maxAspect))
    return CImageFrameItem::kLoadBadAspect;
  return CImageFrameItem::kLoadOk;
}

// A preview of side pixels at most is not the one a screen of ratio 1 is given of a picture of
// that size: the picture is larger than the ratio-1 preview, which is smaller than side.
bool NeedsRatioOnePreview(int side, int width, int height) {
  return side != CImageFrameItem::kPreviewSize &&
         (width > CImageFrameItem::kPreviewSize || height > CImageFrameItem::kPreviewSize);
}

// The preview of a picture read by rows, the ratio-1 preview beside it when ratioOne is given
// and the preview is not that one, and the working copy when one is written from them; a
// picture of a refused shape is still decoded to its end (a damaged file fails as when read
// whole) through one row nobody keeps, and gets no working copy. A working copy that fails
// stops being written, the read goes on: a file that cannot be read is told before it.
class PreviewRows : public ImageRowSink {
 public:
  PreviewRows(CImage* preview, int side, const PictureLimits& limits, WorkCopyRows* copy,
              CImage* ratioOne)
      : m_fitted(preview, side, side, kWhite),
        m_side(side),
        m_ratioOneImage(ratioOne),
        m_limits(limits),
        m_copy(copy) {
    // The preview's bands are the working copy's runs: written from where they lie.
    m_fitted.OnBandDone([this](int top, int count, const BYTE* rows) {
      if (m_copy) Copy([&] { return m_copy->Put(top, count, rows); });
    });
  }
  PreviewRows(const PreviewRows&) = delete;
  PreviewRows& operator=(const PreviewRows&) = delete;

  bool Begin(int width, int height) noexcept override {
    m_refused = ShapeResult(width, height, m_limits) != CImageFrameItem::kLoadOk;
    if (!m_refused) {
      if (!m_fitted.Begin(width, height)) return false;
      if (m_ratioOneImage && NeedsRatioOnePreview(m_side, width, height)) {
        const int ratioOneSide = CImageFrameItem::kPreviewSize;
        try {
          m_ratioOne = std::make_unique<FittedImageRows>(m_ratioOneImage, ratioOneSide,
                                                         ratioOneSide, kWhite);
        } catch (...) {
          return false;
        }
        if (!m_ratioOne->Begin(width, height)) return false;
      }
      m_rowBytes = static_cast<std::size_t>(width) * 4;
      if (m_copy) Copy([&] { return m_copy->Begin(width, height); });
      return true;
    }
    m_copy = nullptr;
    m_scratch.reset(pixelconvert::AllocBytes(std::int64_t{width} * 4));
    return m_scratch != nullptr;
  }
  BYTE* Row(int y) noexcept override { return m_refused ? m_scratch.get() : m_fitted.Row(y); }
  bool RowDone(int y) noexcept override {
    if (m_refused) return true;
    // The ratio-1 preview takes the row before the preview's band may move on.
    if (m_ratioOne) {
      std::memcpy(m_ratioOne->Row(y), m_fitted.Row(y), m_rowBytes);
      if (!m_ratioOne->RowDone(y)) return false;
    }
    return m_fitted.RowDone(y);
  }

  // The preview's result, its scale into scale; then the ratio-1 preview's, when one is made.
  int Finish(double* scale, double* ratioOneScale) {
    const int finished = m_fitted.Finish(scale);
    if (finished != IMG_OK || !m_ratioOne) return finished;
    return m_ratioOne->Finish(ratioOneScale);
  }
  // After a read that succeeded: the working copy ended, or the errno of its failure (EIO when
  // it left none); 0 when it is complete.
  int FinishCopy() {
    if (m_copy) Copy([&] { return m_copy->Finish(); });
    return m_copyError;
  }

 private:
  template <typename Step>
  void Copy(Step&& step) noexcept {
    errno = 0;
    bool ok = false;
    try {
      ok = step() != FALSE;
    } catch (...) {
    }
    if (ok) return;
    m_copyError = errno != 0 ? errno : EIO;
    m_copy = nullptr;
  }

  FittedImageRows m_fitted;
  int m_side;
  CImage* m_ratioOneImage;
  std::unique_ptr<FittedImageRows> m_ratioOne;
  std::size_t m_rowBytes = 0;
  PictureLimits m_limits;
  WorkCopyRows* m_copy;
  int m_copyError = 0;
  bool m_refused = false;
  pixelconvert::PageBuffer m_scratch;
};

// The bytes a whole read of path holds: its 32-bit pixels, from the size its header gives (a
// limit of nothing stops every reader right after the header); 0 when it has none.
std::size_t WholePictureBytes(const std::string& path) {
  const int nothing[2] = {0, 0};
  int size[2] = {0, 0};
  BYTE* pixels = nullptr;
  const int read = CImage::ReadRawFile(path, &pixels, nullptr, size, nothing);
  if (pixels) FreeVirtualMemory(pixels);
  if (read != IMG_CANCELLED || size[0] <= 0 || size[1] <= 0) return 0;
  return static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]) * 4;
}

}  // namespace

bool SamePictureLimits(const PictureLimits& a, const PictureLimits& b) {
  return a.minSize.cx == b.minSize.cx && a.minSize.cy == b.minSize.cy &&
         a.maxSize.cx == b.maxSize.cx && a.maxSize.cy == b.maxSize.cy &&
         a.maxAspect == b.maxAspect;
}

PreparedPicture::~PreparedPicture() {
  FreePixels();
  // This also runs while a failure unwinds, memory run short among them: a working copy that
  // cannot be deleted then stays in the instance's own folder, which goes with the instance.
  try {
    if (!m_workFile.empty()) DeleteFileForce(m_workFile);
  } catch (...) {
  }
}

void PreparedPicture::FreePixels() {
  if (m_pixels) FreeVirtualMemory(m_pixels);
  m_pixels = nullptr;
}

std::string PreparedPicture::TakeWorkFile() { return std::exchange(m_workFile, std::string()); }

BOOL PreparedPicture::MakeWorkFile() {
  if (!m_workFile.empty()) return TRUE;
  return CreateTempImageFile(&m_workFile, TRUE, &m_workCopyFailure);
}

template <typename ReadStep>
void PreparedPicture::ReadKeepingIdentity(const std::string& path, ReadStep&& read) {
  m_fileIdentity.clear();
  const std::string before = IsEffPicture(path) ? savejournal::FrameIdentity(path) : std::string();
  read();
  if (before.empty() || before == "none" || m_result != CImageFrameItem::kLoadOk) return;
  if (savejournal::FrameIdentity(path) == before) m_fileIdentity = before;
}

void PreparedPicture::Read(const std::string& path, const PictureLimits& limits) {
  ReadKeepingIdentity(path, [&] { ReadPicture(path, limits); });
}

void PreparedPicture::ReadPicture(const std::string& path, const PictureLimits& limits) {
  ReadWhole(path, limits, CImageFrameItem::PreviewSide(), false);
}

void PreparedPicture::ReadPreviewAtRatioOne(const std::string& path) {
  const PictureLimits none;
  if (!ReadByRows(path, none, CImageFrameItem::kPreviewSize, true, nullptr))
    ReadWhole(path, none, CImageFrameItem::kPreviewSize, true);
  FreePixels();
}

void PreparedPicture::ReadWhole(const std::string& path, const PictureLimits& limits, int side,
                                bool byContent) {
  m_path = path;
  m_limits = limits;
  m_result = CImageFrameItem::kLoadFailed;
  int size[2] = {0, 0};
  const int maxSize[2] = {limits.maxSize.cx, limits.maxSize.cy};
  const bool limited = limits.maxSize.cx >= 0 || limits.maxSize.cy >= 0;
  const int read = byContent ? CImage::ReadRawFileByContent(path, &m_pixels, size, limited ? maxSize : nullptr)
                             : CImage::ReadRawFile(path, &m_pixels, nullptr, size, limited ? maxSize : nullptr);
  int result = ReadResult(read, size, limits);
  if (result == CImageFrameItem::kLoadOk && !m_pixels) result = CImageFrameItem::kLoadFailed;
  m_result = result;
  if (result != CImageFrameItem::kLoadOk) return;

  const int width = size[0], height = size[1];
  m_result = ShapeResult(width, height, limits);
  if (m_result != CImageFrameItem::kLoadOk) return;
  const int target[2] = {side, side};
  int previewed = m_preview.SetFromBGRA(m_pixels, width, height, target, &m_scale, kWhite, TRUE);
  if (previewed == IMG_OK && NeedsRatioOnePreview(side, width, height)) {
    const int ratioOne[2] = {CImageFrameItem::kPreviewSize, CImageFrameItem::kPreviewSize};
    previewed = m_ratioOne.SetFromBGRA(m_pixels, width, height, ratioOne, &m_ratioOneScale, kWhite, TRUE);
    if (previewed == IMG_OK && !m_ratioOne.IsValid()) previewed = IMG_FAILED;
  }
  if (previewed != IMG_OK || !m_preview.IsValid()) {
    m_result = IsNoMemory(previewed) ? CImageFrameItem::kLoadNoMemory : CImageFrameItem::kLoadFailed;
    m_preview.Release();
    m_ratioOne.Release();
    return;
  }
  m_width = width;
  m_height = height;
}

bool PreparedPicture::ReadByRows(const std::string& path, const PictureLimits& limits, int side,
                                 bool byContent, WorkCopyRowsMaker byRows) {
  int size[2] = {0, 0};
  const int maxSize[2] = {limits.maxSize.cx, limits.maxSize.cy};
  const bool limited = limits.maxSize.cx >= 0 || limits.maxSize.cy >= 0;
  std::unique_ptr<WorkCopyRows> copy;
  if (byRows) {
    copy = byRows(path, m_workFile);
    if (!copy) return false;
  }
  PreviewRows rows(&m_preview, side, limits, copy.get(), &m_ratioOne);
  bool wholeOnly = false;
  const int read = CImage::ReadRawFileRows(path, limited ? maxSize : nullptr, size, rows,
                                           &wholeOnly, byContent);
  if (wholeOnly) return false;
  m_path = path;
  m_limits = limits;
  m_result = ReadResult(read, size, limits);
  const auto releasePreviews = [&] {
    m_preview.Release();
    m_ratioOne.Release();
  };
  if (m_result != CImageFrameItem::kLoadOk) {
    releasePreviews();
    return true;
  }
  const int width = size[0], height = size[1];
  m_result = ShapeResult(width, height, limits);
  if (m_result != CImageFrameItem::kLoadOk) {
    releasePreviews();
    return true;
  }
  const int finished = rows.Finish(&m_scale, &m_ratioOneScale);
  if (finished != IMG_OK || !m_preview.IsValid()) {
    m_result = IsNoMemory(finished) ? CImageFrameItem::kLoadNoMemory : CImageFrameItem::kLoadFailed;
    releasePreviews();
    return true;
  }
  m_width = width;
  m_height = height;
  if (copy) {
    const int copyError = rows.FinishCopy();
    if (copyError != 0) {
      m_workCopyFailure = fs::WriteFailure{copyError, m_workFile};
      m_result = CImageFrameItem::kLoadNoWorkCopy;
    }
  }
  return true;
}

void PreparedPicture::ReadWithWorkCopy(const std::string& path, const PictureLimits& limits,
                                       WorkCopyWriter writer, WorkCopyFromFile fromFile,
                                       ByteBudget* wholePictures, WorkCopyRowsMaker byRows) {
  ReadKeepingIdentity(path, [&] {
    ReadPictureWithWorkCopy(path, limits, writer, fromFile, wholePictures, byRows);
  });
}

void PreparedPicture::ReadPictureWithWorkCopy(const std::string& path, const PictureLimits& limits,
                                              WorkCopyWriter writer, WorkCopyFromFile fromFile,
                                              ByteBudget* wholePictures,
                                              WorkCopyRowsMaker byRows) {
  m_writer = writer;
  // A picture that read but whose working copy could not be written is the temporary
  // folder's failure, told apart from the file's; the writer's error is taken as it returns.
  const auto write = [&](const BYTE* pixels) {
    errno = 0;
    if (writer(path, pixels, m_width, m_height, m_workFile)) return;
    m_workCopyFailure = fs::FailureOf(m_workFile);
    m_result = CImageFrameItem::kLoadNoWorkCopy;
  };
  if (writer && fromFile && fromFile(path) &&
      ReadByRows(path, limits, CImageFrameItem::PreviewSide(), false, nullptr)) {
    if (m_result == CImageFrameItem::kLoadOk) write(nullptr);
  } else if (writer && byRows && !m_workFile.empty() &&
             ReadByRows(path, limits, CImageFrameItem::PreviewSide(), false, byRows)) {
    // The working copy was written from the rows.
  } else {
    std::optional<ByteBudget::Share> share;
    if (wholePictures) share.emplace(*wholePictures, WholePictureBytes(path));
    ReadPicture(path, limits);
    if (m_result == CImageFrameItem::kLoadOk) {
      if (!writer) {
        m_result = CImageFrameItem::kLoadFailed;
      } else {
        write(m_pixels);
      }
    }
    FreePixels();
  }
  if (m_result != CImageFrameItem::kLoadOk && !m_workFile.empty()) {
    DeleteFileForce(m_workFile);
    m_workFile.clear();
  }
}
