#pragma once
// The header values of a packed frame-set file.
#include "package/PackageFileEntry.h"
#include "platform/Types.h"

struct PackageSetInfo {
  BYTE classificationMajor = 0;  // "HdClassification" before the point
  BYTE classificationMinor = 0;  // and after it
  DWORD capability = 0;          // "HdCapability"
  int count = 0;                 // "HdCount"
  // "HdDSCThumbnail" without its double quotes: at most 255 CP932 bytes, held as UTF-8.
  char dscThumbnail[PackageFileEntry::kTextCapacity] = {};
};
