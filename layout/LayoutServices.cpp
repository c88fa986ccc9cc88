/*
 * Holds the one process-wide pointer to the shell's services and forwards the layout model's
 * questions to it. Each wrapper loads the pointer and answers FALSE or null when none is
 * installed, while messages fall back to the program's own box.
 */
#include "layout/LayoutServices.h"

#include <atomic>

#include "foundation/LocalizedMessage.h"

namespace {
std::atomic<LayoutServices*> g_services{nullptr};
}

void SetLayoutServices(LayoutServices* services) { g_services.store(services); }

LayoutServices* GetLayoutServices() { return g_services.load(); }

BOOL IsDSCDocument() {
  // Loaded once into a local, so the null test and the call use the same pointer even if
  // SetLayoutServices runs in between.
  LayoutServices* services = g_services.load();
  return services && services->IsDSCFrame() ? TRUE : FALSE;
}

CLayoutManager* GetActiveLayoutManager() {
  LayoutServices* services = g_services.load();
  return services ? services->GetLayoutManager() : nullptr;
}

BOOL HasLayoutMainWindow() {
  LayoutServices* services = g_services.load();
  return services && services->HasMainWindow() ? TRUE : FALSE;
}

Window* GetLayoutActiveView() {
  LayoutServices* services = g_services.load();
  return services ? services->GetActiveView() : nullptr;
}

void ShowLayoutMessage(int textId, UINT boxFlags) {
  LayoutServices* services = g_services.load();
  if (services)
    services->ShowLocalizedMessage(textId, boxFlags);
  else
    ShowLocalizedMessage(textId, boxFlags);
}

void ShowLayoutMessage(int textId, UINT boxFlags, const std::vector<FormatArg>& args) {
  LayoutServices* services = g_services.load();
  if (services)
    services->ShowFormattedMessage(textId, args, boxFlags);
  else
    LocalizedMessageBox(textId, boxFlags, &args);
}
