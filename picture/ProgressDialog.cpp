/*
 * Runs a frameless, modeless progress box: Create sets up and may show it, then the caller drives
 * the line of text and the bar until it destroys the box.
 */
#include "picture/ProgressDialog.h"

#include <QProgressBar>

#include "foundation/FoundationServices.h"
#include "foundation/WindowGeometry.h"

CProgressDialog::CProgressDialog(QWidget* parent) : CDialog(kTemplateId, parent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

BOOL CProgressDialog::Create(Window* parent) {
  if (!CDialog::Create()) return FALSE;
  setModal(false);
  // Initialised before it is placed and shown, so the box first appears localized and with its bar
  // at 0.
  OnInitDialog();
  if (parent) {
    POINT at{0, 0};
    CalcCenterPosition(&at, this, parent);
    move(at.x, at.y);
    show();
  }
  return TRUE;
}

void CProgressDialog::SetText(const std::string& text) { SetDlgItemText(kTextId, text); }

void CProgressDialog::SetPos(int position) {
  if (auto* bar = GetDlgItemAs<QProgressBar>(kBarId)) {
    // QProgressBar ignores a value outside its range, so 101 leaves the bar where it was.
    bar->setValue(position);
    // The operation holds the event loop: show the change now.
    bar->repaint();
  }
}

int CProgressDialog::GetPos() const {
  const auto* bar = GetDlgItemAs<QProgressBar>(kBarId);
  return bar ? bar->value() : 0;
}

BOOL CProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  if (auto* bar = GetDlgItemAs<QProgressBar>(kBarId)) {
    bar->setRange(0, 100);
    bar->setValue(0);
  }
  return TRUE;
}
