/*
 * Writes a background picture's 32-bit BMP working copy, and draws, stores and copies the item on
 * top of CImageFrameItem. The copy is made from whole pixels in one call (WriteWorkCopy, which
 * CreateWorkFile runs on a new temporary file) or from rows as they come (BmpWorkCopyRows). The
 * aspect flag is the one value added to the picture's record.
 */
#include "layout/BackgroundImageFrameItem.h"

#include <cerrno>

#include "ImageProcessing/BMPFile.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "platform/Archive.h"

IMPLEMENT_DYNAMIC(CBackgroundImageFrameItem, CImageFrameItem)

CBackgroundImageFrameItem::CBackgroundImageFrameItem() {
  m_minSize = SIZE{160, 160};
  m_maxSize = SIZE{4095, 4095};
  m_maxAspect = -1.0;
  m_placement = 0;
}

void CBackgroundImageFrameItem::SetPlacement(int) { m_placement = 0; }

int CBackgroundImageFrameItem::LoadImageFile(const std::string& path) {
  return CImageFrameItem::LoadImageFile(path);
}

BOOL CBackgroundImageFrameItem::Draw(CImage* target, float scale, const POINT* origin, BOOL force) {
  if ((!IsVisible() || IsHidden()) && !force) return FALSE;
  CImageFrameItem::Draw(target, scale, origin, force);
  return TRUE;
}

BOOL CBackgroundImageFrameItem::WriteWorkCopy(const std::string&, const BYTE* pixels, int width,
                                              int height, const std::string& target) {
  CBMPFile writer;
  writer.SetScratchTarget();
  return writer.WriteRaw32(target, pixels, width, height) == IMG_OK;
}

namespace {

// Turns the row writer's IMG_OK codes into the BOOLs WorkCopyRows expects.
class BmpWorkCopyRows : public WorkCopyRows {
 public:
  explicit BmpWorkCopyRows(const std::string& target) : m_rows(target) {}
  BOOL Begin(int width, int height) override { return m_rows.Begin(width, height) == IMG_OK; }
  BOOL Put(int top, int count, const BYTE* rows) override {
    return m_rows.Put(top, count, rows) == IMG_OK;
  }
  BOOL Finish() override { return m_rows.Finish() == IMG_OK; }

 private:
  CBMPRaw32Rows m_rows;
};

}  // namespace

std::unique_ptr<WorkCopyRows> CBackgroundImageFrameItem::WorkCopyByRows(const std::string&,
                                                                        const std::string& target) {
  return std::make_unique<BmpWorkCopyRows>(target);
}

BOOL CBackgroundImageFrameItem::CreateWorkFile(const std::string& source, const BYTE* pixels,
                                               int width, int height) {
  // Cleared first, so a failure below leaves no path to an earlier copy.
  m_workFilePath.clear();
  std::string file;
  if (!CreateTempImageFile(&file, TRUE, &m_workCopyFailure)) return FALSE;
  // Drops an error left by earlier calls, so a failed write is not explained by a stale errno.
  errno = 0;
  if (!WriteWorkCopy(source, pixels, width, height, file)) {
    // Taken before the delete, whose own file calls could change errno.
    m_workCopyFailure = fs::FailureOf(file);
    DeleteFileForce(file);
    return FALSE;
  }
  m_workFilePath = file;
  return TRUE;
}

BOOL CBackgroundImageFrameItem::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    if (!WritePictureFields(archive)) return FALSE;
    archive.WriteInt32(m_aspectFixed);
    return TRUE;
  }
  // Read into locals and applied once both reads succeed: a record cut short before the flag
  // changes neither fields nor flag.
  PictureFields fields;
  std::int32_t fixed = 0;
  if (!ReadPictureFields(archive, &fields) || !archive.ReadInt32(&fixed)) return FALSE;
  ApplyPictureFields(fields);
  m_aspectFixed = fixed;
  return TRUE;
}

CBackgroundImageFrameItem* CBackgroundImageFrameItem::CopyFrom(
    const CBackgroundImageFrameItem& other) {
  if (!CImageFrameItem::CopyFrom(other)) return nullptr;
  SetAspectFixed(other.IsAspectFixed());
  return this;
}
