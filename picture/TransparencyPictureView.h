#pragma once
// The picture window of the transparency editor.
class CImage;

class CTransparencyPictureView {
 public:
  // Draws outline kind 0 to 4 (star, spade, heart, diamond, club) as a polygon stretched into
  // (left, top, right, bottom) with the pen and brush selected into the image; the shape's
  // coordinate G falls on the exclusive right and bottom edge. Returns 1, or throws
  // EID_NO_RESOURCE for an unknown kind, a missing or malformed shape, or no memory.
  static int DrawOutlineShape(int kind, CImage* image, int left, int top, int right, int bottom);
};
