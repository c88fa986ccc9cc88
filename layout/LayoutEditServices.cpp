/*
 * Holds the program-wide pointer to the edit services: not owned, null until set.
 */
#include <atomic>

#include "layout/LayoutServices.h"

namespace {
std::atomic<LayoutEditServices*> g_editServices{nullptr};
}

void SetLayoutEditServices(LayoutEditServices* services) { g_editServices.store(services); }

LayoutEditServices* GetLayoutEditServices() { return g_editServices.load(); }
