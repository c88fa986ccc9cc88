#pragma once
// Targa pictures: true colour, 24 or 32 bits, uncompressed or run-length encoded, in any of the
// four pixel orders the descriptor's origin bits name. Read-only: the save slots and the fitted
// load keep the base answers.
#include <string>

#include "ImageProcessing/ImageFile.h"

class CTargaFile : public CImageFile {
 public:
  int Load(const std::string& path, CImage* image) override;
  // width x height 32-bit bottom-up pixels (blue, green, red, fourth byte); the plane holds
  // the fourth bytes (all 0 for 24-bit files).
  int ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
              const int* maxSize) override;

 private:
  struct Header {
    int width = 0;
    int height = 0;
    int depth = 0;
    int type = 0;
    int descriptor = 0;  // bit 5: rows stored from the top; bit 4: pixels from the right
  };
  // The whole file in a new page-allocated block with its header checked; throws result codes.
  BYTE* ReadWholeFile(const std::string& path, Header* header, std::int64_t* length);
  // The pixels as a new 32-bit buffer; throws result codes.
  static BYTE* DecodePixels(const BYTE* file, std::int64_t length, const Header& header);
};
