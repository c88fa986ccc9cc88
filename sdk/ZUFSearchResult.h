#pragma once
// One layout a search found, as clients receive it. Texts are UTF-8; the limits count CP932
// bytes.
#include "package/PathBuffer.h"
#include "platform/Types.h"
#include "sdk/SdkText.h"

struct ZUFSearchResult {
  static constexpr int kMaxTitleBytes = 128;
  static constexpr int kMaxPaperNameBytes = 64;

  char title[sdktext::Capacity(kMaxTitleBytes)] = {};  // "HdTitle" without quotes
  PathBuffer thumbnail;                                // "HdThumbnail" resolved, or empty
  PathBuffer script;
  char paperName[sdktext::Capacity(kMaxPaperNameBytes)] = {};  // "HdPhysicalPaperSize"
  BYTE direction = 0;                                          // 0 "Vertical", 1 "Horizontal"
  int margins[4] = {};                                         // "HdMargines" in their order
};
