#pragma once
// The time the encoder stamps into the EFF header it writes. The program stamps the wall clock;
// a test fixes the time, so that two files written a second apart are the same bytes and a
// stamp's fields can be chosen. Process-wide and safe to read from every coding thread.
#include <ctime>

namespace encoderclock {

// The time to stamp: the fixed one while a FixedTime lives, else the wall clock.
std::time_t Now();

// Fixes Now() at a time while it lives and puts back what was there before when it goes.
// For tests; the program never makes one.
class FixedTime {
 public:
  explicit FixedTime(std::time_t t);
  ~FixedTime();
  FixedTime(const FixedTime&) = delete;
  FixedTime& operator=(const FixedTime&) = delete;

 private:
  long long m_previous;
};

}  // namespace encoderclock
