#include "picture/TransparencyPictureView.h"

#include <cstring>
#include <utility>

#include "CUtilFilter/Rotate.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/PixelConvert.h"
#include "dialogs/CDialog.h"
#include "filters/UCImageDesc.h"
#include "foundation/MemoryBlock.h"
#include "foundation/TempTrouble.h"
#include "layout/ImageFrameItem.h"
#include "picture/RangeGeometry.h"
#include "platform/Geometry.h"

using pixelconvert::PageBuffer;

namespace {

// Turns a 32-bit picture and its packed grey mask by quarters in one direction; width and
// height follow the turns.
void TurnBuffers(PageBuffer& pixels, PageBuffer& mask, int* width, int* height, int quarters,
                 int direction) {
  for (int i = 0; i < quarters; ++i) {
    const int w = *width, h = *height;
    const std::size_t count = static_cast<std::size_t>(w) * h;
    PageBuffer turned(static_cast<BYTE*>(AllocVirtualMemory(count * 4)));
    PageBuffer turnedMask(static_cast<BYTE*>(AllocVirtualMemory(count)));
    if (!turned || !turnedMask) throw EID_NO_RESOURCE;
    CRotate rotate;
    rotate.ExecuteBuffers(direction, pixels.get(), w, h, turned.get(), h, w);
    CRotate rotateMask;
    rotateMask.ExecuteBuffersFormat(direction, mask.get(), w, h, UCPF_GRAY8, turnedMask.get(), h, w,
                                    UCPF_GRAY8);
    pixels = std::move(turned);
    mask = std::move(turnedMask);
    std::swap(*width, *height);
  }
}

}  // namespace

void CTransparencyPictureView::MasksOfPreview(const CImage& preview, int rotation, CImage* shown,
                                             CImage* own) const {
  const int pw = preview.GetWidth(), ph = preview.GetHeight();
  const bool quarter = rotation == 1 || rotation == 3;
  if (!shown->Create(quarter ? ph : pw, quarter ? pw : ph)) throw EID_NO_RESOURCE;
  if (shown->StretchGrayBits(0, 0, shown->GetWidth(), shown->GetHeight(), 0, 0, m_nWidth, m_nHeight,
                             m_nWidth, m_nHeight, m_pMask, SRCCOPY) == 0)
    throw EID_NO_RESOURCE;
  if (rotation == 0) {
    own->Swap(*shown);
  } else if (rotation == 2) {
    if (!own->CopyFrom(shown)) throw EID_NO_RESOURCE;
    if (!own->Rotate180()) throw EID_FAILED;
  } else {
    if (!own->Create(pw, ph)) throw EID_NO_RESOURCE;
    CRotate rotate;
    rotate.ExecuteImages(rotation == 1 ? 0 : 1, shown, own);
  }
}

void CTransparencyPictureView::FailWorkCopy(const fs::WriteFailure& failure) {
  // A working copy gone with its folder (cleaned away behind the program's back) is no trouble
  // of the temporary folder: that failure keeps its own message.
  const TempTrouble trouble = FindTempTrouble(failure);
  if (trouble == TempTrouble::kNone) {
    Fail(EID_NO_RESOURCE);
    return;
  }
  if (!m_pParentDialog || !m_pParentDialog->isVisible() || !m_pParentDialog->isModal()) return;
  ShowTempTroubleMessage(trouble, m_pParentDialog);
  m_pParentDialog->EndDialog(3);
}

int CTransparencyPictureView::InitFromItem(CImageFrameItem* item) {
  Reset();
  try {
    if (!item || item->GetWorkFilePath().empty()) throw EID_FAILED;
    if (!m_cursors.Load()) throw EID_FAILED;

    int rotation = item->GetRotation();
    if (rotation == 4) {
      const RECT frame = item->GetRect(FALSE);
      const RECT used = item->GetUsedRange();
      int uw = RectWidth(used), uh = RectHeight(used);
      if (IsRectEmpty(&used)) {
        CImage* preview = item->GetImage();
        uw = preview ? preview->GetWidth() : 0;
        uh = preview ? preview->GetHeight() : 0;
      }
      rotation = rangeview::AutoRotation(item->GetOrientation(), RectWidth(frame),
                                         RectHeight(frame), uw, uh);
    } else if (rotation < 0 || rotation > 3) {
      rotation = 0;
    }

    BYTE* raw = nullptr;
    int size[2] = {0, 0};
    CBMPFile file;
    if (file.ReadRaw32(item->GetWorkFilePath(), &raw, size) != IMG_OK || !raw)
      throw EID_NO_RESOURCE;
    PageBuffer pixels(raw);
    int w = size[0], h = size[1];
    if (w <= 0 || h <= 0) throw EID_NO_RESOURCE;
    PageBuffer mask(CImageFile::ExtractAlphaPlane(pixels.get(), w * 4, h));
    if (!mask) throw EID_NO_RESOURCE;

    // Rotation 1 and 2 turn the way the item turns its previews; 3 the other way.
    const int quarters = rotation == 2 ? 2 : rotation == 0 ? 0 : 1;
    TurnBuffers(pixels, mask, &w, &h, quarters, rotation == 3 ? 0 : 1);

    PageBuffer padded(CImageFile::AlignRows(mask.release(), w, h, TRUE));
    if (!padded) throw EID_NO_RESOURCE;
    const std::size_t maskBytes = static_cast<std::size_t>(CImage::WidthBytes(w)) * h;
    PageBuffer backup(static_cast<BYTE*>(AllocVirtualMemory(maskBytes)));
    if (!backup) throw EID_NO_RESOURCE;
    std::memcpy(backup.get(), padded.get(), maskBytes);

    m_pPixels = pixels.release();
    m_pMask = padded.release();
    m_pBackup = backup.release();
    m_nWidth = w;
    m_nHeight = h;
    m_scroll.SetPictureSize(w, h);
    m_nRotation = rotation;
    m_pItem = item;
  } catch (...) {
    Reset();
    throw;
  }
  return 1;
}

int CTransparencyPictureView::Commit() {
  try {
    CommitOrThrow();
    return 1;
  } catch (enumErrorID code) {
    Fail(code);
  } catch (int code) {
    Fail(code);
  } catch (const fs::WriteFailure& failure) {
    FailWorkCopy(failure);
  }
  return 0;
}

void CTransparencyPictureView::CommitOrThrow() {
  if (!m_pItem || !m_pPixels || !m_pMask) throw EID_FAILED;
  CImage* previews[4] = {m_pItem->GetImage(), m_pItem->GetImage90(), m_pItem->GetImage180(),
                         m_pItem->GetImage270()};
  CImage* preview0 = previews[0];
  if (!preview0 || !preview0->IsValid()) throw EID_NO_RESOURCE;
  const int rotation = m_nRotation;

  // The masks are made aside first: the previews take them only once the file is written.
  CImage shown;  // the mask at the size of the preview of the displayed turn
  CImage own;    // the mask of the rotation-0 preview
  MasksOfPreview(*preview0, rotation, &shown, &own);
  // The ratio-1 preview kept beside a preview made for another screen takes its mask the same
  // way, as it would be on that screen.
  CImage* ratioOne = m_pItem->GetRatioOnePreview();
  CImage ratioOneShown, ratioOneOwn;
  if (ratioOne->IsValid()) MasksOfPreview(*ratioOne, rotation, &ratioOneShown, &ratioOneOwn);

  // The working copy: packed mask rows, turned back with the pixels, in the fourth bytes.
  const std::size_t count = static_cast<std::size_t>(m_nWidth) * m_nHeight;
  PageBuffer pixels(static_cast<BYTE*>(AllocVirtualMemory(count * 4)));
  PageBuffer mask(static_cast<BYTE*>(AllocVirtualMemory(count)));
  if (!pixels || !mask) throw EID_NO_RESOURCE;
  std::memcpy(pixels.get(), m_pPixels, count * 4);
  const std::size_t stride = static_cast<std::size_t>(MaskStride());
  for (int y = 0; y < m_nHeight; ++y)
    std::memcpy(mask.get() + static_cast<std::size_t>(m_nWidth) * y, m_pMask + stride * y,
                static_cast<std::size_t>(m_nWidth));
  int w = m_nWidth, h = m_nHeight;
  // Back the other way: rotation 1 and 3 a quarter against their display turn, 2 a half.
  const int quarters = rotation == 2 ? 2 : rotation == 0 ? 0 : 1;
  TurnBuffers(pixels, mask, &w, &h, quarters, rotation == 1 ? 0 : 1);
  for (std::size_t i = 0; i < count; ++i) pixels.get()[4 * i + 3] = mask.get()[i];
  CBMPFile file;
  // The new file takes the old one's place only when whole: the item keeps its picture.
  const std::string workFile = m_pItem->GetWorkFilePath();
  // From the first byte written the working copy is no longer the picture file's decoding.
  m_pItem->NoteWorkCopyChanged();
  fs::RequireWritten(workFile,
                     [&] { return file.WriteRaw32(workFile, pixels.get(), w, h) == IMG_OK; });

  // The file is in place: the previews follow.
  if (!preview0->HasMask() && !preview0->CreateMask()) throw EID_NO_RESOURCE;
  preview0->GetMask()->Swap(own);
  if (ratioOne->IsValid()) {
    if (!ratioOne->HasMask() && !ratioOne->CreateMask()) throw EID_NO_RESOURCE;
    ratioOne->GetMask()->Swap(ratioOneOwn);
  }
  CImage* turned = rotation == 0 ? nullptr : previews[rotation];
  if (turned && turned->IsValid()) {
    if (!turned->HasMask() && !turned->CreateMask()) throw EID_NO_RESOURCE;
    if (turned->GetWidth() == shown.GetWidth() && turned->GetHeight() == shown.GetHeight())
      turned->GetMask()->Swap(shown);
    else
      turned->Release();
  }
  for (int k = 1; k < 4; ++k)
    if (k != rotation && previews[k] && previews[k]->IsValid()) previews[k]->Release();
}

