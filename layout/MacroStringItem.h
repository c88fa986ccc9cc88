#pragma once
// A line of photo information belonging to one photo frame: the shooting date and time (kind
// 0), exposure data (kind 1) or the photo's file name (kind 2). Its content is filled in by the
// printing program from the photo placed into the frame; the editor shows a placeholder of
// typical width, and the frame files carry it as a macro code string. Font, size and colour
// come from the frame: the frame's face, 50 dots for font size 1, else 40 dots.
//
// Directions as for string items: 0 normal, 1 a quarter turn clockwise, 2 upside down, 3 a
// quarter turn counter-clockwise. A macro text has two handles, at the ends of its reading
// direction (1 and 6 for directions 1 and 3, else 3 and 4).
#include <string>

#include "layout/LayoutItem.h"

class CInsertImageFrameItem;

class CMacroStringItem : public CLayoutItem {
  DECLARE_DYNAMIC(CMacroStringItem)

 public:
  enum Kind : int { kDateTime = 0, kExposure = 1, kFileName = 2 };

  CMacroStringItem() = default;
  ~CMacroStringItem() override = default;

  virtual int GetKind() const { return m_kind; }
  virtual void SetKind(int kind) { m_kind = kind; }
  virtual int GetDirection() const { return m_direction; }
  virtual void SetDirection(int direction) { m_direction = direction; }
  virtual CInsertImageFrameItem* GetLinkedFrame() const { return m_linkedFrame; }
  virtual void SetLinkedFrame(CInsertImageFrameItem* frame) { m_linkedFrame = frame; }
  // Direction 0..3 one quarter on (forward) or back; other values stay.
  virtual void Rotate90(BOOL forward);

  // The placeholder and the macro code of the kind with the frame's display flags; kind 1
  // joins the selected fields with one blank. Empty without a frame or for another kind.
  std::string GetPlaceholderText() const;
  std::string GetMacroCode() const;
  // The rectangle for text at the item's top-left corner in the frame font: 3/2 of the text's
  // width and its height plus the font's descent, exchanged for directions 1 and 3. The
  // collapsed corner for a null text, without a frame or without a main window.
  RECT CalcTextRect(const std::string* text) const;
  // The box a text of this kind gets when it is placed or its frame's font or fields change:
  // CalcTextRect of the macro code, lengthened along the reading direction to the measured
  // length of the placeholder where the code's box is shorter. The collapsed corner as for
  // CalcTextRect.
  RECT CalcOwnTextRect() const;
  // The frame font (unturned); FALSE without a linked frame.
  BOOL GetFrameFont(LOGFONT* out) const;

  // Stays selected while its frame is selected.
  void SetSelected(BOOL selected) override;
  // The placeholder in the frame font, turned by the direction and stretched into the scaled
  // rectangle's text cell; FALSE without a frame or when nothing of it lies on the target.
  BOOL Draw(CImage* target, float scale, const POINT* origin, BOOL force) override;
  int HitTest(POINT pt) override;
  void DrawHandles(CImage* target, const POINT* origin, const RECT* drawn) override;
  POINT GetHandlePoint(int index, BOOL scaled) const override;
  // CLayoutItem's record, kind, direction and a word for the link; reading leaves the link null.
  BOOL Serialize(CArchive& archive) override;

  // CLayoutItem's part, kind, direction and the same frame.
  CMacroStringItem* CopyFrom(const CMacroStringItem& other);

 protected:
  // The two handle indices of the direction.
  void EndHandles(int* first, int* second) const;
  // The text's extent and the font's descent in the frame font (unturned), measured in a device
  // context of the main window; FALSE without a frame or a main window.
  BOOL MeasureText(const std::string& text, SIZE* extent, LONG* descent) const;

  int m_kind = 0;
  int m_direction = 0;
  CInsertImageFrameItem* m_linkedFrame = nullptr;
};
