#pragma once
// A window as the lower modules see it: something messages are sent to. The shell's widgets
// implement it; tests use a window that records what it receives.
#include "platform/types.h"

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window() = default;

  // Delivered synchronously, on the caller's thread; the receiver's answer.
  virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
