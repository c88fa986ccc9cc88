#pragma once
// Whether a combo box shows its entries whole: the entries wider than the room its style gives
// the text, in the box's own font.
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <string>
#include <vector>

inline std::vector<std::string> EntriesCutInTheirBox(const QComboBox& box) {
  QStyleOptionComboBox option;
  option.initFrom(&box);
  option.editable = box.isEditable();
  option.frame = box.hasFrame();
  const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
  std::vector<std::string> cut;
  for (int i = 0; i < box.count(); ++i) {
    if (box.fontMetrics().horizontalAdvance(box.itemText(i)) > field.width()) cut.push_back(box.itemText(i).toStdString());
  }
  return cut;
}
