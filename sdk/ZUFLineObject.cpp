/*
 * Turns the text of a line command into the ordered rectangle it covers, with its width and
 * colour; m_info is filled along the way, so it counts only after SDKERR_OK.
 */
#include "sdk/ZUFLineObject.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "package/ResultCodes.h"
#include "sdk/DrawArguments.h"

int ZUFLineObject::Parse(const char* text, int length) {
  if (!text || length < 0) return SDKERR_INVALID_ARGUMENT;
  try {
    const std::string_view line(text, static_cast<std::size_t>(length));
    bool closed = false;
    const std::vector<std::string> v =
        drawargs::ReadValueList(line, drawargs::SkipPast(line, 0, '('), &closed);
    if (!closed || v.size() != 8) return SDKERR_SYNTAX;
    const int x1 = drawargs::ToInt(v[0]);
    const int y1 = drawargs::ToInt(v[1]);
    const int x2 = drawargs::ToInt(v[2]);
    const int y2 = drawargs::ToInt(v[3]);
    m_info.width = drawargs::ToIntIn(v[4], kMinWidth, kMaxWidth);
    m_info.red = static_cast<BYTE>(drawargs::ToInt(v[5]));
    m_info.green = static_cast<BYTE>(drawargs::ToInt(v[6]));
    m_info.blue = static_cast<BYTE>(drawargs::ToInt(v[7]));
    RECT& r = m_info.rect;
    r.left = std::min(x1, x2);
    r.right = std::max(x1, x2);
    r.top = std::min(y1, y2);
    r.bottom = std::max(y1, y2);
    // The widened edge is inclusive, so width 1 adds nothing: (100, 50) to (20, 50) with width 5
    // gives left 20, right 100, top 50, bottom 54. The sum is taken in 64 bits to be tested
    // against INT_MAX before it is narrowed.
    const long long widen = m_info.width - 1;
    // A single point takes this branch; a slanted line takes neither and keeps the box of its two
    // points.
    if (y1 == y2) {
      if (r.top + widen > INT_MAX) return SDKERR_SYNTAX;
      r.bottom = static_cast<LONG>(r.top + widen);
    } else if (x1 == x2) {
      if (r.left + widen > INT_MAX) return SDKERR_SYNTAX;
      r.right = static_cast<LONG>(r.left + widen);
    }
    return SDKERR_OK;
  } catch (int code) {
    return code;
  } catch (...) {
    return SDKERR_GENERAL;
  }
}
