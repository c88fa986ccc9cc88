#pragma once
// The SDK's own reader of layout scripts and frame-set files: the text becomes an ordered list of
// sections, each an ordered list of keys. It is tolerant: a line it cannot read as a key is
// skipped; only a section header without "]" fails a parse.
//
// Scripts are code page 932 on disk. Each line is converted to UTF-8 when the parser reaches it
// (a line that is not CP932 fails the parse with 6001), so the delimiters the scanner looks for
// are never the trail byte of a double-byte character. Length limits (512 per line, 64 per
// name, 512 per value) count CP932 bytes.
//
// Section and key names are compared exactly (case and blanks as written). Lookups always use
// the first section of a name; later sections of the same name are held but never searched.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "package/PathBuffer.h"
#include "platform/Types.h"
#include "sdk/ZUF_Section.h"

class ZUFParser {
 public:
  static constexpr int kMaxLineBytes = 512;

  // Without a path the parser only parses memory.
  ZUFParser() = default;
  explicit ZUFParser(const char* path);
  virtual ~ZUFParser() = default;
  ZUFParser(const ZUFParser&) = delete;
  ZUFParser& operator=(const ZUFParser&) = delete;

  // Parses the whole file named by the path. With a stop section name, parsing ends at the first
  // section header after that section (the new, empty section is still appended). 6105 when no
  // file has that name (a name with wildcards names none), 6002 when it cannot be opened or
  // read, 6001 for a section header without "]" or text that is not CP932, 5000 for anything
  // else. Sections parsed before a failure stay until the next parse or Clear.
  int ParseFile(const char* stopSection);
  // The same on length bytes of block (CP932); no file codes.
  int ParseMemory(const void* block, std::size_t length, const char* stopSection);
  // Deletes every section and key.
  void Clear() { m_sections.clear(); }

  const PathBuffer& GetPath() const { return m_path; }
  int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
  // The section at index in text order, or null.
  const ZUF_Section* GetSection(int index) const;
  // The first section of that name, or null.
  const ZUF_Section* FindSection(std::string_view name) const;

  // Number of keys in the first section of that name; 0 when there is none.
  int GetKeyCount(const char* section) const;

  // The value of the occurrence-th key of that name (from 0; -1 the first) in the first section
  // of that name. With stripQuotes every double quote is left out. The buffer form writes at most
  // size - 1 bytes (never inside a character, always terminated, cleared first); the text form
  // keeps at most maxBytes CP932 bytes. False when the section or the key is missing.
  bool GetValue(const char* section, const char* key, char* buffer, int size, int occurrence,
                bool stripQuotes) const;
  bool GetValue(const char* section, const char* key, std::string* value, int maxBytes, int occurrence,
                bool stripQuotes) const;

  // The n-th key of the "(" form (from 0) of the first section of that name as one text: its name,
  // then its value (which starts with "("). The name is cut to the room there is and the value to
  // what is left; drawKind receives ZUF_Key::GetDrawKind. The buffer form has size bytes, the
  // text form at most maxBytes CP932 bytes. False when the section is missing, n is negative or
  // not below the section's key count, or the section has fewer than n + 1 such keys.
  bool GetFunctionLine(const char* section, int n, char* buffer, int size, BYTE* drawKind) const;
  bool GetFunctionLine(const char* section, int n, std::string* line, int maxBytes, BYTE* drawKind) const;

  // Header accessors, on the first "HEADER" section without quote stripping. 6001 when the key is
  // missing or its value unusable.
  // "HdRevision": the numbers before and after the point (above 255 they read as 255).
  int GetRevisionMajor(BYTE* major) const;
  int GetRevisionMinor(BYTE* minor) const;
  // "HdDirection": exactly "Vertical" gives 0, exactly "Horizontal" 1.
  int GetDirection(BYTE* direction) const;
  // "HdMargines": four comma-separated signed numbers into margins[0..3]; missing numbers at the
  // end read as 0. Only spaces, "-" and digits are allowed, and a number has at most 9 characters.
  // The outputs are written only on success.
  int GetMargins(int* margins) const;

  // A version text "major.minor" (at most 10 characters): leading spaces are passed over, the
  // major number is the run of digits that follows, the minor number the run of digits directly
  // after the first "." (0 without one). 2.10 gives 2 and 10. Values saturate at INT_MAX.
  static int ParseVersionMajor(std::string_view text);
  static int ParseVersionMinor(std::string_view text);

 protected:
  // The first "HEADER" value of key cut to maxBytes, unstripped; false when missing.
  bool GetHeaderValue(const char* key, int maxBytes, std::string* value) const;

 private:
  // Parses the bytes up to the first 0x1A, the end of a script file.
  int ParseBytes(std::string_view bytes, const char* stopSection);
  // Throws 6001 for a broken section header or a line that is not CP932.
  void Parse(std::string_view bytes, const char* stopSection);
  // The next line of the CP932 bytes from *pos: up to a CR or LF, cut to kMaxLineBytes (never
  // inside a character), with one further CR or LF consumed; a NUL ends the line's text. False at
  // the end of the bytes.
  static bool ReadLine(std::string_view bytes, std::size_t* pos, std::string* line);
  // Appends what one line holds; true when a stop section ends the parse.
  bool ParseLine(std::string_view line, const char* stopSection, bool* inStopSection);
  // The key GetFunctionLine reports, or null.
  const ZUF_Key* FunctionKey(const char* section, int n) const;

  PathBuffer m_path;
  std::vector<std::unique_ptr<ZUF_Section>> m_sections;
};
