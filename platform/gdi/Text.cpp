// Text output, formatted text, extents and metrics.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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

SIZE Extent(const Font& font, const QString& line) {
  SIZE s;
  for (const Piece& p : Layout(font, line)) s.cx += p.advance;
  s.cy = font.Height();
  return s;
}

// Draws one line with its cell's top-left corner at (x, y), turned by the font's escapement about
// that corner; clip (when given) limits the drawing further.
void DrawLine(HDC dc, int x, int y, const QString& line, const RECT* clip) {
  gdi::Raster raster(dc);
  if (!raster.Ok() || line.isEmpty()) return;
  const Font& font = *dc->font;
  std::vector<Piece> pieces = Layout(font, line);
  int w = 0;
  for (const Piece& p : pieces) w += p.advance;
  int h = font.Height();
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
  RECT box = raster.ClipBox();
  int l = std::max<int>(box.left, static_cast<int>(std::floor(*std::min_element(xs, xs + 4))));
  int t = std::max<int>(box.top, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
  int r = std::min<int>(box.right, static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))));
  int b = std::min<int>(box.bottom, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
  if (clip) {
    l = std::max<int>(l, clip->left);
    t = std::max<int>(t, clip->top);
    r = std::min<int>(r, clip->right);
    b = std::min<int>(b, clip->bottom);
  }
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
    if (dc->bkMode == OPAQUE) painter.fillRect(QRect(0, 0, w, h), QColor(1, 1, 1));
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
  for (int yy = 0; yy < img.height(); ++yy) {
    const uchar* row = img.constScanLine(yy);
    for (int pass = 0; pass < 2; ++pass) {
      int xx = 0;
      while (xx < img.width()) {
        auto hit = [&](uchar v) { return pass == 0 ? (v > 0 && v < 128) : v >= 128; };
        while (xx < img.width() && !hit(row[xx])) ++xx;
        int start = xx;
        while (xx < img.width() && hit(row[xx])) ++xx;
        if (xx > start)
          raster.Span(t + yy, l + start, l + xx, pass == 0 ? dc->bkColour : dc->textColour, R2_COPYPEN);
      }
    }
  }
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

}  // namespace

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  if (!dc || !text) return FALSE;
  DrawLine(dc, x, y, ToQString(text, count), nullptr);
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  if (!dc || !text || !size) return FALSE;
  *size = Extent(*dc->font, ToQString(text, count));
  return TRUE;
}

int DrawText(HDC dc, const char* text, int count, RECT* r, UINT format) {
  if (!dc || !text || !r) return 0;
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
  int lineHeight = font.Height();
  int total = lineHeight * static_cast<int>(lines.size());
  int top = r->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM)
      top = r->bottom - lineHeight;
    else if (format & DT_VCENTER)
      top = r->top + (r->bottom - r->top - lineHeight) / 2;
  }
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const QString& line : lines) widest = std::max<int>(widest, Extent(font, line).cx);
    r->right = r->left + widest;
    r->bottom = r->top + total;
    return total;
  }
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : r;
  int y = top;
  for (const QString& line : lines) {
    int w = Extent(font, line).cx;
    int x = r->left;
    if (format & DT_RIGHT)
      x = r->right - w;
    else if (format & DT_CENTER)
      x = r->left + (r->right - r->left - w) / 2;
    DrawLine(dc, x, y, line, clip);
    y += lineHeight;
  }
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - r->top + lineHeight;
  return total;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  if (!dc || !tm) return FALSE;
  const Font& font = *dc->font;
  QFontMetrics fm(font.Qt());
  *tm = TEXTMETRIC{};
  tm->tmAscent = font.Ascent();
  tm->tmDescent = font.Descent();
  tm->tmHeight = font.Height();
  tm->tmInternalLeading = font.InternalLeading();
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
  tm->tmMaxCharWidth = fm.maxWidth();
  tm->tmWeight = font.Log().lfWeight <= 0 ? FW_NORMAL : font.Log().lfWeight;
  tm->tmItalic = font.Log().lfItalic;
  tm->tmUnderlined = font.Log().lfUnderline;
  tm->tmStruckOut = font.Log().lfStrikeOut;
  tm->tmCharSet = font.Log().lfCharSet;
  tm->tmPitchAndFamily = 0x07;
  return TRUE;
}

int GetTextFace(HDC dc, int size, char* face) {
  if (!dc) return 0;
  const char* name = dc->font->Log().lfFaceName;
  int n = static_cast<int>(std::strlen(name));
  if (!face) return n + 1;
  if (size <= 0) return 0;
  int copy = std::min(n, size - 1);
  std::memcpy(face, name, copy);
  face[copy] = '\0';
  return copy;
}
