#pragma once
// Qt's keys and mouse state in the terms the page's handlers take: virtual-key codes and the
// mouse-key flags (MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL).
#include <Qt>

#include "app/DesktopServices.h"
#include "platform/Types.h"

// The virtual-key code of a Qt key; keypad digits and operators (KeypadModifier) give the
// number-pad codes. 0 for a key without a code.
UINT VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

// The mouse-key flags of buttons and modifiers held down.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
UINT MouseKeyFlags(const InputState& state);
