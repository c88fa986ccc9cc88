#pragma once
// The dialogs of the wizards, settings and export side that the shell opens, one call each,
// with the dialog's modal result (IDOK, IDCANCEL, ...) and its values. The dialogs themselves
// install the implementation at start-up; tests install a recording fake. Without one installed
// every call answers IDCANCEL and leaves its values as they were.
//
// A dialog that reads and writes the document or the settings itself (the wizard, the save
// chooser, the header and the environment dialogs) takes no values here.
#include "platform/Types.h"

class QWidget;

// The grid: shown, snapped to, and the cell size in printer dots (360 per inch).
struct GridDialogValues {
  BOOL showGrid = FALSE;
  BOOL snapGrid = FALSE;
  int width = 0;
  int height = 0;
};

// The roll-paper length in printer dots: the range the layout allows (the dialog raises the
// minimum to at least 500 and lowers the maximum to at most 15840) and the length shown first;
// after IDOK the length chosen.
struct RollPaperDialogValues {
  int minLength = 0;
  int maxLength = 0;
  int length = 0;
};

class DialogService {
 public:
  virtual ~DialogService() = default;

  // The new-layout wizard with an empty caption and start page 0, in mode (enumWizardMode).
  // The pages do the work on Finish; callers do not use the result.
  virtual int RunNewWizard(QWidget* parent, int mode) = 0;
  // The save-format chooser: mode 0 for Save and Save As, 1 for the question before a changed
  // document is closed. IDOK when a save was carried out, IDCANCEL, or IDNO (mode 1 only).
  virtual int RunSelectSave(QWidget* parent, int mode) = 0;
  // The layout information (header) dialog: the layout's author, title and comment, written
  // into the active document on IDOK. Opened by its command and by the save checks when the
  // title is empty.
  virtual int RunHeaderInfo(QWidget* parent) = 0;
  // The environment dialog; it stores the settings and the frame template's picture itself.
  virtual int RunSetEnv(QWidget* parent) = 0;
  // The grid dialog; on IDOK values holds what the user set.
  virtual int RunSetGrid(QWidget* parent, GridDialogValues* values) = 0;
  // The line-width dialog with a width in points; on IDOK points holds the chosen width.
  virtual int RunSetLine(QWidget* parent, int* points) = 0;
  // The roll-paper dialog; on IDOK values->length holds the chosen length.
  virtual int RunSetRollPaper(QWidget* parent, RollPaperDialogValues* values) = 0;
};

// The process-wide service (not owned); null clears it.
void SetDialogService(DialogService* service);
DialogService* GetDialogService();

// The installed service, or the desktop-less one that cancels every dialog.
DialogService& Dialogs();
