#pragma once
// Which of the page's cursors a widget shows, told two ways: by the resource id whose cursor,
// as the installed provider gives it, looks exactly like the shown one, and by the figure its
// black pixels make. The id catches a wrong id asked for; the figure catches a provider that
// answers an id with another id's picture.
#include <cmath>

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include "picture/IconImage.h"
#include "platform/gdi/Cursor.h"

namespace flows {

// The page's cursor resources: the tools' 304 to 308, the items' and handles' 309 to 313.
constexpr int kFirstPageCursor = 304;
constexpr int kLastPageCursor = 313;

inline QImage CursorPicture(const QCursor& cursor) {
  return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The id among 304 to 313 whose cursor is the shown one (picture and hot spot); 0 when none is,
// or when more than one is.
inline int ShownCursorId(const QCursor& shown) {
  const QImage picture = CursorPicture(shown);
  if (picture.isNull()) return 0;
  int found = 0;
  for (int id = kFirstPageCursor; id <= kLastPageCursor; ++id) {
    HCURSOR cursor = LoadCursorById(id);
    if (!cursor) continue;
    const QCursor candidate = CursorToQCursor(cursor);
    if (candidate.hotSpot() != shown.hotSpot() || CursorPicture(candidate) != picture) continue;
    if (found) return 0;
    found = id;
  }
  return found;
}

enum class Figure { kOther, kFourWay, kUpDown, kLeftRight, kDownRight, kUpRight };

inline const char* FigureName(Figure f) {
  switch (f) {
    case Figure::kFourWay: return "four-way arrows";
    case Figure::kUpDown: return "up-down arrow";
    case Figure::kLeftRight: return "left-right arrow";
    case Figure::kDownRight: return "diagonal, top-left to bottom-right";
    case Figure::kUpRight: return "diagonal, top-right to bottom-left";
    default: return "another figure";
  }
}

// The figure of the cursor's black, opaque pixels, by how they spread: along one axis (a
// straight arrow), along a diagonal (rows top first: x and y rising together is top-left to
// bottom-right), or evenly both ways without a slant (the four-way arrows).
inline Figure FigureOf(const QCursor& cursor) {
  const QImage picture = CursorPicture(cursor);
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y);
      if (qAlpha(p) < 128 || qGray(p) > 64) continue;
      n += 1;
      sx += x;
      sy += y;
      sxx += double(x) * x;
      syy += double(y) * y;
      sxy += double(x) * y;
    }
  if (n < 10) return Figure::kOther;
  const double vx = sxx / n - (sx / n) * (sx / n);
  const double vy = syy / n - (sy / n) * (sy / n);
  const double cov = sxy / n - (sx / n) * (sy / n);
  if (vx <= 0 || vy <= 0) return Figure::kOther;
  const double slant = cov / std::sqrt(vx * vy);
  if (slant > 0.6) return Figure::kDownRight;
  if (slant < -0.6) return Figure::kUpRight;
  if (std::fabs(slant) > 0.2) return Figure::kOther;
  if (vy > 3 * vx) return Figure::kUpDown;
  if (vx > 3 * vy) return Figure::kLeftRight;
  if (vx < 2 * vy && vy < 2 * vx && vx > 16) return Figure::kFourWay;
  return Figure::kOther;
}

}  // namespace flows
