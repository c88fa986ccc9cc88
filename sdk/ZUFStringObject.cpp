/*
 * Turns the text of one DrawStrings line into the string's record. The steps in Parse follow the
 * order of the arguments and hand one position along, so each starts where the one before stopped
 * and none can be moved or left out. A step that meets broken text throws an int code, which Parse
 * returns; fields set before that keep their new values.
 */
#include "sdk/ZUFStringObject.h"

#include <algorithm>
#include <string>
#include <vector>

#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "sdk/DrawArguments.h"
#include "sdk/LayoutFolder.h"

int ZUFStringObject::Parse(const char* text, int length) {
  if (!text || length < 0) return SDKERR_INVALID_ARGUMENT;
  try {
    const std::string_view line(text, static_cast<std::size_t>(length));
    std::size_t pos = 0;
    ParseSourceFile(line, &pos);
    ParseFrameNumber(line, &pos);
    ParseFormat(line, &pos);
    ParseRect(line, &pos);
    ParseFontFace(line, &pos);
    ParseTail(line, pos);
    return SDKERR_OK;
  } catch (int code) {
    return code;
  } catch (...) {
    return SDKERR_GENERAL;
  }
}

void ZUFStringObject::ParseSourceFile(std::string_view text, std::size_t* pos) {
  *pos = drawargs::SkipPast(text, 0, '(');
  const std::string name = drawargs::ReadQuoted(text, pos, kMaxSourceBytes, true, false);
  m_info.sourcePath.Clear();
  // A name that cannot be resolved leaves the path empty and does not fail the parse.
  if (!name.empty() && ResolvePath(name.c_str(), GetLayoutFolder().path, &m_info.sourcePath) != SDKERR_OK) {
    m_info.sourcePath.Clear();
  }
  *pos = drawargs::SkipPastComma(text, *pos);
}

void ZUFStringObject::ParseFrameNumber(std::string_view text, std::size_t* pos) {
  m_info.frameNumber = drawargs::ToInt(drawargs::ReadUntilComma(text, pos));
  // Must follow ParseSourceFile, which has just filled the path; only frame number 0 keeps it.
  if (m_info.frameNumber != 0) m_info.sourcePath.Clear();
}

void ZUFStringObject::ParseFormat(std::string_view text, std::size_t* pos) {
  // The flags differ from those for the source name: an overlong format is cut, not refused, and a
  // quote after "%" does not end it.
  const std::string format = drawargs::ReadQuoted(text, pos, ZUFStringInfo::kMaxFormatBytes, false, true);
  sdktext::CopyTo(format, ZUFStringInfo::kMaxFormatBytes, m_info.format);
  *pos = drawargs::SkipPastComma(text, *pos);
}

void ZUFStringObject::ParseRect(std::string_view text, std::size_t* pos) {
  RECT& r = m_info.rect;
  r.left = drawargs::ToInt(drawargs::ReadUntilComma(text, pos));
  r.top = drawargs::ToInt(drawargs::ReadUntilComma(text, pos));
  r.right = drawargs::ToInt(drawargs::ReadUntilComma(text, pos));
  r.bottom = drawargs::ToInt(drawargs::ReadUntilComma(text, pos));
  m_info.alignment = static_cast<BYTE>(drawargs::ToIntIn(drawargs::ReadUntilComma(text, pos), 0, 4));
  // Edges written in reverse are swapped, so left 500 and right 200 become 200 and 500.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

void ZUFStringObject::ParseFontFace(std::string_view text, std::size_t* pos) {
  const std::string face = drawargs::ReadQuoted(text, pos, ZUFStringInfo::kMaxFontFaceBytes, false, false);
  sdktext::CopyTo(face, ZUFStringInfo::kMaxFontFaceBytes, m_info.fontFace);
  *pos = drawargs::SkipPastComma(text, *pos);
}

void ZUFStringObject::ParseTail(std::string_view text, std::size_t pos) {
  bool closed = false;
  const std::vector<std::string> v = drawargs::ReadValueList(text, pos, &closed);
  // The flag and three colour values must all be there; nothing is defaulted.
  if (v.size() != 4) throw static_cast<int>(SDKERR_SYNTAX);
  m_info.flag = drawargs::ToIntIn(v[0], 0, 1);
  m_info.red = static_cast<BYTE>(drawargs::ToInt(v[1]));
  m_info.green = static_cast<BYTE>(drawargs::ToInt(v[2]));
  m_info.blue = static_cast<BYTE>(drawargs::ToInt(v[3]));
}
