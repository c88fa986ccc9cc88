#pragma once
// Fixed-width text fields of the script records. A field holds UTF-8 text whose code page 932
// form must fit the width the file format gives; the array has room for that many CP932 bytes
// in their UTF-8 form (at most three bytes each) and a terminating zero.
#include <cstddef>
#include <string>

constexpr std::size_t ScriptFieldSize(int cp932Bytes) {
  return static_cast<std::size_t>(cp932Bytes) * 3 + 1;
}

// Copies the text into the zero-filled field when its CP932 form (that of its stored form,
// cp932::NameForm, which the script is written in) has at most maxBytes bytes; false (field
// untouched) for a longer text, a text without a CP932 form or one holding NUL.
bool SetScriptField(char* field, std::size_t fieldSize, int maxBytes, const std::string& text);

template <std::size_t N>
bool SetScriptField(char (&field)[N], int maxBytes, const std::string& text) {
  return SetScriptField(field, N, maxBytes, text);
}

// The same for a path the reader made from a frame's own folder and a name its file gives: the
// folder comes from the file system and may hold characters without a CP932 form, which count
// their UTF-8 bytes. Such a path is only opened; the writers give names relative to the frame.
bool SetScriptPathField(char* field, std::size_t fieldSize, int maxBytes, const std::string& path);
