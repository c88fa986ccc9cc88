#pragma once
// The frame SDK's coordinate mapping (sdk/LocationChange.h) restated from its formulas, none of
// its code used: what a scale record becomes when a target takes it, where a point and a
// rectangle go, what a line width becomes, and how a landscape target turns rotation and
// alignment codes. fuzz_layout_script sets a scale drawn from its input and compares every value
// the mapper gives for the layout's objects with these.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "fuzz/FieldList.h"
#include "sdk/ZUFAttributes.h"
#include "sdk/ZUFLayoutHeader.h"
#include "sdk/ZUFScaleRecord.h"

ZUF_RECORD_FIELDS(ZUFScaleRecord, xOffset, yOffset, landscape, mode, resolution, factor, height, width);

namespace fuzzmapping {

// Toward zero, held at the nearest 32-bit value; not a number gives 0.
inline long long Cut(double v) {
  if (v != v) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<long long>(v);  // a conversion cuts toward zero
}

inline int Hold(long long v) { return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v); }

class Mapping {
 public:
  explicit Mapping(const ZUFLayoutHeader& h)
      : H_(h.paperHeight), W_(h.paperWidth), m2_(h.margins[2]), m3_(h.margins[3]),
        roll_(h.paperName[0] == 'R' && h.hasAutoHeight != 0) {
    for (ZUFScaleRecord& s : scales_) {
      s = ZUFScaleRecord{0, 0, 0, 3, 360.0, 1.0, H_, W_};
    }
  }

  bool Roll() const { return roll_; }
  const ZUFScaleRecord& Scale(int target) const { return scales_[target == 0 ? 0 : 1]; }

  // Offsets, orientation and mode always; the rest by mode: 0 from the resolution, 1 from the
  // factor (sizes the paper's times the factor), 2 from the size (the factor from the height,
  // from the width on roll paper or paper without a height, 1 on paper without either), 3 one
  // to one.
  void SetScale(int target, const ZUFScaleRecord& r) {
    ZUFScaleRecord& s = scales_[target == 0 ? 0 : 1];
    s.xOffset = r.xOffset;
    s.yOffset = r.yOffset;
    s.landscape = r.landscape;
    s.mode = r.mode;
    const double R = 360.0;
    if (r.mode == 0 || r.mode == 1) {
      s.factor = r.mode == 0 ? r.resolution / R : r.factor;
      s.resolution = r.mode == 0 ? r.resolution : r.factor * R;
      s.height = static_cast<int>(Cut(H_ * s.factor));
      s.width = static_cast<int>(Cut(W_ * s.factor));
    } else if (r.mode == 2) {
      s.height = r.height;
      s.width = r.width;
      if (ByWidth()) {
        s.factor = W_ == 0 ? 1.0 : r.width / static_cast<double>(W_);
      } else {
        s.factor = r.height / static_cast<double>(H_);
      }
      s.resolution = R * s.factor;
    } else if (r.mode == 3) {
      s.factor = 1.0;
      s.resolution = R;
      s.height = H_;
      s.width = W_;
    }
  }

  // A quarter turn for a landscape target ((x, y) to (y, W - m2 - m3 - x)); in mode 2 on paper
  // of both sizes that is not a roll, each axis by the target's size over the paper's, else both
  // by the factor; then the offsets.
  POINT MapPoint(int target, POINT p) const {
    const ZUFScaleRecord& s = Scale(target);
    const double u = s.landscape ? p.y : p.x;
    const double v = s.landscape ? static_cast<double>(static_cast<long long>(W_) - m2_ - m3_ - p.x) : p.y;
    long long mu, mv;
    if (s.mode == 2 && !ByWidth() && W_ != 0) {
      const double uSize = s.landscape ? s.height : s.width, uPaper = s.landscape ? H_ : W_;
      const double vSize = s.landscape ? s.width : s.height, vPaper = s.landscape ? W_ : H_;
      mu = Cut(uSize * u / uPaper);
      mv = Cut(vSize * v / vPaper);
    } else {
      mu = Cut(u * s.factor);
      mv = Cut(v * s.factor);
    }
    return POINT{Hold(mu + s.xOffset), Hold(mv + s.yOffset)};
  }

  RECT MapRect(int target, const RECT& r) const {
    const POINT a = MapPoint(target, POINT{r.left, r.top}), b = MapPoint(target, POINT{r.right, r.bottom});
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }

  // width x factor, halves up, held to 32 bits; 0 becomes 1.
  int MapWidth(int target, int width) const {
    const long long w = Cut(std::floor(width * Scale(target).factor + 0.5));
    return w == 0 ? 1 : static_cast<int>(w);
  }

  // A quarter turn of the page: rotation r (0 to 3) becomes (r + 3) mod 4, automatic stays; the
  // 3 x 3 alignment grid (row by row from the top left) turns with it. Back the other way.
  ZUFAttributes Turn(int target, ZUFAttributes a, bool back) const {
    if (!Scale(target).landscape) return a;
    static constexpr BYTE kTurned[9] = {2, 5, 8, 1, 4, 7, 0, 3, 6};
    if (a.rotation < 4) a.rotation = static_cast<BYTE>((a.rotation + (back ? 1 : 3)) % 4);
    if (a.alignment < 9) {
      if (!back) {
        a.alignment = kTurned[a.alignment];
      } else {
        for (BYTE i = 0; i < 9; ++i) {
          if (kTurned[i] == a.alignment) {
            a.alignment = i;
            break;
          }
        }
      }
    }
    return a;
  }

 private:
  bool ByWidth() const { return roll_ || H_ == 0; }

  int H_, W_, m2_, m3_;
  bool roll_;
  ZUFScaleRecord scales_[2];
};

// A scale record drawn from 16 bytes: the mode among the four and one past them, the orientation,
// offsets, and a resolution, a factor and a size above 0 of every magnitude the SDK takes.
inline ZUFScaleRecord DrawScale(const std::uint8_t* b) {
  ZUFScaleRecord r;
  r.mode = static_cast<BYTE>(b[0] % 5);
  r.landscape = b[1] & 1;
  r.xOffset = static_cast<std::int16_t>(b[2] | b[3] << 8);
  r.yOffset = static_cast<std::int16_t>(b[4] | b[5] << 8) * 7;
  r.resolution = 1 + (b[6] | b[7] << 8) / 7.0;
  r.factor = (1 + (b[8] | b[9] << 8)) / 4096.0;
  r.height = 1 + (b[10] | b[11] << 8 | (b[14] & 3) << 16);
  r.width = 1 + (b[12] | b[13] << 8 | (b[15] & 3) << 16);
  return r;
}

}  // namespace fuzzmapping
