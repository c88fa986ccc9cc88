/*
 * Holds the one process-wide services pointer and forwards questions to it, with an empty answer
 * while none is installed.
 */
#include "foundation/FoundationServices.h"

#include <atomic>

namespace {
std::atomic<FoundationServices*> g_services{nullptr};
}

void SetFoundationServices(FoundationServices* services) { g_services.store(services); }

FoundationServices* GetFoundationServices() { return g_services.load(); }

std::string GetLocalizeFilePath() {
  // Loaded once, so the pointer tested is the one called even if another thread replaces it in
  // between. The object must still outlive the call.
  FoundationServices* services = g_services.load();
  return services ? services->GetLocalizeFilePath() : std::string();
}

HFONT GetUIFont() {
  FoundationServices* services = g_services.load();
  return services ? services->GetUIFont() : nullptr;
}
