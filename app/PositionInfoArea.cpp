/*
 * Turns the selection's rectangle into distances and sizes, formats them as text and paints them
 * around a square. On each paint the active document, its layout manager and the application's
 * unit go through ComputePositionInfo, then FormatPositionInfo, and the results are drawn without
 * being kept in the widget. The numbers flag links the three steps: while it is false the texts
 * stay empty and only the square and its lines appear.
 */
#include "app/PositionInfoArea.h"

#include <charconv>
#include <cmath>

#include <QPainter>
#include <QPalette>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Units.h"
#include "layout/LayoutManager.h"

namespace {

constexpr int kDpi = 360;
constexpr float kCameraScale = 0.0014204546f;  // a print width over the 704 dots of the page
constexpr QRgb kInk = qRgb(0x14, 0x32, 0x50);

// The conversion ignores the locale, so the decimal sign is a point everywhere. It writes no
// terminating zero, which is why the string ends at the returned pointer.
std::string Fixed(float value, int decimals) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

std::string Whole(float value) {
  return std::to_string(RoundToInt(static_cast<double>(value)));
}

// Works on its own copy of the value, which the unit helpers change in place. Unit 0 falls through
// and stays in dots.
float Convert(float dots, int unit) {
  if (unit == 2) PixelsToInches(kDpi, &dots);
  else if (unit == 1) PixelsToMillimeters(kDpi, &dots);
  return dots;
}

}  // namespace

PositionInfoValues ComputePositionInfo(CLayoutManager* lm, CZUFEditorDoc* doc, int unit) {
  PositionInfoValues v;
  // A unit outside 0 to 2 becomes 0 here, so the conversion and the formatting both see the same
  // valid unit: 5, for example, gives dots. It is set before the early returns, so v.unit holds
  // even without numbers.
  v.unit = unit >= 0 && unit <= 2 ? unit : 0;
  if (!lm) return v;
  RECT s{};
  const bool dsc = doc && doc->IsDSCFrame();
  if (!lm->GetSelectionInfoRect(&s)) return v;
  // A camera set in mode 0 or 1 has no print area to measure against, so the result keeps numbers
  // false.
  if (dsc && doc->GetPrintAreaMode() <= 1) return v;
  const PaperDimensions paper = lm->GetPaperDimensions();
  const PaperMargins margins = lm->GetMargins();
  const int orientation = lm->GetOrientation();
  RECT j{0, 0, 0, 0};
  // A bordered page shifts the distances by fixed amounts, and the turned page exchanges the
  // vertical ones: top loses 3 upright and 7 turned, bottom loses 7 upright and 3 turned.
  if (lm->IsBordered()) j = orientation == 0 ? RECT{-3, -3, 7, 7} : RECT{-3, -7, 7, 3};
  float left = static_cast<float>(margins.left + j.left + s.left);
  float top = static_cast<float>(margins.top + j.top + s.top);
  // The selection is measured from the margin corner, so the left margin is also what turns
  // s.right into a paper position before it is taken from the paper width. The bottom uses the top
  // margin in the same way.
  float right = static_cast<float>(paper.cx - margins.left - j.right - s.right);
  float bottom = static_cast<float>(paper.cy - margins.top - j.bottom - s.bottom);
  // Both edges belong to the selection, hence the added 1: from 10 to 109 is 100 dots.
  float width = static_cast<float>(s.right - s.left + 1);
  float height = static_cast<float>(s.bottom - s.top + 1);
  if (dsc) {
    PrintAreaEntry e;
    if (!doc->GetCurrentPrintAreaEntry(&e)) return v;
    // Page dots times k give print dots: a print width of 1408 over the page's 704 makes k about
    // 2, so a selection 100 dots wide prints about 200 wide.
    const float k = static_cast<float>(e.printWidth) * kCameraScale;
    const bool borderless = e.marginKind == 2;
    const LONG l = borderless ? e.areaLeft : e.outerLeft, t = borderless ? e.areaTop : e.outerTop;
    const LONG r = borderless ? e.areaRight : e.outerRight, b = borderless ? e.areaBottom : e.outerBottom;
    // The entry's area is stored for the upright page. On a turned page its top becomes the left
    // inset, its right side the top, its bottom the right and its left the bottom.
    const RECT edge = orientation == 0 ? RECT{l, t, kDSCPageWidth - r, kDSCPageHeight - b}
                                       : RECT{t, kDSCPageWidth - r, kDSCPageHeight - b, l};
    // The insets are in page dots, so they must come off before the scaling.
    left = (left - static_cast<float>(edge.left)) * k;
    top = (top - static_cast<float>(edge.top)) * k;
    right = (right - static_cast<float>(edge.right)) * k;
    bottom = (bottom - static_cast<float>(edge.bottom)) * k;
    if (!borderless) {
      // The outer area starts at the paper's margins, so these are added back to reach the paper
      // edge. They are added after the scaling and so are not multiplied by k.
      const PaperMargins m = CLayoutManager::LookupMargins(e.marginKind, orientation);
      left += static_cast<float>(m.left);
      top += static_cast<float>(m.top);
      right += static_cast<float>(m.right);
      bottom += static_cast<float>(m.bottom);
    }
    width *= k;
    height *= k;
  }
  v.left = Convert(left, v.unit);
  v.top = Convert(top, v.unit);
  v.right = Convert(right, v.unit);
  v.bottom = Convert(bottom, v.unit);
  // Keeps a tiny selection from reading as zero: one dot at 360 per inch is about 0.003 inch,
  // which two decimals would show as 0.00, and the limit makes it 0.01.
  v.width = std::max(Convert(width, v.unit), 0.01f);
  v.height = std::max(Convert(height, v.unit), 0.01f);
  v.numbers = true;
  return v;
}

PositionInfoTexts FormatPositionInfo(const PositionInfoValues& v) {
  PositionInfoTexts t;
  if (!v.numbers) return t;
  const auto size = [&v](float x) {
    return v.unit == 2 ? Fixed(x, 2) : v.unit == 1 ? Fixed(x, 1) : Whole(x);
  };
  // Distances are coarser than sizes: 3.456 inches reads 3.5 as a distance but 3.46 as a size, and
  // millimetres lose their decimal.
  const auto distance = [&v](float x) { return v.unit == 2 ? Fixed(x, 1) : Whole(x); };
  t.size = size(v.width) + "\r\nx\r\n" + size(v.height);
  t.left = distance(v.left);
  t.top = distance(v.top);
  t.right = distance(v.right);
  t.bottom = distance(v.bottom);
  return t;
}

CPositionInfoArea::CPositionInfoArea(QWidget* parent) : QWidget(parent) {}

void CPositionInfoArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  CZUFEditorDoc* doc = GetActiveDocument();
  const PositionInfoValues values =
      ComputePositionInfo(doc ? doc->GetLayoutManager() : nullptr, doc, GetAppUnit());
  const PositionInfoTexts texts = FormatPositionInfo(values);
  p.setPen(QColor(kInk));
  p.setFont(font());
  // The square takes four ninths of the height, which leaves room for a line of half its side
  // above and below: at height 90 the side is 40, and the whole figure is 80 high.
  const int s = static_cast<int>(std::floor(static_cast<float>(height()) * 0.44444445f));
  const int l0 = (width() - s) / 2, t0 = (height() - s) / 2;
  const int r0 = l0 + s, b0 = t0 + s;
  const int cx = (l0 + r0) / 2, cy = (t0 + b0) / 2;
  p.drawRect(l0, t0, s, s);
  if (values.numbers) {
    QString size = QString::fromStdString(texts.size);
    size.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    p.drawText(QRect(l0, t0, s, s), Qt::AlignCenter, size);
  }
  // A dimension line from (x, y) by (dx, dy), arrow heads at both ends, a cross stroke at the
  // outer end.
  const auto line = [&p, s](int x, int y, int dx, int dy) {
    const int x2 = x + dx, y2 = y + dy;
    p.drawLine(x, y, x2, y2);
    // Each line is horizontal or vertical, so one of ux and uy is 0 and exchanging them gives the
    // crosswise direction. An upward line has uy = -1, and its outer head runs from the tip to
    // points 6 lower and 2 to either side.
    const int ux = dx == 0 ? 0 : (dx > 0 ? 1 : -1), uy = dy == 0 ? 0 : (dy > 0 ? 1 : -1);
    const auto head = [&p, ux, uy](int hx, int hy, int dir) {
      p.drawLine(hx, hy, hx - dir * ux * 6 + uy * 2, hy - dir * uy * 6 + ux * 2);
      p.drawLine(hx, hy, hx - dir * ux * 6 - uy * 2, hy - dir * uy * 6 - ux * 2);
    };
    // The reversed direction turns this head towards the square.
    head(x, y, -1);
    head(x2, y2, 1);
    const int half = s / 4;
    p.drawLine(x2 - uy * half, y2 - ux * half, x2 + uy * half, y2 + ux * half);
  };
  line(cx, t0, 0, -s / 2);
  line(cx, b0, 0, s / 2);
  line(l0, cy, -6 * s / 8, 0);
  line(r0, cy, 6 * s / 8, 0);
  if (!values.numbers) return;
  // Clipping is off, so a number wider than its small box is still drawn whole.
  const auto text = [&p](int l, int t, int r, int b, int align, const std::string& value) {
    p.drawText(QRect(l, t, r - l, b - t), align | Qt::TextSingleLine | Qt::TextDontClip,
               QString::fromStdString(value));
  };
  text(cx + 2, t0 - s / 2, r0, t0 - 4, Qt::AlignBottom | Qt::AlignLeft, texts.top);
  text(cx + 2, b0 + 4, r0, b0 + s / 2, Qt::AlignTop | Qt::AlignLeft, texts.bottom);
  text(l0 - 6 * s / 8, cy + 4, l0 - 2, b0, Qt::AlignTop | Qt::AlignRight, texts.left);
  text(r0 + 2, cy + 4, r0 + 6 * s / 8, b0, Qt::AlignTop | Qt::AlignLeft, texts.right);
}
