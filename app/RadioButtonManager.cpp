/*
 * Keeps a list of buttons and the index of the checked one, and sets the buttons' check flags to
 * match. Each listed button points back to its manager, and the two sides must be changed
 * together: adding sets the pointer, and removing clears it. The buttons are deleted only when a
 * caller asks for it.
 */
#include "app/RadioButtonManager.h"

#include <algorithm>

#include "app/RadioButton.h"
#include "dialogs/CDialog.h"
#include "dialogs/DataExchange.h"

CRadioButtonManager::~CRadioButtonManager() {
  // Buttons may outlive the group, and their destructor would otherwise call into a manager that
  // is gone.
  for (CRadioButton* button : m_buttons)
    if (button) button->SetManager(nullptr);
}

BOOL CRadioButtonManager::Add(CRadioButton* button) {
  if (!button) return FALSE;
  if (CRadioButtonManager* other = button->GetManager(); other && other != this)
    other->Remove(button, FALSE);
  // Adding a button twice keeps its first position, so the indexes do not move. The second call
  // can still place it if the dialog did not exist at the first.
  if (IndexOf(button) < 0) m_buttons.push_back(button);
  button->SetManager(this);
  if (m_pParent && m_pParent->IsCreated() && button->GetID() != 0 && !button->parentWidget()) {
    // The button takes the place of the template's control of its id: its rectangle and its
    // text (the tool tip) carry over, the stand-in is hidden.
    QWidget* standIn = m_pParent->GetDlgItemWidget(static_cast<int>(button->GetID()));
    button->setParent(m_pParent);
    if (standIn) {
      button->setGeometry(standIn->geometry());
      button->setToolTip(QString::fromStdString(
          CutToCp932Bytes(m_pParent->GetDlgItemText(static_cast<int>(button->GetID())), kToolTipBytes)));
      standIn->hide();
    }
    // Giving a widget a new parent hides it, so it has to be shown again.
    button->show();
  }
  return TRUE;
}

BOOL CRadioButtonManager::Remove(CRadioButton* button, BOOL deleteIt) {
  const int index = IndexOf(button);
  if (!button || index < 0) return FALSE;
  m_buttons.erase(m_buttons.begin() + index);
  if (m_nSelected == index)
    m_nSelected = -1;
  else if (m_nSelected > index)
    --m_nSelected;
  // Must come before the delete, or the button's destructor would call Remove again.
  button->SetManager(nullptr);
  if (deleteIt) delete button;
  return TRUE;
}

void CRadioButtonManager::RemoveAll(BOOL deleteThem) {
  std::vector<CRadioButton*> buttons;
  // The group is already empty while the buttons are deleted, so nothing can reach a dead one
  // through it.
  buttons.swap(m_buttons);
  m_nSelected = -1;
  for (CRadioButton* button : buttons) {
    if (!button) continue;
    button->SetManager(nullptr);
    if (deleteThem) delete button;
  }
}

BOOL CRadioButtonManager::Select(int index, BOOL redraw) {
  CRadioButton* button = GetAt(index);
  if (!button || index == m_nSelected) return FALSE;
  CRadioButton* previous = GetSelected();
  button->SetCheck(TRUE);
  if (previous) previous->SetCheck(FALSE);
  if (redraw) {
    button->Redraw();
    if (previous) previous->Redraw();
  }
  // Set last, because GetSelected above reads the old index to find the button to uncheck.
  m_nSelected = index;
  return TRUE;
}

BOOL CRadioButtonManager::SelectButton(CRadioButton* button, BOOL redraw) {
  if (!button || !button->parentWidget() || button->GetManager() != this) return FALSE;
  const int index = IndexOf(button);
  if (index < 0) return FALSE;
  // Select would answer FALSE here, so a repeated click on the checked button is caught first and
  // counts as success.
  if (index == m_nSelected) return TRUE;
  return Select(index, redraw);
}

CRadioButton* CRadioButtonManager::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_buttons[static_cast<std::size_t>(index)];
}

int CRadioButtonManager::IndexOf(const CRadioButton* button) const {
  const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
  return it == m_buttons.end() ? -1 : static_cast<int>(it - m_buttons.begin());
}
