#pragma once
// The base of every item placed on a page: a name (lines separated by CR LF), the selected,
// visible and withheld-from-drawing flags, a 50 x 50 thumbnail of the item on its page for the
// item list, and eight resize handles around the rectangle. Hit codes: 0 miss, 1 body, 2..9
// handle 0..7 (top-left, top-centre, top-right, left-centre, right-centre, bottom-left,
// bottom-centre, bottom-right) + 2.
#include <string>

#include "ImageProcessing/Image.h"
#include "layout/Item.h"

class CLayoutItem : public CItem {
  DECLARE_DYNAMIC(CLayoutItem)

 public:
  // The thumbnail's side in pixels.
  static constexpr int kThumbnailSize = 50;

  CLayoutItem();
  ~CLayoutItem() override = default;

  // The CItem words, the name as a multi-line text, then selected, visible and hidden (32-bit
  // each). Loading changes nothing unless the whole record reads.
  BOOL Serialize(CArchive& archive) override;

  virtual BOOL IsSelected() const { return m_selected; }
  virtual void SetSelected(BOOL selected) { m_selected = selected; }
  virtual BOOL IsVisible() const { return m_visible; }
  virtual void SetVisible(BOOL visible) { m_visible = visible; }
  virtual BOOL IsHidden() const { return m_hidden; }
  virtual void SetHidden(BOOL hidden) { m_hidden = hidden; }
  virtual CImage* GetThumbnail() { return &m_thumbnail; }
  virtual RECT GetThumbnailRect() const { return m_thumbRect; }
  // Left and top raised to at least 0, right and bottom lowered to at most 50; nothing else.
  virtual void SetThumbnailRect(const RECT* rect);
  virtual float GetThumbnailScale() const { return m_thumbScale; }
  virtual void SetThumbnailScale(float scale) { m_thumbScale = scale; }
  // The outline and the eight handle boxes of a visible, selected item that is not hidden.
  // drawn: on a target made for a screen, the device rectangle the page drew the item in, which
  // the outline meets (null: the cells of its logical rectangle).
  virtual void DrawHandles(CImage* target, const POINT* origin, const RECT* drawn);
  // The centre of handle index 0..7 on the rectangle grown by 4; (0, 0) for any other index.
  virtual POINT GetHandlePoint(int index, BOOL scaled) const;

  BOOL Draw(CImage* target, float scale, const POINT* origin, BOOL force) override;
  BOOL DrawInRect(CImage* target, const RECT* destination, BOOL force) override;
  // Draws at the own zoom, then repaints the thumbnail (also for hidden or invisible items).
  BOOL DrawAtZoom(CImage* target, const POINT* origin) override;
  // Draws at scale, then repaints the thumbnail, made at the device pixel ratio of the screen
  // the item list is shown on (the page's).
  BOOL DrawOnPage(CImage* target, float scale, const POINT* origin, double thumbnailRatio);
  // Handles first (selected or not), then the body widened to at least 4 pixels.
  int HitTest(POINT pt) override;

  std::string GetName() const { return m_name; }
  // CItem's part, the name, the three flags through the setters, the thumbnail picture, its
  // rectangle (through the setter) and its scale.
  CLayoutItem* CopyFrom(const CLayoutItem& other);

  // Written directly by the code that creates, copies or loads an item.
  std::string m_name;

 protected:
  // The 6 x 6 boxes round the given handles; r is the scaled rectangle scaled moved to origin.
  void DrawHandleBoxes(CImage* target, const RECT& scaled, const RECT& r, const POINT* origin,
                       const int* handles, int count) const;
  // The hit code (index + 2) of the first given handle whose box holds pt; 0 for none.
  int HitTestHandleBoxes(POINT pt, const int* handles, int count) const;
  // pt lies in r widened to at least 4 pixels each way.
  static BOOL HitTestWidened(RECT r, POINT pt);

  struct LayoutItemFields {
    ItemFields item;
    std::string name;
    BOOL selected = FALSE;
    BOOL visible = TRUE;
    BOOL hidden = TRUE;
  };
  BOOL WriteLayoutItemFields(CArchive& archive) const;
  static BOOL ReadLayoutItemFields(CArchive& archive, LayoutItemFields* fields);
  void ApplyLayoutItemFields(const LayoutItemFields& fields);

  // The item on its page in the thumbnail, with the thumbnail's frame and background.
  void UpdateThumbnail(double ratio);

  // r moved so that its top-left corner is origin (width and height kept); r itself without one.
  static RECT MovedTo(RECT r, const POINT* origin);
  // FALSE when nothing of r lies on the target (clamped left, top and right all 0).
  static BOOL LiesOnTarget(CImage* target, const RECT& r);

  BOOL m_selected = FALSE;
  BOOL m_visible = TRUE;
  BOOL m_hidden = TRUE;
  CImage m_thumbnail;
  RECT m_thumbRect{0, 0, kThumbnailSize, kThumbnailSize};
  float m_thumbScale = -1.0f;
};
