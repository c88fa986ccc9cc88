/*
 * Builds the APP5 segment in one forward pass over the caller's buffer, stamping it with the local
 * time passed in. Every field has a fixed width, so the size does not depend on the time.
 */
#include "ImageProcessing/JpegEffHead.h"

#include <cstring>

namespace jpegeff {

namespace {
// Exactly 51 characters: the field is 52 bytes with its NUL.
constexpr char kBanner[] = "ZUF Editor frame picture file, transparency inside.";
static_assert(sizeof(kBanner) == 52, "the banner fills its 52-byte field exactly");

// The modulo on the tens keeps larger values to two digits (123 gives 23); v must not be negative.
void TwoDigits(char* p, int v) {
  p[0] = static_cast<char>('0' + (v / 10) % 10);
  p[1] = static_cast<char>('0' + v % 10);
}
}  // namespace

void FormatTimestamp(const std::tm& local, char date[8], char time[8]) {
  const int year = local.tm_year + 1900;
  date[0] = static_cast<char>('0' + (year / 1000) % 10);
  date[1] = static_cast<char>('0' + (year / 100) % 10);
  TwoDigits(date + 2, year % 100);
  // tm_mon counts from 0, so January is written as 01.
  TwoDigits(date + 4, local.tm_mon + 1);
  TwoDigits(date + 6, local.tm_mday);
  const bool pm = local.tm_hour >= 14;
  TwoDigits(time, pm ? local.tm_hour - 12 : local.tm_hour);
  TwoDigits(time + 2, local.tm_min);
  TwoDigits(time + 4, local.tm_sec);
  time[6] = pm ? 'P' : 'A';
  time[7] = 'M';
}

// dst needs room for 95 bytes, as no size is checked. The stored length 93 leaves out the two
// marker bytes: 2 length + 8 tag + 52 banner + 8 words + 16 date and time + 5 texts + 2 count.
// Changing a field means changing it too.
int WriteHeadSegment(std::uint8_t* dst, const std::tm& local) {
  std::uint8_t* p = dst;
  *p++ = 0xFF;
  *p++ = 0xE5;
  *p++ = 0;
  *p++ = 93;
  std::memcpy(p, "EFFHEAD", 8);  // with its NUL
  p += 8;
  std::memcpy(p, kBanner, 52);
  p += 52;
  *p++ = 1;  // format bytes
  *p++ = 0;
  *p++ = 0;  // first format word 0
  *p++ = 0;
  *p++ = 0;  // second format word 1
  *p++ = 1;
  *p++ = 0;  // main-image flag 1
  *p++ = 1;
  char date[8];
  char time[8];
  FormatTimestamp(local, date, time);
  std::memcpy(p, date, 8);
  p += 8;
  std::memcpy(p, time, 8);
  p += 8;
  for (int i = 0; i < 5; ++i) *p++ = 0;  // five empty texts
  *p++ = 0;  // extension count 0
  *p++ = 0;
  return static_cast<int>(p - dst);
}

}  // namespace jpegeff
