#pragma once
// Check boxes and radio buttons of the dialog templates take a click anywhere in their
// rectangle, as the templates' wide controls are meant to; the toolkit's own take it only on
// the mark and the label's text, so a click beside a short label did nothing.
#include <QCheckBox>
#include <QRadioButton>

class WholeAreaCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class WholeAreaRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};
