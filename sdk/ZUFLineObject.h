#pragma once
// A line of a layout: "DrawLine(x1, y1, x2, y2, width, red, green, blue)". It is kept as the
// rectangle it covers: the two points in order on both axes, a horizontal line widened down and a
// vertical one to the right by its width.
#include "sdk/ZUFDrawObject.h"
#include "sdk/ZUFObjectInfo.h"

class ZUFLineObject : public ZUFDrawObject {
 public:
  static constexpr int kMinWidth = 1;
  static constexpr int kMaxWidth = 1280;

  BYTE GetKind() const override { return kLine; }
  // 6001 without "(" or ")", for other than eight values, a value that is not a whole number, a
  // width outside 1..1280 or a rectangle beyond 32 bits. Colours keep their low byte.
  int Parse(const char* text, int length) override;

  const ZUFLineInfo& GetInfo() const { return m_info; }

 private:
  ZUFLineInfo m_info;
};
