#pragma once
// Draws the opened layout for a client of the frame SDK through the client's ZUFDrawCallback:
// preview on target 1, print on target 0, a print cut into pages and bands. It reads the layout
// through the SDK's own operations (header, scale, object info) and the layout detail's client
// values; it works out the drawing size, roll-paper lengths, automatic rotation and height of
// pictures, picture placement and the expansion of the %-codes of string objects.
#include <string>

#include "package/PathBuffer.h"
#include "platform/Types.h"
#include "sdk/SdkText.h"
#include "sdk/ZUFDrawCallback.h"
#include "sdk/ZUFFrameImage.h"
#include "sdk/ZUFLayoutHeader.h"
#include "sdk/ZUFObjectInfo.h"
#include "sdk/ZUFPageLimits.h"
#include "sdk/ZUFPlacement.h"
#include "sdk/ZUFScaleRecord.h"

class ZUF_SDK;
class ZUFDocuments;

// The date of a picture for the %-codes. hasDate is 0 when neither the shooting data nor the file
// gave one; every field is then 0.
struct ZUFPictureDate {
  int hasDate = 0;
  int year = 0;
  int month = 0;      // 0-based
  int dayOfWeek = 0;  // 0 Sunday
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::string fileName;  // with extension
  std::string fullPath;
};

// The shooting data of a picture for the %-codes.
struct ZUFPictureMetadata {
  static constexpr int kTextBytes = 255;
  std::string exposureTime;
  std::string fNumber;
  std::string iso;
  int flash = 0;  // 1 not fired, 2 fired, 0 unknown
  std::string model;
  std::string date;  // "YYYY:MM:DD HH:MM:SS" or empty
};

// How a printable length is cut into pages.
struct ZUFPagination {
  int paginated = 0;
  int pageCount = 1;
  int ordinary = 0;  // every page but the last two
  int secondToLast = 0;
  int last = 0;
  int LengthOf(int page) const;
};

class DrawAssist {
 public:
  static constexpr int kExpandSize = 64;  // an expanded text holds 63 CP932 bytes

  DrawAssist(ZUF_SDK* sdk, ZUFDocuments* documents);
  virtual ~DrawAssist() = default;
  DrawAssist(const DrawAssist&) = delete;
  DrawAssist& operator=(const DrawAssist&) = delete;

  virtual void SetCallback(ZUFDrawCallback* callback);
  // size receives (length, width) for a portrait target, (width, length) for a landscape one;
  // a roll layout's length is the length its pictures need (CalcRollLength).
  virtual int CalcDrawSize(int* size, int target, int imageCount, const ZUFFrameImage* images);
  // 6200 without a callback; otherwise the first failure of a callback or 0.
  virtual int DrawPreview(int imageCount, const ZUFFrameImage* images, void* context);
  // Prints on target 0 cut into pages and bands; on a failure the pictures holding a client value
  // are released (passed once more with a rectangle of -1). The target's scale is as before
  // afterwards, whatever the callback moved during the print.
  virtual int Print(int imageCount, const ZUFFrameImage* images, void* context, const ZUFPageLimits* limits);
  // 0; the invalid-argument code for a frame wider or higher than 32-bit coordinates count. The
  // caller checks the rest of the input.
  virtual int CalcPicturePlacement(const ZUFPlacement* in, ZUFPlacementResult* out);
  virtual bool IsDrawing() const { return m_drawing != 0; }

  // Expands the %-codes of format with the date and shooting data of source (the frame's
  // picture) into out, which holds sdktext::Capacity(size - 1) bytes: at most size - 1 CP932
  // bytes are written. 6201 when the text was cut, else 0.
  int ExpandMacros(char* out, int size, const char* format, const ZUFFrameImage* source, int frameNumber);
  // The picture's date: the shooting date when the photo holds a valid one, else the file's
  // last-write time in local time, else none.
  void GetPictureDate(const ZUFFrameImage* source, ZUFPictureDate* date);
  void GetPictureMetadata(const ZUFFrameImage* source, ZUFPictureMetadata* data);

  // Cuts a printable length L into pages of at most P and at least Q. 0 or 6100.
  static int Paginate(int length, int maxLength, int minLength, ZUFPagination* out);
  // Stretches a rectangle with automatic height to the picture's proportions.
  static void FitAutoHeight(RECT* rect, int rotationDegrees, int pictureHeight, int pictureWidth, bool landscape);
  // The turn of a picture in degrees: code 0..3 quarter turns, 4 automatic by the shapes of frame
  // and picture. Reads the target's landscape flag and the layout's direction of the last fetch.
  int PictureRotation(bool autoHeight, int rotationCode, const RECT& rect, int pictureHeight, int pictureWidth) const;
  // 0 Sunday; -1 outside the years 1900..9999 or for an impossible date.
  static int WeekdayOf(int year, int month, int day);

 private:
  int FetchTarget(int target);
  int CalcRollLength(int target, int imageCount, const ZUFFrameImage* images, int* length);
  int CalcPrintLength(int* length);
  int DrawObjects(int target, int imageCount, const ZUFFrameImage* images, void* context,
                  const ZUFPageRecord* page, const ZUFBandRecord* band, bool lastBand);
  int DrawPicture(int target, int index, const ZUFObjectInfo& info, int imageCount, const ZUFFrameImage* images,
                  void* context, const ZUFPageRecord* page, const ZUFBandRecord* band, bool lastBand);
  int DrawLineItem(int target, const ZUFLineDraw& draw, void* context, const ZUFPageRecord* page,
                   const ZUFBandRecord* band);
  int DrawStringItem(int target, const ZUFStringDraw& draw, void* context, const ZUFPageRecord* page,
                     const ZUFBandRecord* band);
  int PrintPages(int imageCount, const ZUFFrameImage* images, void* context, const ZUFPageLimits& limits,
                 int* bandOpen);
  void ReleasePictures(int imageCount, const ZUFFrameImage* images, void* context);
  void MoveUp(int adjustment);
  static bool IsInBand(const RECT& rect, const ZUFPageRecord* page, const ZUFBandRecord* band);

  ZUF_SDK* m_sdk;
  ZUFDocuments* m_documents;
  ZUFDrawCallback* m_callback = nullptr;
  int m_printLength = 0;
  int m_printImageCount = 0;
  const ZUFFrameImage* m_printImages = nullptr;
  ZUFPagination m_pagination;
  int m_pageLength = 0;
  BYTE m_banded = 0;
  int m_bandsPerPage = 0;
  ZUFPageRecord m_page;
  ZUFBandRecord m_band;
  const ZUFPageRecord* m_pagePointer = nullptr;
  const ZUFBandRecord* m_bandPointer = nullptr;
  ZUFLayoutHeader m_header;
  ZUFScaleRecord m_scale;
  BYTE m_drawing = 0;
  ZUFPictureDate m_dateCache;
  BYTE m_dateCached = 0;
  ZUFPictureMetadata m_metadataCache;
  BYTE m_metadataCached = 0;
};
