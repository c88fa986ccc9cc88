#pragma once
// Rounding, unit conversion and rectangle fitting shared by every drawing and layout path.
#include "platform/Types.h"

// Half away from zero: 2.5 -> 3, -2.5 -> -3.
int RoundToInt(double x);

// In-place conversions at a given resolution; 0 for a null value, else 1.
int PixelsToMillimeters(int dpi, float* value);
int MillimetersToPixels(int dpi, float* value);
int PixelsToInches(int dpi, float* value);
int InchesToPixels(int dpi, float* value);

// The rectangle of the same centre with width and height exchanged.
RECT RotateRect90(RECT r);
void RotateRect90(RECT* out, const RECT& r);

// The content's aspect ratio placed in the container, optionally centred and grown to touch it.
void FitRectInRect(RECT* out, RECT container, RECT content, BOOL centre, BOOL grow);
// Each edge of r clamped into bounds; empty when r lies wholly outside.
void ClampRectToRect(RECT* out, RECT bounds, RECT r);
// A rectangle of the source's aspect in dstW x dstH: contain (fitInside) or cover; scale to
// scaleOut when not null. A zero or negative side gives an empty rectangle and scale 0.
void CalcFitRect(RECT* out, int srcW, int srcH, int dstW, int dstH, BOOL fitInside,
                 double* scaleOut);
// r resized to ratioW : ratioH by mode (0 inside, 1 keep width, 2 keep height) and anchored at
// corner anchor (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
void FitSizeInRect(RECT* r, const int* ratioW, const int* ratioH, const int* mode,
                   const int* anchor);
