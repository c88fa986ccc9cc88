#pragma once
// Where the main window and the two floating bars go at start-up, against the work area of the
// primary screen. Rectangles are outer (frame included) screen rectangles; a saved left or top
// of -32768 means "never saved".
#include "platform/Types.h"

// The main window's default size when nothing was saved.
constexpr LONG kDefaultMainWindowWidth = 400;
constexpr LONG kDefaultMainWindowHeight = 500;

// Each axis by itself: a rectangle past the far edge moves back by the difference, and when it
// then starts before the near edge it starts there (it becomes narrower); one before the near
// edge moves forward and, when it then ends past the far edge, ends there.
RECT ClampRectToWorkArea(RECT rect, const RECT& work);
// Nothing saved: the present position, 400 x 500; otherwise the saved rectangle clamped.
RECT PlaceMainWindow(const RECT& saved, const RECT& present, const RECT& work);
// Moves the rectangle left and up by what sticks out past the work area's right and bottom
// edges; it is never moved right or down.
RECT PushInsideRightBottom(RECT rect, const RECT& work);
// Keeps the size: past the right edge moves left by the difference, else before the left edge
// moves right; the same vertically.
RECT ShiftInsideKeepSize(RECT rect, const RECT& work);
// The floating tool box: the saved rectangle clamped, or with nothing saved its present size
// at the main window's top-right corner, pushed inside.
RECT PlaceToolBoxFrame(const RECT& saved, SIZE present, const RECT& mainWindow, const RECT& work);
// The floating mode bar: with a kept place (saved: its outer top-left), its present size there,
// shifted inside whatever lies under it (the main window may: the bar stays above it). With
// nothing kept, whole beside the main window on the first side with room: below it
// left-aligned, above it left-aligned, on its right bottom-aligned (under the tool box where
// that stands there; toolBox: its outer rectangle, empty when it is not shown), on its left
// bottom-aligned, each slid along that edge into the work area; with room on no side, at the
// main window's bottom-left corner shifted inside.
RECT PlaceModeBarFrame(POINT saved, SIZE present, const RECT& mainWindow, const RECT& toolBox,
                       const RECT& work);
