#include "platform/gdi/FormattedText.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/Raster.h"

namespace {

// Full-width characters stand upright in vertical writing; the rest lie along the line.
bool IsFullWidth(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Full-width characters whose vertical form is the horizontal one turned with the line: long
// vowel mark, dashes, ellipses, wave dashes, brackets.
bool TurnsWithLine(char32_t c) {
  return c == 0x30FC || c == 0x2014 || c == 0x2015 || c == 0x2025 || c == 0x2026 || c == 0x301C ||
         c == 0xFF5E || c == 0xFF0D || (c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x301B) ||
         c == 0xFF08 || c == 0xFF09 || c == 0xFF3B || c == 0xFF3D || c == 0xFF5B || c == 0xFF5D ||
         c == 0xFF1C || c == 0xFF1E;
}

QString ToQString(const char* text, int count) {
  if (!text) return QString();
  size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  return QString::fromUtf8(text, static_cast<qsizetype>(n));
}

struct Piece {
  QString text;
  bool upright;  // a full-width character of a vertical face
  int advance;
};

// The line cut into what is drawn together: the whole line, or for a vertical face one piece per
// character so that full-width characters can be turned.
std::vector<Piece> Layout(const Font& font, const QString& line) {
  QFontMetrics fm(font.Qt());
  std::vector<Piece> pieces;
  if (!font.IsVertical()) {
    pieces.push_back({line, false, fm.horizontalAdvance(line)});
    return pieces;
  }
  for (qsizetype i = 0; i < line.size();) {
    qsizetype len = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
    QString ch = line.mid(i, len);
    char32_t code = len == 2 ? QChar::surrogateToUcs4(line.at(i), line.at(i + 1)) : line.at(i).unicode();
    bool upright = IsFullWidth(code) && !TurnsWithLine(code);
    // Along a vertical line a full-width character takes one em.
    int adv = upright ? font.Qt().pixelSize() : fm.horizontalAdvance(ch);
    pieces.push_back({ch, upright, adv});
    i += len;
  }
  return pieces;
}

int Width(const std::vector<Piece>& pieces) {
  int w = 0;
  for (const Piece& p : pieces) w += p.advance;
  return w;
}

// Removes '&' marks ("&&" stays as one '&').
QString StripPrefix(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == u'&') {
      if (i + 1 < text.size() && text.at(i + 1) == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += text.at(i);
  }
  return out;
}

// Where the first line's cell starts in box: its top, or for a single line the bottom or the
// middle as the format asks.
int FirstLineTop(const RECT& box, int lineHeight, UINT format) {
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM) return box.bottom - lineHeight;
    if (format & DT_VCENTER) return box.top + (box.bottom - box.top - lineHeight) / 2;
  }
  return box.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

}  // namespace

SIZE FormattedText::Extent(const Font& font, const char* text, int count) {
  SIZE s;
  s.cx = Width(Layout(font, ToQString(text, count)));
  s.cy = font.Height();
  return s;
}

FormattedText::FormattedText(HDC dc, const char* text, int count, const RECT& r, UINT format,
                             const RECT& bounds) {
  if (!dc || !text) return;
  QString all = ToQString(text, count);
  if (!(format & DT_NOPREFIX)) all = StripPrefix(all);
  QStringList lines;
  if (format & DT_SINGLELINE) {
    lines << all;
  } else {
    QString norm = all;
    norm.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    norm.replace(u'\r', u'\n');
    lines = norm.split(u'\n');
  }
  const Font& font = *dc->font;
  // The answers are in the context's coordinates, from the font as selected.
  const int lineHeight = font.Height();
  const int total = lineHeight * static_cast<int>(lines.size());
  const int top = FirstLineTop(r, lineHeight, format);
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, Width(Layout(font, line)));
    m_calc = RECT{r.left, r.top, r.left + widest, r.top + total};
    m_height = total;
    return;
  }
  m_height = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))
                 ? top - r.top + lineHeight
                 : total;
  // The pixels: laid out in the device's pixels, in the font at the device's size, inside the
  // rectangle's device cells.
  m_scale = dc->Scale();
  const Font& drawn = m_scale.IsIdentity() ? font : font.AtScale(m_scale.Ratio());
  const RECT box = m_scale.Rect(r);
  const int drawnHeight = drawn.Height();
  int y = FirstLineTop(box, drawnHeight, format);
  const RECT limit = m_scale.Rect((format & DT_NOCLIP) ? bounds : Intersect(bounds, r));
  for (const QString& line : lines) {
    const int w = Width(Layout(drawn, line));
    int x = box.left;
    if (format & DT_RIGHT)
      x = box.right - w;
    else if (format & DT_CENTER)
      x = box.left + (box.right - box.left - w) / 2;
    AddLine(drawn, dc->bkMode, x, y, line, limit);
    y += drawnHeight;
  }
}

FormattedText FormattedText::Line(HDC dc, int x, int y, const char* text, int count,
                                  const RECT& bounds) {
  FormattedText laid;
  if (!dc || !text) return laid;
  laid.m_scale = dc->Scale();
  const Font& drawn = laid.m_scale.IsIdentity() ? *dc->font : dc->font->AtScale(laid.m_scale.Ratio());
  laid.AddLine(drawn, dc->bkMode, laid.m_scale.Edge(x), laid.m_scale.Edge(y), ToQString(text, count),
               laid.m_scale.Rect(bounds));
  return laid;
}

// The line with its cell's top-left corner at (x, y), turned by the font's escapement about that
// corner, rendered once inside limit and kept as runs.
void FormattedText::AddLine(const Font& font, int bkMode, int x, int y, const QString& line,
                            const RECT& limit) {
  if (line.isEmpty()) return;
  std::vector<Piece> pieces = Layout(font, line);
  const int w = Width(pieces);
  const int h = font.Height();
  double angle = font.Log().lfEscapement / 10.0;
  double rad = angle * M_PI / 180.0;
  double c = std::cos(rad), s = std::sin(rad);
  // Snap the quarter turns so that they stay exact.
  if (std::fabs(c) < 1e-12) c = 0;
  if (std::fabs(s) < 1e-12) s = 0;
  // Corners of the cell, grown by a margin for glyph parts beyond the advance.
  int m = h / 2 + 2;
  double xs[4], ys[4];
  const double cx[4] = {-static_cast<double>(m), static_cast<double>(w + m), -static_cast<double>(m),
                        static_cast<double>(w + m)};
  const double cy[4] = {-static_cast<double>(m), -static_cast<double>(m), static_cast<double>(h + m),
                        static_cast<double>(h + m)};
  for (int i = 0; i < 4; ++i) {
    xs[i] = x + cx[i] * c + cy[i] * s;
    ys[i] = y - cx[i] * s + cy[i] * c;
  }
  int l = std::max<int>(limit.left, static_cast<int>(std::floor(*std::min_element(xs, xs + 4))));
  int t = std::max<int>(limit.top, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
  int r = std::min<int>(limit.right, static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))));
  int b = std::min<int>(limit.bottom, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
  if (l >= r || t >= b) return;
  // 255 marks glyph pixels, 1 the opaque background of the cell.
  QImage img(r - l, b - t, QImage::Format_Grayscale8);
  img.fill(0);
  {
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.translate(x - l, y - t);
    painter.rotate(-angle);
    if (bkMode == OPAQUE) painter.fillRect(QRect(0, 0, w, h), QColor(1, 1, 1));
    painter.setFont(font.Qt());
    painter.setPen(QColor(255, 255, 255));
    int ascent = font.Ascent();
    QFontMetrics fm(font.Qt());
    int pen = 0;
    for (const Piece& p : pieces) {
      if (p.upright) {
        // Lies turned a quarter counter-clockwise, centred in its em along the line.
        painter.save();
        painter.translate(pen + p.advance / 2.0, h / 2.0);
        painter.rotate(-90);
        int gw = fm.horizontalAdvance(p.text);
        painter.drawText(QPointF(-gw / 2.0, -h / 2.0 + ascent), p.text);
        painter.restore();
      } else {
        painter.drawText(QPointF(pen, ascent), p.text);
      }
      pen += p.advance;
    }
  }
  // Each row's runs in order along the row: a pixel is background (1 .. 127) or glyph (128 and
  // up), never both, so the order they are painted in does not matter.
  LineRuns out;
  out.top = t;
  out.left = r;
  out.right = l;
  const int width = img.width();
  out.rowStart.reserve(static_cast<std::size_t>(img.height()) + 1);
  for (int yy = 0; yy < img.height(); ++yy) {
    out.rowStart.push_back(out.runs.size());
    const uchar* row = img.constScanLine(yy);
    int xx = 0;
    while (xx < width) {
      while (xx < width && row[xx] == 0) ++xx;
      if (xx == width) break;
      const bool glyph = row[xx] >= 128;
      const int start = xx;
      while (xx < width && row[xx] != 0 && (row[xx] >= 128) == glyph) ++xx;
      out.runs.push_back(Run{l + start, l + xx, glyph});
    }
  }
  out.rowStart.push_back(out.runs.size());
  if (out.runs.empty()) return;
  for (const Run& run : out.runs) {
    out.left = std::min(out.left, run.left);
    out.right = std::max(out.right, run.right);
  }
  m_lines.push_back(std::move(out));
}

bool FormattedText::Touches(const RECT& logicalArea) const {
  const RECT area = m_scale.Rect(logicalArea);
  for (const LineRuns& line : m_lines) {
    if (line.right <= area.left || line.left >= area.right) continue;
    const int rows = static_cast<int>(line.rowStart.size()) - 1;
    const int first = std::max<int>(area.top, line.top), last = std::min<int>(area.bottom, line.top + rows);
    for (int y = first; y < last; ++y) {
      const auto begin = line.runs.begin() + static_cast<std::ptrdiff_t>(line.rowStart[y - line.top]);
      const auto end = line.runs.begin() + static_cast<std::ptrdiff_t>(line.rowStart[y - line.top + 1]);
      const auto hit = std::partition_point(begin, end, [&](const Run& run) { return run.right <= area.left; });
      if (hit != end && hit->left < area.right) return true;
    }
  }
  return false;
}

void FormattedText::Draw(HDC dc, int logicalDx, int logicalDy) const {
  gdi::Raster raster(dc);
  if (!raster.Ok()) return;
  const int dx = m_scale.Edge(logicalDx), dy = m_scale.Edge(logicalDy);
  const RECT box = raster.ClipBox();
  const int left = box.left + dx, right = box.right + dx;
  for (const LineRuns& line : m_lines) {
    const int rows = static_cast<int>(line.rowStart.size()) - 1;
    const int first = std::max<int>(box.top + dy, line.top);
    const int last = std::min<int>(box.bottom + dy, line.top + rows);
    for (int y = first; y < last; ++y) {
      const auto begin = line.runs.begin() + static_cast<std::ptrdiff_t>(line.rowStart[y - line.top]);
      const auto end = line.runs.begin() + static_cast<std::ptrdiff_t>(line.rowStart[y - line.top + 1]);
      for (auto run = std::partition_point(begin, end, [&](const Run& r) { return r.right <= left; });
           run != end && run->left < right; ++run)
        raster.Span(y - dy, run->left - dx, run->right - dx, run->glyph ? dc->textColour : dc->bkColour,
                    R2_COPYPEN);
    }
  }
}
