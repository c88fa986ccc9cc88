#pragma once
// A cubic tone curve through up to ten knots, solved and evaluated in 64-bit integers so that
// the tables it makes are the same on every machine.
#include <cstdint>

class UCSpline {
 public:
  static constexpr int kMaxKnots = 10;
  static constexpr std::int64_t kScale = 1000000;  // ordinates and curvatures are kept 10^6-fold

  // Copies the first count knots (at most ten) and solves the curve. The curve needs strictly
  // increasing abscissae: the knots are taken up to the first one that does not increase.
  // Fewer than three knots give a line (two) or a constant (one); none gives 0 everywhere.
  UCSpline(const int* xs, const int* ys, short count);
  virtual ~UCSpline() = default;

  // The curve at x, clamped to 0..255 / 0..65535.
  int Value8(int x) const;
  int Value16(int x) const;
  void MakeTable8(std::uint8_t* table) const;     // 256 entries
  void MakeTable16(std::uint16_t* table) const;   // 65,536 entries

  int SplineEvaluate(int a) const;
  short GetKnotCount() const { return m_nCount; }
  // One sixth of the second derivative at knot i, 10^6-fold.
  std::int64_t GetCurvature(int i) const { return i >= 0 && i < m_nCount ? m_m[i] : 0; }

 private:
  void SplineSolve();

  std::int64_t m_x[kMaxKnots] = {};
  std::int64_t m_y[kMaxKnots] = {};
  std::int64_t m_m[kMaxKnots] = {};
  short m_nCount = 0;
};
