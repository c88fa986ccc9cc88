#pragma once
// Softening through the engine's Gaussian blur. Without a usable destination the source is
// blurred in place. The radius must lie in 2..100.
#include "CUtilFilter/CUtilFilter.h"

class CGaussianBlur : public CUtilFilter {
 public:
  CGaussianBlur();
  // Each answers 1 or throws an enumErrorID (EID_FAILED for a failed precondition).
  virtual int ExecuteBuffersFormat(int argument, void* source, int width, int height,
                                   int sourceFormat, void* destination, int destinationWidth,
                                   int destinationHeight, int destinationFormat);
  virtual int ExecuteBuffers(int argument, void* source, int width, int height,
                             void* destination, int destinationWidth, int destinationHeight);
  virtual int ExecuteImages(int argument, CImage* source, CImage* destination);

  // One engine run over the current descriptors.
  int Run(int argument);

 private:
  // The engine's parameter block: radius, then 0.
  int m_params[2];
};
