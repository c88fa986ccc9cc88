#include "filters/UCLvxMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kLogTableTop = 511;

struct PrimeLogs {
  int count = 0;
  std::array<int, 100> prime{};
  std::array<int, 100> log{};  // round(5000 ln p)
};

// The primes up to 511 and their scaled logarithms (no value lies within 0.002 of a rounding tie).
const PrimeLogs& Primes() {
  static const PrimeLogs table = [] {
    PrimeLogs t;
    for (int p = 2; p <= kLogTableTop; ++p) {
      bool prime = true;
      for (int q = 2; q * q <= p; ++q)
        if (p % q == 0) {
          prime = false;
          break;
        }
      if (!prime) continue;
      t.prime[t.count] = p;
      t.log[t.count] = static_cast<int>(std::lround(5000.0 * std::log(static_cast<double>(p))));
      ++t.count;
    }
    return t;
  }();
  return table;
}

}  // namespace

int RgbHue(int red, int green, int blue) {
  if (red == green && green == blue) return -1;
  const int M = std::max({red, green, blue}), m = std::min({red, green, blue});
  int l = 0;
  if (red == M)
    l = ((green - blue) * 256) / (M - m);
  else if (green == M)
    l = ((blue - red) * 256) / (M - m) + 512;
  else
    l = ((red - green) * 256) / (M - m) + 1024;
  if (l < 0) return (l * 60 + 92160) >> 8;
  if (l > 1536) l -= 1536;
  return (l * 60) >> 8;
}

int RgbSaturation(int red, int green, int blue) {
  if (red == green && green == blue) return 0;
  const int M = std::max({red, green, blue}), m = std::min({red, green, blue});
  if (M + m < 256) return ((M - m) * 256) / (M + m);
  return ((M - m) * 256) / (510 - M - m);
}

unsigned IntSqrt(unsigned value) {
  if (value == 0) return 0;
  // Newton steps from a power of two at or above the root; they fall monotonically to the floor.
  int bits = 0;
  for (unsigned v = value; v; v >>= 1) ++bits;
  std::uint64_t x = std::uint64_t{1} << ((bits + 1) / 2);
  for (;;) {
    const std::uint64_t next = (x + value / x) / 2;
    if (next >= x) break;
    x = next;
  }
  return static_cast<unsigned>(x);
}

int IntAbs(int value) { return value < 0 ? -value : value; }

int LogTable5000(int n) {
  if (n < 1 || n > kLogTableTop) return 0;
  const PrimeLogs& t = Primes();
  int sum = 0;
  for (int i = 0; i < t.count && n > 1; ++i)
    while (n % t.prime[i] == 0) {
      sum += t.log[i];
      n /= t.prime[i];
    }
  return sum;
}

void MakeGammaTable(int a, std::uint8_t* table) {
  // 27,706 is 5000 ln 255; 63,855,256 lies 15,000 above 2048 * 5000 ln 510, a rounding margin
  // that makes a = 2048 give exactly the identity.
  const std::int64_t A = a;
  table[0] = 0;
  table[255] = 255;
  int c = 1;
  for (int i = 1; i <= 254; ++i) {
    const std::int64_t right = A * LogTable5000(i);
    // c stays within the logarithm table; for a >= 0 the condition ends the loop by 511 anyway.
    while (c < kLogTableTop &&
           2048 * static_cast<std::int64_t>(LogTable5000(c)) + 27706 * A - 63855256 <= right)
      c += 2;
    table[i] = static_cast<std::uint8_t>(c / 2);
  }
}
