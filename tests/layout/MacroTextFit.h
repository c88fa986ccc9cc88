#pragma once
// Whether a shooting-data text shows its whole placeholder inside its own box: a copy of the
// text is drawn, at scale 1, into a box far longer than its own, and the ink is measured
// against the length of the real box. For texts that read across (direction 0).
#include "layout/MacroStringItem.h"
#include "tests/layout/LayoutTestSupport.h"

namespace layouttest {

// How many dots of the drawn placeholder lie beyond the text's box (0 when it fits); -1 when
// nothing is drawn.
inline int PlaceholderOverrun(const CMacroStringItem& text) {
  const RECT box = text.GetRect(FALSE);
  const LONG width = box.right - box.left, height = box.bottom - box.top;
  if (width <= 0 || height <= 0) return -1;
  CMacroStringItem probe;
  probe.CopyFrom(text);
  const LONG roomy = width * 4 + 200;
  const RECT room{0, 0, roomy, height};
  probe.SetRect(&room);
  constexpr COLORREF kGround = RGB(0, 0, 160);
  CImage target;
  MakeTarget(&target, static_cast<int>(roomy), static_cast<int>(height), kGround);
  if (!target.IsValid() || !probe.Draw(&target, 1.0f, nullptr, TRUE)) return -1;
  const RECT ink = InkBounds(target, kGround);
  if (ink.right <= ink.left) return -1;
  return ink.right > width ? static_cast<int>(ink.right - width) : 0;
}

}  // namespace layouttest
