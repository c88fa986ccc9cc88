#include "CUtilFilter/GaussianBlur.h"

namespace {
constexpr int kGaussianFilter = 13;

void RequireRadius(int radius) {
  if (radius < 2 || radius > 100) throw EID_FAILED;
}
}  // namespace

CGaussianBlur::CGaussianBlur() : m_params{0, 0} {}

int CGaussianBlur::ExecuteBuffersFormat(int argument, void* source, int width, int height,
                                        int sourceFormat, void* destination,
                                        int destinationWidth, int destinationHeight,
                                        int destinationFormat) {
  Require(source != nullptr);
  RequireRadius(argument);
  SetBuffers(source, width, height, destination, destinationWidth, destinationHeight);
  SetPixelFormats(sourceFormat, destinationFormat);
  return Run(argument);
}

int CGaussianBlur::ExecuteBuffers(int argument, void* source, int width, int height,
                                  void* destination, int destinationWidth,
                                  int destinationHeight) {
  Require(source != nullptr);
  RequireRadius(argument);
  SetBuffers(source, width, height, destination, destinationWidth, destinationHeight);
  return Run(argument);
}

int CGaussianBlur::ExecuteImages(int argument, CImage* source, CImage* destination) {
  Require(source != nullptr);
  Require(SetImages(source, destination) == 1);
  RequireRadius(argument);
  return Run(argument);
}

int CGaussianBlur::Run(int argument) {
  m_params[0] = argument;
  m_params[1] = 0;
  // Without destination pixels the engine blurs the source in place.
  const UCImageDesc* destination = m_destination.pixels ? &m_destination : nullptr;
  return RunFilter(kGaussianFilter, destination, sizeof(m_params), m_params);
}
