/*
 * Loads the sample JPEGs once, in the constructor, and answers later bitmap requests with copies
 * from the map, so those requests read no file.
 */
#include "layout/SamplePictures.h"

#include "ImageProcessing/ImageFile.h"
#include "foundation/Paths.h"

SamplePictureProvider::SamplePictureProvider(const std::string& folder) {
  for (int id : {kSamplePhoto, kSamplePhoto90, kSamplePhoto180, kSamplePhoto270,
                 kSampleCameraLandscape, kSampleCameraPortrait}) {
    auto picture = std::make_unique<CImage>();
    const std::string path = JoinPath(folder, "Sample" + std::to_string(id) + ".jpg");
    // Only a picture that both loads and is valid gets an entry; LoadBitmapResource turns a
    // missing entry into null.
    if (picture->LoadJPEG(path) == IMG_OK && picture->IsValid()) m_pictures[id] = std::move(picture);
  }
}

SamplePictureProvider::~SamplePictureProvider() {
  // An installed provider that goes away must not leave the layer pointing at it.
  if (GetResourceProvider() == this) SetResourceProvider(nullptr);
}

HBITMAP SamplePictureProvider::LoadBitmapResource(int id) {
  const auto found = m_pictures.find(id);
  return found == m_pictures.end() ? nullptr : found->second->CopyBitmap();
}

HICON SamplePictureProvider::LoadIconResource(int) { return nullptr; }
