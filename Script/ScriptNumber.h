#pragma once
// Numbers as the frame scripts write and read them. Everything here ignores the process locale
// (the toolkit sets it from the environment), so a revision is always "02.10", never "02,10".
#include <string>

// printf's "%#0<width>.<precision>f" in the "C" locale: fixed notation, the point always
// written, zeros after the sign up to the width ("%#05.2f" of 2.1 gives "02.10").
std::string FormatFixedZeroPadded(double value, int width, int precision);

// Signed decimal, as "%d".
std::string FormatScriptInt(long long value);

// A whole number: optional leading minus, then at least one digit, nothing else, within the
// 32-bit range. False (value untouched) otherwise.
bool ParseScriptInt(const std::string& text, int* value);

// The decimal value of a text of digits, points and a leading minus (the form the readers
// accept), taken like atof: the longest leading number counts, no number at all is 0.
// False when the value does not fit a double.
bool ParseScriptDecimal(const std::string& text, double* value);
