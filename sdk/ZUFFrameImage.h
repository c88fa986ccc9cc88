#pragma once
// What a client gives for each frame number of a layout when it draws: entry f - 1 for frame
// number f.
#include "package/PathBuffer.h"
#include "platform/Types.h"

struct ZUFFrameImage {
  static constexpr BYTE kPicture = 0;  // a picture file whose size is checked

  BYTE kind = kPicture;
  PathBuffer path;
  int height = 0;  // pixels; at least 1 for a picture
  int width = 0;
  BYTE rotation = 0;  // the picture's own quarter turns, 0..3
  int value = 0;      // the client's own

  // Kind 0 needs a size and a rotation 0..3; every entry a terminated path.
  bool IsValid() const;
};

// A list of count entries: a negative count, a missing list or an invalid entry is refused.
bool IsValidFrameImageList(int count, const ZUFFrameImage* list);
