/*
 * Keeps one global pointer that each settings read checks before using defaults.
 */
#include "app/ZUFEditorAppInstance.h"

namespace {

CZUFEditorApp* g_app = nullptr;

}  // namespace

void SetZUFEditorApp(CZUFEditorApp* app) { g_app = app; }
CZUFEditorApp* GetZUFEditorApp() { return g_app; }

const CZUFEditorApp& GetAppSettings() {
  if (g_app) return *g_app;
  // Built once, on the first call that finds none installed.
  static const CZUFEditorApp defaults;
  return defaults;
}

int GetAppUnit() { return GetAppSettings().GetUnit(); }
