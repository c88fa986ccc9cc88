#pragma once
// A photo frame: the window into which the printing program later puts one of the user's
// photos. It shows a sample picture (or a chosen photo), its frame number and edge marks telling
// which edge the photo's bottom lies on; it numbers the photos of a layout, holds the settings
// of its photo-information texts and points to up to three of them (date and time, exposure
// data, file name; not owned). It may keep an aspect ratio: -1 free, 0 = 2:3, 1 = 3:2, 2 = 4:3,
// 3 = 3:4 (width : height).
//
// In a camera frame set document frames have no number, marks or handles on screen and show the
// camera sample pictures.
#include <list>
#include <memory>
#include <string>

#include "layout/ImageFrameItem.h"

class CMacroStringItem;

class CInsertImageFrameItem : public CImageFrameItem {
  DECLARE_DYNAMIC(CInsertImageFrameItem)

 public:
  // Pictures of 160 x 160 to 4095 x 4095 with sides at most 80 : 1; the sample pictures.
  CInsertImageFrameItem();
  ~CInsertImageFrameItem() override = default;

  // The rotation, turned one quarter further on a landscape page (4 stays 4).
  virtual int GetOrientedRotation() const;
  virtual int GetFrameNumber() const { return m_frameNumber; }
  virtual void SetFrameNumber(int number) { m_frameNumber = number; }
  virtual CMacroStringItem* GetDateItem() const { return m_dateItem; }
  virtual void SetDateItem(CMacroStringItem* item) { m_dateItem = item; }
  virtual CMacroStringItem* GetExposureItem() const { return m_exposureItem; }
  virtual void SetExposureItem(CMacroStringItem* item) { m_exposureItem = item; }
  virtual CMacroStringItem* GetFileNameItem() const { return m_fileNameItem; }
  virtual void SetFileNameItem(CMacroStringItem* item) { m_fileNameItem = item; }
  virtual BOOL IsMacroInFront() const { return m_macroInFront; }
  virtual void SetMacroInFront(BOOL inFront) { m_macroInFront = inFront; }
  virtual BOOL GetShowExposureTime() const { return m_showExposureTime; }
  virtual void SetShowExposureTime(BOOL show) { m_showExposureTime = show; }
  virtual BOOL GetShowFNumber() const { return m_showFNumber; }
  virtual void SetShowFNumber(BOOL show) { m_showFNumber = show; }
  virtual BOOL GetShowIsoSpeed() const { return m_showIsoSpeed; }
  virtual void SetShowIsoSpeed(BOOL show) { m_showIsoSpeed = show; }
  virtual BOOL GetShowCameraName() const { return m_showCameraName; }
  virtual void SetShowCameraName(BOOL show) { m_showCameraName = show; }
  virtual BOOL GetShowFlash() const { return m_showFlash; }
  virtual void SetShowFlash(BOOL show) { m_showFlash = show; }
  virtual BOOL GetFullPathFileName() const { return m_fullPathFileName; }
  virtual void SetFullPathFileName(BOOL full) { m_fullPathFileName = full; }
  // The font name, and as face the name's entry in section "DrawStringFont" of the localization
  // file (the name itself when it has none).
  virtual void SelectFont(const std::string& name);
  virtual std::string GetFontName() const { return m_fontName; }
  virtual void SetFontName(const std::string& name) { m_fontName = name; }
  virtual std::string GetFontFace() const { return m_fontFace; }
  virtual void SetFontFace(const std::string& face) { m_fontFace = face; }
  // 1 = 10 point (50 dots); any other value 8 point (40 dots).
  virtual int GetFontSize() const { return m_fontSize; }
  virtual void SetFontSize(int size) { m_fontSize = size; }
  virtual COLORREF GetFontColor() const { return m_fontColor; }
  virtual void SetFontColor(COLORREF color) { m_fontColor = color; }

  int GetAspectRatio() const { return m_aspectRatio; }
  void SetAspectRatio(int code) { m_aspectRatio = code; }
  // The terms of the aspect code (width, height); both unchanged for the free or another code.
  void GetAspectRatioTerms(int* width, int* height) const;
  // The largest rectangle of the aspect code inside the rectangle, top-left corner kept.
  void ApplyAspectRatio();
  // Destroys those of the three linked texts that are in the list (removing their nodes), then
  // clears every link. FALSE for a null list.
  BOOL RemoveLinkedItems(std::list<std::unique_ptr<CLayoutItem>>* list);

  // The own flag, then the linked texts'.
  void SetSelected(BOOL selected) override;
  void SetVisible(BOOL visible) override;
  // 2 becomes 0.
  void SetPlacement(int placement) override;
  // The picture item's turn, then the aspect code turns with it (0 <-> 1, 2 <-> 3).
  void Rotate90(BOOL forward) override;
  // The empty path puts the sample pictures in place (deleting the old working copy) and
  // answers 0; any other path loads as the picture item does.
  int LoadImageFile(const std::string& path) override;
  // A JPEG source is copied byte for byte; anything else is encoded as JPEG at quality 100.
  BOOL CreateWorkFile(const std::string& source, const BYTE* pixels, int width,
                      int height) override;
  // CreateWorkFile's copy into an existing file; touches nothing shared.
  static BOOL WriteWorkCopy(const std::string& source, const BYTE* pixels, int width, int height,
                            const std::string& target);
  WorkCopyWriter GetWorkCopyWriter() const override { return &WriteWorkCopy; }
  // A JPEG source is its own working copy.
  static bool WorkCopyIsTheFile(const std::string& source);
  WorkCopyFromFile GetWorkCopyFromFile() const override { return &WorkCopyIsTheFile; }
  // The picture, then (on screen in an ordinary document) the number and the edge marks.
  BOOL Draw(CImage* target, float scale, const POINT* origin, BOOL force) override;
  // In a camera document only the outline.
  void DrawHandles(CImage* target, const POINT* origin, const RECT* drawn) override;
  // In a camera document the handles are not tested.
  int HitTest(POINT pt) override;
  // The picture item's record, the frame number, ten zero words (links, front flag, display
  // flags), the aspect code. Reading takes the seven flag words, leaves the links null and the
  // font empty.
  BOOL Serialize(CArchive& archive) override;

  // The picture item's part, then every field of the frame: the same linked texts (not
  // copies), flags, font and aspect code. Null as CImageFrameItem::CopyFrom.
  CInsertImageFrameItem* CopyFrom(const CInsertImageFrameItem& other);

  // The edge-mark colours: the edge the photo's bottom lies on, and the other three.
  static constexpr COLORREF kBottomEdgeColor = 0x0000FF;
  static constexpr COLORREF kOtherEdgeColor = 0xFF0000;
  static constexpr int kEdgeMarkWidth = 4;

 protected:
  void ResetToDefaultPicture() override;
  // The sample pictures of the active document's kind and orientation.
  void PutSamplePictures();

  int m_frameNumber = 0;
  CMacroStringItem* m_dateItem = nullptr;
  CMacroStringItem* m_exposureItem = nullptr;
  CMacroStringItem* m_fileNameItem = nullptr;
  BOOL m_macroInFront = FALSE;
  BOOL m_showExposureTime = FALSE;
  BOOL m_showFNumber = FALSE;
  BOOL m_showIsoSpeed = FALSE;
  BOOL m_showCameraName = FALSE;
  BOOL m_showFlash = FALSE;
  BOOL m_fullPathFileName = FALSE;
  std::string m_fontName;
  std::string m_fontFace;
  int m_fontSize = 0;
  COLORREF m_fontColor = 0;
  int m_aspectRatio = -1;
};
