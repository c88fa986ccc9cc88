#pragma once
// A window as the lower modules see it: something messages are sent to and, for dialogs and
// their controls, a place in a window tree with an id, a rectangle, a text and a font. The
// shell's widgets implement it; tests use windows that record what they receive.
//
// A window that only receives messages keeps the defaults of the other calls: no id, no parent,
// no children, an empty rectangle and text, and a font that nothing shows.
#include <string>
#include <vector>

#include "platform/Types.h"

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window() = default;

  // Delivered synchronously, on the caller's thread; the receiver's answer.
  virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // ---- the window tree --------------------------------------------------------------------
  // The control id a dialog gave this window (0: none).
  virtual int GetDlgCtrlID() const { return 0; }
  // The window this one lies in, or null for a top-level window.
  virtual Window* GetParent() const { return nullptr; }
  // The direct children, in creation order (the order of the dialog's template).
  virtual std::vector<Window*> GetChildren() const { return {}; }

  // ---- geometry ---------------------------------------------------------------------------
  // The outer rectangle (frame included) in screen coordinates.
  virtual RECT GetWindowRect() const { return {}; }
  // The client area: origin 0,0, its size.
  virtual RECT GetClientRect() const { return {}; }
  // Screen coordinates of the client area's origin.
  virtual POINT GetClientOrigin() const { return {}; }
  // Moves and sizes the outer rectangle; x, y in the parent's client coordinates (in screen
  // coordinates for a top-level window).
  virtual void MoveWindow(int, int, int, int) {}
  // Sizes the window so that its client area is width x height; the position stays.
  virtual void SetClientSize(int, int) {}

  // ---- text and font ----------------------------------------------------------------------
  // UTF-8: a dialog's caption or a control's text.
  virtual std::string GetWindowText() const { return {}; }
  virtual void SetWindowText(const std::string&) {}
  // The font to draw the window's text with; null: the system's default font.
  virtual void SetFont(const LOGFONT*, bool) {}
};

// Window callbacks answer TRUE to go on.
using WNDENUMPROC = BOOL (*)(Window* window, LPARAM data);

// Visits every descendant of parent (each child, then that child's own descendants), in order,
// until proc answers FALSE. FALSE when proc stopped the walk or parent is null.
BOOL EnumChildWindows(Window* parent, WNDENUMPROC proc, LPARAM data);

// Converts a point from screen to window's client coordinates and back.
BOOL ScreenToClient(const Window* window, POINT* point);
BOOL ClientToScreen(const Window* window, POINT* point);
