#pragma once
// The frame SDK as the package library uses it: opening a script held in memory and the file
// names as the script writes them.
#include "sdk/SdkText.h"
#include "sdk/ZUF_SDK.h"

class ZUF_SDK_PACK : public ZUF_SDK {
 public:
  // The getters' buffers: 255 CP932 bytes in UTF-8 form and a terminator.
  static constexpr std::size_t kNameCapacity = sdktext::Capacity(255);

  // 24. Drawing: 6200; then the open of length bytes, relative names resolved against folder
  // (null or empty leaves them relative).
  virtual int OpenLayoutFromMemory(const PathBuffer* folder, int length, const void* block);

  // "HdThumbnail" and "HdSound" as written, quotes left out, not resolved; empty on a closed
  // layout. out holds kNameCapacity bytes.
  void GetThumbnailFile(char* out) const;
  void GetSoundFile(char* out) const;
  // The picture name of draw object i as written (empty for an insert frame that names none);
  // 6102, out untouched, when object i is not a picture.
  int GetPictureFile(int i, char* out) const;
};
