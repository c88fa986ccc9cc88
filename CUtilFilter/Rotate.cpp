#include "CUtilFilter/Rotate.h"

namespace {
constexpr int kRotateFilter = 3;
}

int CRotate::Run(int argument) {
  // The parameter block is the direction itself.
  const int direction = argument;
  return RunFilter(kRotateFilter, &m_destination, sizeof(direction), &direction);
}
