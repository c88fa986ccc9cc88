#pragma once
// A LOGFONT in its 60-byte archive form: five 32-bit words (height, width, escapement,
// orientation, weight), the eight bytes from italic to pitch and family, then the face in 32
// bytes of code page 932, always ended by a NUL inside them.
#include <cstddef>

#include "platform/Types.h"

class CArchive;

constexpr std::size_t kLogFontRecordBytes = 60;
constexpr std::size_t kLogFontFaceBytes = 32;

// The face is cut, at a character, to the 31 bytes its CP932 form may hold. FALSE, with nothing
// written, when loading or when the face has a character with no CP932 form.
BOOL WriteLogFont(CArchive& archive, const LOGFONT& font);
// The face is taken up to its NUL, which must lie within its 32 bytes. FALSE, with out
// untouched, when fewer than 60 bytes are left, the face has no NUL, or it is not valid CP932.
BOOL ReadLogFont(CArchive& archive, LOGFONT* out);
