/*
 * Checks the arguments and state of each client call, then passes the work to the documents
 * object, which holds the search, the open layout and the coordinate mapping, or to the draw
 * helper. A call whose state is not right gets SDKERR_BUSY: no valid search, no open layout, or a
 * drawing under way. Calls that change the search, layout, scale, callback or frames are refused
 * while drawing, but reading stays possible. The usual order is search, open, set scale and
 * attributes, then draw. Attributes are kept in layout orientation and turned for target 1 on the
 * way out.
 */
#include "sdk/ZUF_SDK.h"

#include <new>

#include "package/ResultCodes.h"
#include "sdk/DrawAssist.h"
#include "sdk/LocationChange.h"
#include "sdk/SdkPaperTable.h"
#include "sdk/ZUFDocuments.h"
#include "sdk/ZUFLayoutDetail.h"
#include "sdk/ZUFLayoutSearch.h"

namespace {

// The same upper limits that ZUFPictureObject applies to a script's values. The fields are
// unsigned bytes, so no lower limit needs a test.
bool AttributesInRange(const ZUFAttributes& a) { return a.rotation <= 4 && a.fit <= 2 && a.alignment <= 8; }

}  // namespace

ZUF_SDK::ZUF_SDK() : m_documents(std::make_unique<ZUFDocuments>()) {
  // A constructor has no result code to return, so any failure of CreateParts becomes bad_alloc.
  // DrawAssist is made afterwards because it is given the documents pointer.
  if (m_documents->CreateParts() != SDKERR_OK) throw std::bad_alloc();
  m_draw = std::make_unique<DrawAssist>(this, m_documents.get());
}

// Defined here, where ZUFDocuments and DrawAssist are complete types, as unique_ptr needs in order
// to delete them.
ZUF_SDK::~ZUF_SDK() = default;

bool ZUF_SDK::IsLayoutOpen() const { return m_documents->IsLayoutOpen(); }
bool ZUF_SDK::IsDrawing() const { return m_draw->IsDrawing(); }
// Follows the code of the latest search, so after a failed one the result calls answer SDKERR_BUSY
// until a search succeeds.
bool ZUF_SDK::HasValidSearch() const { return m_documents->GetSearch()->GetLastResult() == SDKERR_OK; }

int ZUF_SDK::SearchLayouts(int* count, int paperType, int marginType, const PathBuffer* folder, BYTE recursive) {
  // Arguments are tested before the state, so a bad paper type is reported as such even during a
  // drawing.
  if (!count || !IsValidPaperType(paperType) || !IsValidMarginType(marginType)) return SDKERR_INVALID_ARGUMENT;
  if (IsDrawing()) return SDKERR_BUSY;
  return m_documents->GetSearch()->Search(count, paperType, marginType, folder, recursive);
}

int ZUF_SDK::GetSearchResult(int i, ZUFSearchResult* result) {
  // Here the state comes first: without a valid search even a null result gives SDKERR_BUSY.
  if (!HasValidSearch()) return SDKERR_BUSY;
  if (!result) return SDKERR_INVALID_ARGUMENT;
  return m_documents->GetSearch()->GetResult(i, result);
}

int ZUF_SDK::GetSearchResultCount(int* count) {
  if (!count) return SDKERR_INVALID_ARGUMENT;
  if (!HasValidSearch()) {
    *count = 0;
    return SDKERR_BUSY;
  }
  *count = m_documents->GetSearch()->GetCount();
  return SDKERR_OK;
}

int ZUF_SDK::GetSearchConditions(int* paperType, int* marginType, PathBuffer* folder, BYTE* recursive) {
  if (!HasValidSearch()) return SDKERR_BUSY;
  if (!paperType || !marginType || !folder || !recursive) return SDKERR_INVALID_ARGUMENT;
  m_documents->GetSearch()->GetConditions(paperType, marginType, folder, recursive);
  return SDKERR_OK;
}

int ZUF_SDK::OpenLayout(const PathBuffer* path) {
  if (IsDrawing()) return SDKERR_BUSY;
  return m_documents->OpenLayout(path);
}

int ZUF_SDK::OpenSearchResult(int i) {
  if (!HasValidSearch() || IsDrawing()) return SDKERR_BUSY;
  // The path is fetched into a local buffer, and OpenLayout is reached only if the search has a
  // path for that index.
  PathBuffer path;
  if (!m_documents->GetSearch()->GetResultPath(i, &path)) return SDKERR_FRAME_INDEX;
  return m_documents->OpenLayout(&path);
}

int ZUF_SDK::GetLayoutHeader(ZUFLayoutHeader* header) {
  if (!IsLayoutOpen()) return SDKERR_BUSY;
  if (!header) return SDKERR_INVALID_ARGUMENT;
  m_documents->GetDetail()->GetHeader(header);
  return SDKERR_OK;
}

int ZUF_SDK::GetInsertFrameRect(int i, ZUFInsertFrame* frame) {
  if (i < 0) return SDKERR_FRAME_INDEX;
  if (!IsLayoutOpen()) return SDKERR_BUSY;
  if (!frame) return SDKERR_INVALID_ARGUMENT;
  // The detail answers in layout coordinates, so it fills a local record first. The client's frame
  // gets the rectangle mapped to target 1, and is not touched when the lookup fails.
  ZUFInsertFrame f;
  const int code = m_documents->GetDetail()->GetInsertFrame(i, &f);
  if (code != SDKERR_OK) return code;
  m_documents->GetLocation()->MapRect(1, &f.rect, &frame->rect);
  frame->frameNumber = f.frameNumber;
  frame->insertIndex = f.insertIndex;
  return SDKERR_OK;
}

int ZUF_SDK::GetObjectInfo(int i, ZUFObjectInfo* info) {
  if (!IsLayoutOpen()) return SDKERR_BUSY;
  ZUFLayoutDetail& detail = *m_documents->GetDetail();
  // Tested before info, so a wrong index is reported even when info is null.
  if (!detail.GetObject(i)) return SDKERR_OBJECT_INDEX;
  if (!info) return SDKERR_INVALID_ARGUMENT;
  const int code = detail.GetObjectInfo(i, info);
  if (code != SDKERR_OK) return code;
  const LocationChange& map = *m_documents->GetLocation();
  switch (info->kind) {
    case 0: {
      ZUFPictureInfo& p = info->picture;
      map.MapRect(1, &p.rect, &p.rectTarget1);
      map.MapRect(0, &p.rect, &p.rectTarget0);
      int insert = -1;
      // Where the object has an insert index, the client's attributes replace the script's. This
      // must come before the two turns below, which both start from p.attributes.
      if (detail.GetInsertIndex(i, &insert) == SDKERR_OK) detail.GetClientAttributes(insert, &p.attributes);
      map.TurnAttributes(1, &p.attributes, &p.attributesTarget1);
      map.TurnAttributes(0, &p.attributes, &p.attributesTarget0);
      break;
    }
    case 1: {
      ZUFLineInfo& l = info->line;
      map.MapRect(1, &l.rect, &l.rectTarget1);
      map.MapRect(0, &l.rect, &l.rectTarget0);
      map.MapWidth(1, l.width, &l.widthTarget1);
      map.MapWidth(0, l.width, &l.widthTarget0);
      break;
    }
    case 2: {
      ZUFStringInfo& s = info->string;
      map.MapRect(1, &s.rect, &s.rectTarget1);
      map.MapRect(0, &s.rect, &s.rectTarget0);
      s.scaleTarget1 = map.GetFactor(1);
      s.scaleTarget0 = map.GetFactor(0);
      // The alignment turns like a rotation code: 0..3 turned, 4 kept.
      ZUFAttributes a, t;
      // a and t are only carriers: the alignment goes in as a rotation and is read back from the
      // same field, once for each target.
      a.rotation = s.alignment;
      map.TurnAttributes(1, &a, &t);
      s.alignmentTarget1 = t.rotation;
      map.TurnAttributes(0, &a, &t);
      s.alignmentTarget0 = t.rotation;
      break;
    }
    default: break;
  }
  return SDKERR_OK;
}

int ZUF_SDK::GetKeyValue(const char* section, const char* key, int index, char* buffer, int size) {
  if (!IsLayoutOpen()) return SDKERR_BUSY;
  return m_documents->GetDetail()->GetKeyValue(section, key, index, buffer, size);
}

int ZUF_SDK::GetScriptPictureAttributes(int i, ZUFAttributes* attributes) {
  if (i < 0) return SDKERR_FRAME_INDEX;
  if (!IsLayoutOpen()) return SDKERR_BUSY;
  if (!attributes) return SDKERR_INVALID_ARGUMENT;
  ZUFAttributes a;
  const int code = m_documents->GetDetail()->GetScriptAttributes(i, &a);
  if (code != SDKERR_OK) return code;
  // Turned for target 1, so the client sees the attributes as they apply to that target's
  // orientation and not as the script wrote them.
  m_documents->GetLocation()->TurnAttributes(1, &a, attributes);
  return SDKERR_OK;
}

int ZUF_SDK::GetPictureAttributes(int i, ZUFAttributes* attributes) {
  if (i < 0) return SDKERR_FRAME_INDEX;
  if (!IsLayoutOpen()) return SDKERR_BUSY;
  if (!attributes) return SDKERR_INVALID_ARGUMENT;
  ZUFAttributes a;
  const int code = m_documents->GetDetail()->GetClientAttributes(i, &a);
  if (code != SDKERR_OK) return code;
  m_documents->GetLocation()->TurnAttributes(1, &a, attributes);
  return SDKERR_OK;
}

int ZUF_SDK::SetPictureAttributes(int targetKind, int i, const ZUFAttributes* attributes) {
  if (i < 0) return SDKERR_FRAME_INDEX;
  if (targetKind < 0 || targetKind > 2 || !attributes || !AttributesInRange(*attributes)) {
    return SDKERR_INVALID_ARGUMENT;
  }
  if (!IsLayoutOpen() || IsDrawing()) return SDKERR_BUSY;
  ZUFAttributes a;
  // The reverse of the turn in GetPictureAttributes, so clients read and write in the same
  // orientation while the detail stores layout orientation.
  m_documents->GetLocation()->UnturnAttributes(1, attributes, &a);
  return m_documents->GetDetail()->SetPictureAttributes(targetKind, i, &a);
}

int ZUF_SDK::SetScale(int target, const ZUFScaleRecord* record) {
  if ((target != 0 && target != 1) || !record || record->landscape > 1) return SDKERR_INVALID_ARGUMENT;
  switch (record->mode) {
    // The negated form also refuses NaN, which a test for "<= 0" would let through. Only the
    // fields that the chosen mode takes as input are checked; the others may hold anything.
    case ZUFScaleRecord::kByResolution: if (!(record->resolution > 0)) return SDKERR_INVALID_ARGUMENT; break;
    case ZUFScaleRecord::kByFactor: if (!(record->factor > 0)) return SDKERR_INVALID_ARGUMENT; break;
    case ZUFScaleRecord::kFitSize:
      if (record->height <= 0 || record->width <= 0) return SDKERR_INVALID_ARGUMENT;
      break;
    case ZUFScaleRecord::kOneToOne: break;
    default: return SDKERR_INVALID_ARGUMENT;
  }
  if (!IsLayoutOpen() || IsDrawing()) return SDKERR_BUSY;
  return m_documents->GetLocation()->SetScale(target, record);
}

int ZUF_SDK::GetScale(int target, ZUFScaleRecord* record) {
  if ((target != 0 && target != 1) || !record) return SDKERR_INVALID_ARGUMENT;
  if (!IsLayoutOpen()) return SDKERR_BUSY;
  m_documents->GetLocation()->GetScale(target, record);
  return SDKERR_OK;
}

int ZUF_SDK::CalcDrawSize(int* size, int target, int imageCount, const ZUFFrameImage* images) {
  if ((target != 0 && target != 1) || !size || !IsValidFrameImageList(imageCount, images)) {
    return SDKERR_INVALID_ARGUMENT;
  }
  if (!IsLayoutOpen()) return SDKERR_BUSY;
  return m_draw->CalcDrawSize(size, target, imageCount, images);
}

int ZUF_SDK::SetDrawCallback(ZUFDrawCallback* callback) {
  // Null is refused, so a callback can be replaced through this call but not removed.
  if (!callback) return SDKERR_INVALID_ARGUMENT;
  if (IsDrawing()) return SDKERR_BUSY;
  m_draw->SetCallback(callback);
  return SDKERR_OK;
}

int ZUF_SDK::DrawPreview(int imageCount, const ZUFFrameImage* images, void* context) {
  if (!IsValidFrameImageList(imageCount, images)) return SDKERR_INVALID_ARGUMENT;
  if (!IsLayoutOpen() || IsDrawing()) return SDKERR_BUSY;
  return m_draw->DrawPreview(imageCount, images, context);
}

int ZUF_SDK::PrintLayout(int imageCount, const ZUFFrameImage* images, void* context, const ZUFPageLimits* limits) {
  if (!IsValidFrameImageList(imageCount, images) || !limits) return SDKERR_INVALID_ARGUMENT;
  const ZUFPageLimits& l = *limits;
  if (l.bandHeight < 0 || l.maxPageLength < 0 || l.minPageLength < 0) return SDKERR_INVALID_ARGUMENT;
  // A maxPageLength of 0 skips this comparison. Otherwise the minimum must lie between the band
  // height and the maximum: with a band of 100 and a maximum of 500, 100 and 500 pass, while 99
  // and 501 are refused.
  if (l.maxPageLength != 0 && (l.minPageLength < l.bandHeight || l.minPageLength > l.maxPageLength)) {
    return SDKERR_INVALID_ARGUMENT;
  }
  if (!IsLayoutOpen() || IsDrawing()) return SDKERR_BUSY;
  return m_draw->Print(imageCount, images, context, limits);
}

int ZUF_SDK::SetFrameValue(int i, int value) {
  if (i < 0) return SDKERR_FRAME_INDEX;
  if (!IsLayoutOpen() || IsDrawing()) return SDKERR_BUSY;
  return m_documents->GetDetail()->SetFrameValue(i, value);
}

int ZUF_SDK::CalcPicturePlacement(const ZUFPlacement* in, ZUFPlacementResult* out) {
  // Works on the given numbers alone, so neither an open layout nor an idle state is asked for.
  if (!in || !out || in->pictureHeight <= 0 || in->pictureWidth <= 0 || in->scalingMode > 3) {
    return SDKERR_INVALID_ARGUMENT;
  }
  // Only inverted frames are refused; an empty one, such as left 10 and right 10, passes.
  if (in->frame.right < in->frame.left || in->frame.bottom < in->frame.top) return SDKERR_INVALID_ARGUMENT;
  // Rotation stops at 3 here, as placement knows quarter turns only, while picture attributes may
  // also hold 4.
  if (in->rotation > 3 || in->fit > 2 || in->alignment > 8) return SDKERR_INVALID_ARGUMENT;
  return m_draw->CalcPicturePlacement(in, out);
}

int ZUF_SDK::CheckDrawing(int unused) {
  (void)unused;
  // The argument has no influence; the answer is the same as that of CheckBusy.
  return IsDrawing() ? SDKERR_BUSY : SDKERR_OK;
}

int ZUF_SDK::CheckBusy() { return IsDrawing() ? SDKERR_BUSY : SDKERR_OK; }
