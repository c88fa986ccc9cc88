#pragma once
// The EFF header segment that follows SOI in every EFF stream the encoder writes.
#include <cstdint>
#include <ctime>

namespace jpegeff {

// Bytes of the APP5 segment including its marker (the file's bytes 2 to 96).
constexpr int kHeadSegmentBytes = 95;

// Date as YYYYMMDD and time as hhmmss plus "AM" or "PM" (hours 14 to 23 lose 12 and get "PM";
// the others are written as they are, with "AM"). Neither is terminated.
void FormatTimestamp(const std::tm& local, char date[8], char time[8]);

// Writes the segment for the given local time; returns kHeadSegmentBytes.
int WriteHeadSegment(std::uint8_t* dst, const std::tm& local);

}  // namespace jpegeff
