/*
 * Shows frame files as rows the list paints itself. AddRow stores a plain pointer to the caller's
 * record in the item; the list never frees it, so the record must outlive the row. The delegate
 * asks DrawRow for a finished picture of each row, which takes its texts and image index from that
 * record and its thumbnail from the image list. SortItems moves whole items, so text and record
 * stay together. Mouse presses are checked with ItemFromScreenPoint before the base class sees
 * them.
 */
#include "dialogs/LayoutList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "Script/LocalizeScript.h"
#include "dialogs/DialogPainting.h"
#include "dialogs/LayoutFileInfo.h"
#include "dialogs/LayoutImageList.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/FoundationServices.h"
#include "platform/Codepage.h"
#include "platform/gdi/Font.h"

namespace {

std::string Caption(int id) {
  std::string text;
  CLocalizeScript script;
  // A caption that cannot be read becomes empty, and its line then starts with " : ".
  if (!script.GetCaption(id, &text)) text.clear();
  return text;
}

// The CP932 form with ASCII letters folded, the key the titles are compared by.
std::string TitleKey(const char* title) {
  std::string bytes;
  if (!cp932::FromUtf8(title, &bytes)) bytes = title;
  for (char& c : bytes)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return bytes;
}

// The text, or as many whole words as fit followed by an ellipsis; a first word too long for
// the width is cut inside.
QString WordEllipsis(const QFontMetrics& metrics, const QString& text, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const QString ellipsis = QStringLiteral("...");
  int cut = text.size();
  // Cuts at the last space, then at the one before it: "Title : a long name" is tried as "Title :
  // a long...", then "Title : a...", until one fits.
  while ((cut = text.lastIndexOf(QLatin1Char(' '), cut - 1)) > 0) {
    const QString head = text.left(cut) + ellipsis;
    if (metrics.horizontalAdvance(head) <= width) return head;
  }
  return metrics.elidedText(text, Qt::ElideRight, width);
}

QFont UIFont(const QWidget* w) {
  if (HFONT font = GetUIFont()) return FontFromLogFont(font->Log());
  return w->font();
}

}  // namespace

// Every row is the list's own picture of it, 64 pixels high.
class CLayoutList::RowDelegate : public QStyledItemDelegate {
 public:
  explicit RowDelegate(CLayoutList* list) : QStyledItemDelegate(list), m_list(list) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(m_list->viewport()->width(), kRowHeight);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The whole row is drawn into a picture first and then copied. Its selected state comes from
    // the item, not from the option.
    painter->drawImage(option.rect.topLeft(), m_list->DrawRow(index.row(), option.rect.width()));
  }

 private:
  CLayoutList* m_list;
};

CLayoutList::CLayoutList(QWidget* parent) : QListWidget(parent) {
  m_labels[0] = Caption(kFileNameLabelId);
  m_labels[1] = Caption(kTitleLabelId);
  m_labels[2] = Caption(kPaperLabelId);
  // The list is the delegate's parent and so deletes it.
  setItemDelegate(new RowDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette p = viewport()->palette();
  p.setColor(QPalette::Base, ToQColor(kRowColour));
  viewport()->setPalette(p);
}

void CLayoutList::SetImageList(const CLayoutImageList* images) {
  m_pImageList = images;
  viewport()->update();
}

int CLayoutList::AddRow(const std::string& path, LayoutFileInfo* record) {
  auto* it = new QListWidgetItem(QString::fromStdString(path));
  // Stored as void* and read back as void* in GetRecord; the two types must stay the same or the
  // value comes back null.
  it->setData(kRecordRole, QVariant::fromValue(static_cast<void*>(record)));
  it->setSizeHint(QSize(0, kRowHeight));
  addItem(it);
  return count() - 1;
}

LayoutFileInfo* CLayoutList::GetRecord(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? static_cast<LayoutFileInfo*>(it->data(kRecordRole).value<void*>()) : nullptr;
}

std::string CLayoutList::GetRowText(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? it->text().toStdString() : std::string();
}

BOOL CLayoutList::SortItems(int key, BOOL ascending) {
  if (key != 0 && key != 1) return FALSE;
  // Negative when a comes before b in the order asked for.
  auto compare = [key, ascending](const LayoutFileInfo* a, const LayoutFileInfo* b) {
    int c = 0;
    if (key == 0) {
      const std::string ka = TitleKey(a->title);
      const std::string kb = TitleKey(b->title);
      c = ka < kb ? -1 : ka > kb ? 1 : 0;
    } else {
      // An unknown paper has INT_MAX, so it comes after all listed papers in ascending order and
      // before them in descending order.
      c = a->paperOrder < b->paperOrder ? -1 : a->paperOrder > b->paperOrder ? 1 : 0;
    }
    // Negation leaves 0 as it is, so equal rows keep their order in a descending sort too.
    return ascending ? c : -c;
  };
  const int n = count();
  const int current = currentRow();
  // The item is remembered, not its row number, since the moves below change the numbers.
  QListWidgetItem* selected = current >= 0 ? item(current) : nullptr;
  for (int i = 0; i + 1 < n; ++i) {
    const LayoutFileInfo* best = GetRecord(i);
    if (!best) continue;
    int at = i;
    for (int j = i + 1; j < n; ++j) {
      const LayoutFileInfo* r = GetRecord(j);
      // Strictly less, so the first of several equal rows is taken.
      if (r && compare(r, best) < 0) {
        best = r;
        at = j;
      }
    }
    // The row is taken out and put in at i, and the rows between shift down by one; a swap could
    // carry a row past its equals. Paper orders 3, 1, 2, 1 become 1, 3, 2, 1, then 1, 1, 3, 2,
    // then 1, 1, 2, 3.
    if (at != i) insertItem(i, takeItem(at));
  }
  if (selected) setCurrentItem(selected);
  return TRUE;
}

int CLayoutList::ItemFromScreenPoint(POINT screen) const {
  const QPoint p = viewport()->mapFromGlobal(QPoint(screen.x, screen.y));
  if (p.x() < 0 || p.x() >= viewport()->width() || p.y() < 0) return -1;
  const QModelIndex top = indexAt(QPoint(0, 0));
  // An empty list has no row at the top.
  if (!top.isValid()) return -1;
  const int height = viewport()->height();
  int y = visualRect(top).top();
  // Steps down from the top visible row, 64 pixels at a time. With row 5 at y = 0, a point at y =
  // 130 passes rows 5 (0 to 63) and 6 (64 to 127) and falls on row 7.
  for (int row = top.row(); row < count() && y < height; ++row) {
    const int bottom = y + kRowHeight;
    if (p.y() >= y && p.y() < bottom) return row;
    y = bottom;
  }
  return -1;
}

bool CLayoutList::OnRow(const QPoint& viewportPoint) const {
  const QPoint screen = viewport()->mapToGlobal(viewportPoint);
  return ItemFromScreenPoint(POINT{screen.x(), screen.y()}) >= 0;
}

QImage CLayoutList::DrawRow(int row, int width) const {
  // A QImage of width 0 would be null and could not be painted on.
  if (width <= 0) width = 1;
  QImage canvas(width, kRowHeight, QImage::Format_RGB32);
  const LayoutFileInfo* record = GetRecord(row);
  const QListWidgetItem* it = item(row);
  const bool selected = it && it->isSelected();
  canvas.fill(ToQColor(selected ? kSelectedColour : kRowColour));
  QPainter painter(&canvas);
  if (record && m_pImageList && record->image >= 0) {
    const QImage thumbnail = m_pImageList->GetTransparent(record->image);
    if (!thumbnail.isNull()) painter.drawImage(0, 0, thumbnail);
  }
  painter.setFont(UIFont(this));
  painter.setPen(selected ? Qt::white : Qt::black);
  const QFontMetrics metrics(painter.font());
  const char* values[3] = {"", "", ""};
  if (record) {
    values[0] = record->fileName;
    values[1] = record->title;
    values[2] = record->paperName;
  }
  for (int line = 0; line < 3; ++line) {
    // The text starts 4 pixels right of the 60-pixel thumbnail. The lines begin at 2, 22 and 42
    // and end at 62, inside the 64-pixel row; a width of 300 leaves 234 for the text.
    const QRect box(64, 2 + 20 * line, width - 2 - 64, 20);
    if (box.width() <= 0) break;
    const QString text = QString::fromStdString(m_labels[line] + " : " + values[line]);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     WordEllipsis(metrics, text, box.width()));
  }
  return canvas;
}

void CLayoutList::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  int bottom = 0;
  for (int row = 0; row < count(); ++row) {
    const QRect r = visualItemRect(item(row));
    // QRect::bottom() is the last pixel inside, so a row from 0 to 63 needs the + 1 to give 64.
    // Two rows in a viewport 300 high leave 128 to 299 to fill.
    if (r.bottom() + 1 > bottom) bottom = r.bottom() + 1;
    if (r.top() >= viewport()->height()) break;
  }
  if (bottom < viewport()->height()) {
    QPainter painter(viewport());
    painter.fillRect(0, bottom, viewport()->width(), viewport()->height() - bottom,
                     ToQColor(kRowColour));
  }
}

void CLayoutList::mousePressEvent(QMouseEvent* event) {
  // A left press below the last row is dropped here, so the selection stays as it was; other
  // buttons go through.
  if (event->button() == Qt::LeftButton && !OnRow(event->position().toPoint())) return;
  QListWidget::mousePressEvent(event);
}

void CLayoutList::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !OnRow(event->position().toPoint())) return;
  QListWidget::mouseDoubleClickEvent(event);
}

void CLayoutList::wheelEvent(QWheelEvent* event) {
  const int before = verticalScrollBar()->value();
  QListWidget::wheelEvent(event);
  // A wheel turn at either end of the list moves nothing and needs no repaint.
  if (verticalScrollBar()->value() != before) viewport()->update();
}

void CLayoutList::scrollContentsBy(int dx, int dy) {
  QListWidget::scrollContentsBy(dx, dy);
  // A row drawn in part before the scroll is drawn whole again.
  viewport()->update();
}
