#pragma once
// What is reported of one draw object. The fields marked "reported" are filled only in a copy
// handed to a client, with the object mapped to the two output targets (0 and 1).
#include "package/PathBuffer.h"
#include "platform/Types.h"
#include "sdk/SdkText.h"
#include "sdk/ZUFAttributes.h"

struct ZUFPictureInfo {
  int frameNumber = 0;  // 0 for a fixed picture
  RECT rect;
  RECT rectTarget1;  // reported
  RECT rectTarget0;  // reported
  ZUFAttributes attributes;
  ZUFAttributes attributesTarget1;  // reported
  ZUFAttributes attributesTarget0;  // reported
  PathBuffer picturePath;           // resolved; empty for an insert frame
  BYTE autoHeight = 0;
};

struct ZUFLineInfo {
  RECT rect;  // ordered, widened by the line width
  RECT rectTarget1;  // reported
  RECT rectTarget0;  // reported
  int width = 0;     // 1..1280 dots
  int widthTarget1 = 0;  // reported
  int widthTarget0 = 0;  // reported
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
};

struct ZUFStringInfo {
  static constexpr int kMaxFormatBytes = 64;
  static constexpr int kMaxFontFaceBytes = 32;

  PathBuffer sourcePath;  // resolved; empty when the frame number is not 0
  int frameNumber = 0;
  char format[sdktext::Capacity(kMaxFormatBytes)] = {};
  RECT rect;
  RECT rectTarget1;  // reported
  RECT rectTarget0;  // reported
  double scaleTarget1 = 0.0;  // reported
  double scaleTarget0 = 0.0;  // reported
  BYTE alignment = 0;         // 0..4
  BYTE alignmentTarget1 = 0;  // reported
  BYTE alignmentTarget0 = 0;  // reported
  char fontFace[sdktext::Capacity(kMaxFontFaceBytes)] = {};
  int flag = 0;  // 0 or 1
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
};

// The kind byte (ZUFDrawObject::kPicture, kLine, kString) and the record of that kind; the other
// two records stay empty.
struct ZUFObjectInfo {
  BYTE kind = 255;
  ZUFPictureInfo picture;
  ZUFLineInfo line;
  ZUFStringInfo string;
};

// An insert frame as its queries report it.
struct ZUFInsertFrame {
  RECT rect;
  int frameNumber = 0;
  int insertIndex = -1;
};
