#pragma once
// The program's one application object, as the dialogs and editors reach its settings. The
// shell installs it at start-up; tests install one of their own. Without one installed the
// editors keep nothing between runs and place their windows by default.
class CZUFEditorApp;

// The process-wide object (not owned); null clears it.
void SetZUFEditorApp(CZUFEditorApp* app);
CZUFEditorApp* GetZUFEditorApp();
