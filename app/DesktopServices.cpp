/*
 * Keeps one process-wide pointer to the installed services and answers each question through it,
 * or with a fixed default while it is null.
 */
#include "app/DesktopServices.h"

#include <atomic>

namespace {
std::atomic<DesktopServices*> g_services{nullptr};
}

void SetDesktopServices(DesktopServices* services) { g_services.store(services); }

DesktopServices* GetDesktopServices() { return g_services.load(); }

int GetSmallCaptionHeight() {
  // One load into a local, so a clear between the test and the call cannot make it null.
  DesktopServices* s = g_services.load();
  return s ? s->GetSmallCaptionHeight() : 0;
}

int GetSizingFrameHeight() {
  DesktopServices* s = g_services.load();
  return s ? s->GetSizingFrameHeight() : 0;
}

void MessageBeep(UINT type) {
  if (DesktopServices* s = g_services.load()) s->MessageBeep(type);
}

InputState GetLiveInputState() {
  DesktopServices* s = g_services.load();
  return s ? s->GetLiveInputState() : InputState{};
}
