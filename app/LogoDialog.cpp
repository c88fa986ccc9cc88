#include "app/LogoDialog.h"

#include <atomic>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "dialogs/ImagePainting.h"
#include "foundation/FoundationServices.h"

namespace {
std::atomic<bool> g_closedOnDeactivation{false};
}

CLogoDialog::CLogoDialog(QWidget* parent) : CDialog(kTemplateId, parent), m_timer(new QTimer(this)) {
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &CLogoDialog::OnTimer);
}

CLogoDialog::~CLogoDialog() = default;

BOOL CLogoDialog::ClosedOnDeactivation() { return g_closedOnDeactivation.load() ? TRUE : FALSE; }

int CLogoDialog::DoModal() {
  const int result = CDialog::DoModal();
  m_timer->stop();
  m_image.Release();
  return result;
}

BOOL CLogoDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // A window of its own kind gets its own task-bar entry; the logo has no frame.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  m_image.LoadBitmapResource(kBitmapId, devicePixelRatioF());
  Localize(GetUIFont());
  CenterWindow();
  m_timer->start(kTimerInterval);
  return TRUE;
}

void CLogoDialog::setVisible(bool visible) {
  m_hiding = !visible;
  CDialog::setVisible(visible);
}

void CLogoDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawImage(&painter, &m_image, 0, 0);
}

void CLogoDialog::mousePressEvent(QMouseEvent* event) {
  CDialog::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) EndDialog(IDOK);
}

void CLogoDialog::OnTimer() {
  m_timer->stop();
  EndDialog(IDOK);
}

void CLogoDialog::changeEvent(QEvent* event) {
  CDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Only a logo still on the screen is deactivated; hiding it at its end (whatever ended it)
  // moves the activation too.
  if (isActiveWindow() || !isVisible() || m_hiding) return;
  if (g_closedOnDeactivation.exchange(true)) return;
  EndDialog(IDOK);
}
