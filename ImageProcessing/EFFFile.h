#pragma once
// EFF picture files: baseline JPEG streams of four components whose fourth is the transparency
// mask (0 opaque, 255 transparent), with an APP5 "EFFHEAD" header segment after SOI and
// optional APP5 "EFFTHUM" segments holding thumbnails as whole JPEG streams.
#include <string>

#include "ImageProcessing/ImageFile.h"

namespace jpegstream {
struct DecodedPicture;
struct DecodedForm;
}

// The header segment as read; words in host order. A record that failed to read is all zero.
struct EffHeader {
  WORD marker = 0;  // 0xFFE5
  WORD length = 0;  // the segment length, counting itself
  BYTE tag[8] = {};
  BYTE banner[52] = {};
  BYTE formatByte1 = 0;
  BYTE formatByte2 = 0;
  WORD formatWord1 = 0;
  WORD formatWord2 = 0;
  WORD mainImage = 0;  // 0: the file holds no main picture
  BYTE date[8] = {};   // YYYYMMDD, not terminated
  BYTE time[8] = {};   // hhmmss and "AM" or "PM", not terminated
  char texts[5][128] = {};
  WORD extensionCount = 0;
  // Only read when extensionCount is not 0.
  BYTE extensionTag[8] = {};
  BYTE extensionByte1 = 0;
  BYTE extensionByte2 = 0;
  WORD extensionWord = 0;
  BYTE extensionByte3 = 0;
  BYTE extensionByte4 = 0;
  WORD thumbnailCount = 0;
};

// What LoadThumbnail read from a thumbnail segment's head; words in host order.
struct EffThumbnailInfo {
  WORD marker = 0;
  WORD length = 0;
  BYTE tag[8] = {};
  BYTE byte1 = 0;
  BYTE byte2 = 0;
  WORD width = 0;
  WORD height = 0;
};

class CEFFFile : public CImageFile {
 public:
  int LoadFitted(const std::string& path, CImage* image, int targetWidth, int targetHeight,
                 int* outSize, double* outScale, COLORREF background, BOOL fitSize,
                 const int* maxSize) override;
  // The picture and a mask image made from the fourth component.
  int Load(const std::string& path, CImage* image) override;
  // Sampling 0, quality 90.
  int SaveRaw(const std::string& path, const BYTE* pixels, const BYTE* maskPlane, int width,
              int height) override;
  // Sampling 0, quality 90; the image's mask is written as the fourth component.
  int Save(const std::string& path, CImage* image) override;
  // 32-bit bottom-up pixels (blue, green, red, mask) and, when asked, the bottom-up mask plane.
  int ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
              const int* maxSize) override;
  // ReadRaw's picture (without a plane) handed to sink row by row, top row first, never held
  // whole: the result and outSize are ReadRaw's.
  int ReadRawRows(const std::string& path, const int* maxSize, int* outSize, ImageRowSink& sink);

  // pixels: 32-bit bottom-up rows (blue, green, red, ignored byte); maskPlane: bottom-up 8-bit
  // plane, or null for an opaque picture.
  virtual int SaveRawQuality(const std::string& path, const BYTE* pixels, const BYTE* maskPlane,
                             int width, int height, int sampling, int quality);
  // As SaveRawQuality, the mask read from byte 2 of 32-bit bottom-up rows of the same size (a
  // 32-bit mask picture), so no separate plane is made; null for an opaque picture.
  int SaveRawMaskPixels(const std::string& path, const BYTE* pixels, const BYTE* maskPixels,
                        int width, int height, int sampling, int quality);
  virtual int SaveQuality(const std::string& path, CImage* image, int sampling, int quality);

  // 1 when the file starts with a valid header segment, else 0 with the record cleared.
  int ReadHeader(const std::string& path, EffHeader* header);
  int LoadThumbnail(const std::string& path, int index, CImage* image, EffThumbnailInfo* info);
  // 1 when the four-component stream was decoded into the image and its mask; 0 on any
  // failure, the image then released.
  int DecodeThumbnail(const BYTE* data, int length, CImage* image);

 private:
  // Header checks, then the file left open at its start for the decoder, which passes over the
  // APP5 segments itself.
  void OpenStream(const std::string& path);
  // The whole file through the decoder: rows of colours and mask in form. The size limit, when
  // given, is applied with outSize and outScale written.
  void DecodeFile(const std::string& path, jpegstream::DecodedPicture& picture, const int* maxSize,
                  int* outSize, double* outScale, const jpegstream::DecodedForm& form);
  // SaveRawQuality with the mask sample of pixel i at mask[i * maskStep] (mask null: opaque).
  int SaveRawBands(const std::string& path, const BYTE* pixels, const BYTE* mask, int maskStep,
                   int width, int height, int sampling, int quality);
  // Writes rows (packed R, G, B from the top) and plane (from the top); throws result codes.
  void WriteFile(const std::string& path, const BYTE* rows, const BYTE* plane, int width,
                 int height, int sampling, int quality);
};
