/*
 * Converts layout dots to and from the unit an edit shows, and writes and reads the numbers in its
 * text. A length to be shown can go through DotsToUnit and then FormatFixed, a typed one through
 * ReadDouble and then UnitToDots. On the way back NaN becomes 0 and oversized lengths stop at the
 * ends of int.
 */
#include "dialogs/DisplayUnits.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

#include "app/DigitEdit.h"
#include "foundation/Units.h"

namespace {

constexpr std::array<DisplayUnit, 3> kUnits{{
    {0, TRUE, -1, 3, 5, 104},
    {1, FALSE, 3, 6, 8, 199},
    {2, FALSE, 3, 6, 6, 200},
}};

// NaN is tested first because it fails both comparisons, and casting it or an out-of-range double
// to int is undefined.
int SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return RoundToInt(v);
}

}  // namespace

const DisplayUnit* FindDisplayUnit(int unit) {
  for (const DisplayUnit& row : kUnits)
    if (row.unit == unit) return &row;
  return nullptr;
}

float DotsToUnit(int unit, float dots) {
  if (unit == 1) PixelsToMillimeters(kLayoutDotsPerInch, &dots);
  if (unit == 2) PixelsToInches(kLayoutDotsPerInch, &dots);
  return dots;
}

int UnitToDots(int unit, double value) {
  // The conversions round into an int, so a length whose dots do not fit one stops here.
  const double perUnit = unit == 1 ? kLayoutDotsPerInch / 25.4
                         : unit == 2 ? static_cast<double>(kLayoutDotsPerInch)
                                     : 1.0;
  const double estimate = value * perUnit;
  // Near 2147483648 neighbouring floats lie 128 apart, so the limit stays a little below INT_MAX.
  // 200000000 mm is about 2834645669 dots and gives INT_MAX here.
  if (std::isnan(estimate) || std::fabs(estimate) >= 2147483000.0) return SaturateToInt(estimate);
  float length = static_cast<float>(value);
  if (unit == 1) {
    MillimetersToPixels(kLayoutDotsPerInch, &length);
  } else if (unit == 2) {
    InchesToPixels(kLayoutDotsPerInch, &length);
  } else {
    // The double is rounded directly: a float holds every whole number only up to 16777216.
    return RoundToInt(value);
  }
  return SaturateToInt(length);
}

std::string FormatFixed(double value, int places) {
  // Enough for any double in fixed form with the few decimals these dialogs ask for.
  char buffer[400];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
  if (ec != std::errc()) return "0";
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(buffer, end);
}

double ReadDouble(const std::string& text) {
  double value = 0;
  CDigitEdit::ReadNumber(text, &value);
  return value;
}

int ReadInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Held at one past INT_MAX, the size of INT_MIN, so that further digits cannot overflow value:
    // "-99999999999" ends at INT_MIN, "99999999999" at INT_MAX.
    if (value > 2147483648LL) value = 2147483648LL;  // beyond int either way
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
