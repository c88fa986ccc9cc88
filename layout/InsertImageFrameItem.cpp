/*
 * Keeps a photo frame on a page: a photo, or sample pictures while it has none, with a frame
 * number and edge marks drawn over it. The base class does the picture drawing, the limits and the
 * shared part of the record; the overrides here add the frame's own state around it. Loading a
 * photo leads to CreateWorkFile, which lets WriteWorkCopy copy a JPEG file or encode the pixels of
 * anything else. Up to three text items are linked by plain pointers, owned elsewhere, and follow
 * the frame's selection and visibility. Several methods behave differently when IsDSCDocument
 * holds, which leaves out the number and the marks.
 */
#include "layout/InsertImageFrameItem.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "ImageProcessing/JpegFile.h"
#include "Script/LocalizeScript.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "foundation/Units.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutServices.h"
#include "layout/MacroStringItem.h"
#include "layout/SamplePictures.h"
#include "layout/SelectionMarks.h"
#include "platform/Archive.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"

IMPLEMENT_DYNAMIC(CInsertImageFrameItem, CImageFrameItem)

CInsertImageFrameItem::CInsertImageFrameItem() {
  m_minSize = SIZE{160, 160};
  m_maxSize = SIZE{4095, 4095};
  m_maxAspect = 80.0;
  // A virtual call in a constructor stays at this class, so this runs the override below and a new
  // frame starts out with the sample pictures.
  LoadImageFile("");
}

// With orientation 1 one quarter is added, wrapping round: 3 becomes 0. The automatic value 4 and
// anything else outside 0..3 come back as they are.
int CInsertImageFrameItem::GetOrientedRotation() const {
  const int r = GetRotation();
  if (GetOrientation() != 1 || r < 0 || r > 3) return r;
  return (r + 1) % 4;
}

void CInsertImageFrameItem::SelectFont(const std::string& name) {
  SetFontName(name);
  std::string face;
  CLocalizeScript script;
  // The script may give another face for the name; if it fails or gives an empty one, the name
  // itself serves as the face.
  if (!script.GetDrawStringFont(name, &face) || face.empty()) face = name;
  SetFontFace(face);
}

// Leaves both outputs untouched for a ratio outside 0..3, which is why ApplyAspectRatio sets them
// to 0 first and tests them afterwards.
void CInsertImageFrameItem::GetAspectRatioTerms(int* width, int* height) const {
  static constexpr int kTerms[4][2] = {{2, 3}, {3, 2}, {4, 3}, {3, 4}};
  if (!width || !height || m_aspectRatio < 0 || m_aspectRatio > 3) return;
  *width = kTerms[m_aspectRatio][0];
  *height = kTerms[m_aspectRatio][1];
}

void CInsertImageFrameItem::ApplyAspectRatio() {
  if (m_aspectRatio == -1) return;
  RECT r = GetRect(FALSE);
  int w = 0, h = 0;
  GetAspectRatioTerms(&w, &h);
  if (w <= 0 || h <= 0) return;
  const int mode = 0, anchor = 0;
  FitSizeInRect(&r, &w, &h, &mode, &anchor);
  SetRect(&r);
}

// The list owns its items, so erasing one destroys it. All three links are then cleared, including
// any whose item was not in the list, so that none points at a destroyed text.
BOOL CInsertImageFrameItem::RemoveLinkedItems(std::list<std::unique_ptr<CLayoutItem>>* list) {
  if (!list) return FALSE;
  for (CMacroStringItem** link : {&m_dateItem, &m_exposureItem, &m_fileNameItem}) {
    if (!*link) continue;
    const auto found = std::find_if(list->begin(), list->end(),
                                    [&](const std::unique_ptr<CLayoutItem>& p) { return p.get() == *link; });
    if (found != list->end()) list->erase(found);
  }
  m_dateItem = m_exposureItem = m_fileNameItem = nullptr;
  return TRUE;
}

void CInsertImageFrameItem::SetSelected(BOOL selected) {
  CImageFrameItem::SetSelected(selected);
  for (CMacroStringItem* text : {m_dateItem, m_exposureItem, m_fileNameItem})
    if (text) text->SetSelected(selected);
}

void CInsertImageFrameItem::SetVisible(BOOL visible) {
  CImageFrameItem::SetVisible(visible);
  for (CMacroStringItem* text : {m_dateItem, m_exposureItem, m_fileNameItem})
    if (text) text->SetVisible(visible);
}

// Placement 2 is stored as 0, covering the frame. ApplyPictureFields sets the placement through
// this override too, so a pasted record follows the same rule.
void CInsertImageFrameItem::SetPlacement(int placement) {
  CImageFrameItem::SetPlacement(placement == 2 ? 0 : placement);
}

void CInsertImageFrameItem::Rotate90(BOOL forward) {
  CImageFrameItem::Rotate90(forward);
  static constexpr int kTurned[4] = {1, 0, 3, 2};
  // Exchanges the terms of the ratio: 0 (2:3) with 1 (3:2), and 2 (4:3) with 3 (3:4). This happens
  // even at rotation 4, which the base class leaves alone.
  if (m_aspectRatio >= 0 && m_aspectRatio <= 3) m_aspectRatio = kTurned[m_aspectRatio];
}

void CInsertImageFrameItem::PutSamplePictures() {
  if (IsDSCDocument()) {
    // Only the unturned sample is loaded here, so turns of an earlier picture must go; Draw makes
    // new ones from the sample when needed. Without an active manager the portrait sample is used.
    ReleaseTurnedPreviews();
    CLayoutManager* manager = GetActiveLayoutManager();
    const bool landscape = manager && manager->GetOrientation() == 1;
    m_image.LoadBitmapResource(landscape ? kSampleCameraLandscape : kSampleCameraPortrait);
    return;
  }
  m_image.LoadBitmapResource(kSamplePhoto);
  m_image90.LoadBitmapResource(kSamplePhoto90);
  m_image180.LoadBitmapResource(kSamplePhoto180);
  m_image270.LoadBitmapResource(kSamplePhoto270);
}

// Reached from ApplyPictureFields when the record names no picture.
void CInsertImageFrameItem::ResetToDefaultPicture() { PutSamplePictures(); }

int CInsertImageFrameItem::LoadImageFile(const std::string& path) {
  // Only a real path goes to the base class and its limits. An empty one is handled here, because
  // the frame has to end up with samples rather than without previews.
  if (!path.empty()) return CImageFrameItem::LoadImageFile(path);
  SetImagePath("");
  // Nothing refers to the old working copy any more (an undo record keeps a copy of its own).
  DeleteWorkFile();
  const RECT none{0, 0, 0, 0};
  SetUsedRange(&none);
  PutSamplePictures();
  return kLoadOk;
}

// Decided by the file name alone. WriteWorkCopy asks the same question, so the pixels are left
// unused for exactly the sources named here.
bool CInsertImageFrameItem::WorkCopyIsTheFile(const std::string& source) {
  return IsJpegFileName(source) != FALSE;
}

BOOL CInsertImageFrameItem::WriteWorkCopy(const std::string& source, const BYTE* pixels,
                                          int width, int height, const std::string& target) {
  // The read-only state is cleared on the copy, since a photo from a read-only source could
  // otherwise leave a working file that resists later changes.
  if (WorkCopyIsTheFile(source)) {
    // The photo's own file, with all its data, byte for byte.
    return !source.empty() && fs::CopyFile(source, target, false, false) &&
           fs::SetReadOnly(target, false);
  }
  CJpegFile writer;
  writer.SetScratchTarget();
  return writer.SaveRaw(target, pixels, nullptr, width, height) == IMG_OK;
}

BOOL CInsertImageFrameItem::CreateWorkFile(const std::string& source, const BYTE* pixels, int width,
                                           int height) {
  // Only forgets the old path and deletes nothing, so a caller that still needs the old working
  // copy must have kept its path.
  m_workFilePath.clear();
  std::string file;
  if (!CreateTempImageFile(&file, TRUE, &m_workCopyFailure)) return FALSE;
  // Cleared so that an error left by an earlier call is not taken for this write's. The failure is
  // recorded before the file is deleted, as the deletion may set errno again.
  errno = 0;
  if (!WriteWorkCopy(source, pixels, width, height, file)) {
    m_workCopyFailure = fs::FailureOf(file);
    DeleteFileForce(file);
    return FALSE;
  }
  m_workFilePath = file;
  return TRUE;
}

BOOL CInsertImageFrameItem::Draw(CImage* target, float scale, const POINT* origin, BOOL force) {
  if ((!IsVisible() || IsHidden()) && !force) return FALSE;
  RECT r = MovedTo(GetScaledRect(scale), origin);
  if (!target || !target->IsValid()) return FALSE;
  RECT clamped;
  ClampRectToRect(&clamped, RECT{0, 0, target->GetWidth(), target->GetHeight()}, r);
  if (IsRectEmpty(&clamped)) return FALSE;
  CImageFrameItem::Draw(target, scale, origin, force);
  // A forced drawing also ends here, so it shows the picture alone.
  if (IsDSCDocument() || force) return TRUE;

  // The number and the edge marks keep their size on the screen: on a target made for one the
  // page is drawn in its pixels, and they are made larger by its ratio.
  const gdi::DeviceScale screen(target->GetDevicePixelRatio());
  const std::string number = std::to_string(GetFrameNumber());
  const int oldMode = target->SetBkMode(TRANSPARENT);
  RECT textRect = r;
  HDC dc = target->GetDC()->GetSafeHdc();
  HFONT larger = nullptr;
  HGDIOBJ oldFont = nullptr;
  if (!screen.IsIdentity()) {
    LOGFONT lf = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT))->Log();
    // A negative lfHeight means character height and a positive one cell height, so the sign is
    // kept and only the amount scaled: at a ratio of 2, -12 becomes -24.
    lf.lfHeight = lf.lfHeight < 0 ? -screen.Width(-lf.lfHeight) : screen.Width(lf.lfHeight);
    larger = CreateFontIndirect(&lf);
    oldFont = ::SelectObject(dc, larger);
  }
  target->DrawText(number, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // A font must not be deleted while selected into a device context, so the old one goes back
  // first.
  if (larger) {
    ::SelectObject(dc, oldFont);
    DeleteObject(larger);
  }
  target->SetBkMode(oldMode);

  // This is the stored rotation, not the effective one: at 4 the marks stand as for 0, whichever
  // way the photo was turned.
  const int rotation = GetRotation();
  if (rotation < 0 || rotation > 4) return TRUE;
  // The four edges in drawing order, starting at the bottom edge.
  const POINT corners[5] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top},
                            {r.left, r.bottom}};
  // The edge the turned photo's bottom lies on: 0 bottom, 1 right, 2 top, 3 left.
  static constexpr int kFirstEdge[5] = {0, 3, 2, 1, 0};
  // One clockwise turn brings the photo's bottom to the left, so rotation 1 starts at edge 3 and
  // goes on with 0, 1 and 2. Only the first gets the bottom colour. The repeated fifth corner lets
  // edge 3 use edge + 1.
  const int first = kFirstEdge[rotation];
  for (int i = 0; i < 4; ++i) {
    const int edge = (first + i) % 4;
    target->DrawLinePoints(corners[edge], corners[edge + 1], screen.Width(kEdgeMarkWidth),
                           i == 0 ? kBottomEdgeColor : kOtherEdgeColor, PS_SOLID);
  }
  return TRUE;
}

void CInsertImageFrameItem::DrawHandles(CImage* target, const POINT* origin, const RECT* drawn) {
  if (!IsDSCDocument()) {
    CImageFrameItem::DrawHandles(target, origin, drawn);
    return;
  }
  if (!IsVisible() || !IsSelected() || IsHidden()) return;
  const RECT r = MovedTo(GetRect(TRUE), origin);
  if (!LiesOnTarget(target, r)) return;
  selection::DrawOutline(target, r, drawn);
}

int CInsertImageFrameItem::HitTest(POINT pt) {
  if (!IsDSCDocument()) return CImageFrameItem::HitTest(pt);
  RECT r = GetRect(TRUE);
  const LONG w = r.right - r.left;
  // Makes a very thin frame easier to hit. The half is a whole number: widths 0 and 2 become 4,
  // while 1 and 3 end at 3.
  if (w < 4) {
    r.left -= (4 - w) / 2;
    r.right += (4 - w) / 2;
  }
  const LONG h = r.bottom - r.top;
  if (h < 4) {
    r.top -= (4 - h) / 2;
    r.bottom += (4 - h) / 2;
  }
  return PtInRect(&r, pt) ? 1 : 0;
}

BOOL CInsertImageFrameItem::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    if (!WritePictureFields(archive)) return FALSE;
    archive.WriteInt32(m_frameNumber);
    // Ten zero words keep the place of the links and text settings that the reader expects between
    // the frame number and the aspect ratio.
    for (int i = 0; i < 10; ++i) archive.WriteInt32(0);
    archive.WriteInt32(m_aspectRatio);
    return TRUE;
  }
  // Everything is read into locals first, so a short record leaves the frame unchanged; the
  // destructor of fields then deletes a working copy already made.
  PictureFields fields;
  std::int32_t number = 0, words[10] = {}, aspect = -1;
  if (!ReadPictureFields(archive, &fields) || !archive.ReadInt32(&number)) return FALSE;
  for (std::int32_t& w : words)
    if (!archive.ReadInt32(&w)) return FALSE;
  if (!archive.ReadInt32(&aspect)) return FALSE;
  ApplyPictureFields(fields);
  m_frameNumber = number;
  // Words 0..2 held the links, which never travel.
  m_dateItem = m_exposureItem = m_fileNameItem = nullptr;
  m_macroInFront = words[3];
  m_showExposureTime = words[4];
  m_showFNumber = words[5];
  m_showIsoSpeed = words[6];
  m_showCameraName = words[7];
  m_showFlash = words[8];
  m_fullPathFileName = words[9];
  m_fontName.clear();
  m_fontFace.clear();
  m_fontSize = 0;
  m_fontColor = 0;
  m_aspectRatio = aspect;
  return TRUE;
}

CInsertImageFrameItem* CInsertImageFrameItem::CopyFrom(const CInsertImageFrameItem& other) {
  // The base part comes first because it alone can fail, and then nothing here has changed. The
  // links are copied as pointers, so both frames name the same text items.
  if (!CImageFrameItem::CopyFrom(other)) return nullptr;
  m_frameNumber = other.m_frameNumber;
  m_dateItem = other.m_dateItem;
  m_exposureItem = other.m_exposureItem;
  m_fileNameItem = other.m_fileNameItem;
  m_macroInFront = other.m_macroInFront;
  m_showExposureTime = other.m_showExposureTime;
  m_showFNumber = other.m_showFNumber;
  m_showIsoSpeed = other.m_showIsoSpeed;
  m_showCameraName = other.m_showCameraName;
  m_showFlash = other.m_showFlash;
  m_fullPathFileName = other.m_fullPathFileName;
  m_fontName = other.m_fontName;
  m_fontFace = other.m_fontFace;
  m_fontSize = other.m_fontSize;
  m_fontColor = other.m_fontColor;
  m_aspectRatio = other.m_aspectRatio;
  return this;
}
