#pragma once
// The line-oriented section/key text file under every frame text format. One object serves one
// operation: it is opened, read or written from start to end, and closed.
//
// On disk the text is code page 932 with CR LF line ends; inside it is UTF-8. A file is taken in
// whole when it is opened for reading (converted once, so no scan ever meets a trail byte) and
// written in whole, through an atomic replace, when it is closed after writing: until then, and
// for good when the write is abandoned, the old file stays as it was. A character code page 932
// holds twice is written in the form the last file read by the object used for it, so a file read
// and written back keeps its bytes.
#include <cstddef>
#include <string>

#include "platform/Codepage.h"
#include "platform/Types.h"

class CScript {
 public:
  CScript() = default;
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;
  // An object still open for writing abandons the write.
  virtual ~CScript();

  // Fails when a file is already open, the file cannot be read, is larger than
  // kMaxFileSize, or holds bytes that are not code page 932 outside its comments.
  BOOL OpenRead(const std::string& path);
  // Fails when a file is already open or the file cannot be created (never a read-only file, nor
  // a link that points nowhere; a link to a file has that file replaced and stays a link); an
  // existing file is left as it is until Close.
  BOOL OpenWrite(const std::string& path);
  // 0 when no file is open, or when the written text could not be stored; else 1.
  BOOL Close();
  // Closes without storing anything: a write that failed part-way leaves the old file.
  void Abandon();

  // The path of the open file; empty while none is open.
  const std::string& GetFilePath() const { return m_strPath; }

  // Writes the text and a line end. 0 when no file is open for writing, or when the text holds a
  // character that would end the line or the file (CR, LF, NUL, 0x1A) or has no CP932 form.
  BOOL WriteLine(const std::string& text);
  BOOL WriteSection(const std::string& name);
  BOOL WriteKeyValue(const std::string& key, const std::string& value);
  BOOL WriteKeyInt(const std::string& key, long long number);

  // The next line that is not empty once its comment is cut and it is trimmed; 0 at the end.
  BOOL ReadSignificantLine(std::string* text);
  // The next significant line must be "[name]"; the line is consumed either way.
  BOOL ReadSectionName(std::string* name);
  // The next significant line must be "key=value" for this key; on failure the read position
  // is restored so the line is offered to the next key asked for.
  BOOL ReadKeyValue(const std::string& key, std::string* value);
  // The same into a caller's buffer of size bytes. A value that does not fit with its
  // terminating zero fails like a missing key and leaves the buffer untouched.
  BOOL ReadKeyValueBuffer(const std::string& key, char* buffer, std::size_t size);

  static BOOL IsSectionLine(const std::string& text);
  // Cuts the line at the first ';' outside double quotes.
  static BOOL StripComment(std::string* text);
  static BOOL QuoteString(std::string* text);
  // Removes the first and last character when both are double quotes (two characters at least).
  static BOOL UnquoteString(std::string* text);
  static BOOL UnquoteBuffer(char* buffer);
  // Percent signs doubled; then a percent sign before every double quote. Reading undoes the
  // quotes first, then the percent signs.
  static BOOL EscapePercent(std::string* text);
  static BOOL EscapeQuotes(std::string* text);
  static BOOL UnescapeQuotes(std::string* text);
  static BOOL UnescapePercent(std::string* text);
  // The first argument of an argument list (trimmed; a quoted argument keeps its quotes) and the
  // position just after its delimiter (',' or, when there is no comma left, ')'); 0 when the list
  // holds no further delimiter or a quoted part does not end.
  static int SplitArgument(const std::string& list, std::string* argument);

  // True when a quoted argument holding the text would end at its own closing quote and read
  // back as the text: every double quote inside in the escaped form a reader keeps (%", an
  // odd run of percent signs before it) and no odd run of percent signs at its end (which would
  // escape the closing quote).
  static bool IsQuotableText(const std::string& text);
  // True when a quoted key value holding the text reads back as the text: the value ends with
  // its line, so only a ';' that a quote inside would leave outside the quotes (where a comment
  // starts) breaks it.
  static bool IsQuotableValue(const std::string& text);

  static constexpr std::size_t kMaxFileSize = 64u << 20;

 protected:
  // The read position, for readers that look ahead and come back.
  std::size_t GetPosition() const { return m_pos; }
  void Seek(std::size_t position) { m_pos = position <= m_text.size() ? position : m_text.size(); }

 private:
  enum class Mode { kNone, kRead, kWrite };

  void Reset();
  BOOL ReadLine(std::string* line);

  std::string m_strPath;
  Mode m_mode = Mode::kNone;
  std::string m_text;   // reading: the file as UTF-8; writing: the CP932 bytes so far
  std::size_t m_pos = 0;
  cp932::ByteForms m_forms;  // of the last file read; kept after it is closed
};
