#pragma once
// The sample pictures a photo frame shows until a photo is applied, as bitmap resources: one
// sample photo in its four quarter turns and the two camera samples. They are our own pictures,
// kept as small JPEG files ("Sample<id>.jpg") in the program's picture folder, read once by the
// provider and handed out as new bitmaps.
#include <map>
#include <memory>
#include <string>

#include "ImageProcessing/Image.h"
#include "platform/gdi/Icon.h"

enum SamplePictureId : int {
  kSamplePhoto = 418,               // 452 x 340
  kSamplePhoto90 = 419,             // 340 x 452, turned a quarter clockwise
  kSamplePhoto180 = 420,            // 452 x 340, upside down
  kSamplePhoto270 = 421,            // 340 x 452, turned a quarter counter-clockwise
  kSampleCameraLandscape = 521,     // 512 x 352, camera frame set on a landscape page
  kSampleCameraPortrait = 522,      // 512 x 352, camera frame set on a portrait page
};

class SamplePictureProvider : public ResourceProvider {
 public:
  // Reads every sample picture found in folder (Windows form, with or without a trailing
  // backslash); a missing or unreadable file leaves its id without a picture.
  explicit SamplePictureProvider(const std::string& folder);
  ~SamplePictureProvider() override;
  SamplePictureProvider(const SamplePictureProvider&) = delete;
  SamplePictureProvider& operator=(const SamplePictureProvider&) = delete;

  // A new 32-bit bitmap of the picture, owned by the caller; null for an id it does not hold.
  HBITMAP LoadBitmapResource(int id) override;
  // The provider holds no icons.
  HICON LoadIconResource(int id) override;

  // How many of the six pictures were read.
  int Count() const { return static_cast<int>(m_pictures.size()); }

 private:
  std::map<int, std::unique_ptr<CImage>> m_pictures;
};
