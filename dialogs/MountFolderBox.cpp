#include "dialogs/MountFolderBox.h"

#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

const QChar kEllipsis(0x2026);

}  // namespace

QString MountFolderBox::ShortenKeepingLastName(const QString& folder, const QFontMetrics& metrics,
                                               int room) {
  if (metrics.horizontalAdvance(folder) <= room) return folder;
  QString path = folder;
  const bool slash = path.size() > 1 && path.endsWith(QLatin1Char('/'));
  if (slash) path.chop(1);
  const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
  const QString last = (cut >= 0 ? path.mid(cut) : path) + (slash ? QStringLiteral("/") : QString());
  const QString head = cut > 0 ? path.left(cut) : QString();
  for (qsizetype n = head.size(); n > 0; --n) {
    // A character of two halves is kept or left out whole.
    if (head.at(n - 1).isHighSurrogate()) continue;
    const QString shown = head.left(n) + kEllipsis + last;
    if (metrics.horizontalAdvance(shown) <= room) return shown;
  }
  return metrics.elidedText(kEllipsis + last, Qt::ElideRight, room);
}

int MountFolderBox::TextRoom() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
}

QString MountFolderBox::ShownText() const {
  // As the box is widened for its entries: one pixel of the room is kept free.
  return ShortenKeepingLastName(currentText(), fontMetrics(), TextRoom() - 1);
}

void MountFolderBox::paintEvent(QPaintEvent*) {
  // As the toolkit's box draws itself, with the current entry as ShownText gives it.
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (currentIndex() < 0 && !placeholderText().isEmpty()) {
    option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    option.currentText = placeholderText();
  } else {
    option.currentText = ShownText();
  }
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
