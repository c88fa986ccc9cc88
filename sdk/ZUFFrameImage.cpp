/*
 * Tests the picture entries a client supplies; a count of 0 passes even with a null list.
 */
#include "sdk/ZUFFrameImage.h"

#include <cstring>

bool ZUFFrameImage::IsValid() const {
  // The search is bounded by the array, so an unterminated path is detected without reading past
  // its end.
  if (!std::memchr(path.path, '\0', sizeof path.path)) return false;
  if (kind != kPicture) return true;
  return height >= 1 && width >= 1 && rotation <= 3;
}

bool IsValidFrameImageList(int count, const ZUFFrameImage* list) {
  if (count < 0 || (count > 0 && !list)) return false;
  for (int i = 0; i < count; ++i) {
    if (!list[i].IsValid()) return false;
  }
  return true;
}
