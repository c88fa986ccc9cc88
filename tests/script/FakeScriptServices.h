#pragma once
// A recording stand-in for the document the frame-set writers save, and the pictures and
// layout scripts a camera set is made from.
#include <cstdlib>
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "Script/ScriptServices.h"

namespace scripttest {

// A picture with a mask; noise makes it large when encoded.
inline void MakePicture(CImage* image, int w, int h, bool noise) {
  image->Create(w, h);
  image->CreateMask();
  image->FillRect(0, 0, w, h, RGB(200, 40, 40));
  image->GetMask()->FillRect(w / 4, h / 4, w / 2, h / 2, RGB(255, 255, 255));
  if (noise) {
    std::srand(7);
    for (int y = 0; y < h; y += 1) {
      for (int x = 0; x < w; x += 2) {
        image->FillRect(x, y, 2, 1, RGB(std::rand() & 255, std::rand() & 255, std::rand() & 255));
      }
    }
  }
}

inline bool WriteEff(const std::string& path, int w, int h, bool noise) {
  CImage image;
  MakePicture(&image, w, h, noise);
  return image.SaveEFF(path, 1, 100) == IMG_OK;
}

inline bool WriteJpeg(const std::string& path, int w, int h) {
  CImage image;
  MakePicture(&image, w, h, false);
  return image.SaveJPEG(path, 1, 90) == IMG_OK;
}

// The camera layout of a portrait camera page (703 x 1023) with its inserted-photo frame.
inline CameraLayoutFacts PortraitCameraLayout(bool decoration) {
  CameraLayoutFacts f;
  f.page = SIZE{703, 1023};
  f.hasFrame = TRUE;
  f.frameRect = RECT{100, 200, 600, 700};
  f.frameRotation = 0;
  f.framePlacement = 0;
  f.frameAspectClass = 0;
  f.frameInFront = TRUE;
  f.hasDecoration = decoration ? TRUE : FALSE;
  return f;
}

struct PreviewCall {
  std::string effPath;
  std::string sizeCheckPath;
  int sampling = 0;
  int quality = 0;
  BOOL limitSize = FALSE;
};

class FakeScriptServices : public ScriptServices {
 public:
  std::string GetLayoutTitle() override {
    calls.push_back("GetLayoutTitle");
    return title;
  }
  std::string GetLayoutComment() override {
    calls.push_back("GetLayoutComment");
    return comment;
  }
  CameraLayoutFacts GetCameraLayout() override {
    calls.push_back("GetCameraLayout");
    return layout;
  }
  // Answers previewResults in turn (the last one repeats); a 0 answer writes an EFF of the
  // next size in previewSizes and lowers the quality by 10 for each step in qualitySteps.
  int SavePreviewImage(const std::string& effPath, const std::string& sizeCheckPath, int sampling,
                       int* quality, BOOL limitSize) override {
    calls.push_back("SavePreviewImage");
    const std::size_t i = previews.size();
    previews.push_back({effPath, sizeCheckPath, sampling, *quality, limitSize});
    const int result = previewResults.empty() ? 0 : previewResults[std::min(i, previewResults.size() - 1)];
    if (result == 0) {
      const bool large = i < largePreviews.size() && largePreviews[i];
      if (!WriteEff(effPath, large ? 800 : 64, large ? 600 : 48, large)) return -2;
      *quality -= 10;
    }
    return result;
  }

  std::string title = "Title";
  std::string comment = "Comment";
  CameraLayoutFacts layout = PortraitCameraLayout(true);
  std::vector<int> previewResults;
  std::vector<bool> largePreviews;
  std::vector<std::string> calls;
  std::vector<PreviewCall> previews;
};

}  // namespace scripttest
