#pragma once
// JPEG picture files. Greyscale and colour pictures are read with libjpeg, four-component
// pictures with the program's own streaming decoder; every file is written by the program's own
// baseline encoder. The preview inside a camera file's Exif segment is read here as well.
#include <string>

#include "ImageProcessing/ImageFile.h"

class CJpegFile : public CImageFile {
 public:
  int LoadFitted(const std::string& path, CImage* image, int targetWidth, int targetHeight,
                 int* outSize, double* outScale, COLORREF background, BOOL fitSize,
                 const int* maxSize) override;
  int Load(const std::string& path, CImage* image) override;
  // Sampling 0, quality 100; the mask plane is ignored.
  int SaveRaw(const std::string& path, const BYTE* pixels, const BYTE* maskPlane, int width,
              int height) override;
  // Sampling 0, quality 100; the image's mask is not written.
  int Save(const std::string& path, CImage* image) override;
  // A new 32-bit bottom-up buffer (blue, green, red, 0) and, when asked, an all-opaque plane.
  int ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
              const int* maxSize) override;

  // ReadRaw's picture (without a plane) handed to sink row by row, top row first, never held
  // whole: the result and outSize are ReadRaw's. A four-component picture is only read whole:
  // IMG_UNSUPPORTED with *wholeOnly set, before the sink is called.
  int ReadRawRows(const std::string& path, const int* maxSize, int* outSize, ImageRowSink& sink,
                  bool* wholeOnly);

  // pixels: 32-bit bottom-up rows (blue, green, red, ignored byte).
  virtual int SaveRawQuality(const std::string& path, const BYTE* pixels, const BYTE* maskPlane,
                             int width, int height, int sampling, int quality);
  virtual int SaveQuality(const std::string& path, CImage* image, int sampling, int quality);

  // The preview of the first Exif segment among the application segments that follow SOI
  // (JFIF and others may come first), stored as a JPEG stream or as uncompressed RGB rows; the
  // image holds it at its own size.
  int LoadExifThumbnail(const std::string& path, CImage* image);
  // 1 when the three-component baseline stream in data was decoded into the image; 0 on any
  // failure, the image then released.
  int DecodeMemory(const BYTE* data, int length, CImage* image);

 private:
  // A picture read from the file: packed rows, top row first, and how they are laid out.
  struct Decoded;
  // Probe, libjpeg header and the decoder chosen by the component count; throws result codes.
  // The size limit, when given, is applied with outSize (and outScale) written. With
  // fourBytesBottomUp, one- and three-component pictures come as ReadRaw's final rows already.
  // With a sink, one- and three-component rows go to it and picture gets only the size.
  void ReadPicture(const std::string& path, Decoded& picture, const int* maxSize, int* outSize,
                   double* outScale, bool fourBytesBottomUp = false, ImageRowSink* sink = nullptr);
  // The picture as blue, green, red rows padded to 4 bytes, top row first, in a new buffer
  // (the decoded rows are used up); throws result codes.
  static BYTE* PaddedRows(Decoded& picture);
};
