/*
 * Turns a null pointer or a zero value into a thrown failure code, through one template that
 * throws the code in the type it was given. A handler must therefore catch the type of the
 * overload called: a catch of int does not take an enumErrorID.
 */
#include "foundation/Check.h"

#include <cstdio>

namespace {

// The diagnostic text is built as the check fails but kept nowhere: there is no log.
template <typename Code>
[[noreturn]] void Fail(const char* format, const char* file, int line, Code code) {
  // A longer text is cut by snprintf to 511 characters and a NUL, so a long file path cannot
  // overrun the buffer.
  char text[512];
  std::snprintf(text, sizeof text, format, file ? file : "", line);
  throw code;
}

}  // namespace

int NullCheck(const void* value, enumErrorID code, const char* file, int line) {
  if (!value) Fail("NullCheck Fail - %s : %d\n", file, line, code);
  return 1;
}

int NullCheck(const void* value, int code, const char* file, int line) {
  if (!value) Fail("NullCheck Fail - %s : %d\n", file, line, code);
  return 1;
}

long long BoolCheck(long long value, enumErrorID code, const char* file, int line) {
  if (!value) Fail("BoolCheck Fail - %s : %d\n", file, line, code);
  return value;
}

long long BoolCheck(long long value, int code, const char* file, int line) {
  if (!value) Fail("BoolCheck Fail - %s : %d\n", file, line, code);
  return value;
}
