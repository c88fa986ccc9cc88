#pragma once
// A font list of the text dialog: an editable list that tells its dialog when its drop-down
// opens and closes. The size list holds a number: it is taken off the input method, as the
// numeric edits are, so the keys typed arrive as plain digits, and full-width digits pasted or
// dropped into it turn into plain ones.
#include <functional>

#include <QComboBox>
#include <QVariant>

class FontListCombo : public QComboBox {
  Q_OBJECT

 public:
  FontListCombo(QWidget* parent, std::function<void()> dropped, std::function<void()> closed);

  // An editable list that takes numbers only (call after setEditable).
  void TakeNumbersOnly();
  bool TakesNumbersOnly() const { return m_bNumbers; }

  void showPopup() override;
  void hidePopup() override;
  // The dialog is going: nothing is told any more.
  void Detach();

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  // The form the input method's own query calls, by name.
  Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument) const;

 private:
  std::function<void()> m_dropped;
  std::function<void()> m_closed;
  bool m_bNumbers = false;
};
