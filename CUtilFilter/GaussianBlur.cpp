#include "CUtilFilter/GaussianBlur.h"

namespace {
constexpr int kGaussianFilter = 13;
}  // namespace

CGaussianBlur::CGaussianBlur() : m_params{0, 0} {}

void CGaussianBlur::CheckArgument(int radius) const {
  if (radius < 2 || radius > 100) throw EID_FAILED;
}

int CGaussianBlur::Run(int argument) {
  m_params[0] = argument;
  m_params[1] = 0;
  // Without destination pixels the engine blurs the source in place.
  const UCImageDesc* destination = m_destination.pixels ? &m_destination : nullptr;
  return RunFilter(kGaussianFilter, destination, sizeof(m_params), m_params);
}
