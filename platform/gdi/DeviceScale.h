#pragma once
// Where logical coordinates lie on a surface whose pixels are a screen's: a bitmap shown in a
// window is made at the window's device pixel ratio, and the drawing calls on it keep counting
// in the logical pixels the program's geometry uses. A logical edge x lies at the device edge
// floor(x * ratio + 0.5): shapes drawn side by side meet without gap or overlap at any ratio,
// and a ratio of 1 leaves every coordinate as it is. Ratios below 1 are taken as 1 (such a
// screen gets the logical pixels, scaled down by the toolkit).
#include "platform/gdi/GdiTypes.h"

namespace gdi {

class DeviceScale {
 public:
  DeviceScale() = default;
  explicit DeviceScale(double ratio) : m_ratio(ratio > 1.0 ? ratio : 1.0) {}

  double Ratio() const { return m_ratio; }
  bool IsIdentity() const { return m_ratio == 1.0; }

  // The device edge of logical edge x.
  int Edge(int x) const;
  RECT Rect(const RECT& r) const {
    return RECT{Edge(r.left), Edge(r.top), Edge(r.right), Edge(r.bottom)};
  }
  // The device pixels logical pixel x covers: [Edge(x), Edge(x + 1)).
  int Cells(int x) const { return Edge(x + 1) - Edge(x); }
  // A pen or stroke width: the logical width times the ratio, at least one device pixel.
  int Width(int logical) const;
  // The smallest logical rectangle whose device rectangle holds the device rectangle r.
  RECT Cover(const RECT& r) const;
  // The logical extent of a device extent, rounded up.
  int LogicalExtent(int device) const;

 private:
  double m_ratio = 1.0;
};

}  // namespace gdi
