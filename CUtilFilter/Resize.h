#pragma once
// Scaling through the engine's resize filter: mode 0 bilinear, 1 cubic, 2 area averaging
// (for reductions). The destination gives the new size and must be described.
#include "CUtilFilter/CUtilFilter.h"

class CResize : public CUtilFilter {
 public:
  CResize();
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
  // The engine's parameter block: mode, then 0.
  int m_params[2];
};
