#pragma once
// Scaling through the engine's resize filter: mode 0 bilinear, 1 cubic, 2 area averaging
// (for reductions). The destination gives the new size and must be described.
#include "CUtilFilter/CUtilFilter.h"

class CResize : public CUtilFilter {
 public:
  CResize();
  int Run(int argument) override;

 private:
  // The engine's parameter block: mode, then 0.
  int m_params[2];
};
