#pragma once
// The maker's text block of older cameras (a JPEG APP12 segment): lines "key=value", each ended
// by two line-end characters, up to a line "[diag info]" or "[end]".
#include <string_view>

#include "sdk/ImageMetadata.h"

struct DiagCameraType {
  const char* code;   // the "Type" value
  const char* model;  // appended to the model text, null when the type names none
  bool older;         // reads "Aperture" and "TimeDate" too
};

// The camera types the text block names.
const DiagCameraType* FindDiagCameraType(std::string_view code);

// Reads the block (the segment's data after its length field) into the record; true when any
// value was taken.
bool ReadDiagTextBlock(std::string_view block, ImageMetadata* meta);
