#include "platform/gdi/DeviceScale.h"

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

// Far beyond any surface, and far enough from the integer limits that sums and differences of
// mapped coordinates cannot overflow.
constexpr double kFar = 1 << 29;

}  // namespace

int DeviceScale::Edge(int x) const {
  if (m_ratio == 1.0) return x;
  return static_cast<int>(std::clamp(std::floor(x * m_ratio + 0.5), -kFar, kFar));
}

int DeviceScale::Width(int logical) const {
  if (m_ratio == 1.0) return logical;
  return std::max(1, static_cast<int>(std::clamp(std::lround(logical * m_ratio), -(1L << 29), 1L << 29)));
}

int DeviceScale::LogicalExtent(int device) const {
  if (m_ratio == 1.0) return device;
  return static_cast<int>(std::clamp(std::ceil(device / m_ratio - 1e-9), -kFar, kFar));
}

RECT DeviceScale::Cover(const RECT& r) const {
  if (m_ratio == 1.0) return r;
  // The largest logical edge at or before a device edge, and the smallest at or after it.
  const auto before = [this](int d) {
    int x = static_cast<int>(std::clamp(std::floor(d / m_ratio), -kFar, kFar));
    while (Edge(x + 1) <= d) ++x;
    while (Edge(x) > d) --x;
    return x;
  };
  const auto after = [this, &before](int d) {
    const int x = before(d);
    return Edge(x) == d ? x : x + 1;
  };
  return RECT{before(r.left), before(r.top), after(r.right), after(r.bottom)};
}

}  // namespace gdi
