#pragma once
// A picture button that stays pressed: the bars' tool and mode buttons. A manager keeps one of
// a group checked; the button only draws its state. Its click still reaches the bar, which runs
// the command of the button's id.
#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

#include "platform/Types.h"

class CRadioButtonManager;

class CRadioButton : public QAbstractButton {
  Q_OBJECT

 public:
  // The pictures are not owned; null ones fall back to the normal picture, or draw none.
  CRadioButton(UINT id, const QPixmap* normal, const QPixmap* checked, const QPixmap* third);
  ~CRadioButton() override;

  UINT GetID() const { return m_nID; }
  BOOL GetCheck() const { return m_bChecked; }
  // The flag only; Redraw shows it.
  void SetCheck(BOOL check) { m_bChecked = check; }
  void SetManager(CRadioButtonManager* manager) { m_pManager = manager; }
  CRadioButtonManager* GetManager() const { return m_pManager; }
  void Redraw() { update(); }
  // The picture the present state draws (null: none).
  const QPixmap* ChosenPicture() const;
  // Pressed or checked buttons look sunken.
  bool LooksSunken() const;

  // Colours of the frame (as the system gives them at construction).
  QColor m_crFace, m_crHighlight, m_crShadow, m_crDarkShadow;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnClicked();

  UINT m_nID;
  BOOL m_bChecked = FALSE;
  const QPixmap* m_pNormal;
  const QPixmap* m_pChecked;
  const QPixmap* m_pThird;
  CRadioButtonManager* m_pManager = nullptr;
};
