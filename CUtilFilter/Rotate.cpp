#include "CUtilFilter/Rotate.h"

namespace {
constexpr int kRotateFilter = 3;
}

int CRotate::ExecuteBuffersFormat(int argument, void* source, int width, int height,
                                  int sourceFormat, void* destination, int destinationWidth,
                                  int destinationHeight, int destinationFormat) {
  Require(source && destination);
  SetBuffers(source, width, height, destination, destinationWidth, destinationHeight);
  SetPixelFormats(sourceFormat, destinationFormat);
  return Run(argument);
}

int CRotate::ExecuteBuffers(int argument, void* source, int width, int height, void* destination,
                            int destinationWidth, int destinationHeight) {
  Require(source && destination);
  SetBuffers(source, width, height, destination, destinationWidth, destinationHeight);
  return Run(argument);
}

int CRotate::ExecuteImages(int argument, CImage* source, CImage* destination) {
  Require(source && destination);
  Require(SetImages(source, destination) == 1);
  return Run(argument);
}

int CRotate::Run(int argument) {
  // The parameter block is the direction itself.
  const int direction = argument;
  return RunFilter(kRotateFilter, &m_destination, sizeof(direction), &direction);
}
