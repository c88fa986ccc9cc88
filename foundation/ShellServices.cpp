/*
 * Holds the installed shell in one atomic pointer and forwards questions to it, loading the
 * pointer once per question so the null test and the call agree.
 */
#include "foundation/ShellServices.h"

#include <atomic>

namespace {
std::atomic<ShellServices*> g_services{nullptr};
}

void SetShellServices(ShellServices* services) { g_services.store(services); }

ShellServices* GetShellServices() { return g_services.load(); }

std::string GetLocalizeFilePath() {
  ShellServices* services = g_services.load();
  return services ? services->GetLocalizeFilePath() : std::string();
}

HFONT GetUIFont() {
  ShellServices* services = g_services.load();
  return services ? services->GetUIFont() : nullptr;
}
