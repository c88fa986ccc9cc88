#pragma once
// TIFF pictures, read through libtiff's RGBA conversion. Read-only: the save slots keep the
// base answers.
#include <string>

#include "ImageProcessing/ImageFile.h"

class CTiffFile : public CImageFile {
 public:
  int LoadFitted(const std::string& path, CImage* image, int targetWidth, int targetHeight,
                 int* outSize, double* outScale, COLORREF background, BOOL fitSize,
                 const int* maxSize) override;
  int Load(const std::string& path, CImage* image) override;
  // The raster as blue, green, red, alpha, bottom-up; the plane holds the alpha bytes.
  int ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
              const int* maxSize) override;

 private:
  // Opens, checks and converts the picture into a new raster of width x height 32-bit
  // bottom-up pixels (blue, green, red, alpha); throws result codes.
  BYTE* ReadRaster(const std::string& path, const int* maxSize, int* outSize, double* outScale,
                   int* width, int* height);
};
