#pragma once
// How the page itself (paper, grid, items, print-area shading) is drawn on a target: on an image
// made for a screen, in its own pixels at the zoom times its device pixel ratio from the
// origin's device pixel, so that texts, lines and pictures get the screen's resolution; on any
// other image at the zoom and origin as they are. The view's adornments (handles, trackers,
// drag outlines) stay in logical pixels and are drawn outside such a scope.
#include <optional>

#include "ImageProcessing/Image.h"

class PagePixels {
 public:
  PagePixels(CImage* target, float zoom, const POINT* origin);
  PagePixels(const PagePixels&) = delete;
  PagePixels& operator=(const PagePixels&) = delete;

  // The scale the page is drawn at, and the origin in the target's coordinates now (null when
  // none was given).
  float Scale() const { return m_scale; }
  const POINT* Origin() const { return m_hasOrigin ? &m_origin : nullptr; }

 private:
  std::optional<DevicePixels> m_pixels;
  float m_scale;
  POINT m_origin{};
  bool m_hasOrigin;
};
