#pragma once
// One control of a dialog as a platform window: its id, its place in the dialog, its text and
// font. The dialog owns both the widget (as its Qt child) and this object.
#include <string>

#include <QWidget>

#include "dialogs/DialogTemplate.h"
#include "platform/Window.h"

class CDialog;

class DialogControl : public Window {
 public:
  DialogControl(CDialog* dialog, const ControlTemplate& t, QWidget* widget);

  int GetDlgCtrlID() const override { return m_id; }
  Window* GetParent() const override;
  RECT GetWindowRect() const override;
  RECT GetClientRect() const override;
  POINT GetClientOrigin() const override;
  void MoveWindow(int x, int y, int width, int height) override;
  std::string GetWindowText() const override;
  void SetWindowText(const std::string& text) override;
  void SetFont(const LOGFONT* font, bool redraw) override;
  LRESULT SendMessage(UINT, WPARAM, LPARAM) override { return 0; }

  QWidget* Widget() const { return m_widget; }
  ControlKind Kind() const { return m_kind; }
  unsigned Flags() const { return m_flags; }

 private:
  CDialog* m_dialog;
  int m_id;
  ControlKind m_kind;
  unsigned m_flags;
  QWidget* m_widget;
  // The text as set, '&' marks included; a label shows them as its key only when it has a
  // control to hand the focus to, else it shows the text without them.
  std::string m_text;
};

// A text without its mnemonic marks: "&&" is one '&', any other '&' is dropped.
std::string StripMnemonics(const std::string& text);
