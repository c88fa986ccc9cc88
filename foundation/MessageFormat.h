#pragma once
// Filling the texts of the localization file that are formats. The file lies outside the
// program, so its texts are never handed to printf: only %s, %c and %d take an argument (the
// next one, in its text form), "%%" is one percent sign, and every other percent sign, or one
// for which no argument is left, is printed as it stands.
#include <initializer_list>
#include <string>
#include <vector>

class FormatArg {
 public:
  FormatArg(std::string text) : m_text(std::move(text)) {}  // NOLINT: implicit by design
  FormatArg(const char* text) : m_text(text ? text : "") {}  // NOLINT
  FormatArg(long long value);                                 // NOLINT
  FormatArg(int value) : FormatArg(static_cast<long long>(value)) {}  // NOLINT

  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

std::string FormatLocalizedText(const std::string& format, const std::vector<FormatArg>& args);
std::string FormatLocalizedText(const std::string& format, std::initializer_list<FormatArg> args);
