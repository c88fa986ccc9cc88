#pragma once
// Dialog tests that need the document: the document test's world plus the steps a user takes
// in a dialog.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <string>

#include "dialogs/CDialog.h"
#include "tests/editor/DocumentFixture.h"
#include "tests/editor/FakeDesktopServices.h"

class DocumentDialogTest : public DocumentFixture {
 protected:
  // Makes the dialog and initialises it, as DoModal does before it waits; shown unless it ended.
  static void Open(CDialog& dialog) {
    ASSERT_TRUE(dialog.Create());
    dialog.OnInitDialog();
    dialog.show();
  }
  static void Type(CDialog& dialog, int id, const char* text) {
    auto* edit = dialog.GetDlgItemAs<QLineEdit>(id);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Typed as the input method would hand it over: key clicks know only ASCII. The edit's
    // limits and validator apply as to typing.
    edit->insert(QString::fromUtf8(text));
  }
  // A push button is clicked in its middle; a check box or radio button on its mark, since it
  // answers only on its mark and text, and the text's width follows the locale's font.
  static void Click(CDialog& dialog, int id) {
    QWidget* button = dialog.GetDlgItemWidget(id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << "button " << id;
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
      QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
      QTest::mouseClick(button, Qt::LeftButton);
  }
  static bool Enabled(const CDialog& dialog, int id) {
    const QWidget* w = dialog.GetDlgItemWidget(id);
    return w && w->isEnabled();
  }
  static bool Checked(const CDialog& dialog, int id) {
    const auto* b = qobject_cast<const QAbstractButton*>(dialog.GetDlgItemWidget(id));
    return b && b->isChecked();
  }

  FakeDesktopServices desktop_;
};
