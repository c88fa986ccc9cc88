#pragma once
// A block of text in a rectangle of the page: lines separated by CR LF in a font, a text colour,
// an optional drop shadow and filled background, horizontal or vertical ("@" face) writing, and
// one of four directions: 0 normal, 1 a quarter turn clockwise (lines read downward and follow
// each other from right to left), 2 upside down (lines from the bottom up, right-aligned), 3 a
// quarter turn counter-clockwise (lines read upward and follow each other from left to right).
//
// The font height is in units of 1/96 inch; page dots are 3.75 times that. Lines are broken and
// overlong lines cut in a work box of at least 160 and at most 4095 dots a side, so the text
// looks the same at every zoom. Glyphs never go straight onto the target: each visible part of a
// line is drawn into a small picture filled with a key colour, stretched to its place and blended
// through a mask made from the key colour. The blended pictures of the last two screen
// drawings are kept, so that drawing again with nothing changed (the same text, font, colours,
// place, scale and target size) blends them again instead of rendering the glyphs anew.
#include <memory>
#include <string>
#include <vector>

#include "layout/LayoutItem.h"

class CLargeImage;

class CStringItem : public CLayoutItem {
  DECLARE_DYNAMIC(CStringItem)

 public:
  // The largest glyph rendering the screen drawing uses, per side of the work box.
  static constexpr int kScreenRenderSize = 800;
  // Sides of the work box.
  static constexpr int kWorkBoxMin = 160;
  static constexpr int kWorkBoxMax = 4095;

  CStringItem() = default;
  ~CStringItem() override = default;

  // CLayoutItem's record, the text as a multi-line text, the 60-byte font record, then nine
  // 32-bit words: text colour, shadow x, shadow y, shadow colour, shadow flag, background colour,
  // background flag, vertical flag, direction. Loading changes nothing unless all of it reads.
  BOOL Serialize(CArchive& archive) override;

  // Plain access, no checks.
  virtual std::string GetText() const { return m_text; }
  virtual void SetText(const std::string& text) { m_text = text; }
  // FALSE for a null pointer (nothing copied or changed).
  virtual BOOL GetLogFont(LOGFONT* out) const;
  virtual BOOL SetLogFont(const LOGFONT* font);
  virtual COLORREF GetTextColor() const { return m_textColor; }
  virtual void SetTextColor(COLORREF colour) { m_textColor = colour; }
  // In page dots as the user sees it for direction 0.
  virtual POINT GetShadowOffset() const { return m_shadowOffset; }
  virtual void SetShadowOffset(POINT offset) { m_shadowOffset = offset; }
  virtual COLORREF GetShadowColor() const { return m_shadowColor; }
  virtual void SetShadowColor(COLORREF colour) { m_shadowColor = colour; }
  virtual BOOL HasShadow() const { return m_shadow; }
  virtual void SetShadow(BOOL shadow) { m_shadow = shadow; }
  virtual COLORREF GetBackColor() const { return m_backColor; }
  virtual void SetBackColor(COLORREF colour) { m_backColor = colour; }
  virtual BOOL HasBackground() const { return m_background; }
  virtual void SetBackground(BOOL background) { m_background = background; }
  virtual BOOL IsVerticalWriting() const { return m_vertical; }
  virtual void SetVerticalWriting(BOOL vertical) { m_vertical = vertical; }
  virtual int GetDirection() const { return m_direction; }
  virtual void SetDirection(int direction) { m_direction = direction; }
  // One quarter turn forward (+1) or back (-1) modulo 4; a direction outside 0..3 stays.
  virtual void Rotate90(BOOL forward);

  // Draws the item at scale (own zoom for scale <= 0), its top-left corner at origin when given,
  // clipped to its rectangle; glyphs are rendered no larger than the work box fitted into
  // maxW x maxH. FALSE when the item is invisible or hidden and not forced, or when nothing of
  // it lies on the target.
  virtual BOOL RenderText(CImage* target, float scale, int maxW, int maxH, const POINT* origin,
                          BOOL force);
  // The text at print size, one pixel per page dot of the work box, as an EFF picture (quality
  // 90, sampling 0); transparent but for the glyphs unless the background is on. FALSE when the
  // rectangle's work box would leave 160..4095 dots a side, or the picture cannot be made or
  // written (an old file at path is then left as it was).
  virtual BOOL ExportImage(const std::string& path);

  // The text at one pixel per page dot into the rectangle r of a canvas and, opaque where it
  // draws, of the canvas's mask (which must exist): the background when on, then the shadow
  // and the lines, unshortened and clipped to r. FALSE without a canvas or its mask.
  virtual BOOL DrawPreview(CLargeImage* canvas, const RECT& r);

  // RenderText at scale with glyphs up to 800 x 800.
  BOOL Draw(CImage* target, float scale, const POINT* origin, BOOL force) override;

  // CLayoutItem's part, then every field above through the getters and setters.
  CStringItem* CopyFrom(const CStringItem& other);

  // The colour the glyph pictures are filled with: white; black when the text or shadow colour
  // is white, and then grey 0x808080 when one of them is black.
  COLORREF GetKeyColor() const;

  // The work box of a w x h rectangle, placed at 0, 0, and its scale from page dots. Screen
  // form: a side above 4095 fits the box into 4095 x 4095; else a side below 160 makes it cover
  // 160 x 160, unless that gives a side above 4095 (then w x h at 1.0). FALSE only for a rectangle
  // without extent. The export form answers FALSE also where the screen form would fall back:
  // a fitted side below 160 after the 4095 fit, or above 4095 after the 160 fit.
  static BOOL CalcWorkBox(int w, int h, BOOL forExport, SIZE* box, double* scale);

  // The stored shadow offset turned for the direction and writing (sx, sy), and the shift of
  // the text (tx, ty) that keeps the shadow from falling beyond the corner where the lines
  // start. Both (0, 0) without a shadow or for a direction outside 0..3.
  void CalcShadowDisplacement(POINT* shadow, POINT* textShift) const;

  // One drawing of the lines at print size: the shadow first when there is one, then the text.
  struct TextPass {
    COLORREF colour;
    POINT offset;
    UINT clip;
  };
  // Fills passes (room for two) in drawing order; answers how many. The offsets are in pixels
  // of a picture drawn at scale pixels per page dot (1 for one pixel per dot).
  int GetTextPasses(TextPass passes[2], double scale) const;

 protected:
  struct StringFields {
    LayoutItemFields layout;
    std::string text;
    LOGFONT logFont;
    COLORREF textColor = 0;
    POINT shadowOffset;
    COLORREF shadowColor = 0;
    BOOL shadow = FALSE;
    COLORREF backColor = 0;
    BOOL background = FALSE;
    BOOL vertical = FALSE;
    int direction = 0;
  };

  // The font for measuring (escapement kept) or rendering (escapement by direction), height
  // scaled from 1/96 inch to dots of a work box at scale.
  HFONT CreateScaledFont(double scale, BOOL turned) const;
  // Line i trimmed of trailing white space, with the blanks that leave room for bold and
  // italic overhang; FALSE when the text has no line i. An empty line stays empty.
  BOOL GetDrawnLine(int i, std::string* line) const;

  // The stretched glyph pictures of one screen drawing, with their places on the target, and
  // what the drawing was made from.
  struct DrawnLayer {
    POINT at;
    std::unique_ptr<CImage> picture;
  };
  struct DrawnText {
    std::string key;
    std::vector<DrawnLayer> layers;
  };
  // Larger drawings (a page printed through the screen path) are not kept.
  static constexpr long long kMaxKeptPixels = 4LL * 1024 * 1024;
  // Everything a drawing at scale into a target of that size, in rectangle r clipped to c,
  // depends on.
  std::string DrawingKey(double scale, const RECT& r, const RECT& c, SIZE target) const;

  std::string m_text;
  LOGFONT m_logFont;
  COLORREF m_textColor = 0;
  POINT m_shadowOffset;
  COLORREF m_shadowColor = 0;
  BOOL m_shadow = FALSE;
  COLORREF m_backColor = RGB(255, 255, 255);
  BOOL m_background = FALSE;
  BOOL m_vertical = FALSE;
  int m_direction = 0;
  // The screen drawings kept, most recent first (the page view and the item's thumbnail).
  DrawnText m_drawn[2];
};
