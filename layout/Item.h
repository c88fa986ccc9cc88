#pragma once
// The root of everything on a layout page: a rectangle in page dots (360 per inch), a display
// zoom and a page orientation. An item scales, draws and hit-tests itself at a scale; a scale of
// 0 or less always means the item's own zoom. Scaled coordinates are the products (or
// quotients) computed in double precision and rounded half away from zero.
#include "platform/gdi/Cursor.h"
#include "platform/Object.h"
#include "platform/Types.h"

class CArchive;
class CImage;

class CItem : public CObject {
  DECLARE_DYNAMIC(CItem)

 public:
  CItem() = default;
  ~CItem() override = default;

  // Storing writes the rectangle, the zoom (its four IEEE bytes) and the orientation as six
  // 32-bit words. Loading reads them back unchecked; FALSE, with the item untouched, when the
  // archive holds too few bytes (or, storing, when a field cannot be written).
  virtual BOOL Serialize(CArchive& archive);

  // The rectangle multiplied by scale (own zoom for scale <= 0), each coordinate rounded.
  virtual RECT GetScaledRect(float scale) const;
  // The rectangle; scaled by the own zoom when scaled is set.
  virtual RECT GetRect(BOOL scaled) const;
  // Stored as given: no normalisation, no checks.
  virtual void SetRect(const RECT* rect);
  virtual float GetZoom() const { return m_zoom; }
  virtual void SetZoom(float zoom) { m_zoom = zoom; }
  virtual int GetOrientation() const { return m_orientation; }
  // 0 (portrait) or 1 (landscape): stored, TRUE. Anything else: FALSE, unchanged.
  virtual BOOL SetOrientation(int orientation);

  // A bare item draws its rectangle at scale as an inverted one-pixel outline, moved so that its
  // top-left corner lies at origin when one is given. FALSE when nothing of it lies on the target.
  virtual BOOL Draw(CImage* target, float scale, const POINT* origin, BOOL force);
  // Drawn at destination's top-left corner with the larger side filling it; FALSE when the
  // rectangle or the destination has no extent along that side.
  virtual BOOL DrawInRect(CImage* target, const RECT* destination, BOOL force);
  virtual BOOL DrawAtZoom(CImage* target, const POINT* origin);
  // pt in target pixels at the own zoom: 1 in the scaled rectangle, else 0.
  virtual int HitTest(POINT pt);
  // The cursor of a hit code: 1 move (309), 2 and 9 the top-left/bottom-right diagonal (312),
  // 3 and 8 up-down (310), 4 and 7 the top-right/bottom-left diagonal (313), 5 and 6 left-right
  // (311); null for any other code.
  virtual HCURSOR GetCursor(int hitCode);

  // In place; FALSE for a null pointer. The unscale forms also answer FALSE, changing nothing,
  // when the scale in effect is 0 (an item whose own zoom is 0).
  BOOL ScalePoint(POINT* point, float scale) const;
  BOOL ScaleRect(RECT* rect, float scale) const;
  BOOL UnscalePoint(POINT* point, float scale) const;
  BOOL UnscaleRect(RECT* rect, float scale) const;

  // Rectangle, zoom and orientation of other, through the setters.
  CItem* CopyFrom(const CItem& other);

  // The scale an operation uses: scale itself when positive, else the own zoom.
  double EffectiveScale(float scale) const {
    return scale > 0.0f ? static_cast<double>(scale) : static_cast<double>(m_zoom);
  }

 protected:
  struct ItemFields {
    RECT rect;
    float zoom = 1.0f;
    int orientation = 0;
  };
  void WriteItemFields(CArchive& archive) const;
  static BOOL ReadItemFields(CArchive& archive, ItemFields* fields);
  void ApplyItemFields(const ItemFields& fields);

  RECT m_rect{0, 100, 0, 100};
  float m_zoom = 1.0f;
  int m_orientation = 0;
};
