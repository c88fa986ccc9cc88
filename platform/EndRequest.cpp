/*
 * Keeps one process-wide flag, raised until cleared; relaxed ordering is enough because the flag
 * carries no other data with it.
 */
#include "platform/EndRequest.h"

#include <atomic>

namespace endrequest {

namespace {

std::atomic<bool> g_raised{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void Raise() noexcept { g_raised.store(true, std::memory_order_relaxed); }
bool Raised() noexcept { return g_raised.load(std::memory_order_relaxed); }
void Clear() noexcept { g_raised.store(false, std::memory_order_relaxed); }

}  // namespace endrequest
