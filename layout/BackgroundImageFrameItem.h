#pragma once
// A background or frame picture on the page: always covers its rectangle, may keep its aspect
// ratio when resized, and keeps its transparency (the fourth byte of each pixel) in a 32-bit BMP
// working copy, through which its preview is blended.
#include "layout/ImageFrameItem.h"

class CBackgroundImageFrameItem : public CImageFrameItem {
  DECLARE_DYNAMIC(CBackgroundImageFrameItem)

 public:
  // Pictures of 160 x 160 to 4095 x 4095, no aspect limit, placement 0 (cover).
  CBackgroundImageFrameItem();
  ~CBackgroundImageFrameItem() override = default;

  virtual BOOL IsAspectFixed() const { return m_aspectFixed; }
  virtual void SetAspectFixed(BOOL fixed) { m_aspectFixed = fixed; }

  // Always 0.
  void SetPlacement(int placement) override;
  int LoadImageFile(const std::string& path) override;
  // FALSE when invisible or hidden and not forced; otherwise the picture is drawn and TRUE.
  BOOL Draw(CImage* target, float scale, const POINT* origin, BOOL force) override;
  // A new 32-bit BMP in the temporary image folder with the fourth byte as the mask; the source
  // path is not used.
  BOOL CreateWorkFile(const std::string& source, const BYTE* pixels, int width,
                      int height) override;
  // CreateWorkFile's BMP written into an existing file; touches nothing shared.
  static BOOL WriteWorkCopy(const std::string& source, const BYTE* pixels, int width, int height,
                            const std::string& target);
  WorkCopyWriter GetWorkCopyWriter() const override { return &WriteWorkCopy; }
  // WriteWorkCopy's BMP written from the picture's rows.
  static std::unique_ptr<WorkCopyRows> WorkCopyByRows(const std::string& source,
                                                      const std::string& target);
  WorkCopyRowsMaker GetWorkCopyRows() const override { return &WorkCopyByRows; }
  // The picture item's record, then the aspect flag (32-bit).
  BOOL Serialize(CArchive& archive) override;

  // The picture item's part, then the flag; null as CImageFrameItem::CopyFrom.
  CBackgroundImageFrameItem* CopyFrom(const CBackgroundImageFrameItem& other);

 protected:
  BOOL BlendsThroughMask() const override { return TRUE; }

  BOOL m_aspectFixed = FALSE;
};
