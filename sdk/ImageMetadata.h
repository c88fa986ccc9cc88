#pragma once
// The shooting data of a photo file and the maker's print-correction data, as ReadImageMetadata
// (ReadImageMetadata.h) fills them. Texts are UTF-8 and terminated; an absent value is zero or
// an empty text.
#include "platform/Types.h"
#include "sdk/SdkText.h"

// One camera setting read from a tag: its value and whether the tag was there.
struct MetadataSetting {
  DWORD value = 0;
  BYTE present = 0;
};

// Further camera settings, each from its Exif tag, and the raw values behind the texts.
struct MetadataSettings {
  MetadataSetting meteringMode;      // 0x9207
  MetadataSetting customRendered;    // 0xA401
  MetadataSetting exposureMode;      // 0xA402
  MetadataSetting whiteBalance;      // 0xA403
  MetadataSetting digitalZoom;       // 0xA404, the ratio's numerator over its denominator x 100
  MetadataSetting sceneCaptureType;  // 0xA406
  MetadataSetting gainControl;       // 0xA407
  MetadataSetting contrast;          // 0xA408
  MetadataSetting saturation;        // 0xA409
  MetadataSetting sharpness;         // 0xA40A
  MetadataSetting subjectDistanceRange;  // 0xA40C
  MetadataSetting exposureNumerator;     // 0x829A as stored
  MetadataSetting exposureDenominator;
  MetadataSetting flash;  // 0x9209 as stored
  MetadataSetting iso;    // 0x8827 as stored
};

struct ImageMetadata {
  static constexpr int kExposureBytes = 27;
  static constexpr int kShortTextBytes = 19;
  static constexpr int kNameBytes = 127;
  static constexpr int kDateBytes = 19;  // "YYYY:MM:DD HH:MM:SS"

  static constexpr int kFlashNone = 0;
  static constexpr int kFlashNotFired = 1;
  static constexpr int kFlashFired = 2;

  int found = 0;  // 1 when any value below was read
  int pixelWidth = 0;
  int pixelHeight = 0;
  int fileSizeKB = 0;  // rounded up
  double exposureBias = 0.0;
  char exposureTime[sdktext::Capacity(kExposureBytes)] = {};  // "1/250s", "2s"
  SHORT lightSource = 0;
  char fNumber[sdktext::Capacity(kShortTextBytes)] = {};  // "F2.8"
  char iso[sdktext::Capacity(kShortTextBytes)] = {};      // "ISO100"
  char model[sdktext::Capacity(kNameBytes)] = {};
  int flash = kFlashNone;
  int textBlockTime = -1;  // the maker's text block, -1 when absent
  char dateOriginal[kDateBytes + 1] = {};   // 0x9003, as stored
  char dateDigitized[kDateBytes + 1] = {};  // 0x9004
  char dateFile[kDateBytes + 1] = {};       // IFD0 306
  int thumbnailOffset = 0;                  // from the start of the file
  int thumbnailLength = 0;
  char maker[sdktext::Capacity(kNameBytes)] = {};
  char exifVersion[5] = {};  // "0220"
  MetadataSettings settings;
};

// The maker's print-correction data. Defaults hold until a block is parsed whole; a block that
// fails anywhere leaves them.
struct PrintCorrectionData {
  static constexpr int kSettingCount = 16;
  static constexpr int kTableBytes = 32;

  int version = 0;  // four ASCII digits
  BYTE gamma[2] = {22, 22};
  // Ratios over 10000, row by row.
  int matrix[9] = {4361, 3851, 1431, 2224, 7169, 606, 139, 971, 7141};
  BYTE matrixUsable = 1;
  // Single-byte settings in the order of PrintCorrectionBlock's setting tags, each with a flag.
  BYTE settings[kSettingCount] = {};
  BYTE settingPresent[kSettingCount] = {};
  // The two small tables (tags 11 and 14): their first bytes and how many were there.
  BYTE tables[2][kTableBytes] = {};
  int tableLengths[2] = {};
  // What the validation pass found: 0 nothing usable, 3 gamma, 5 colour matrix, 7 both.
  int validity = 0;
};
