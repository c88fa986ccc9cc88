#pragma once
// The texts of the shooting data, written locale-independently. Every result fits the record
// field it is meant for: values taken from a photo that would not fit are clamped first.
#include <cstdint>
#include <string>
#include <string_view>

namespace metadatatext {

// Exposure time from a ratio n/d: "0s" for n = 0, "1/" d / n "s" below one second, else n / d "s"
// (whole divisions). Empty for d = 0.
std::string ExposureTime(std::uint32_t numerator, std::uint32_t denominator);
// Exposure time from an APEX shutter speed value Tv = n/d: the time is 1 / 2^Tv, written "1/"
// 2^Tv "s" when 2^Tv is at least 2, else as seconds. Empty for d = 0.
std::string ShutterSpeed(std::int64_t numerator, std::int64_t denominator);
// "F" and the value with one decimal ("F2.8"). Empty for d = 0.
std::string FNumber(std::int64_t numerator, std::int64_t denominator);
// The F-number of an APEX aperture value Av = n/d, 2^(Av / 2). Empty for d = 0.
std::string ApertureValue(std::int64_t numerator, std::int64_t denominator);
// "ISO" and the number.
std::string Iso(std::uint32_t speed);
// A text stored in a photo, as UTF-8 of at most maxBytes bytes: its CP932 reading when it has
// one, else its ASCII characters with every other byte as '?'; control characters become blanks.
std::string StoredText(std::string_view bytes, std::size_t maxBytes);
// A camera's maker or model name: the stored text up to its first zero, as StoredText gives it,
// without the blanks many cameras pad the name with; a name of blanks alone is empty.
std::string NameText(std::string_view bytes, std::size_t maxBytes);
// text without its trailing blanks.
std::string WithoutTrailingBlanks(std::string text);
// Whether text has the form "YYYY:MM:DD HH:MM:SS" (digits or blanks in the number fields).
bool IsDateForm(std::string_view text);

}  // namespace metadatatext
