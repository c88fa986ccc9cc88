#pragma once
// Text laid out once and drawn any number of times: the lines of a DrawText call (or the single
// line of TextOut) in a context's font and background mode, placed, shaped and turned into runs
// of glyph and opaque-background pixels per row, kept only inside given bounds. Drawing it on a
// context moved by an offset gives the pixels DrawText (or TextOut) gives there with that
// context's colours and clip, so a picture drawn in pieces lays its text out only once. On a
// context with a device pixel ratio the pixels are laid out at the device's resolution (the font
// scaled to it, the rectangle's device cells); the answers and the coordinates taken stay those
// of the context.
#include <vector>

#include "platform/gdi/DeviceContext.h"

class QString;

class FormattedText {
 public:
  // DrawText(dc, text, count, &r, format) in dc's font and background mode; the pixels are kept
  // only inside bounds (in r's coordinates). With DT_CALCRECT nothing is kept and CalcRect
  // gives the rectangle. A null dc or text lays out nothing.
  FormattedText(HDC dc, const char* text, int count, const RECT& r, UINT format,
                const RECT& bounds);
  // TextOut(dc, x, y, text, count): one line with its cell's top-left corner at (x, y).
  static FormattedText Line(HDC dc, int x, int y, const char* text, int count,
                            const RECT& bounds);

  // The extent of text as one line in the font (GetTextExtentPoint32's answer).
  static SIZE Extent(const Font& font, const char* text, int count);

  // DrawText's answer: the height of the text (0 when nothing was laid out).
  int Height() const { return m_height; }
  // DT_CALCRECT's rectangle: r grown or shrunk to the widest line and all the lines.
  RECT CalcRect() const { return m_calc; }
  // Whether any kept pixel lies in the area (the coordinates of the layout).
  bool Touches(const RECT& area) const;
  // Paints the kept pixels on dc at their place less (dx, dy), in dc's text and background
  // colours, clipped to its bitmap and clip region.
  void Draw(HDC dc, int dx, int dy) const;

 private:
  FormattedText() = default;
  // One line's pixels: rows top .. top + rows - 1, each a slice of runs (background runs
  // first, then glyph runs, as they are painted).
  struct Run {
    int left;
    int right;
    bool glyph;
  };
  struct LineRuns {
    int top = 0;
    std::vector<std::size_t> rowStart;  // rows + 1 offsets into runs
    std::vector<Run> runs;
    int left = 0;   // the box of the runs
    int right = 0;
  };
  void AddLine(const Font& font, int bkMode, int x, int y, const QString& line, const RECT& limit);

  std::vector<LineRuns> m_lines;
  gdi::DeviceScale m_scale;  // from the layout's coordinates to the runs' pixels
  int m_height = 0;
  RECT m_calc{0, 0, 0, 0};
};
