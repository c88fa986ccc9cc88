/*
 * Keeps the process-wide link in one atomic pointer, which setter and getter share.
 */
#include "app/MainFrameLink.h"

#include <atomic>

namespace {

std::atomic<MainFrameLink*> g_link{nullptr};

}  // namespace

void SetMainFrameLink(MainFrameLink* link) { g_link.store(link); }

MainFrameLink* GetMainFrameLink() { return g_link.load(); }
