// The clipboard record of the picture items. The picture travels as two files in the temporary
// clip folder: a copy of the working copy and the preview as a 32-bit work file.
#include <cmath>
#include <cstdint>

#include "ImageProcessing/ImageFile.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/ImageFrameItem.h"
#include "platform/Archive.h"

namespace {

// Deletes the clip files made for a record that could not be written whole.
struct ClipFiles {
  std::string files[2];
  bool keep = false;
  ~ClipFiles() {
    if (keep) return;
    for (const std::string& f : files)
      if (!f.empty()) DeleteFileForce(f);
  }
};

}  // namespace

CImageFrameItem::PictureFields::~PictureFields() {
  if (!workFile.empty()) DeleteFileForce(workFile);
}

BOOL CImageFrameItem::WritePictureFields(CArchive& archive) {
  if (!archive.IsStoring()) return FALSE;
  // Built aside, so that a failed copy or a text without a code-page form writes nothing.
  CArchive part;
  if (!WriteLayoutItemFields(part)) return FALSE;
  part.WriteInt32(m_usedRange.left);
  part.WriteInt32(m_usedRange.top);
  part.WriteInt32(m_usedRange.right);
  part.WriteInt32(m_usedRange.bottom);
  part.WriteInt32(m_rotation);
  part.WriteInt32(m_placement);
  part.WriteInt32(m_pictureCode);
  if (!part.WriteString(m_imagePath + "\n")) return FALSE;
  ClipFiles clip;
  if (!m_imagePath.empty()) {
    // A picture without its working copy or preview would paste as an item pointing at nothing;
    // what the clip folder could not take goes to the copy's boundary.
    if (!FileExists(m_workFilePath)) return FALSE;
    fs::WriteFailure failure;
    if (!CopyToNewTempFile(m_workFilePath, TRUE, &clip.files[0], &failure) ||
        !CreateTempClipFile(&clip.files[1], TRUE, &failure))
      throw failure;
    fs::RequireWritten(clip.files[1], [&] { return m_image.SaveBMP(clip.files[1]) == IMG_OK; });
    if (!part.WriteString(clip.files[0] + "\n") || !part.WriteString(clip.files[1] + "\n"))
      return FALSE;
    part.WriteInt32(m_imageSize.cx);
    part.WriteInt32(m_imageSize.cy);
    part.WriteDouble(m_previewScale);
  }
  archive.WriteBytes(part.GetBytes().data(), part.GetBytes().size());
  clip.keep = true;
  return TRUE;
}

BOOL CImageFrameItem::ReadPictureFields(CArchive& archive, PictureFields* fields) {
  PictureFields& f = *fields;
  std::int32_t range[4];
  if (!ReadLayoutItemFields(archive, &f.layout)) return FALSE;
  for (std::int32_t& v : range)
    if (!archive.ReadInt32(&v)) return FALSE;
  f.usedRange = RECT{range[0], range[1], range[2], range[3]};
  if (!archive.ReadInt32(&f.rotation) || !archive.ReadInt32(&f.placement) ||
      !archive.ReadInt32(&f.pictureCode) || !archive.ReadString(&f.imagePath))
    return FALSE;
  f.imageSize = SIZE{0, 0};
  f.previewScale = 1.0;
  if (f.imagePath.empty()) return TRUE;
  std::string clipFile, previewFile;
  std::int32_t width = 0, height = 0;
  double scale = 1.0;
  if (!archive.ReadString(&clipFile) || !archive.ReadString(&previewFile) ||
      !archive.ReadInt32(&width) || !archive.ReadInt32(&height) || !archive.ReadDouble(&scale))
    return FALSE;
  // A preview is never larger than its picture; any other scale would break the drawing.
  if (width < 0 || height < 0 || !std::isfinite(scale) || scale <= 0.0 || scale > 1.0) return FALSE;
  // Clipboard data can come from any program: only our own clip files are read.
  const std::string ownClip = GetOwnTempClipFile(clipFile);
  const std::string ownPreview = GetOwnTempClipFile(previewFile);
  if (ownClip.empty() || ownPreview.empty()) return FALSE;
  if (f.preview.LoadBMP(ownPreview) != IMG_OK || !f.preview.IsValid()) return FALSE;
  fs::WriteFailure failure;
  // The pasted picture's own working copy: what the image folder could not take goes to the
  // paste's boundary.
  if (!CopyToNewTempFile(ownClip, FALSE, &f.workFile, &failure)) throw failure;
  // A preview larger than a screen of ratio 1 is given was made for another screen: the item
  // keeps the ratio-1 one beside it, read here once from the pasted working copy.
  if (f.preview.GetWidth() > kPreviewSize || f.preview.GetHeight() > kPreviewSize) {
    PreparedPicture ratioOne;
    ratioOne.ReadPreviewAtRatioOne(f.workFile);
    if (ratioOne.Result() != kLoadOk || !ratioOne.Preview().IsValid()) return FALSE;
    f.ratioOne.Swap(ratioOne.Preview());
    f.ratioOneScale = ratioOne.Scale();
  }
  f.imageSize = SIZE{width, height};
  f.previewScale = scale;
  return TRUE;
}

void CImageFrameItem::ApplyPictureFields(PictureFields& f) {
  ApplyLayoutItemFields(f.layout);
  SetUsedRange(&f.usedRange);
  SetRotation(f.rotation);
  SetPlacement(f.placement);
  m_pictureCode = f.pictureCode;
  SetImagePath(f.imagePath);
  DeleteWorkFile();
  m_workFilePath = f.workFile;
  f.workFile.clear();
  // A working copy from the clip folder is not known to be any file's decoding.
  m_pictureFileIdentity.clear();
  m_image.Release();
  m_image.Swap(f.preview);
  m_ratioOne.Release();
  m_ratioOne.Swap(f.ratioOne);
  ReleaseTurnedPreviews();
  m_imageSize = f.imageSize;
  m_previewScale = f.previewScale;
  m_ratioOneScale = f.ratioOneScale;
  if (m_imagePath.empty()) ResetToDefaultPicture();
}

BOOL CImageFrameItem::Serialize(CArchive& archive) {
  if (archive.IsStoring()) return WritePictureFields(archive);
  PictureFields fields;
  if (!ReadPictureFields(archive, &fields)) return FALSE;
  ApplyPictureFields(fields);
  return TRUE;
}
