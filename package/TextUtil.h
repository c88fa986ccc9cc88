#pragma once
// Text helpers of the SDK. Texts are UTF-8 here, so a byte below 0x80 is always a whole
// character and the bytes of a multibyte character never look like a delimiter.
#include <cstddef>

#include "platform/Types.h"

// Compares the first n bytes with ASCII letters folded to upper case; other bytes are compared
// unchanged. Stops at a terminator common to both. The result has the sign of the first
// difference, 0 when equal.
int CompareNoCaseN(const char* a, const char* b, std::size_t n);

// Whether the byte at pos is a single-byte character; a position at or beyond the terminator
// counts as single-byte.
bool IsSingleByteAt(const char* text, std::size_t pos);

// Whether a terminator lies among the first n bytes.
bool IsTerminatedWithin(const char* text, std::size_t n);

bool EndsWithBackslash(const char* text);

// Whether the name, in upper case, holds ".USM" and its first ".USM" ends the name.
bool IsSetFileName(const char* name);

inline bool IsFlagSet(BYTE flag) { return flag == 1; }
