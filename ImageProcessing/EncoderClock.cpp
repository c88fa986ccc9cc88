#include "ImageProcessing/EncoderClock.h"

#include <atomic>
#include <limits>

namespace encoderclock {

namespace {
// No time anyone fixes: the encoder reads the wall clock.
constexpr long long kWallClock = std::numeric_limits<long long>::min();
std::atomic<long long> g_fixed{kWallClock};
}  // namespace

std::time_t Now() {
  const long long fixed = g_fixed.load();
  return fixed == kWallClock ? std::time(nullptr) : static_cast<std::time_t>(fixed);
}

FixedTime::FixedTime(std::time_t t) : m_previous(g_fixed.exchange(static_cast<long long>(t))) {}

FixedTime::~FixedTime() { g_fixed.store(m_previous); }

}  // namespace encoderclock
