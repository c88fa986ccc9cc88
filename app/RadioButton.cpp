/*
 * Draws a picture button whose checked look comes from a flag that its manager sets. A click
 * changes nothing here by itself: it goes to the manager, which sets the flags of the old and new
 * buttons and asks both to redraw. Without a manager a click leaves the flag as it was.
 */
#include "app/RadioButton.h"

#include <QPainter>
#include <QPalette>

#include "app/RadioButtonManager.h"

CRadioButton::CRadioButton(UINT id, const QPixmap* normal, const QPixmap* checked,
                           const QPixmap* third)
    : m_nID(id), m_pNormal(normal), m_pChecked(checked), m_pThird(third) {
  const QPalette palette;
  m_crFace = palette.color(QPalette::Button);
  m_crHighlight = palette.color(QPalette::Light);
  m_crShadow = palette.color(QPalette::Mid);
  m_crDarkShadow = palette.color(QPalette::Shadow);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

CRadioButton::~CRadioButton() {
  // Leaves the group so that the manager keeps no pointer to a dead button. The FALSE matters,
  // since the button is already being destroyed.
  if (m_pManager) m_pManager->Remove(this, FALSE);
}

void CRadioButton::OnClicked() {
  if (m_pManager) m_pManager->SelectButton(this, TRUE);
}

bool CRadioButton::LooksSunken() const {
  if (isDown()) return true;
  // Being held down is tested first, so a disabled button looks raised even when it is checked.
  if (!isEnabled()) return false;
  return m_bChecked != FALSE;
}

const QPixmap* CRadioButton::ChosenPicture() const {
  const QPixmap* chosen;
  if (isDown())
    chosen = m_bChecked ? m_pChecked : m_pNormal;
  else if (!isEnabled())
    chosen = m_pThird;
  else if (m_bChecked)
    chosen = m_pChecked;
  else
    chosen = m_pNormal;
  // Catches a missing or empty picture in each state; if the normal one is unusable too, nothing
  // is drawn.
  if (!chosen || chosen->isNull()) chosen = m_pNormal;
  return chosen && !chosen->isNull() ? chosen : nullptr;
}

void CRadioButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect item = rect();
  p.fillRect(item, m_crFace);
  // The source part in the picture's own pixels: it may be made for the screen.
  if (const QPixmap* picture = ChosenPicture()) {
    const qreal ratio = picture->devicePixelRatio();
    // The source is given in the pixmap's real pixels: a 24-pixel item at ratio 2 reads 48. The
    // target starts 2 pixels in at full item size, so its last 2 pixels fall outside the widget.
    p.drawPixmap(QRectF(2, 2, item.width(), item.height()), *picture,
                 QRectF(0, 0, item.width() * ratio, item.height() * ratio));
  }
  // A two-pixel frame just inside the item.
  const QRect r = item.adjusted(2, 2, -2, -2);
  const bool sunken = LooksSunken();
  const QColor outerTL = sunken ? m_crDarkShadow : m_crHighlight;
  const QColor innerTL = sunken ? m_crShadow : m_crFace;
  const QColor innerBR = sunken ? m_crHighlight : m_crDarkShadow;
  const QColor outerBR = sunken ? m_crFace : m_crShadow;
  // The bottom and right strokes come last, so they own the top-right and bottom-left corners.
  const auto edge = [&p](QRect box, QColor tl, QColor br) {
    p.fillRect(box.left(), box.top(), box.width(), 1, tl);
    p.fillRect(box.left(), box.top(), 1, box.height(), tl);
    p.fillRect(box.left(), box.bottom(), box.width(), 1, br);
    p.fillRect(box.right(), box.top(), 1, box.height(), br);
  };
  edge(r, outerTL, outerBR);
  edge(r.adjusted(1, 1, -1, -1), innerTL, innerBR);
}
