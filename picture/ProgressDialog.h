#pragma once
// The small box that shows the progress of a long picture operation: one line of text and a bar
// from 0 to 100, no caption and no buttons (template 138). The operation that makes it updates
// and destroys it; it runs on the thread that the operation holds, so every position change
// repaints at once.
#include "dialogs/CDialog.h"

class CProgressDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 138;
  static constexpr int kTextId = 1501;
  static constexpr int kBarId = 1500;

  explicit CProgressDialog(QWidget* parent = nullptr);
  // Makes the box modeless; with a parent it is centred over the parent's client area and
  // shown (its size and stacking kept), without one it stays hidden. FALSE when it could not be
  // made.
  BOOL Create(Window* parent);
  void SetText(const std::string& text);
  // 0 to 100.
  void SetPos(int position);
  int GetPos() const;
  // Localized with the UI font; the bar's range 0 to 100 at 0.
  BOOL OnInitDialog() override;
};
