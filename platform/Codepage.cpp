/*
 * Converts text between UTF-8 and CP932 through iconv, and keeps track of characters that CP932
 * holds under several codes. The conversion to CP932 is accepted only when converting back gives
 * the same text, and the length and name functions build on that check. A table made on first use
 * from the converter itself lets a caller bring codes to one preferred form, or put back the forms
 * a file used. The UTF-8 walkers at the end step over malformed bytes one at a time, so the loops
 * built on them always advance.
 */
#include "platform/Codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <mutex>

namespace cp932 {

namespace {

bool Convert(const char* to, const char* from, std::string_view in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  // A roomy first guess; the E2BIG branch doubles it if it is ever too small.
  result.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = result.data();
  std::size_t dstLeft = result.size();
  bool ok = true;
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) {
        // Resizing may move the buffer, so the write pointer is rebuilt from the count of bytes
        // already written. iconv has moved src and srcLeft along, so the loop goes on where it
        // stopped.
        const std::size_t used = result.size() - dstLeft;
        result.resize(result.size() * 2);
        dst = result.data() + used;
        dstLeft = result.size() - used;
        continue;
      }
      ok = false;  // EILSEQ or EINVAL: invalid or incomplete input, or no mapping
      break;
    }
  }
  // A call without input makes iconv write out whatever it still holds back; without it the end of
  // the text could be missing.
  if (ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) ok = false;
  iconv_close(cd);
  if (!ok) return false;
  result.resize(result.size() - dstLeft);
  *out = std::move(result);
  return true;
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Every code of a doubly held character, with its code point, and the list of the codes UTF-8
// does not give back. Built once from the converter itself, so it holds exactly its mapping.
struct DoubleTable {
  std::unordered_map<std::uint16_t, char32_t> codePointOf;
  std::unordered_map<std::uint16_t, std::uint16_t> preferredOf;  // non-preferred codes only
  std::vector<DoubleCode> list;
};

// The table is filled once, even when several threads ask first together, and is only read
// afterwards. If either converter cannot be opened it stays empty, and the lookups then leave all
// codes as they are.
const DoubleTable& Doubles() {
  static DoubleTable table;
  static std::once_flag once;
  std::call_once(once, [] {
    // One converter each way for the eleven thousand codes.
    iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
    iconv_t fromUtf8 = iconv_open("CP932", "UTF-8");
    auto convert = [](iconv_t cd, std::string_view in, char* out, std::size_t* outLength) {
      char* src = const_cast<char*>(in.data());
      std::size_t srcLeft = in.size();
      char* dst = out;
      std::size_t dstLeft = *outLength;
      // Puts the shared converter back in its initial state, so a code that failed before cannot
      // affect this one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) &&
                      srcLeft == 0 && iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
      *outLength = static_cast<std::size_t>(dst - out);
      return ok;
    };
    const iconv_t failed = reinterpret_cast<iconv_t>(-1);
    for (unsigned lead = 0x81; toUtf8 != failed && fromUtf8 != failed && lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char utf8Bytes[16], backBytes[16];
        std::size_t utf8Length = sizeof utf8Bytes, backLength = sizeof backBytes;
        if (!convert(toUtf8, std::string_view(bytes, 2), utf8Bytes, &utf8Length)) continue;
        const std::string_view utf8(utf8Bytes, utf8Length);
        if (!convert(fromUtf8, utf8, backBytes, &backLength)) continue;
        const std::string_view back(backBytes, backLength);
        // A code that comes back as itself needs no entry. Only two-byte answers are taken,
        // because the replacements are made in place and must not change the length.
        if (back == std::string_view(bytes, 2) || back.size() != 2) continue;
        std::size_t i = 0;
        const char32_t cp = NextCodePoint(utf8, &i);
        // Lead 0x87 and trail 0x90 give 0x8790, which comes back as 0x81E0 and is listed with that
        // as its preferred code.
        const auto code = static_cast<std::uint16_t>((lead << 8) | trail);
        const auto preferred = static_cast<std::uint16_t>(
            (static_cast<unsigned char>(back[0]) << 8) | static_cast<unsigned char>(back[1]));
        table.list.push_back({code, preferred, cp});
        table.preferredOf[code] = preferred;
        table.codePointOf[code] = cp;
        // The preferred code is entered too: Learn must notice a text that used it, and FromUtf8
        // looks characters up by the code the converter gave.
        table.codePointOf[preferred] = cp;
      }
    }
    if (toUtf8 != failed) iconv_close(toUtf8);
    if (fromUtf8 != failed) iconv_close(fromUtf8);
  });
  return table;
}

// Calls visit(position) for each two-byte character of a CP932 text.
template <typename Visit>
void ForEachDoubleByte(std::string_view bytes, Visit visit) {
  // The walk must start at the beginning of the text, since a trail byte can have a value in the
  // lead range. Skipping the trail after each visit keeps the pairs aligned; a lead byte at the
  // very end is not visited.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!IsLeadByte(static_cast<unsigned char>(bytes[i])) || i + 1 >= bytes.size()) continue;
    visit(i);
    ++i;
  }
}

std::uint16_t CodeAt(std::string_view s, std::size_t i) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(s[i]) << 8) |
                                    static_cast<unsigned char>(s[i + 1]));
}

}  // namespace

const std::vector<DoubleCode>& DoubleCodes() { return Doubles().list; }

std::string Preferred(std::string_view bytes) {
  const DoubleTable& t = Doubles();
  std::string out(bytes);
  ForEachDoubleByte(out, [&](std::size_t i) {
    const auto it = t.preferredOf.find(CodeAt(out, i));
    if (it == t.preferredOf.end()) return;
    out[i] = static_cast<char>(it->second >> 8);
    out[i + 1] = static_cast<char>(it->second & 0xFF);
  });
  return out;
}

void ByteForms::Learn(std::string_view bytes) {
  const DoubleTable& t = Doubles();
  ForEachDoubleByte(bytes, [&](std::size_t i) {
    const std::uint16_t code = CodeAt(bytes, i);
    const auto it = t.codePointOf.find(code);
    // emplace leaves an existing entry alone, which is what makes the first form count, also
    // across several calls to Learn.
    if (it != t.codePointOf.end()) m_forms.emplace(it->second, code);
  });
}

bool ToUtf8(std::string_view bytes, std::string* out, ByteForms* forms) {
  // Learning comes after the conversion has succeeded, so invalid bytes add nothing to forms.
  if (!ToUtf8(bytes, out)) return false;
  if (forms) forms->Learn(bytes);
  return true;
}

bool FromUtf8(std::string_view utf8, std::string* out, const ByteForms& forms) {
  std::string bytes;
  // The strict conversion yields preferred codes, which are then overwritten in place. If forms
  // learned 0x8790, the 0x81E0 produced here becomes 0x8790 again.
  if (!FromUtf8(utf8, &bytes)) return false;
  if (!forms.m_forms.empty()) {
    const DoubleTable& t = Doubles();
    ForEachDoubleByte(bytes, [&](std::size_t i) {
      const auto cp = t.codePointOf.find(CodeAt(bytes, i));
      if (cp == t.codePointOf.end()) return;
      const auto form = forms.m_forms.find(cp->second);
      if (form == forms.m_forms.end()) return;
      bytes[i] = static_cast<char>(form->second >> 8);
      bytes[i + 1] = static_cast<char>(form->second & 0xFF);
    });
  }
  *out = std::move(bytes);
  return true;
}

bool FromUtf8(std::string_view utf8, std::string* out) {
  if (!out) return false;
  std::string bytes, back;
  // The way back catches characters that iconv maps to a neighbour's code or drops without
  // reporting an error.
  if (!Convert("CP932", "UTF-8", utf8, &bytes) || !Convert("UTF-8", "CP932", bytes, &back) ||
      back != utf8)
    return false;
  *out = std::move(bytes);
  return true;
}

bool ToUtf8(std::string_view bytes, std::string* out) {
  if (!out) return false;
  return Convert("UTF-8", "CP932", bytes, out);
}

int ByteLength(std::string_view utf8) {
  std::string bytes;
  if (!FromUtf8(utf8, &bytes)) return -1;
  return static_cast<int>(bytes.size());
}

std::size_t CountedLength(std::string_view utf8) {
  // Only a text that fails as a whole is counted character by character: "café" counts 3 for "caf"
  // and 2 for the UTF-8 bytes of "é", 5 in all.
  const int whole = ByteLength(utf8);
  if (whole >= 0) return static_cast<std::size_t>(whole);
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const int len = Utf8CharLength(utf8, i);
    const int bytes = ByteLength(utf8.substr(i, static_cast<std::size_t>(len)));
    n += bytes >= 0 ? static_cast<std::size_t>(bytes) : static_cast<std::size_t>(len);
    i += static_cast<std::size_t>(len);
  }
  return n;
}

std::string TextForm(std::string_view utf8) {
  std::string bytes;
  if (FromUtf8(utf8, &bytes)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::string_view one = utf8.substr(i, static_cast<std::size_t>(Utf8CharLength(utf8, i)));
    i += one.size();
    // The half-width yen sign and overline have single-byte codes that read back as '\' and '~':
    // a text takes their full-width forms, which look the same and read back as themselves.
    if (one == "\u00A5") {
      out += "\uFFE5";
      continue;
    }
    if (one == "\u203E") {
      out += "\uFFE3";
      continue;
    }
    std::string code, back;
    // Only a character with a two-byte code is replaced by what that code reads back as: U+301C
    // gets 0x8160, which gives U+FF5E. One that has no code, or that the converter drops, is kept.
    if (one.size() > 1 && Convert("CP932", "UTF-8", one, &code) && code.size() == 2 &&
        IsLeadByte(static_cast<unsigned char>(code[0])) && Convert("UTF-8", "CP932", code, &back))
      out += back;
    else
      out += one;
  }
  return out;
}

std::string NameForm(std::string_view utf8) {
  // Each character and the one its code reads back as (the converter's mapping; the code-page
  // tests check each pair against it).
  static constexpr struct {
    char32_t typed;
    const char* kept;
  } kTwins[] = {
      {0x301C, "\uFF5E"}, {0x2212, "\uFF0D"}, {0x2014, "\u2015"}, {0x00A2, "\uFFE0"},
      {0x00A3, "\uFFE1"}, {0x00AC, "\uFFE2"}, {0x2016, "\u2225"},
  };
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // The start is remembered so that a character without a twin is copied byte for byte, stray
    // bytes included.
    const std::size_t at = i;
    const char32_t c = NextCodePoint(utf8, &i);
    const auto twin = std::find_if(std::begin(kTwins), std::end(kTwins), [c](const auto& t) { return t.typed == c; });
    if (twin != std::end(kTwins)) out += twin->kept;
    else out.append(utf8.substr(at, i - at));
  }
  return out;
}

bool ToStoredName(std::string_view name, std::string* out) { return FromUtf8(NameForm(name), out); }

int StoredNameLength(std::string_view name) {
  std::string bytes;
  return ToStoredName(name, &bytes) ? static_cast<int>(bytes.size()) : -1;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Besides stray bytes this refuses four-byte sequences beyond U+10FFFF: F4 90 80 80 decodes to
    // 0x110000, which is kStrayByte itself.
    if (NextCodePoint(text, &i) >= kStrayByte) return false;
  }
  return true;
}

int Utf8CharLength(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int n = 1;
  if (c >= 0xF0 && c < 0xF8) n = 4;
  else if (c >= 0xE0) n = (c < 0xF0) ? 3 : 1;
  else if (c >= 0xC0) n = 2;
  // A character cut off by the end of the text counts as a stray byte, as does one with a wrong
  // continuation byte below.
  if (i + n > s.size()) return 1;
  for (int k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// *i must be below s.size(), as the byte there is read without a check.
char32_t NextCodePoint(std::string_view s, std::size_t* i) {
  const int len = Utf8CharLength(s, *i);
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  *i += len;
  if (len == 1) return c < 0x80 ? c : c + kStrayByte;
  // The mask keeps the lead byte's payload, 0x0F for three bytes. E3 80 9C gives 3, then 0xC0,
  // then 0x301C as each later byte adds six bits.
  char32_t cp = c & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[*i - len + k]) & 0x3F);
  }
  return cp;
}

}  // namespace cp932
