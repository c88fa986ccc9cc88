#pragma once
// The outline shapes as polygons: the one drawing that the shape builder and the view's
// previews share, so both put every point in the same place.
class CImage;

// Outline kind 0 to 4 (star, spade, heart, diamond, club) drawn as a polygon stretched into
// (left, top, right, bottom) with the pen and brush selected into the image; the shape's
// coordinate G falls on the exclusive right and bottom edge. Returns 1, or throws
// EID_NO_RESOURCE for an unknown kind, a missing or malformed shape, no image or no memory.
int DrawOutlinePolygon(int kind, CImage* image, int left, int top, int right, int bottom);
