#include "CUtilFilter/Resize.h"

namespace {
constexpr int kResizeFilter = 6;
}

CResize::CResize() : m_params{0, 0} {}

int CResize::ExecuteBuffersFormat(int argument, void* source, int width, int height,
                                  int sourceFormat, void* destination, int destinationWidth,
                                  int destinationHeight, int destinationFormat) {
  Require(source && destination);
  SetBuffers(source, width, height, destination, destinationWidth, destinationHeight);
  SetPixelFormats(sourceFormat, destinationFormat);
  return Run(argument);
}

int CResize::ExecuteBuffers(int argument, void* source, int width, int height, void* destination,
                            int destinationWidth, int destinationHeight) {
  Require(source && destination);
  SetBuffers(source, width, height, destination, destinationWidth, destinationHeight);
  return Run(argument);
}

int CResize::ExecuteImages(int argument, CImage* source, CImage* destination) {
  Require(source && destination);
  Require(SetImages(source, destination) == 1);
  return Run(argument);
}

int CResize::Run(int argument) {
  m_params[0] = argument;
  m_params[1] = 0;
  return RunFilter(kResizeFilter, &m_destination, sizeof(m_params), m_params);
}
