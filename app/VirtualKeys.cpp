/*
 * Translates Qt's key codes and its mouse and modifier state into the Windows virtual-key codes
 * and MK_ flags. Letters, digits and function keys are computed from their offset within a
 * consecutive range; the other keys are searched for in two tables.
 */
#include "app/VirtualKeys.h"

#include <iterator>

#include "layout/LayoutServices.h"

namespace {

// Several Qt keys may share one code, because Qt reports the shifted character as a key of its
// own: semicolon and colon both give 0xBA.
struct KeyRow {
  int qt;
  UINT vk;
};

// Keys whose code is not a letter, a digit or a function key.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},     {Qt::Key_Return, 0x0D},    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},      {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},       {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, 0x2C},     {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, 0x2F},      {Qt::Key_Meta, 0x5B},      {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91},
    // The punctuation keys of a US keyboard.
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA},     {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},      {Qt::Key_Comma, 0xBC},     {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},     {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},   {Qt::Key_Slash, 0xBF},     {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
};

// The number pad's operators.
constexpr KeyRow kKeypad[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B}, {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

}  // namespace

UINT VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // Digits have two ranges: 7 gives 0x37 from the main row and 0x67 from the number pad.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return static_cast<UINT>(qtKey - Qt::Key_0) + (keypad ? 0x60u : 0x30u);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<UINT>(qtKey - Qt::Key_A) + 0x41u;
  // F1 is 0x70, so F5 gives 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<UINT>(qtKey - Qt::Key_F1) + 0x70u;
  // Searched first, since plus, minus, period, comma and slash stand in both tables: plus is 0x6B
  // here and 0xBB below. A pad key without a row here, such as Enter, falls through to the general
  // table.
  if (keypad)
    for (const KeyRow& row : kKeypad)
      if (row.qt == qtKey) return row.vk;
  for (const KeyRow& row : kKeys)
    if (row.qt == qtKey) return row.vk;
  // 0 tells the caller that the key has no code here.
  return 0;
}

// Other buttons and modifiers, such as the middle button or Alt, add no flag.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  UINT flags = 0;
  if (buttons.testFlag(Qt::LeftButton)) flags |= MK_LBUTTON;
  if (buttons.testFlag(Qt::RightButton)) flags |= MK_RBUTTON;
  if (modifiers.testFlag(Qt::ShiftModifier)) flags |= MK_SHIFT;
  if (modifiers.testFlag(Qt::ControlModifier)) flags |= MK_CONTROL;
  return flags;
}

// Gives the same bits as the overload above, from the fields of an InputState instead of Qt's
// flags.
UINT MouseKeyFlags(const InputState& state) {
  UINT flags = 0;
  if (state.leftButton) flags |= MK_LBUTTON;
  if (state.rightButton) flags |= MK_RBUTTON;
  if (state.shift) flags |= MK_SHIFT;
  if (state.control) flags |= MK_CONTROL;
  return flags;
}
