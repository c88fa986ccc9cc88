#pragma once
// Rules for file names that come out of a package or a script and end up as a file or folder
// below an unpacking folder. Such a name is hostile input: whatever it holds, it may only name
// one entry inside its folder.
#include <string_view>

// A single path component: not empty, not "." or "..", no '\', '/' or ':' (so no drive and no
// separator), no control character, valid UTF-8 with a CP932 form. Checked on the UTF-8 form,
// where the trail bytes of double-byte characters can no longer pose as '\'.
bool IsSafeEntryName(std::string_view utf8);

// Compares two CP932 names: single-byte letters without regard to case, double-byte characters
// exactly, the two codes of a character CP932 holds twice (ED40 and FA5C, 8790 and 81E0, ...) as
// the same character.
bool Cp932NamesEqualNoCase(std::string_view a, std::string_view b);

// Whether a byte starts a double-byte character in CP932.
bool IsCp932LeadByte(unsigned char c);
