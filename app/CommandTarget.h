#pragma once
// What command routing asks of the windows that handle commands: run a command, and answer a
// command's state (its update rule) before a menu opens or on idle for bar buttons.
#include "platform/Types.h"

// The state an update rule gives one command: enabled, and checked when it has a check mark.
class CCmdUI {
 public:
  explicit CCmdUI(UINT id) : m_nID(id) {}
  void Enable(BOOL on = TRUE) { m_bEnabled = on; }
  // 0 unchecked, 1 checked.
  void SetCheck(int check = 1) { m_nCheck = check; }

  UINT m_nID;
  BOOL m_bEnabled = TRUE;
  // -1 until a rule sets it: the entry keeps no check mark.
  int m_nCheck = -1;
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  // Runs the command; FALSE when this target has no handler for it.
  virtual BOOL OnCmdMsg(UINT id) = 0;
  // FALSE when this target has no handler for the command. Otherwise TRUE, with ui as the
  // command's update rule leaves it (a handler without a rule leaves it enabled).
  virtual BOOL OnUpdateCmdUI(CCmdUI* ui) = 0;
};
