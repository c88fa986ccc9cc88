// The item property commands: the dialogs and picture editors of an item, with what is handed
// to them, what is read back and the undo record of each change, and the picture settings of
// every selected item at once.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/Paths.h"
#include "foundation/Units.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/ChangeImageFrameUndoInfo.h"
#include "layout/ChangeInsertImageFrameUndoInfo.h"
#include "layout/ChangeLineUndoInfo.h"
#include "layout/ChangeMacroStringUndoInfo.h"
#include "layout/ChangeRectUndoInfo.h"
#include "layout/ChangeStringUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LayoutServices.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/MultiLineText.h"
#include "layout/PictureLoadMessage.h"
#include "layout/StringItem.h"
#include "platform/Codepage.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/Geometry.h"

namespace {

// a * b / c rounded half away from zero; 0 for c = 0.
LONG MulDiv(LONG a, LONG b, LONG c) {
  if (c == 0) return 0;
  // The product is formed in 64 bits because two LONG factors can overflow 32 bits before the
  // division brings the value back down.
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  const std::int64_t q = c;
  const bool negative = (p < 0) != (q < 0);
  const std::int64_t ap = p < 0 ? -p : p, aq = q < 0 ? -q : q;
  // Half the divisor is added to the magnitude and the sign put back afterwards, so both signs
  // round alike: -2 * 120 / 96 is -2.5, (240 + 48) / 96 gives 3, and the result is -3. Rounding
  // the signed value directly would pull negative font heights the other way.
  const std::int64_t r = (ap + aq / 2) / aq;
  return static_cast<LONG>(negative ? -r : r);
}

// Vertical pixels per inch of the screen. The fallback of 96 keeps the result above zero, which
// EditString needs because it divides by it when it converts the chosen height back.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The picture record of an item: the item and a copy of its present state.
std::unique_ptr<CChangeImageFrameUndoInfo> MakePictureRecord(CImageFrameItem* item) {
  // A failed allocation gives a null record rather than an exception. The callers go on with the
  // edit and hand the null to SetUndoInfo.
  std::unique_ptr<CChangeImageFrameUndoInfo> record(new (std::nothrow) CChangeImageFrameUndoInfo);
  if (!record) return nullptr;
  record->m_pItem = item;
  std::unique_ptr<CLayoutItem> copy = CLayoutManager::CloneItem(item);
  // CloneItem returns an owner of the base type. The copy is released only once the cast has
  // succeeded, so it has one owner at each point; a copy of another kind is destroyed with its
  // owner and m_pFormer is left as constructed.
  if (auto* picture = dynamic_cast<CImageFrameItem*>(copy.get())) {
    copy.release();
    record->m_pFormer.reset(picture);
  }
  return record;
}

// The picture's size for its rotation (width and height exchanged for a quarter turn).
SIZE TurnedImageSize(const CImageFrameItem& item) {
  SIZE size = item.GetImageSize();
  // Only 1 and 3 are quarter turns. The other values, among them the 4 that
  // SetSelectedAutoRotation sets, keep the stored order. A 4000 x 3000 picture with rotation 1
  // comes out as 3000 x 4000.
  if (item.GetRotation() == 1 || item.GetRotation() == 3) std::swap(size.cx, size.cy);
  return size;
}

// The rectangle refitted to a picture of size: the top-left stays and the picture's aspect
// fills the old rectangle as far as it can.
void RefitToPicture(CLayoutItem* item, SIZE size) {
  // A picture without a size has no aspect to fit, so the rectangle stays as it is.
  if (size.cx <= 0 || size.cy <= 0) return;
  const RECT now = item->GetRect(FALSE);
  RECT r;
  FitRectInRect(&r, now, RECT{0, 0, size.cx, size.cy}, FALSE, TRUE);
  item->SetRect(&r);
}

// Allocates without throwing. The result can be null, so callers test it before they use it.
template <typename T>
std::unique_ptr<T> Make() {
  return std::unique_ptr<T>(new (std::nothrow) T);
}

// A null text gives a null copy, which lets EditImageInfo record a text the frame does not have
// without a test of its own. Ownership moves from the base pointer to the derived one as in
// MakePictureRecord.
std::unique_ptr<CMacroStringItem> CloneText(const CMacroStringItem* text) {
  if (!text) return nullptr;
  std::unique_ptr<CLayoutItem> copy = CLayoutManager::CloneItem(text);
  if (auto* macro = dynamic_cast<CMacroStringItem*>(copy.get())) {
    copy.release();
    return std::unique_ptr<CMacroStringItem>(macro);
  }
  return nullptr;
}

}  // namespace

// Works in two modes. With a null item it is a command on the first selected string and does the
// undo record and the notifications itself. With an item given, the caller does both, as
// EditItemProperties does, and only the item and the page's defaults change here.
BOOL CLayoutManager::EditString(CStringItem* item) {
  const bool own = item == nullptr;
  // The creation of a new item calls in with the item while its drag ends; a command does not.
  if (own && IsTracking()) return FALSE;
  if (own) item = dynamic_cast<CStringItem*>(GetFirstSelected(RUNTIME_CLASS(CStringItem)));
  if (!item) return FALSE;
  std::unique_ptr<CChangeStringUndoInfo> record;
  // The former state has to be captured before the setters below run. If the dialog is cancelled
  // the record is simply dropped and SetUndoInfo is not reached.
  if (own && (record = Make<CChangeStringUndoInfo>())) record->AddItem(item);

  const int dpi = ScreenDpi();
  LOGFONT font;
  item->GetLogFont(&font);
  if (font.lfFaceName[0] != '\0') {
    // The at sign marks the vertical-writing form of a face; the dialog shows the face.
    if (font.lfFaceName[0] == '@')
      std::memmove(font.lfFaceName, font.lfFaceName + 1, sizeof font.lfFaceName - 1);
    // The item holds its height for 96 dots per inch and the dialog works at the screen's density.
    // At 120 dpi a height of -16 is shown as -20, and the reverse step after the dialog turns -20
    // into -16 again.
    font.lfHeight = MulDiv(font.lfHeight, dpi, 96);
  }
  StringFontDialogFields fields;
  fields.m_lfInitial = font;
  // The result starts equal to the initial font, so whatever the dialog does not set keeps the
  // item's value.
  fields.m_lfResult = font;
  // CF_NOVERTFONTS keeps the faces with an at sign out of the list, in line with the sign stripped
  // above. The writing direction travels in m_bVertical instead of in the face name.
  fields.m_dwFlags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_TTONLY | CF_NOVERTFONTS;
  fields.m_strText = item->GetText();
  fields.m_crText = item->GetTextColor();
  fields.m_ptShadowOffset = item->GetShadowOffset();
  fields.m_crShadow = item->GetShadowColor();
  fields.m_bShadow = item->HasShadow();
  fields.m_crBackground = item->GetBackColor();
  fields.m_bBackground = item->HasBackground();
  fields.m_bVertical = item->IsVerticalWriting();
  LayoutServices* services = GetLayoutServices();
  // No setter has run yet, so a cancelled dialog or absent services leave the item untouched.
  if (!services || services->RunStringFontDialog(&fields) != IDOK) return FALSE;

  // Taken as the file will hold it, so a wave dash typed as U+301C is saved, not refused, and a
  // line ended by a bare LF comes back from the clipboard and the file as it is shown.
  const std::string text = MultiLineTextForm(cp932::TextForm(fields.m_strText));
  item->m_name = text;
  item->SetText(text);
  LOGFONT chosen = fields.m_lfResult;
  chosen.lfHeight = MulDiv(chosen.lfHeight, 96, dpi);
  item->SetLogFont(&chosen);
  item->SetTextColor(fields.m_crText);
  item->SetShadowOffset(fields.m_ptShadowOffset);
  item->SetShadowColor(fields.m_crShadow);
  item->SetShadow(fields.m_bShadow);
  item->SetBackColor(fields.m_crBackground);
  item->SetBackground(fields.m_bBackground);
  // Read before SetVerticalWriting overwrites it. The box is turned only when the direction really
  // changes; otherwise confirming the dialog a second time would turn it again.
  const bool wasVertical = item->IsVerticalWriting() != FALSE;
  const bool vertical = fields.m_bVertical != FALSE;
  item->SetVerticalWriting(fields.m_bVertical);
  if (vertical != wasVertical) item->Rotate90(vertical ? TRUE : FALSE);

  if (own) {
    SetUndoInfo(std::move(record));
    SendLayoutChanged(kLayoutStateChanged);
    SendLayoutChanged(kLayoutDocumentChanged);
  }
  // Both modes remember the choice as the page's default. It is the font with its height back at
  // 96 dpi that is kept, not the one the dialog returned.
  m_lfDefaultFont = chosen;
  m_crDefaultTextColor = fields.m_crText;
  return TRUE;
}

BOOL CLayoutManager::EditTransparency(CBackgroundImageFrameItem* item) {
  const bool own = item == nullptr;
  if (own && IsTracking()) return FALSE;
  if (own) {
    item = dynamic_cast<CBackgroundImageFrameItem*>(
        GetFirstSelected(RUNTIME_CLASS(CBackgroundImageFrameItem)));
    // As a command this needs a background with a picture already applied. For an item passed in,
    // that test is left to the caller.
    if (!item || item->GetImagePath().empty()) return FALSE;
  }
  if (!item) return FALSE;
  // The dialog is handed the item itself, not a set of fields, so the former state must be copied
  // before it opens.
  std::unique_ptr<CChangeImageFrameUndoInfo> record = own ? MakePictureRecord(item) : nullptr;
  LayoutServices* services = GetLayoutServices();
  if (!services || services->RunPictureTransparencyDialog(item) != IDOK) return FALSE;
  if (own) {
    SetUndoInfo(std::move(record));
    SendLayoutChanged(kLayoutStateChanged);
    SendLayoutChanged(kLayoutDocumentChanged);
  }
  return TRUE;
}

BOOL CLayoutManager::ApplyImage(CImageFrameItem* item) {
  const bool own = item == nullptr;
  if (own && IsTracking()) return FALSE;
  // The command form looks only for an inserted picture frame. A background gets here only when
  // the caller passes it.
  if (own) item = dynamic_cast<CImageFrameItem*>(GetFirstSelected(RUNTIME_CLASS(CInsertImageFrameItem)));
  if (!item) return FALSE;
  auto* background = dynamic_cast<CBackgroundImageFrameItem*>(item);
  if (!background && !dynamic_cast<CInsertImageFrameItem*>(item)) return FALSE;
  // Taken before the chooser opens, because the callback below loads the new picture into the item
  // while the chooser is still on screen.
  std::unique_ptr<CChangeImageFrameUndoInfo> record = own ? MakePictureRecord(item) : nullptr;

  LayoutServices* services = GetLayoutServices();
  std::string path;
  const int kind = background ? kSelectImageForBackground : kSelectImageForFrame;
  // The picture is loaded while the chooser is still open, so that a refused one leaves the
  // user where they were. The item keeps its picture on every failure; the message names the
  // chosen file.
  bool loaded = false;
  // Reports to the chooser whether the picked file was accepted. It writes to the local variable
  // loaded by reference, so it must not be called after this function returns; loaded holds the
  // outcome of the latest attempt.
  const LayoutServices::PictureTake take = [item, &loaded](const std::string& chosen) {
    const int result = item->LoadImageFile(chosen);
    loaded = result == CImageFrameItem::kLoadOk;
    if (!loaded) ShowPictureLoadFailure(result, chosen, item->GetWorkCopyFailure());
    return loaded;
  };
  // Confirming is not enough: without a successful load there is no change to record or announce.
  if (!services || services->RunSelectImageDialog(kind, &path, take) != IDOK || !loaded) return FALSE;
  if (background) {
    // The name is only shown and copied, never opened: a text, not a path.
    background->m_name = cp932::TextForm(GetFileNamePart(path, TRUE));
    // Read after the load, so this is the new picture's size. Only a background takes on the
    // picture's shape; an inserted frame keeps its rectangle.
    const SIZE size = background->GetImageSize();
    RefitToPicture(background, size);
  }
  if (own) {
    SetUndoInfo(std::move(record));
    SendLayoutChanged(kLayoutStateChanged);
    SendLayoutChanged(kLayoutDocumentChanged);
  }
  return TRUE;
}

BOOL CLayoutManager::EditImageRange(CInsertImageFrameItem* item) {
  const bool own = item == nullptr;
  if (own && IsTracking()) return FALSE;
  if (own) {
    item = dynamic_cast<CInsertImageFrameItem*>(GetFirstSelected(RUNTIME_CLASS(CInsertImageFrameItem)));
    if (!item || item->GetImagePath().empty()) return FALSE;
  }
  if (!item) return FALSE;
  std::unique_ptr<CChangeInsertImageFrameUndoInfo> record;
  // Captured ahead of the dialog, which receives the item itself. With an item passed in, record
  // stays null and the caller keeps its own.
  if (own && (record = Make<CChangeInsertImageFrameUndoInfo>())) record->AddItem(item);
  LayoutServices* services = GetLayoutServices();
  if (!services || services->RunPictureRangeDialog(item) != IDOK) return FALSE;
  if (own) {
    SetUndoInfo(std::move(record));
    SendLayoutChanged(kLayoutStateChanged);
    SendLayoutChanged(kLayoutDocumentChanged);
  }
  return TRUE;
}

// Unlike the other editors, this one refuses during a drag even when a frame is passed, and it
// keeps its own undo record in both cases. The frame is the argument, else the first selected
// frame, else the frame linked to the first selected macro text.
BOOL CLayoutManager::EditImageInfo(CInsertImageFrameItem* frame) {
  if (IsTracking()) return FALSE;
  if (!frame) {
    frame = dynamic_cast<CInsertImageFrameItem*>(GetFirstSelected(RUNTIME_CLASS(CInsertImageFrameItem)));
    if (!frame) {
      if (auto* text = dynamic_cast<CMacroStringItem*>(GetFirstSelected(RUNTIME_CLASS(CMacroStringItem))))
        frame = text->GetLinkedFrame();
    }
  }
  if (!frame) return FALSE;

  ImageInfoDialogFields fields;
  // The date and file name boxes mirror whether those texts exist, while the exposure text is
  // governed by the separate flags stored in the frame.
  fields.m_bDate = frame->GetDateItem() != nullptr;
  fields.m_bExposure = frame->GetShowExposureTime();
  fields.m_bFNumber = frame->GetShowFNumber();
  fields.m_bIsoSpeed = frame->GetShowIsoSpeed();
  fields.m_bCameraName = frame->GetShowCameraName();
  fields.m_bFlash = frame->GetShowFlash();
  fields.m_bFileName = frame->GetFileNameItem() != nullptr;
  fields.m_bFullPath = frame->GetFullPathFileName();
  fields.m_strFontName = frame->GetFontName();
  fields.m_nFontSize = frame->GetFontSize();
  fields.m_crFont = frame->GetFontColor();
  LayoutServices* services = GetLayoutServices();
  if (!services || services->RunSetImageInfoDialog(&fields) != IDOK) return FALSE;

  // The earlier record is given up only after the dialog is confirmed, so cancelling leaves it in
  // place.
  ClearUndoInfo();
  // The three texts are copied now because the loop below moves, resizes or removes them.
  std::unique_ptr<CChangeMacroStringUndoInfo> record = Make<CChangeMacroStringUndoInfo>();
  if (record)
    record->AddItem(frame, CloneText(frame->GetDateItem()), CloneText(frame->GetExposureItem()),
                    CloneText(frame->GetFileNameItem()));
  // Compared before the frame takes the new values; after the setters both sides would be equal.
  // The colour is left out since it does not alter how much room a text needs.
  const bool fontChanged =
      fields.m_strFontName != frame->GetFontName() || fields.m_nFontSize != frame->GetFontSize();
  // Each side is reduced to true or false first, so two different non-zero BOOL values do not
  // count as a change.
  const bool flagsChanged = (fields.m_bExposure != 0) != (frame->GetShowExposureTime() != 0) ||
                            (fields.m_bFNumber != 0) != (frame->GetShowFNumber() != 0) ||
                            (fields.m_bIsoSpeed != 0) != (frame->GetShowIsoSpeed() != 0) ||
                            (fields.m_bCameraName != 0) != (frame->GetShowCameraName() != 0) ||
                            (fields.m_bFlash != 0) != (frame->GetShowFlash() != 0);
  frame->SelectFont(fields.m_strFontName);
  frame->SetFontSize(fields.m_nFontSize);
  frame->SetFontColor(fields.m_crFont);

  const RECT P = GetPrintableRect();
  // No longer than the area, then inside it on every side: a text that sticks out stops its
  // frame's arrow keys and throws its drags and centring off, and the frame file hands its box
  // to the printing program as it stands.
  auto keepInside = [&P](RECT* r) {
    // The size is cut first, so that the shifts below cannot push the box out on the opposite
    // side. A box from 950 to 1100 in an area ending at 1000 moves by -100 to 850..1000.
    r->right = r->left + std::min(RectWidth(*r), RectWidth(P));
    r->bottom = r->top + std::min(RectHeight(*r), RectHeight(P));
    if (r->right > P.right) OffsetRect(r, P.right - r->right, 0);
    if (r->left < P.left) OffsetRect(r, P.left - r->left, 0);
    if (r->bottom > P.bottom) OffsetRect(r, 0, P.bottom - r->bottom);
    if (r->top < P.top) OffsetRect(r, 0, P.top - r->top);
  };
  // Out of the list and back at the frame's place (or at the very front for in-front texts).
  auto insert = [this, frame](CMacroStringItem* text) {
    // Releasing the pointer before the erase keeps the list from destroying the text. A newly made
    // text is not in the list yet, so the loop finds nothing for it.
    for (auto it = m_itemList.begin(); it != m_itemList.end(); ++it)
      if (it->get() == text) {
        it->release();
        m_itemList.erase(it);
        break;
      }
    // Looked up after the removal, which may have shifted the frame's index. The text takes the
    // frame's index and so stands before it in the list; SavePreviewImage draws the list from back
    // to front, which puts the text over the frame.
    const int position = frame->IsMacroInFront() ? 0 : std::max(GetItemIndex(frame), 0);
    // Between the release and AddItem nothing owns the text, hence the delete when AddItem refuses
    // it.
    if (!AddItem(position, text)) delete text;
  };

  // The lower edge under which the next new text goes. With the frame ending at 500 and texts 30
  // high, the first takes 501..531 and the second starts at 532. Texts that already exist do not
  // advance it.
  LONG below = frame->GetRect(FALSE).bottom;
  bool removed = false;
  // Relies on the kinds being consecutive numbers: whatever is neither the date nor the exposure
  // is handled as the file name.
  for (int kind = CMacroStringItem::kDateTime; kind <= CMacroStringItem::kFileName; ++kind) {
    bool wanted = false;
    CMacroStringItem* present = nullptr;
    if (kind == CMacroStringItem::kDateTime) {
      wanted = fields.m_bDate != FALSE;
      present = frame->GetDateItem();
    } else if (kind == CMacroStringItem::kExposure) {
      frame->SetShowExposureTime(fields.m_bExposure);
      frame->SetShowFNumber(fields.m_bFNumber);
      frame->SetShowIsoSpeed(fields.m_bIsoSpeed);
      frame->SetShowCameraName(fields.m_bCameraName);
      frame->SetShowFlash(fields.m_bFlash);
      // One exposure text serves all five flags, so it is wanted as soon as one of them is set and
      // goes when the last is cleared.
      wanted = fields.m_bExposure || fields.m_bFNumber || fields.m_bIsoSpeed ||
               fields.m_bCameraName || fields.m_bFlash;
      present = frame->GetExposureItem();
    } else {
      frame->SetFullPathFileName(fields.m_bFullPath);
      wanted = fields.m_bFileName != FALSE;
      present = frame->GetFileNameItem();
    }
    // Sets the frame's pointer for the kind of this pass; null unlinks it.
    auto link = [frame, kind](CMacroStringItem* text) {
      if (kind == CMacroStringItem::kDateTime) frame->SetDateItem(text);
      else if (kind == CMacroStringItem::kExposure) frame->SetExposureItem(text);
      else frame->SetFileNameItem(text);
    };

    if (wanted && present) {
      // Otherwise the text keeps its rectangle, including a size the user may have given it. When
      // it is measured anew, the top-left corner stays unless keepInside has to shift it.
      if (fontChanged || (kind == CMacroStringItem::kExposure && flagsChanged)) {
        const RECT size = present->CalcOwnTextRect();
        const RECT was = present->GetRect(FALSE);
        RECT r{was.left, was.top, was.left + (size.right - size.left),
               was.top + (size.bottom - size.top)};
        keepInside(&r);
        present->SetRect(&r);
      }
      // Done even when nothing about the text changed, so that its place in the list follows the
      // frame's present index and in-front setting.
      insert(present);
    } else if (wanted) {
      auto text = Make<CMacroStringItem>();
      // Running out of memory costs only this text; the remaining kinds are still handled.
      if (!text) continue;
      // Kind and frame are set before measuring, as they are all the new text has been told about
      // what it shows.
      text->SetKind(kind);
      text->SetLinkedFrame(frame);
      const RECT size = text->CalcOwnTextRect();
      const LONG x = std::max(frame->GetRect(FALSE).left, P.left);
      const LONG y = std::max(below + 1, P.top);
      RECT r{x, y, x + (size.right - size.left), y + (size.bottom - size.top)};
      keepInside(&r);
      text->SetRect(&r);
      text->SetHidden(FALSE);
      text->SetSelected(TRUE);
      text->SetVisible(frame->IsVisible());
      // Taken after keepInside, so the next text goes below where this one really ended up.
      below = r.bottom;
      CMacroStringItem* raw = text.release();
      link(raw);
      insert(raw);
    } else if (present) {
      // Unlinked first, so the frame does not keep a pointer to a text that has left the list.
      link(nullptr);
      RemoveItem(present);
      // Remembered separately because after the last text is removed the frame has none left to
      // show that something changed.
      removed = true;
    }
  }

  SetUndoInfo(std::move(record));
  // A frame that had no texts and gets none has nothing to redraw, so no message is sent.
  if (removed || frame->GetDateItem() || frame->GetExposureItem() || frame->GetFileNameItem()) {
    SendLayoutChanged(kLayoutItemsChanged);
    SendLayoutChanged(kLayoutDocumentChanged);
  }
  return TRUE;
}

// Picks the editor by the item's type. Passing the item makes the shared editors leave undo and
// notification to this function, which captures the state before the call and commits once at the
// end.
void CLayoutManager::EditItemProperties(CLayoutItem* item) {
  if (!item || IsTracking()) return;
  LayoutServices* services = GetLayoutServices();
  std::unique_ptr<CUndoInfo> record;
  BOOL done = FALSE;
  if (auto* line = dynamic_cast<CLineItem*>(item)) {
    COLORREF colour = line->GetColor();
    // The chooser fills a local colour, so the record can wait until a colour has been picked and
    // still capture the line's old state.
    if (!services || !services->ChooseColor(line->GetColor(), &colour)) return;
    auto lineRecord = Make<CChangeLineUndoInfo>();
    if (lineRecord) lineRecord->AddItem(line);
    record = std::move(lineRecord);
    line->SetColor(colour);
    // The picked colour also becomes the page's own line colour.
    m_crLineColor = colour;
    done = TRUE;
  } else if (auto* text = dynamic_cast<CStringItem*>(item)) {
    auto stringRecord = Make<CChangeStringUndoInfo>();
    if (stringRecord) stringRecord->AddItem(text);
    record = std::move(stringRecord);
    done = EditString(text);
  } else if (auto* background = dynamic_cast<CBackgroundImageFrameItem*>(item)) {
    record = MakePictureRecord(background);
    done = EditTransparency(background);
  } else if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item)) {
    // A frame with a picture opens the range editor; an empty one has no range to edit, so it gets
    // the picture chooser. The record type follows the editor.
    if (!frame->GetImagePath().empty()) {
      auto frameRecord = Make<CChangeInsertImageFrameUndoInfo>();
      if (frameRecord) frameRecord->AddItem(frame);
      record = std::move(frameRecord);
      done = EditImageRange(frame);
    } else {
      record = MakePictureRecord(frame);
      done = ApplyImage(frame);
    }
  } else if (auto* macro = dynamic_cast<CMacroStringItem*>(item)) {
    // The frame's command keeps its own record and tells the view.
    if (macro->GetLinkedFrame()) EditImageInfo(macro->GetLinkedFrame());
    return;
  }
  // A cancelled editor drops the record made above and leaves the undo state as it was.
  if (!done) return;
  SetUndoInfo(std::move(record));
  SendLayoutChanged(kLayoutStateChanged);
  SendLayoutChanged(kLayoutDocumentChanged);
}

namespace {

// Changes every selected item of one kind under one new record that captures it first. With no
// such item selected nothing changes and the previous record stays.
template <typename Kind, typename Record, typename Change>
BOOL ChangeSelectedOfKind(CLayoutManager* page, const CRuntimeClass* kind, Change change) {
  // Both tests come before ClearUndoInfo, so a refused call costs the user no undo step.
  if (page->IsTracking() || page->CountItems(1, -1, kind) == 0) return FALSE;
  page->ClearUndoInfo();
  auto record = Make<Record>();
  for (const auto& owned : page->m_itemList) {
    auto* item = dynamic_cast<Kind*>(owned.get());
    if (!item || !item->IsSelected()) continue;
    // Each item is captured just before its own change; the reverse order would record the new
    // state as the old one. Without a record the change still goes ahead.
    if (record) record->AddItem(item);
    change(item);
  }
  // Handed over once after the loop, so a single undo covers all the items and the view is told
  // once, not per item.
  page->SetUndoInfo(std::move(record));
  page->SendLayoutChanged(kLayoutStateChanged);
  page->SendLayoutChanged(kLayoutDocumentChanged);
  return TRUE;
}

}  // namespace

BOOL CLayoutManager::SetSelectedAspectFixed(BOOL fixed) {
  return ChangeSelectedOfKind<CBackgroundImageFrameItem, CChangeRectUndoInfo>(
      this, RUNTIME_CLASS(CBackgroundImageFrameItem), [fixed](CBackgroundImageFrameItem* background) {
        // Fixing first gives the rectangle the shape of the picture as turned, so the ratio held
        // from then on is the picture's and not that of a stretched box. Letting go leaves the
        // rectangle alone.
        if (fixed) RefitToPicture(background, TurnedImageSize(*background));
        background->SetAspectFixed(fixed);
      });
}

BOOL CLayoutManager::SetSelectedPlacement(int placement) {
  return ChangeSelectedOfKind<CInsertImageFrameItem, CChangeInsertImageFrameUndoInfo>(
      this, RUNTIME_CLASS(CInsertImageFrameItem), [placement](CInsertImageFrameItem* frame) { frame->SetPlacement(placement); });
}

BOOL CLayoutManager::SetSelectedAutoRotation(BOOL on) {
  // 4 is the setting for automatic rotation. Switching it off always gives 0, not a quarter turn
  // the frame may have had before.
  return ChangeSelectedOfKind<CInsertImageFrameItem, CChangeInsertImageFrameUndoInfo>(
      this, RUNTIME_CLASS(CInsertImageFrameItem), [on](CInsertImageFrameItem* frame) { frame->SetRotation(on ? 4 : 0); });
}
