#pragma once
// Softening through the engine's Gaussian blur. Without a usable destination the source is
// blurred in place. The radius must lie in 2..100.
#include "CUtilFilter/CUtilFilter.h"

class CGaussianBlur : public CUtilFilter {
 public:
  CGaussianBlur();
  int Run(int argument) override;

 protected:
  bool NeedsDestination() const override { return false; }
  // EID_FAILED for a radius outside 2..100.
  void CheckArgument(int radius) const override;

 private:
  // The engine's parameter block: radius, then 0.
  int m_params[2];
};
