#pragma once
// The frame SDK's interface object: finds, opens, describes and draws single-frame layout scripts
// for a client. Every operation checks its arguments in a fixed order and answers an SDK result
// code (package/ResultCodes.h); the first failing check gives the result.
//
// "No layout" below means no layout is open: none was opened yet or the last open failed.
// "Drawing" means a preview or print is running (slots 18 and 19); every operation that would
// change the layout, the scale or the callback then answers 6200, so a callback cannot pull the
// layout from under the renderer. "No valid search" means no search ran or the last one failed.
//
// One thread at a time; the layout folder of an open or search is per thread (LayoutFolder.h).
#include <memory>

#include "package/PathBuffer.h"
#include "platform/Types.h"
#include "sdk/ZUFAttributes.h"
#include "sdk/ZUFDrawCallback.h"
#include "sdk/ZUFFrameImage.h"
#include "sdk/ZUFLayoutHeader.h"
#include "sdk/ZUFObjectInfo.h"
#include "sdk/ZUFPageLimits.h"
#include "sdk/ZUFPlacement.h"
#include "sdk/ZUFScaleRecord.h"
#include "sdk/ZUFSearchResult.h"

class DrawAssist;
class ZUFDocuments;

class ZUF_SDK {
 public:
  ZUF_SDK();
  virtual ~ZUF_SDK();
  ZUF_SDK(const ZUF_SDK&) = delete;
  ZUF_SDK& operator=(const ZUF_SDK&) = delete;

  // 1. Paper type 0..22 or 42 and margin type 0..6 (6100; a null count too); drawing: 6200; then
  // the search of folder (the default layout folder when null).
  virtual int SearchLayouts(int* count, int paperType, int marginType, const PathBuffer* folder, BYTE recursive);
  // 2. No valid search: 6200; i outside the matches: 6101.
  virtual int GetSearchResult(int i, ZUFSearchResult* result);
  // 3. No valid search: count 0 and 6200.
  virtual int GetSearchResultCount(int* count);
  // 4. No valid search: 6200; the conditions of the last search.
  virtual int GetSearchConditions(int* paperType, int* marginType, PathBuffer* folder, BYTE* recursive);
  // 5. Drawing: 6200; then the open (the detail's code on failure, which closes the layout).
  virtual int OpenLayout(const PathBuffer* path);
  // 6. No valid search: 6200; drawing: 6200; no match i: 6101; then as slot 5.
  virtual int OpenSearchResult(int i);
  // 7. No layout: 6200.
  virtual int GetLayoutHeader(ZUFLayoutHeader* header);
  // 8. i < 0: 6101; no layout: 6200; no insert frame i: 6101; the rectangle on target 1.
  virtual int GetInsertFrameRect(int i, ZUFInsertFrame* frame);
  // 9. No layout: 6200; no object i: 6102; the record with its fields for both targets.
  virtual int GetObjectInfo(int i, ZUFObjectInfo* info);
  // 10. No layout: 6200; then the detail's lookup.
  virtual int GetKeyValue(const char* section, const char* key, int index, char* buffer, int size);
  // 11, 12. i < 0: 6101; no layout: 6200; no insert frame i: 6101; the script's or the client's
  // attributes turned for target 1.
  virtual int GetScriptPictureAttributes(int i, ZUFAttributes* attributes);
  virtual int GetPictureAttributes(int i, ZUFAttributes* attributes);
  // 13. i < 0: 6101; target kind not 0..2, a null or out-of-range attribute: 6100; no layout,
  // drawing: 6200; stores the attributes given in target 1's orientation.
  virtual int SetPictureAttributes(int targetKind, int i, const ZUFAttributes* attributes);
  // 14. Target not 0 or 1, a null record, landscape not 0 or 1, a mode without what it needs or
  // another mode: 6100; no layout, drawing: 6200.
  virtual int SetScale(int target, const ZUFScaleRecord* record);
  // 15. Target not 0 or 1 or a null record: 6100; no layout: 6200.
  virtual int GetScale(int target, ZUFScaleRecord* record);
  // 16. Target not 0 or 1, a null size, a negative count or an invalid entry: 6100; no layout:
  // 6200; then DrawAssist::CalcDrawSize.
  virtual int CalcDrawSize(int* size, int target, int imageCount, const ZUFFrameImage* images);
  // 17. Null: 6100; drawing: 6200.
  virtual int SetDrawCallback(ZUFDrawCallback* callback);
  // 18. A negative count or invalid entry: 6100; no layout, drawing: 6200; then the preview.
  virtual int DrawPreview(int imageCount, const ZUFFrameImage* images, void* context);
  // 19. As 18, and limits: null, a negative value, or with a maximum a minimum outside band
  // height .. maximum: 6100; then the print.
  virtual int PrintLayout(int imageCount, const ZUFFrameImage* images, void* context, const ZUFPageLimits* limits);
  // 20. i < 0: 6101; no layout, drawing: 6200; no insert frame i: 6101; stores the client value.
  virtual int SetFrameValue(int i, int value);
  // 21. A null argument, a picture size not above 0, scaling mode above 3, an inverted frame,
  // rotation above 3, fit above 2 or alignment above 8: 6100. Needs no layout.
  virtual int CalcPicturePlacement(const ZUFPlacement* in, ZUFPlacementResult* out);
  // 22, 23. 6200 while drawing, else 0.
  virtual int CheckDrawing(int unused);
  virtual int CheckBusy();

 protected:
  bool IsLayoutOpen() const;
  bool IsDrawing() const;
  ZUFDocuments* Documents() const { return m_documents.get(); }

 private:
  bool HasValidSearch() const;

  std::unique_ptr<ZUFDocuments> m_documents;
  std::unique_ptr<DrawAssist> m_draw;
};
