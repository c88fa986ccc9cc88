#pragma once
// A picture of a frame being opened that the page cannot go without, refused for a cause that
// is not its content: it could not get the memory to be read, or (a background) it cannot be
// opened for reading. A page without it would lose it at the next save, so the open ends: the
// failure is thrown where the picture was read and caught at the open's boundary, which names
// the picture and its cause.
#include <string>

struct PictureOpenFailure {
  int result = 0;    // CImageFrameItem::kLoadNoMemory or kLoadUnreadable
  std::string path;  // the picture, Windows form
};
