/*
 * Converts whole strings with iconv and steps through UTF-8 text one character at a time. Both
 * conversions share Convert, which works in a buffer of its own and hands it over only on full
 * success. The stepping functions do not fail on a malformed sequence but take its first byte
 * alone.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace cp932 {

namespace {

bool Convert(const char* to, const char* from, std::string_view in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  // A first guess, 56 bytes for an input of 10; the loop doubles it when iconv runs out of room.
  result.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = result.data();
  std::size_t dstLeft = result.size();
  bool ok = true;
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) {
        // Resizing may move the buffer, so dst is rebuilt from the count of bytes used. src and
        // srcLeft already stand after the converted part, so the loop resumes there.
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
  // A call without input writes out whatever closing bytes the conversion state still needs.
  if (ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) ok = false;
  iconv_close(cd);
  if (!ok) return false;
  result.resize(result.size() - dstLeft);
  *out = std::move(result);
  return true;
}

}  // namespace

bool FromUtf8(std::string_view utf8, std::string* out) {
  if (!out) return false;
  return Convert("CP932", "UTF-8", utf8, out);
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

int Utf8CharLength(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int n = 1;
  if (c >= 0xF0 && c < 0xF8) n = 4;
  else if (c >= 0xE0) n = (c < 0xF0) ? 3 : 1;
  else if (c >= 0xC0) n = 2;
  // A character cut off by the end of the text counts as a stray byte.
  if (i + n > s.size()) return 1;
  for (int k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

char32_t NextCodePoint(std::string_view s, std::size_t* i) {
  // The caller keeps *i below s.size(), as the byte there is read unconditionally.
  const int len = Utf8CharLength(s, *i);
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  *i += len;
  if (len == 1) return c < 0x80 ? c : c + kStrayByte;
  // The mask drops the length bits of the first byte. E3 81 82 has length 3, so the mask is 0x0F
  // and the value grows from 0x3 to 0xC1 to 0x3042.
  char32_t cp = c & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[*i - len + k]) & 0x3F);
  }
  return cp;
}

}  // namespace cp932
