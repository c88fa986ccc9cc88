#pragma once
// The client's side of drawing a layout: DrawAssist paints nothing itself and hands every object,
// mapped to the target's device coordinates, to these calls. Every call answers 0 to go on or a
// code that ends the drawing and is returned to the SDK's caller.
#include "platform/Types.h"
#include "sdk/SdkText.h"
#include "sdk/ZUFFrameImage.h"

struct ZUFLineDraw {
  RECT rect;
  int width = 0;
  BYTE red = 0, green = 0, blue = 0;
};

struct ZUFStringDraw {
  static constexpr int kMaxTextBytes = 63;
  char text[sdktext::Capacity(kMaxTextBytes)] = {};  // the expanded format
  char format[sdktext::Capacity(64)] = {};           // as written
  RECT rect;
  BYTE alignment = 0;  // turned for the target
  char fontFace[sdktext::Capacity(32)] = {};
  int flag = 0;
  BYTE red = 0, green = 0, blue = 0;
  double factor = 1.0;  // the target's
};

struct ZUFPictureDraw {
  RECT rect;           // with automatic height applied; all -1 in the release pass
  BYTE rotation = 0;   // quarter turns to apply, the picture's own included
  BYTE fit = 0;        // turned for the target
  BYTE alignment = 0;  // turned for the target
  BYTE rotationCode = 0;  // the frame's rotation code (4 automatic) turned for the target
  BYTE last = 0;          // no further call for this picture in this print
};

struct ZUFPageRecord {
  int position = 0;  // the lengths of the earlier pages
  int left = 0, top = 0, right = 0, bottom = 0;
  int pageNumber = 1;
};

struct ZUFBandRecord {
  int position = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  int bandCount = 0;  // of the page
  int bandNumber = 1;
  int spare = 0;
};

class ZUFDrawCallback {
 public:
  virtual ~ZUFDrawCallback() = default;
  // Preview (target 1). value is the picture's client value; a changed value is kept.
  virtual int PreviewPicture(const ZUFFrameImage* image, void* context, const ZUFPictureDraw* draw, int* value) = 0;
  virtual int PreviewLine(void* context, const ZUFLineDraw* draw) = 0;
  virtual int PreviewString(void* context, const ZUFStringDraw* draw) = 0;
  // Print (target 0). page is null when the print is one page, band when pages are not banded.
  virtual int PrintPicture(const ZUFFrameImage* image, void* context, const ZUFPictureDraw* draw, int* value,
                           const ZUFPageRecord* page, const ZUFBandRecord* band, int objectIndex) = 0;
  virtual int PrintLine(void* context, const ZUFLineDraw* draw, const ZUFPageRecord* page,
                        const ZUFBandRecord* band) = 0;
  virtual int PrintString(void* context, const ZUFStringDraw* draw, const ZUFPageRecord* page,
                          const ZUFBandRecord* band) = 0;
  // adjustment: device units by which the client moved the rest of the print up (0 for none).
  virtual int BeginBand(void* context, const ZUFBandRecord* band) = 0;
  virtual int EndBand(void* context, const ZUFBandRecord* band, int* adjustment) = 0;
  virtual int BeginPage(void* context, const ZUFPageRecord* page) = 0;
  virtual int EndPage(void* context, const ZUFPageRecord* page, int* adjustment) = 0;
};
