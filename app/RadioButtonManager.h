#pragma once
// Keeps one button of a group checked. The group holds the buttons in the order they were
// added; the selected index is -1 while none is checked.
#include <vector>

#include "platform/Types.h"

class CRadioButton;
class CDialog;

class CRadioButtonManager {
 public:
  CRadioButtonManager() = default;
  ~CRadioButtonManager();
  CRadioButtonManager(const CRadioButtonManager&) = delete;
  CRadioButtonManager& operator=(const CRadioButtonManager&) = delete;

  // The dialog whose controls the buttons take the place of (not owned).
  void SetParent(CDialog* parent) { m_pParent = parent; }
  CDialog* GetParent() const { return m_pParent; }

  // Appends the button (leaving another group first) and, when the parent exists, puts it in
  // place of the parent's control of its id. FALSE for null.
  BOOL Add(CRadioButton* button);
  // FALSE for null or a button not in the group. A removed checked button leaves none checked.
  BOOL Remove(CRadioButton* button, BOOL deleteIt);
  void RemoveAll(BOOL deleteThem);
  // Checks the button at index and unchecks the previous one. FALSE outside the group, for an
  // empty slot, or when it is already the selected one.
  BOOL Select(int index, BOOL redraw);
  // FALSE for null, a button without window or of another group; TRUE without change when it
  // is already selected.
  BOOL SelectButton(CRadioButton* button, BOOL redraw);

  CRadioButton* GetSelected() const { return GetAt(m_nSelected); }
  int GetSelectedIndex() const { return m_nSelected; }
  CRadioButton* GetAt(int index) const;
  int IndexOf(const CRadioButton* button) const;
  int GetCount() const { return static_cast<int>(m_buttons.size()); }

 private:
  std::vector<CRadioButton*> m_buttons;
  int m_nSelected = -1;
  CDialog* m_pParent = nullptr;
};
