/*
 * Manages a picture item's previews together with its private working copy on disk. A load builds
 * a PreparedPicture aside, and TakePreparedPicture then installs it as a whole, replacing the old
 * working copy only once a new one exists. CopyFrom follows the same order, duplicating the file
 * before it touches any member. Each item deletes its own working file on destruction, so two
 * items must never share a path. The preview ratio is shared by all items and held in an atomic.
 */
#include "layout/ImageFrameItem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>

#include "ImageProcessing/ImageFile.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"

IMPLEMENT_DYNAMIC(CImageFrameItem, CLayoutItem)

namespace {

std::atomic<double> g_previewRatio{1.0};

}  // namespace

void CImageFrameItem::SetPreviewDevicePixelRatio(double ratio) {
  g_previewRatio.store(gdi::DeviceScale(ratio).Ratio());
}

// The side grows with the device ratio, is rounded to the nearest pixel and is capped at
// kMaxPreviewSide.
int CImageFrameItem::PreviewSide() {
  const long side = std::lround(kPreviewSize * g_previewRatio.load());
  return static_cast<int>(std::min<long>(side, kMaxPreviewSide));
}

CImageFrameItem::~CImageFrameItem() {
  // This also runs while a failure unwinds, memory run short among them: a working copy that
  // cannot be deleted then stays in the instance's own folder, which goes with the instance.
  try {
    DeleteWorkFile();
  } catch (...) {
  }
}

// Works on a copy, so the caller's rectangle is not altered. Swapped edges are put in order: (80,
// 60, 20, 10) is stored as (20, 10, 80, 60).
void CImageFrameItem::SetUsedRange(const RECT* range) {
  if (!range) return;
  RECT r = *range;
  NormalizeRect(&r);
  m_usedRange = r;
}

// The argument is ignored and 4 is stored for any caller, CopyFrom included.
void CImageFrameItem::SetPictureCode(int) { m_pictureCode = 4; }

void CImageFrameItem::ReleaseTurnedPreviews() {
  m_image90.Release();
  m_image180.Release();
  m_image270.Release();
}

// Clearing the path makes a second call harmless and keeps the destructor from deleting the file
// again.
void CImageFrameItem::DeleteWorkFile() {
  if (!m_workFilePath.empty()) DeleteFileForce(m_workFilePath);
  m_workFilePath.clear();
}

BOOL CImageFrameItem::CopyToNewTempFile(const std::string& source, BOOL toClip,
                                        std::string* out, fs::WriteFailure* failure) {
  std::string file;
  const BOOL made = toClip ? CreateTempClipFile(&file, TRUE, failure)
                           : CreateTempImageFile(&file, TRUE, failure);
  if (!made) return FALSE;
  // Cleared so that an error left by an earlier call is not taken for the reason of this failure.
  errno = 0;
  if (source.empty() || !fs::CopyFile(source, file, false) || !fs::SetReadOnly(file, false)) {
    // The reason is taken before the delete, whose own file calls could overwrite errno. The out
    // path is set only on success.
    fs::WriteFailure copy = fs::FailureOf(file);
    DeleteFileForce(file);
    if (failure) *failure = std::move(copy);
    return FALSE;
  }
  *out = std::move(file);
  return TRUE;
}

int CImageFrameItem::LoadImageFile(const std::string& path) {
  if (path.empty()) {
    SetImagePath("");
    m_pictureFileIdentity.clear();
    const RECT none{0, 0, 0, 0};
    SetUsedRange(&none);
    m_image.Release();
    m_ratioOne.Release();
    ReleaseTurnedPreviews();
    return kLoadOk;
  }
  // Everything is built aside and taken over only when every step succeeded, so a failure on
  // any road leaves preview, size, scale, paths and working copy as they were.
  PreparedPicture prepared;
  const WorkCopyWriter writer = GetWorkCopyWriter();
  const WorkCopyRowsMaker byRows = GetWorkCopyRows();
  // MakeWorkFile comes last in the test, so no file is made unless both functions are available.
  // If it fails, the plain read still runs, and TakePreparedPicture makes the working copy from
  // the pixels.
  if (writer && byRows && prepared.MakeWorkFile()) {
    // The working copy from the rows as they are decoded: the picture is never held whole.
    prepared.ReadWithWorkCopy(path, GetPictureLimits(), writer, GetWorkCopyFromFile(), nullptr,
                              byRows);
  } else {
    prepared.Read(path, GetPictureLimits());
  }
  return TakePreparedPicture(prepared);
}

// Any result but kLoadOk leaves the present picture in place; at most the reason for a missing
// working copy is noted.
int CImageFrameItem::TakePreparedPicture(PreparedPicture& prepared) {
  if (prepared.Result() == kLoadNoWorkCopy) m_workCopyFailure = prepared.WorkCopyFailure();
  if (prepared.Result() != kLoadOk) return prepared.Result();
  // The former path is put aside so that both failure returns below can restore it, with its file
  // still on disk.
  const std::string oldWorkFile = m_workFilePath;
  m_workFilePath.clear();
  if (prepared.HasWorkFile()) {
    m_workFilePath = prepared.TakeWorkFile();
  } else if (!prepared.Pixels()) {
    m_workFilePath = oldWorkFile;
    return kLoadFailed;
  } else if (!CreateWorkFile(prepared.Path(), prepared.Pixels(), prepared.Width(),
                             prepared.Height())) {
    m_workFilePath = oldWorkFile;
    return kLoadNoWorkCopy;
  }
  // The old file goes only now that its replacement is certain; the comparison protects the new
  // file should both have the same name.
  if (!oldWorkFile.empty() && oldWorkFile != m_workFilePath) DeleteFileForce(oldWorkFile);
  m_pictureFileIdentity = prepared.FileIdentity();
  // The swap hands the former preview to prepared, so the caller's object no longer holds the new
  // one afterwards.
  m_image.Swap(prepared.Preview());
  m_imageSize = SIZE{prepared.Width(), prepared.Height()};
  m_previewScale = prepared.Scale();
  m_ratioOne.Release();
  m_ratioOne.Swap(prepared.RatioOnePreview());
  m_ratioOneScale = prepared.RatioOneScale();
  SetImagePath(prepared.Path());
  const RECT none{0, 0, 0, 0};
  // The used range and the turned previews belonged to the former picture and would not fit the
  // new one.
  SetUsedRange(&none);
  ReleaseTurnedPreviews();
  return kLoadOk;
}

void CImageFrameItem::Rotate90(BOOL forward) {
  if (m_rotation < 0 || m_rotation > 3) return;
  // Adding 3 modulo 4 steps back without going negative: 0 becomes 3. Forward, 3 becomes 0.
  // Rotations outside 0 to 3 are left alone by the check above.
  m_rotation = forward ? (m_rotation + 1) % 4 : (m_rotation + 3) % 4;
}

CImageFrameItem* CImageFrameItem::CopyFrom(const CImageFrameItem& other) {
  if (&other == this) return this;
  // The file is copied first because its failure is reported with null, and at this point the item
  // is still unchanged.
  std::string workFile;
  if (!other.m_workFilePath.empty() && !CopyToNewTempFile(other.m_workFilePath, FALSE, &workFile))
    return nullptr;
  CLayoutItem::CopyFrom(other);
  SetUsedRange(&other.m_usedRange);
  SetRotation(other.GetRotation());
  SetPlacement(other.GetPlacement());
  SetPictureCode(other.GetPictureCode());
  SetImagePath(other.GetImagePath());
  m_unreadPicture = other.m_unreadPicture;
  // The item's own old file is deleted before the path is overwritten; afterwards nothing would
  // know its name.
  DeleteWorkFile();
  m_workFilePath = workFile;
  m_pictureFileIdentity = other.m_pictureFileIdentity;
  // A preview the other lacks must not survive here from before.
  const CImage* sources[] = {&other.m_image, &other.m_image90, &other.m_image180, &other.m_image270};
  CImage* targets[] = {&m_image, &m_image90, &m_image180, &m_image270};
  for (int i = 0; i < 4; ++i) {
    targets[i]->Release();
    targets[i]->CopyFrom(sources[i]);
  }
  m_ratioOne.Release();
  m_ratioOne.CopyFrom(&other.m_ratioOne);
  // Size and scales describe the previews just copied, so they have to be taken over with them.
  m_imageSize = other.m_imageSize;
  m_previewScale = other.m_previewScale;
  m_ratioOneScale = other.m_ratioOneScale;
  return this;
}
