#pragma once
// The author, title and comment of a frame file as a page takes them on opening.
#include <algorithm>
#include <string>

// The text without its carriage returns; adjusted is set when there was one. A carriage return
// that ends no line is part of the line to the script reader, but ends the line for the SDK's
// parser, which would take what follows it as lines of their own; so no script writer writes
// one, and a page holding one could not be saved.
inline std::string HeaderTextForm(std::string text, bool* adjusted) {
  const auto end = std::remove(text.begin(), text.end(), '\r');
  if (end != text.end()) {
    text.erase(end, text.end());
    *adjusted = true;
  }
  return text;
}
