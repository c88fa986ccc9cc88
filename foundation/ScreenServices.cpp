/*
 * Keeps the installed screen services in one atomic pointer that threads can swap and read.
 */
#include "foundation/ScreenServices.h"

#include <atomic>

namespace {
std::atomic<ScreenServices*> g_services{nullptr};
}

void SetScreenServices(ScreenServices* services) { g_services.store(services); }

ScreenServices* GetScreenServices() { return g_services.load(); }
