#pragma once
// The header record of an opened layout: counts of its draw objects and the values of its
// "HEADER" section. Texts are UTF-8; their limits count CP932 bytes.
#include "package/PathBuffer.h"
#include "platform/Types.h"
#include "sdk/SdkText.h"

struct ZUFLayoutHeader {
  static constexpr int kMaxTextBytes = 128;
  static constexpr int kMaxPaperNameBytes = 64;
  static constexpr int kMaxApplicationBytes = 256;

  int frameNumberCount = 0;   // distinct frame numbers of the insert frames
  int insertFrameCount = 0;   // pictures with a frame number other than 0
  int fixedPictureCount = 0;  // frame number 0
  int lineCount = 0;
  int stringCount = 0;
  int objectCount = 0;
  BYTE hasFrameImage = 0;      // some picture is a frame image (".EFF")
  BYTE hasAutoHeight = 0;      // some picture has automatic height
  BYTE sharedFrameNumber = 0;  // a frame number is used by more than one insert frame
  BYTE revisionMajor = 0;
  BYTE revisionMinor = 0;
  char author[sdktext::Capacity(kMaxTextBytes)] = {};     // without quotes
  char copyright[sdktext::Capacity(kMaxTextBytes)] = {};  // without quotes
  BYTE copyFlag = 0;    // "HdCopyFlag" is "Possible"
  BYTE changeFlag = 0;  // "HdChangeFlag" is "Possible"
  char keyword[sdktext::Capacity(kMaxTextBytes)] = {};  // as written, quotes included
  char title[sdktext::Capacity(kMaxTextBytes)] = {};    // without quotes
  char comment[sdktext::Capacity(kMaxTextBytes)] = {};  // without quotes
  BYTE direction = 0;                                   // 0 "Vertical", 1 "Horizontal"
  PathBuffer sound;      // "HdSound" resolved, empty when absent or unresolvable
  int capacity = 0;      // "HdCapacity", 0 when absent
  PathBuffer thumbnail;  // "HdThumbnail" resolved likewise
  char paperName[sdktext::Capacity(kMaxPaperNameBytes)] = {};  // "HdPhysicalPaperSize"
  int paperHeight = 0;  // dots at 360 per inch, 0 for roll paper
  int paperWidth = 0;
  double resolution = 0.0;  // 360.0 once opened
  int margins[4] = {};      // "HdMargines" in their order
  int rollPaperLength = 0;  // "HdRollPaperLength", 0 when absent
  char application[sdktext::Capacity(kMaxApplicationBytes)] = {};  // without quotes
};
