#pragma once
// Conversion between the program's UTF-8 text and code page 932 on disk. Both directions are
// strict: a byte sequence that is not valid, or a character the other side cannot hold, fails.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cp932 {

// UTF-8 -> CP932. False (out untouched) when a character has no CP932 form or the input is not UTF-8.
// A character whose code reads back as another character counts as one without a form: the
// converter gives 〜 (U+301C) the code of ～ (U+FF5E), ¥ (U+00A5) that of '\', ‾ (U+203E) that of
// '~' and drops the tag characters, so a name with them would come back as another name (and ¥
// as a path separator). What converts reads back as exactly the same text.
bool FromUtf8(std::string_view utf8, std::string* out);
// CP932 -> UTF-8. False (out untouched) when the bytes are not valid CP932.
bool ToUtf8(std::string_view bytes, std::string* out);

// Byte length of the CP932 form of a UTF-8 text, or -1 when it has none.
int ByteLength(std::string_view utf8);

// The length a text counts against a limit on its CP932 form: its CP932 bytes, where a character
// has none (a native folder may be named with anything) that character's UTF-8 bytes.
std::size_t CountedLength(std::string_view utf8);

// A text (never a name) in the form CP932 holds it: each character whose double-byte code reads
// back as another one is that one. These are single JIS characters that the two common mappings
// name apart, and both names look alike: 〜 and ～, − and －, — and ―, ¢ and ￠, £ and ￡, ¬ and
// ￢, ‖ and ∥. Typed or pasted texts take them so, and the page shows what the file will hold.
// ¥ and ‾, whose codes read back as '\' and '~' (an escape in a script), become their full-width
// forms ￥ and ￣. Every other character stays.
std::string TextForm(std::string_view utf8);

// A name in the form a file of code page 932 keeps it: each of the seven characters above whose
// code reads back as a look-alike (〜 − — ¢ £ ¬ ‖) is that look-alike, which reads back as
// itself. ¥ and ‾ stay: their look-alikes, '\' and '~', are other names. Every other character
// stays. The file system lookup finds a name kept so under the form it has on disk.
std::string NameForm(std::string_view utf8);

// The bytes a code-page-932 file keeps a name in: the CP932 form of its NameForm. False (out
// untouched) when it has none (café, ¥, a character no code page holds, bytes that are not UTF-8).
bool ToStoredName(std::string_view name, std::string* out);
// Whether a name has a stored form, and how long: its ToStoredName bytes, or -1 when it has none.
int StoredNameLength(std::string_view name);

// Every byte belongs to a whole UTF-8 character as NextCodePoint reads it.
bool IsUtf8(std::string_view text);

// Byte length of the UTF-8 character starting at s[i] (1 for a stray byte).
int Utf8CharLength(std::string_view s, std::size_t i);

// The code point of the UTF-8 character at s[*i], moving *i past it. A stray byte gives its
// value plus kStrayByte, so it never equals a real code point.
constexpr char32_t kStrayByte = 0x110000;
char32_t NextCodePoint(std::string_view s, std::size_t* i);

// ---- characters held twice ------------------------------------------------------------------
// CP932 holds some characters under two or three codes (the NEC-selected IBM extensions ED40 to
// EEFC beside the IBM extensions FA40 to FC4B; NEC row 13 symbols beside JIS row 2, e.g. 8790
// and 81E0). All forms give the same UTF-8 character, and UTF-8 gives back one of them, the
// preferred form. Names are compared in that preferred form; text read from a file and written
// back keeps the forms the file used, through ByteForms.

struct DoubleCode {
  std::uint16_t code;       // a form that UTF-8 does not give back
  std::uint16_t preferred;  // the form it gives back
  char32_t codePoint;
};
// Every such code, in code order.
const std::vector<DoubleCode>& DoubleCodes();

// The same bytes with each doubly held character in its preferred form (same length; bytes
// that are not valid CP932 are kept as they are).
std::string Preferred(std::string_view bytes);

// The form a text used for each doubly held character, learned from its CP932 bytes; when one
// character comes in more than one form, the first one counts.
class ByteForms {
 public:
  void Learn(std::string_view bytes);
  void Clear() { m_forms.clear(); }
  bool IsEmpty() const { return m_forms.empty(); }

 private:
  friend bool FromUtf8(std::string_view utf8, std::string* out, const ByteForms& forms);
  std::unordered_map<char32_t, std::uint16_t> m_forms;
};

// CP932 -> UTF-8 as above, the forms of the text's doubly held characters added to *forms.
bool ToUtf8(std::string_view bytes, std::string* out, ByteForms* forms);
// UTF-8 -> CP932 as above, each doubly held character in the form forms learned for it (the
// preferred form for the others).
bool FromUtf8(std::string_view utf8, std::string* out, const ByteForms& forms);

}  // namespace cp932
