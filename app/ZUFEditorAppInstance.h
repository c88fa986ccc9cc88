#pragma once
// The program's one application object, as the dialogs and editors reach its settings. The
// shell installs it at start-up; tests install one of their own. Without one installed the
// editors keep nothing between runs, place their windows by default and show the default unit.
#include "app/ZUFEditorApp.h"

// The process-wide application (not owned); null clears it.
void SetZUFEditorApp(CZUFEditorApp* app);
CZUFEditorApp* GetZUFEditorApp();

// The installed application, or one with every setting at its default when none is installed
// (for reading settings; its setters change nothing that is kept).
const CZUFEditorApp& GetAppSettings();

// The installed application's display unit ("Unit"), or the unit of an application with every
// setting at its default when none is installed.
int GetAppUnit();
