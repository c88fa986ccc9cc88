#pragma once
// The about box (template 127), shown modally over the main window by the About command.
#include "dialogs/CDialog.h"

class CAboutDlg : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 127;

  explicit CAboutDlg(QWidget* parent = nullptr);
  BOOL OnInitDialog() override;
};
