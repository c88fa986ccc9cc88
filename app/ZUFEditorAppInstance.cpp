#include "app/ZUFEditorAppInstance.h"

#include <atomic>

namespace {
std::atomic<CZUFEditorApp*> g_app{nullptr};
}

void SetZUFEditorApp(CZUFEditorApp* app) { g_app.store(app); }

CZUFEditorApp* GetZUFEditorApp() { return g_app.load(); }
