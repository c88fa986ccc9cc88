/*
 * Paints a button from up to three pictures, choosing one by its state at each repaint.
 */
#include "app/BitmapButton.h"

#include <QPainter>

CBitmapButton::CBitmapButton(QPixmap up, QPixmap down, QPixmap disabled, QWidget* parent)
    : QAbstractButton(parent), m_up(std::move(up)), m_down(std::move(down)), m_disabled(std::move(disabled)) {
  setFocusPolicy(Qt::NoFocus);
}

const QPixmap& CBitmapButton::ShownPicture() const {
  // Disabled is tested before pressed; a state without its own picture falls through to the up
  // picture, which may be null too.
  if (!isEnabled() && !m_disabled.isNull()) return m_disabled;
  if (isDown() && !m_down.isNull()) return m_down;
  return m_up;
}

void CBitmapButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  const QPixmap& picture = ShownPicture();
  if (!picture.isNull()) p.drawPixmap(0, 0, picture);
}
