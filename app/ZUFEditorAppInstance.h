#pragma once
// The running application object. The start-up installs it once it is made; dialogs and views
// that read a setting at construction (the display unit, ...) find it here.
#include "app/ZUFEditorApp.h"

// The process-wide application (not owned); null clears it.
void SetZUFEditorApp(CZUFEditorApp* app);
CZUFEditorApp* GetZUFEditorApp();

// The installed application's display unit ("Unit"), or the unit of an application with every
// setting at its default when none is installed.
int GetAppUnit();
