#pragma once
// Fixed-width text fields of the script records. A field holds UTF-8 text whose code page 932
// form must fit the width the file format gives; the array has room for that many CP932 bytes
// in their UTF-8 form (at most three bytes each) and a terminating zero.
#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/PathLimits.h"

constexpr std::size_t ScriptFieldSize(int cp932Bytes) {
  return static_cast<std::size_t>(cp932Bytes) * 3 + 1;
}

// A picture or thumbnail field that a reader fills with the path it made of the file's folder and
// the name the file gives: room for any path the system takes, in Windows form, as well as for
// any name the file can hold.
constexpr std::size_t ScriptPathFieldSize(int cp932Bytes) {
  return std::max(ScriptFieldSize(cp932Bytes), fs::kMaxWindowsPathBytes + 1);
}

// Copies the text into the zero-filled field when its CP932 form (that of its stored form,
// cp932::NameForm, which the script is written in) has at most maxBytes bytes; false (field
// untouched) for a longer text, a text without a CP932 form or one holding NUL.
bool SetScriptField(char* field, std::size_t fieldSize, int maxBytes, const std::string& text);

template <std::size_t N>
bool SetScriptField(char (&field)[N], int maxBytes, const std::string& text) {
  return SetScriptField(field, N, maxBytes, text);
}

// The same for a path the reader made from a frame's own folder and a name its file gives. Such a
// path is only opened (the writers give names relative to the frame), so what counts is its
// length as the system takes it: the bytes of its native form, whatever characters the folder
// holds. kPathTooLong: longer than the system takes (field untouched).
enum class ScriptPathFit { kFits, kPathTooLong, kUnholdable };
ScriptPathFit SetScriptPathField(char* field, std::size_t fieldSize, const std::string& path);
