#pragma once
// Building and taking apart the argument lists of draw lines. Every taker throws the integer 0
// (through the check helpers) when the text does not have the required form, so a reader can
// take one argument after another and fail the line at the first bad one.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace drawline {

// "a,b,c": the arguments as they stand.
std::string Join(const std::vector<std::string>& args);
std::string Int(long long value);

// The text between double quotes, as it stands. It must end at its own closing quote (no double
// quote inside, no odd run of percent signs at its end).
std::string Quote(const std::string& text);

// The arguments of a list that follows "name(": from minCount to maxCount of them, each present
// and not empty, each but the last ended by a comma, the last by the closing ")", with nothing
// after it. A comma directly before the ")" gives an empty argument and fails.
std::vector<std::string> Split(const std::string& list, std::size_t minCount, std::size_t maxCount);
inline std::vector<std::string> Split(const std::string& list, std::size_t count) {
  return Split(list, count, count);
}

// A whole number: digits with at most a leading minus sign, within 32 bits.
int Number(const std::string& text);
int NumberIn(const std::string& text, int low, int high);
// A number of which the low eight bits are kept (colour components, flags of one byte).
BYTE Byte(const std::string& text);
// The text of a quoted argument without its quotes.
std::string Unquoted(std::string text);

}  // namespace drawline
