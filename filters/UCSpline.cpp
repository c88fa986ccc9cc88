/*
 * Builds a cubic curve with zero curvature at both ends and evaluates it in integers. The
 * constructor copies the usable knots and calls SplineSolve, which scales m_y and fills m_m.
 * SplineEvaluate reads both, and the Value and MakeTable methods clamp its result to the sample
 * range.
 */
#include "filters/UCSpline.h"

#include <algorithm>

UCSpline::UCSpline(const int* xs, const int* ys, short count) {
  // A null array or a negative count leaves no knots, and the curve is then 0 everywhere.
  const int wanted = (xs && ys) ? std::clamp<int>(count, 0, kMaxKnots) : 0;
  int n = 0;
  for (; n < wanted; ++n) {
    // Equal or falling abscissae would divide by zero and break the segment search.
    if (n > 0 && xs[n] <= xs[n - 1]) break;
    m_x[n] = xs[n];
    m_y[n] = ys[n];
  }
  m_nCount = static_cast<short>(n);
  SplineSolve();
}

void UCSpline::SplineSolve() {
  const int n = m_nCount;
  // Scaled before the early return, since SplineEvaluate divides by kScale for one or two knots
  // too.
  for (int i = 0; i < n; ++i) m_y[i] *= kScale;
  if (n < 3) return;  // a line or less: no curvature
  std::int64_t h[kMaxKnots] = {}, s[kMaxKnots] = {}, r[kMaxKnots] = {}, d[kMaxKnots] = {};
  m_m[0] = 0;
  m_m[n - 1] = 0;
  for (int i = 1; i <= n - 1; ++i) {
    h[i - 1] = m_x[i] - m_x[i - 1];
    s[i] = (m_y[i] - m_y[i - 1]) / h[i - 1];
  }
  r[1] = s[2] - s[1] - h[0] * m_m[0];
  d[1] = 2 * (m_x[2] - m_x[0]);
  for (int i = 2; i <= n - 2; ++i) {
    // An integer quotient, 0 for increasing knots: the elimination never takes effect, and the
    // tone tables built on this curve are defined that way.
    const std::int32_t t = static_cast<std::int32_t>(h[i - 1] / d[i - 1]);
    r[i] = s[i + 1] - s[i] - t * r[i - 1];
    d[i] = 2 * (m_x[i + 1] - m_x[i - 1]) - t * h[i - 1];
  }
  r[n - 2] = r[n - 2] - h[n - 2] * m_m[n - 1];
  // Runs downwards because m_m[k] needs m_m[k + 1], starting from the zero at the last knot.
  for (int k = n - 2; k >= 1; --k) m_m[k] = (r[k] - h[k] * m_m[k + 1]) / d[k];
}

int UCSpline::SplineEvaluate(int a) const {
  const int n = m_nCount;
  if (n == 0) return 0;
  if (n == 1) return static_cast<std::int32_t>(m_y[0] / kScale);
  const std::int64_t x = a;
  // Left of the knots the line through the first two goes on: (10, 20) and (20, 40) give 10 at x =
  // 5.
  if (x < m_x[0]) {
    return static_cast<std::int32_t>(
        (m_y[0] + ((m_y[1] - m_y[0]) * (x - m_x[0])) / (m_x[1] - m_x[0])) / kScale);
  }
  if (x > m_x[n - 1]) {
    return static_cast<std::int32_t>(
        (m_y[n - 1] + ((m_y[n - 1] - m_y[n - 2]) * (x - m_x[n - 1])) / (m_x[n - 1] - m_x[n - 2])) /
        kScale);
  }
  int lo = 0, hi = n - 1;
  // Finds the first knot at or above x. With knots at 0, 128 and 255, x = 128 uses segment 0 and x
  // = 129 segment 1.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (m_x[mid] >= x)
      hi = mid;
    else
      lo = mid + 1;
  }
  const int k = lo == 0 ? 0 : lo - 1;
  const std::int64_t ap = x - m_x[k];
  const std::int64_t h = m_x[k + 1] - m_x[k];
  const std::int64_t t = ((m_m[k + 1] - m_m[k]) * ap) / h;
  const std::int64_t z = (t + 3 * m_m[k]) * ap;
  const std::int64_t b = (m_y[k + 1] - m_y[k]) / h;
  // At ap = h the curvature terms cancel and e is b * h, so the segment meets the next knot up to
  // the truncation in b.
  const std::int64_t e = (z + b - (m_m[k + 1] + 2 * m_m[k]) * h) * ap;
  return static_cast<std::int32_t>((m_y[k] + e) / kScale);
}

int UCSpline::Value8(int x) const { return std::clamp(SplineEvaluate(x), 0, 255); }

int UCSpline::Value16(int x) const { return std::clamp(SplineEvaluate(x), 0, 65535); }

void UCSpline::MakeTable8(std::uint8_t* table) const {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(Value8(i));
}

void UCSpline::MakeTable16(std::uint16_t* table) const {
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<std::uint16_t>(Value16(i));
}
