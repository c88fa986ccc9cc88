#pragma once
// A draw object of an opened layout, built from one draw line of the script's "PAGE" section.
#include "platform/Types.h"

class ZUFDrawObject {
 public:
  static constexpr BYTE kPicture = 0;
  static constexpr BYTE kLine = 1;
  static constexpr BYTE kString = 2;
  static constexpr BYTE kNoKind = 255;

  virtual ~ZUFDrawObject() = default;
  virtual BYTE GetKind() const { return kNoKind; }
  // Reads the object from its whole draw line (UTF-8, length bytes): 0 or an SDK code.
  virtual int Parse(const char* text, int length) {
    (void)text;
    (void)length;
    return 0;
  }
};
