/*
 * Converts positions, line widths and attribute codes of a layout into those of two output
 * targets. The constructor gives both targets a record with the paper's size, and SetScale later
 * reduces a mode to a factor, a resolution and a size in that record. The mapping methods read the
 * record afresh at each call, so a new scale affects the calls after it and leaves earlier results
 * alone.
 */
#include "sdk/LocationChange.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Cuts toward zero and holds the result within 32 bits (NaN gives 0).
LONG Trunc(double v) {
  if (std::isnan(v)) return 0;
  // The limits are tested before the cast because converting a double outside the range of LONG is
  // undefined. Inside it 2.9 gives 2 and -2.9 gives -2.
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<LONG>(std::trunc(v));
}

LONG Clamp32(long long v) {
  return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Each table undoes the other: code 0 turns into 2, and entry 2 of the second table gives 0 back,
// while the middle code 4 stays. A change to one needs the matching change to the other.
constexpr BYTE kTurnAlignment[9] = {2, 5, 8, 1, 4, 7, 0, 3, 6};
constexpr BYTE kUnturnAlignment[9] = {6, 3, 0, 7, 4, 1, 8, 5, 2};

}  // namespace

LocationChange::LocationChange(const ZUFLayoutHeader& header)
    : m_paperHeight(header.paperHeight), m_paperWidth(header.paperWidth) {
  std::copy(header.margins, header.margins + 4, m_margins);
  m_roll = header.paperName[0] == 'R' && header.hasAutoHeight != 0 ? 1 : 0;
  for (ZUFScaleRecord& s : m_scales) {
    s = ZUFScaleRecord();
    s.height = m_paperHeight;
    s.width = m_paperWidth;
  }
}

// Folding other numbers onto 1, negative ones included, keeps the index inside m_scales.
int LocationChange::TargetIndex(int target) const { return target == 0 ? 0 : 1; }

bool LocationChange::ScalesByWidth() const { return m_roll != 0 || m_paperHeight == 0; }

int LocationChange::SetScale(int target, const ZUFScaleRecord* record) {
  if (!record) return 0;
  ZUFScaleRecord& s = m_scales[TargetIndex(target)];
  s.xOffset = record->xOffset;
  s.yOffset = record->yOffset;
  s.landscape = record->landscape;
  s.mode = record->mode;
  const double H = m_paperHeight, W = m_paperWidth, R = m_resolution;
  switch (record->mode) {
    case ZUFScaleRecord::kByResolution:
      s.resolution = record->resolution;
      // A resolution of 180 gives 180 / 360 = 0.5, and a paper width of 1001 then becomes 500, as
      // the half is cut off.
      s.factor = s.resolution / R;
      s.height = Trunc(H * s.factor);
      s.width = Trunc(W * s.factor);
      break;
    case ZUFScaleRecord::kByFactor:
      s.factor = record->factor;
      s.resolution = s.factor * R;
      s.height = Trunc(H * s.factor);
      s.width = Trunc(W * s.factor);
      break;
    case ZUFScaleRecord::kFitSize:
      s.height = record->height;
      s.width = record->width;
      // A paper height of 2000 fitted to 1000 gives 0.5. MapPoint may scale the axes separately in
      // this mode, but MapWidth still needs this single factor.
      s.factor = ScalesByWidth() ? (W != 0 ? s.width / W : 1.0) : s.height / H;
      s.resolution = R * s.factor;
      break;
    case ZUFScaleRecord::kOneToOne:
      s.factor = 1.0;
      s.resolution = R;
      s.height = m_paperHeight;
      s.width = m_paperWidth;
      break;
    default:
      // The mode is already stored by now; factor, resolution and size stay as the previous call
      // left them.
      break;
  }
  return 0;
}

void LocationChange::GetScale(int target, ZUFScaleRecord* record) const {
  if (record) *record = m_scales[TargetIndex(target)];
}

void LocationChange::MapPoint(int target, const POINT* in, POINT* out) const {
  if (!in || !out) return;
  const ZUFScaleRecord& s = m_scales[TargetIndex(target)];
  double u, v;
  if (s.landscape) {
    u = in->y;
    // With a paper width of 1000 and margins 2 and 3 of 50 each, the point (100, 200) becomes
    // (200, 800). The subtraction runs in 64 bits so that extreme values cannot overflow.
    v = static_cast<double>(static_cast<long long>(m_paperWidth) - m_margins[2] - m_margins[3] - in->x);
  } else {
    u = in->x;
    v = in->y;
  }
  const double H = m_paperHeight, W = m_paperWidth;
  LONG mu, mv;
  // ScalesByWidth being false guarantees a height other than zero, and the width is tested here,
  // so neither division below meets zero. In landscape the first coordinate runs along the paper's
  // height, which is why it is divided by H.
  if (!ScalesByWidth() && s.mode == ZUFScaleRecord::kFitSize && W != 0) {
    if (s.landscape) {
      mu = Trunc(static_cast<double>(s.height) * u / H);
      mv = Trunc(static_cast<double>(s.width) * v / W);
    } else {
      mu = Trunc(static_cast<double>(s.width) * u / W);
      mv = Trunc(static_cast<double>(s.height) * v / H);
    }
  } else {
    mu = Trunc(u * s.factor);
    mv = Trunc(v * s.factor);
  }
  // The scaled value may already sit at the 32-bit limit, so the offset is added in 64 bits and
  // the sum clamped.
  out->x = Clamp32(static_cast<long long>(mu) + s.xOffset);
  out->y = Clamp32(static_cast<long long>(mv) + s.yOffset);
}

void LocationChange::MapRect(int target, const RECT* in, RECT* out) const {
  if (!in || !out) return;
  const POINT a{in->left, in->top}, b{in->right, in->bottom};
  POINT ma, mb;
  MapPoint(target, &a, &ma);
  MapPoint(target, &b, &mb);
  // Landscape mirrors one axis, so the left edge can end up with the larger y; taking the minimum
  // and maximum puts the edges back in order.
  out->left = std::min(ma.x, mb.x);
  out->right = std::max(ma.x, mb.x);
  out->top = std::min(ma.y, mb.y);
  out->bottom = std::max(ma.y, mb.y);
}

void LocationChange::TurnAttributes(int target, const ZUFAttributes* in, ZUFAttributes* out) const {
  if (!in || !out) return;
  *out = *in;
  if (!m_scales[TargetIndex(target)].landscape) return;
  // Rotation 0 becomes 3, and UnturnAttributes brings it back through (3 + 1) % 4 = 0. Codes
  // outside the two ranges pass through unchanged.
  if (in->rotation < 4) out->rotation = static_cast<BYTE>((in->rotation + 3) % 4);
  if (in->alignment < 9) out->alignment = kTurnAlignment[in->alignment];
}

void LocationChange::UnturnAttributes(int target, const ZUFAttributes* in, ZUFAttributes* out) const {
  if (!in || !out) return;
  *out = *in;
  if (!m_scales[TargetIndex(target)].landscape) return;
  if (in->rotation < 4) out->rotation = static_cast<BYTE>((in->rotation + 1) % 4);
  if (in->alignment < 9) out->alignment = kUnturnAlignment[in->alignment];
}

void LocationChange::MapWidth(int target, int width, int* out) const {
  if (!out) return;
  // Width 3 at factor 0.5 gives 2; width 1 at 0.25 gives 0 and is raised to 1, so a thin line
  // keeps a width.
  const LONG w = Trunc(std::floor(width * GetFactor(target) + 0.5));
  *out = w == 0 ? 1 : w;
}

double LocationChange::GetFactor(int target) const { return m_scales[TargetIndex(target)].factor; }
