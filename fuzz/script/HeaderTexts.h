#pragma once
// The header texts of the frame scripts that hold at most 128 bytes in their code page form
// (HdAuthor, HdCopyright, HdKeyWord, HdTitle, HdComment; a camera document's title and comment
// too): 128 are taken, 129 refused. fuzz_script and fuzz_page_script judge a refusal by the input
// with every such text of at most 128 bytes emptied: when that reads (or opens), the refusal came
// from a text the readers must take, whichever road refused it.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/script/ScriptText.h"
#include "platform/Codepage.h"

namespace headertexts {

inline constexpr std::size_t kMostBytes = 128;
inline constexpr std::array<std::string_view, 5> kKeys = {"HdAuthor", "HdCopyright", "HdKeyWord", "HdTitle", "HdComment"};

// The input with each key line of those texts whose value is quoted and holds 1 to 128 bytes
// (none of them a zero) made `key=""`; nothing when there is none or the text is not code page
// 932. Such a line where no header is read (a page's, a passed-over section's) refuses or is
// passed over either way. Every delimiter looked for lies below the trail bytes of double-byte
// characters, so the lines are taken as bytes.
inline std::optional<std::string> WithShortTextsEmptied(const std::string& bytes) {
  std::string utf8;
  if (!cp932::ToUtf8(bytes.substr(0, bytes.find('\x1a')), &utf8)) return std::nullopt;
  std::string out;
  bool emptied = false;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t end = bytes.find('\n', pos);
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string line = bytes.substr(pos, end - pos);
    pos = end;
    const std::string significant = scripttext::Significant(line);
    const std::size_t equals = significant.find('=');
    if (equals != std::string::npos && equals > 0) {
      const std::string name = scripttext::Trimmed(significant.substr(0, equals));
      const std::optional<std::string> text = scripttext::Unquoted(scripttext::Trimmed(significant.substr(equals + 1)));
      bool limited = false;
      for (const std::string_view key : kKeys) limited = limited || name == key;
      if (limited && text && !text->empty() && text->size() <= kMostBytes && text->find('\0') == std::string::npos) {
        line = name + "=\"\"" + (line.ends_with("\r\n") ? "\r\n" : line.ends_with("\n") ? "\n" : "");
        emptied = true;
      }
    }
    out += line;
  }
  if (!emptied) return std::nullopt;
  return out;
}

// A text a reader kept (UTF-8) that holds more than 128 bytes in its code page form.
inline bool TooLong(std::string_view utf8) {
  std::string bytes;
  return cp932::FromUtf8(utf8, &bytes) && bytes.size() > kMostBytes;
}

}  // namespace headertexts
