#pragma once
// What the frame-set writers need of the document that is being saved. The document implements
// it; tests implement it with a recording fake.
#include <string>

#include "platform/Types.h"

// The facts of a camera layout the set and its camera thumbnail are made from. Rectangles are
// page dots in the layout's item coordinates.
struct CameraLayoutFacts {
  SIZE page{0, 0};          // printable page: the paper less its margins (703 x 1023 or 1023 x 703)
  BOOL hasFrame = FALSE;    // the layout holds an inserted-photo frame
  RECT frameRect{0, 0, 0, 0};  // the front-most inserted-photo frame
  int frameRotation = 0;    // 0..3 quarter turns, 4 automatic
  int framePlacement = 0;   // 0 cover, 1 inside
  int frameAspectClass = 2;  // 0 for 4:3 and 3:4, 1 for 2:3 and 3:2, 2 free
  BOOL frameInFront = FALSE;  // the front-most item of the layout is that frame
  // A visible item that is neither an inserted-photo frame nor a photo-information text.
  BOOL hasDecoration = FALSE;
};

class ScriptServices {
 public:
  virtual ~ScriptServices() = default;

  virtual std::string GetLayoutTitle() = 0;
  virtual std::string GetLayoutComment() = 0;
  virtual CameraLayoutFacts GetCameraLayout() = 0;

  // Renders the layout's decoration as an EFF picture at effPath, lowering *quality by 10 while
  // the picture (or, with a size-check path, the whole saved set named there) is not below the
  // size limit. 0 written, 1 nothing to draw (nothing written), -1 no image, -2 save failed,
  // -3 still too large at quality 10.
  virtual int SavePreviewImage(const std::string& effPath, const std::string& sizeCheckPath,
                               int sampling, int* quality, BOOL limitSize) = 0;
};
