/*
 * Measures the longest entry of a combo box against the room its style leaves for text and
 * enlarges the box by the shortfall. The box takes the space up to the right limit first, then
 * moves left into what a visible neighbour can spare. If that is still too little, it keeps the
 * width it could get.
 */
#include "dialogs/DriveBoxWidth.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// The room the style gives the text inside the box, as it draws it.
int TextRoom(const QComboBox* box) {
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = box->isEditable();
  option.frame = box->hasFrame();
  return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
}

}  // namespace

void WidenToShowEveryEntry(QComboBox* box, const QWidget* rightEdge, QWidget* leftNeighbour) {
  if (!box || box->count() == 0) return;
  const QFontMetrics metrics = box->fontMetrics();
  int text = 0;
  for (int i = 0; i < box->count(); ++i) text = std::max(text, metrics.horizontalAdvance(box->itemText(i)));
  // With a box 100 wide, text room 70 and a longest entry of 90, the shortfall is 90 + 1 - 70 = 21
  // and wanted is 121.
  const int wanted = box->width() + std::max(0, text + 1 - TextRoom(box));
  if (QAbstractItemView* view = box->view()) view->setMinimumWidth(wanted);
  if (wanted <= box->width()) return;
  const int right = std::max(box->geometry().right(), rightEdge ? rightEdge->geometry().right() : box->geometry().right());
  int left = std::min(box->x(), right + 1 - wanted);
  if (leftNeighbour && leftNeighbour->isVisibleTo(leftNeighbour->parentWidget())) {
    // The gap the template keeps between the two, at least the style's spacing.
    const int gap = std::max(box->x() - (leftNeighbour->geometry().right() + 1),
                             box->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, box));
    const int neighbourEnd = leftNeighbour->x() + std::min(leftNeighbour->width(), leftNeighbour->sizeHint().width());
    // The neighbour keeps its size hint, or its present width if smaller, plus the gap; the inner
    // min stops the box from moving right.
    left = std::max(left, std::min(box->x(), neighbourEnd + gap));
    if (left < box->x()) leftNeighbour->resize(left - gap - leftNeighbour->x(), leftNeighbour->height());
  } else {
    left = box->x();
  }
  box->setGeometry(left, box->y(), std::min(wanted, right + 1 - left), box->height());
}
