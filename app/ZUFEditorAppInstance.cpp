#include "app/ZUFEditorAppInstance.h"

namespace {

CZUFEditorApp* g_app = nullptr;

}  // namespace

void SetZUFEditorApp(CZUFEditorApp* app) { g_app = app; }
CZUFEditorApp* GetZUFEditorApp() { return g_app; }

int GetAppUnit() {
  if (g_app) return g_app->GetUnit();
  static const int kDefault = CZUFEditorApp().GetUnit();
  return kDefault;
}
