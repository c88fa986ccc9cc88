#pragma once
// What the tool box and the mode bar share: a dialog of a template shown inside its floating
// frame (never docked), whose buttons run the commands of their ids through the main window's
// command routing, whose keys go to the active view, and whose controls' texts are their tool
// tips. Esc and Enter do not close it.
#include <QPointer>

#include "app/MiniDockFrameWndEx.h"
#include "dialogs/CDialog.h"

class CDialogBar : public CDialog {
  Q_OBJECT

 public:
  explicit CDialogBar(int templateId);
  ~CDialogBar() override;

  // Makes the floating frame over mainWindow (null allowed) with the bar inside and the
  // template's controls; FALSE when the controls cannot be made. The frame owns the bar.
  BOOL CreateBar(QWidget* mainWindow);
  CMiniDockFrameWndEx* GetDockingFrame() const { return m_pFrame; }
  // The bar's size within its frame (both change together).
  void SetBarSize(int width, int height);
  // Caption of the template's entry in the localization file, on the floating frame.
  void SetFrameCaptionFromLocalization();

  // A button's command goes to the main window's routing.
  BOOL OnCommand(int id, int code) override;
  void reject() override {}
  void accept() override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // True while the floating frame is minimized or maximized: its place is then not stored.
  bool FrameIsMinOrMax() const;

 private:
  void PassKeyToView(QKeyEvent* event);

  QPointer<CMiniDockFrameWndEx> m_pFrame;
};
