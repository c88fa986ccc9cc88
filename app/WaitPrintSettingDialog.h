#pragma once
// The wait box of the print command (template 150): made modeless over the view with
// CreateModeless while the layout is handed to the photo-printing application, and destroyed
// with the object after the hand-off. It only shows its localized text.
#include "dialogs/CDialog.h"

class CWaitPrintSettingDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 150;

  CWaitPrintSettingDialog();
  // Localized, then centred over its parent.
  BOOL OnInitDialog() override;
};
