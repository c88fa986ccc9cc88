/*
 * Turns the text of one DrawPicture line into the picture's record. Parse runs two steps over a
 * shared position: the quoted file name first, then the eight values behind it, the first of which
 * decides whether the resolved path is kept. Broken text is reported by a thrown int code, which
 * Parse returns as its result. Members filled before a failure keep their new values, so the
 * record counts only after SDKERR_OK.
 */
#include "sdk/ZUFPictureObject.h"

#include <algorithm>
#include <string_view>

#include "package/PathUtil.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "sdk/DrawArguments.h"
#include "sdk/LayoutFolder.h"

int ZUFPictureObject::Parse(const char* text, int length) {
  if (!text || length < 0) return SDKERR_INVALID_ARGUMENT;
  try {
    const std::string_view line(text, static_cast<std::size_t>(length));
    std::size_t pos = 0;
    ParseFileName(line, &pos);
    ParseValues(line, pos);
    return SDKERR_OK;
  } catch (int code) {
    return code;
  } catch (...) {
    return SDKERR_GENERAL;
  }
}

void ZUFPictureObject::ParseFileName(std::string_view text, std::size_t* pos) {
  *pos = drawargs::SkipPast(text, 0, '(');
  m_pictureName = drawargs::ReadQuoted(text, pos, kMaxNameBytes, true, false);
  m_info.picturePath.Clear();
  // An empty name or one that does not resolve is no error: the path stays empty and parsing goes
  // on.
  if (!m_pictureName.empty() &&
      ResolvePath(m_pictureName.c_str(), GetLayoutFolder().path, &m_info.picturePath) != SDKERR_OK) {
    m_info.picturePath.Clear();
  }
  // Has to be read here, since ParseValues empties the path of an insert frame.
  m_frameImage = HasExtension(".EFF", m_info.picturePath.path) ? 1 : 0;
  *pos = drawargs::SkipPastComma(text, *pos);
}

void ZUFPictureObject::ParseValues(std::string_view text, std::size_t pos) {
  bool closed = false;
  const std::vector<std::string> v = drawargs::ReadValueList(text, pos, &closed);
  if (v.size() != 8) throw static_cast<int>(SDKERR_SYNTAX);
  m_info.frameNumber = drawargs::ToInt(v[0]);
  m_fixed = m_info.frameNumber == 0 ? 1 : 0;
  if (!m_fixed) m_info.picturePath.Clear();
  RECT& r = m_info.rect;
  r.left = drawargs::ToInt(v[1]);
  r.top = drawargs::ToInt(v[2]);
  r.right = drawargs::ToInt(v[3]);
  if (v[4] == "N") {
    if (m_fixed) throw static_cast<int>(SDKERR_SYNTAX);
    m_autoHeight = 1;
    r.bottom = r.top;
  } else {
    r.bottom = drawargs::ToInt(v[4]);
  }
  m_info.autoHeight = m_autoHeight;
  m_info.attributes.rotation = static_cast<BYTE>(drawargs::ToIntIn(v[5], 0, 4));
  m_info.attributes.fit = static_cast<BYTE>(drawargs::ToIntIn(v[6], 0, 2));
  m_info.attributes.alignment = static_cast<BYTE>(drawargs::ToIntIn(v[7], 0, 8));
  m_clientAttributes = m_info.attributes;
  // A rectangle written right to left is turned round: 300, 100 becomes 100, 300.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (!m_autoHeight && r.top > r.bottom) std::swap(r.top, r.bottom);
}
