/*
 * Sets a page's drawing scale and origin, in device pixels when the target's ratio is not 1.
 */
#include "layout/PagePixels.h"

PagePixels::PagePixels(CImage* target, float zoom, const POINT* origin)
    : m_scale(zoom), m_hasOrigin(origin != nullptr) {
  if (origin) m_origin = *origin;
  const double ratio = target && target->IsValid() ? target->GetDevicePixelRatio() : 1.0;
  if (ratio == 1.0) return;
  m_pixels.emplace(target->GetDC()->GetSafeHdc());
  // Zoom 0.5 at ratio 2 gives 1.0.
  m_scale = static_cast<float>(zoom * ratio);
  const gdi::DeviceScale scale(ratio);
  if (origin) m_origin = POINT{scale.Edge(origin->x), scale.Edge(origin->y)};
}
