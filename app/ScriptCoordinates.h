#pragma once
// Geometry shared by the single-frame reader and writer. A frame file gives every rectangle in
// the paper's portrait orientation; a landscape layout keeps its items in landscape
// coordinates, so rectangles are turned on the way in and out. H, the turn's height, is the
// layout's paper height less its top and bottom margins (orientation applied), which is the
// portrait page's printable width.
#include "layout/PaperTable.h"
#include "platform/Types.h"

constexpr int kLandscape = 1;

// The coordinates and line widths a page can hold, in dots either way. A script value beyond
// them lies off every page, and turning it could overflow, so the reader refuses it first.
constexpr LONG kScriptCoordinateLimit = LONG{1} << 24;
BOOL IsScriptRectInRange(const RECT& r);
BOOL IsScriptValueInRange(LONG value);

// H of a layout's paper and margins as the layout manager holds them (orientation applied).
LONG ScriptTurnHeight(const PaperDimensions& paper, const PaperMargins& margins);

// A picture or text rectangle of a script entry as an item rectangle, and back. Portrait
// layouts (direction 0) copy the four values.
RECT ScriptToItemRect(const RECT& entry, int direction, LONG h);
RECT ItemToScriptRect(const RECT& item, int direction, LONG h);

// A line's rectangle of width w. In landscape a vertical script line (left = right) becomes a
// horizontal item line whose stroke, which grows to the right in the script, grows downwards,
// so its top moves up by w - 1; a horizontal item line is written back the inverse way. Every
// other line turns as a rectangle.
RECT ScriptToItemLine(const RECT& entry, int width, int direction, LONG h);
RECT ItemToScriptLine(const RECT& item, int width, int direction, LONG h);

// TRUE when the top-left and the bottom-right corners of r both lie in the printable
// rectangle grown by one dot to the right and to the bottom.
BOOL IsPlacedInPrintable(const RECT& r, const RECT& printable);
// The same for a line item of width w: its rectangle grown by w - 1 to the right (a vertical
// line, left = right) or downwards (any other).
BOOL IsLinePlacedInPrintable(const RECT& line, int width, const RECT& printable);

// The rotation 0..3 that an automatic background picture (rotation 4) takes when it is loaded,
// from the item rectangle's shape (w x h) and the picture's (pw x ph): in portrait 1 when the
// shapes disagree, else 0; in landscape 0 when they agree, else 3 (a square gives 0 in portrait
// and 3 in landscape).
int ResolveLoadedRotation(int direction, LONG w, LONG h, LONG pw, LONG ph);
