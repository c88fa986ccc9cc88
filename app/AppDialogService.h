#pragma once
// The shell's dialogs in the running program: each call makes its dialog over parent and runs
// it modally.
#include "app/DialogService.h"

class AppDialogService : public DialogService {
 public:
  int RunNewWizard(QWidget* parent, int mode) override;
  int RunSelectSave(QWidget* parent, int mode) override;
  int RunHeaderInfo(QWidget* parent) override;
  int RunSetEnv(QWidget* parent) override;
  int RunSetGrid(QWidget* parent, GridDialogValues* values) override;
  int RunSetLine(QWidget* parent, int* points) override;
  int RunSetRollPaper(QWidget* parent, RollPaperDialogValues* values) override;
};
