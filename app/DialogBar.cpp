/*
 * Shows a template dialog as a child of a floating frame and passes its button clicks and keys on.
 * CreateBar comes first, since the frame's size and caption are set through m_pFrame, which is
 * null until then. Clicks and keys find their targets through GetMainFrameLink at the time of the
 * event and stay unhandled when there is none.
 */
#include "app/DialogBar.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "app/EditorCommands.h"
#include "app/MainFrameLink.h"
#include "foundation/FoundationServices.h"
#include "Script/LocalizeScript.h"

CDialogBar::CDialogBar(int templateId) : CDialog(templateId, nullptr) {
  // Qt::Widget takes away the dialog's own window type, so the bar can sit inside the frame.
  setWindowFlags(Qt::Widget);
}

CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::CreateBar(QWidget* mainWindow) {
  if (!Create()) return FALSE;
  auto* frame = new CMiniDockFrameWndEx(mainWindow);
  frame->SetBar(this, this);
  m_pFrame = frame;
  return TRUE;
}

void CDialogBar::SetBarSize(int width, int height) {
  // A hidden frame hears of its new size only when shown, so the bar is sized at once too.
  if (m_pFrame) m_pFrame->resize(width, height);
  resize(width, height);
}

void CDialogBar::SetFrameCaptionFromLocalization() {
  CLocalizeScript script(GetLocalizeFilePath());
  LocalizeDialogInfo info;
  std::string caption;
  // Without an entry for the template or a text for its caption, both titles stay as they were.
  if (script.GetDialogInfo(GetTemplateId(), &info) && script.GetCaption(info.captionId, &caption)) {
    SetWindowText(caption);
    if (m_pFrame) m_pFrame->setWindowTitle(QString::fromStdString(caption));
  }
}

BOOL CDialogBar::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return FALSE;
  MainFrameLink* link = GetMainFrameLink();
  EditorCommands* commands = link ? link->GetCommands() : nullptr;
  if (!commands) return FALSE;
  commands->Execute(static_cast<UINT>(id));
  return TRUE;
}

bool CDialogBar::FrameIsMinOrMax() const {
  const QWidget* w = m_pFrame ? static_cast<const QWidget*>(m_pFrame.data()) : this;
  return w->isMinimized() || w->isMaximized();
}

void CDialogBar::PassKeyToView(QKeyEvent* event) {
  MainFrameLink* link = GetMainFrameLink();
  QWidget* view = link ? dynamic_cast<QWidget*>(link->GetActiveViewWindow()) : nullptr;
  if (!view) {
    event->ignore();
    return;
  }
  if (QWidget* main = link->GetMainWindow()) main->activateWindow();
  // The posted event is delivered later and deleted by Qt, so it must be a heap copy; the original
  // belongs to the caller.
  QCoreApplication::postEvent(view, event->clone());
  event->accept();
}

void CDialogBar::keyPressEvent(QKeyEvent* event) { PassKeyToView(event); }
void CDialogBar::keyReleaseEvent(QKeyEvent* event) { PassKeyToView(event); }
