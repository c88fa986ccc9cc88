#pragma once
// Quarter turns through the engine's rotate filter, direction 0 or 1 (on the bottom-up rows of
// an image, 0 turns counter-clockwise). The destination must be described.
#include "CUtilFilter/CUtilFilter.h"

class CRotate : public CUtilFilter {
 public:
  // Each answers 1 or throws an enumErrorID (EID_FAILED for a failed precondition).
  virtual int ExecuteBuffersFormat(int argument, void* source, int width, int height,
                                   int sourceFormat, void* destination, int destinationWidth,
                                   int destinationHeight, int destinationFormat);
  virtual int ExecuteBuffers(int argument, void* source, int width, int height,
                             void* destination, int destinationWidth, int destinationHeight);
  virtual int ExecuteImages(int argument, CImage* source, CImage* destination);

  // One engine run over the current descriptors.
  int Run(int argument);
};
