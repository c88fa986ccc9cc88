/*
 * Turns ratios and raw bytes of shooting data into short texts, without keeping any state. The
 * ratio functions answer a zero denominator with an empty text, and those that work in floating
 * point clamp the value before Decimal prints it. For names, NameText cuts at the first zero,
 * StoredText limits and decodes the bytes, and WithoutTrailingBlanks trims last, so blanks made
 * from control characters go too.
 */
#include "sdk/MetadataText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Codepage.h"

namespace metadatatext {

namespace {

// Whole numbers and one-decimal numbers are written through to_chars, never the C locale.
std::string Decimal(double v, int decimals) {
  // Callers clamp first, so at most ten digits, a sign and one decimal arrive here and 64
  // characters suffice.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// The largest value written: "1/" + ten digits + "s" fits the 27-byte exposure field and "F" +
// six digits + ".0" the 19-byte F-number field.
constexpr double kMaxRate = 4294967295.0;
constexpr double kMaxSeconds = 4294967295.0;
constexpr double kMaxFNumber = 999999.0;

}  // namespace

std::string ExposureTime(std::uint32_t n, std::uint32_t d) {
  if (d == 0) return {};
  if (n == 0) return "0s";
  // 10/600 gives "1/60s" and 5/2 gives "2s", the remainder being dropped.
  if (n < d) return "1/" + std::to_string(d / n) + "s";
  return std::to_string(n / d) + "s";
}

std::string ShutterSpeed(std::int64_t n, std::int64_t d) {
  if (d == 0) return {};
  const double rate = std::pow(2.0, static_cast<double>(n) / static_cast<double>(d));
  // A value of 6/1 gives a rate of 64 and "1/64s". A huge exponent makes the rate infinite, which
  // the minimum brings back to kMaxRate.
  if (rate >= 2.0) return "1/" + Decimal(std::min(std::floor(rate + 0.5), kMaxRate), 0) + "s";
  // Slower than half a second: the time itself, 1 / rate seconds.
  const double seconds = rate > 0.0 ? std::min(1.0 / rate, kMaxSeconds) : kMaxSeconds;
  const double whole = std::floor(seconds + 0.5);
  // -1/1 gives exactly 2 seconds and "2s"; -3/2 gives 2.83, too far from 3, and "2.8s". From ten
  // seconds on the decimal is dropped.
  if (std::fabs(seconds - whole) < 0.05 || seconds >= 10.0) return Decimal(whole, 0) + "s";
  return Decimal(seconds, 1) + "s";
}

std::string FNumber(std::int64_t n, std::int64_t d) {
  if (d == 0) return {};
  const double v = static_cast<double>(n) / static_cast<double>(d);
  return "F" + Decimal(std::clamp(v, -kMaxFNumber, kMaxFNumber), 1);
}

std::string ApertureValue(std::int64_t n, std::int64_t d) {
  if (d == 0) return {};
  const double av = static_cast<double>(n) / static_cast<double>(d);
  // Clamping first holds the exponent within -32 to 32, so the power stays finite. A value of 3/1
  // gives 2^1.5 = 2.83 and "F2.8".
  const double f = std::pow(2.0, std::clamp(av, -64.0, 64.0) / 2.0);
  return "F" + Decimal(std::min(f, kMaxFNumber), 1);
}

std::string Iso(std::uint32_t speed) { return "ISO" + std::to_string(speed); }

std::string StoredText(std::string_view bytes, std::size_t maxBytes) {
  // The limit counts the stored bytes, before conversion.
  bytes = bytes.substr(0, std::min(bytes.size(), maxBytes));
  std::string clean;
  // No CP932 double-byte character contains a byte below 0x20 or 0x7F, so this replacement cannot
  // break one apart.
  for (const char c : bytes) clean += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  std::string utf8;
  if (cp932::ToUtf8(clean, &utf8)) return utf8;
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  return clean;
}

std::string NameText(std::string_view bytes, std::size_t maxBytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  return WithoutTrailingBlanks(StoredText(bytes, maxBytes));
}

std::string WithoutTrailingBlanks(std::string text) {
  // For blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool IsDateForm(std::string_view t) {
  // Text after the first 19 characters is not looked at, and number ranges are not checked: a
  // month of 99 passes.
  if (t.size() < 19) return false;
  for (std::size_t i = 0; i < 19; ++i) {
    const char c = t[i];
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (sep) {
      const char want = i == 10 ? ' ' : ':';
      if (c != want) return false;
    } else if (!(c >= '0' && c <= '9') && c != ' ') {
      return false;
    }
  }
  return true;
}

}  // namespace metadatatext
