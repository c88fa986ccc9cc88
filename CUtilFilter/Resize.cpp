/*
 * Hands RunFilter a two-int parameter block and always the destination descriptor, described or
 * not.
 */
#include "CUtilFilter/Resize.h"

namespace {
constexpr int kResizeFilter = 6;
}

CResize::CResize() : m_params{0, 0} {}

int CResize::Run(int argument) {
  m_params[0] = argument;
  m_params[1] = 0;
  return RunFilter(kResizeFilter, &m_destination, sizeof(m_params), m_params);
}
