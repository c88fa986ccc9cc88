#pragma once
// A push button drawn with its own pictures: one when up, one while pressed, one when disabled
// (falling back to the up picture).
#include <QAbstractButton>
#include <QPixmap>

class CBitmapButton : public QAbstractButton {
  Q_OBJECT

 public:
  CBitmapButton(QPixmap up, QPixmap down, QPixmap disabled, QWidget* parent = nullptr);
  // The picture the present state shows.
  const QPixmap& ShownPicture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_up, m_down, m_disabled;
};
