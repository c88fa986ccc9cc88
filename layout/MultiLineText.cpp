#include "layout/MultiLineText.h"

#include <cstdint>

#include "foundation/Text.h"
#include "platform/Archive.h"
#include "platform/Codepage.h"

namespace {

// A line without the carriage returns at its end. Reading takes them off (one is the CR of a
// CR LF), so a line written with one would come back shorter: a line is never kept with one.
std::string WithoutTrailingCr(std::string line) {
  while (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Line number line (from 0): from after the line-th LF up to the next LF, without its trailing
// CRs; empty when the text has no such line. A CR inside a line is part of it.
std::string LineOf(const std::string& text, int line) {
  std::size_t pos = 0;
  for (int n = 0; n < line; ++n) {
    const std::size_t lf = text.find('\n', pos);
    if (lf == std::string::npos) return std::string();
    pos = lf + 1;
  }
  const std::size_t end = text.find('\n', pos);
  return WithoutTrailingCr(
      text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
}

}  // namespace

BOOL WriteMultiLineText(CArchive& archive, const std::string& text) {
  if (!archive.IsStoring()) return FALSE;
  const int count = CountLines(text);
  std::string lines;
  for (int i = 0; i < count; ++i) lines += LineOf(text, i) + "\n";
  // Checked before anything is written, so a failure leaves the archive as it was.
  std::string cp932Bytes;
  if (!cp932::FromUtf8(lines, &cp932Bytes)) return FALSE;
  archive.WriteInt32(count);
  archive.WriteInt32(!text.empty() && text.back() == '\n' ? 1 : 0);
  archive.WriteBytes(cp932Bytes.data(), cp932Bytes.size());
  return TRUE;
}

std::string MultiLineTextForm(const std::string& text) {
  const int count = CountLines(text);
  std::string form;
  for (int i = 0; i < count; ++i) {
    if (i) form += "\r\n";
    form += LineOf(text, i);
  }
  if (!text.empty() && text.back() == '\n') form += "\r\n";
  return form;
}

BOOL ReadMultiLineText(CArchive& archive, std::string* text) {
  if (!text) return FALSE;
  std::int32_t count = 0, flag = 0;
  if (!archive.ReadInt32(&count) || !archive.ReadInt32(&flag)) return FALSE;
  if (count <= 0 || static_cast<std::uint32_t>(count) > archive.BytesLeft()) return FALSE;
  std::string joined;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string line;
    if (!archive.ReadString(&line, archive.BytesLeft())) return FALSE;
    if (i) joined += "\r\n";
    joined += WithoutTrailingCr(std::move(line));
  }
  if (flag == 1) joined += "\r\n";
  *text = std::move(joined);
  return TRUE;
}
