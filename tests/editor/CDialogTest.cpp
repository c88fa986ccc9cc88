/*
 * Checks the base dialog class through one small subclass whose template holds static texts,
 * edits, two radio groups, a check box, a list, a slider and push buttons. Each test starts with a
 * freshly written localization file, then either creates the dialog and works its controls
 * directly, or runs it modally and lets a posted action press keys. Clicks arrive at the subclass
 * as commands, which it records before the base class acts on them. Values travel between members
 * and controls through one exchange routine, and a value refused there keeps the dialog open.
 */
#include "dialogs/CDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs/DataExchange.h"
#include "foundation/Localizers.h"
#include "tests/editor/DialogFixture.h"

namespace {

// Takes a width and height but yields edges: R(5, 20, 100, 12) is {5, 20, 105, 32}, in dialog
// units.
constexpr RECT R(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// The order of the controls matters. kGroup starts a new group, so 1001 and 1002 belong together,
// the static 1003 ends their group, and 1004 and 1005 form the next. The static 200 stands right
// before the edit 201, which makes that edit the control its key leads to.
DialogTemplate TestTemplate(int id) {
  return DialogTemplate{
      id,
      200,
      100,
      "resource",
      {
          {200, ControlKind::Static, R(5, 5, 100, 8), "static", 0},
          {201, ControlKind::Edit, R(5, 20, 100, 12), "", kTabStop},
          {202, ControlKind::Edit, R(5, 34, 40, 12), "", kTabStop},
          {1001, ControlKind::RadioButton, R(5, 48, 50, 10), "a", kGroup | kTabStop},
          {1002, ControlKind::RadioButton, R(60, 48, 50, 10), "b", 0},
          {1003, ControlKind::Static, R(5, 58, 50, 8), "-", kGroup},
          {1004, ControlKind::RadioButton, R(5, 66, 50, 10), "c", kGroup | kTabStop},
          {1005, ControlKind::RadioButton, R(60, 66, 50, 10), "d", 0},
          {1010, ControlKind::CheckBox, R(120, 66, 50, 10), "check", kGroup | kTabStop},
          {1020, ControlKind::ListBox, R(120, 5, 70, 40), "", kTabStop},
          {1030, ControlKind::Slider, R(120, 48, 70, 14), "", kTabStop},
          {77, ControlKind::PushButton, R(30, 82, 50, 14), "&Apply", kGroup | kTabStop},
          {IDOK, ControlKind::PushButton, R(90, 82, 50, 14), "OK", kTabStop | kDefault},
          {IDCANCEL, ControlKind::PushButton, R(145, 82, 50, 14), "Cancel", kTabStop},
      },
  };
}

// WriteIni turns this text into CP932. An entry of a dialog section starts with a number from
// [Caption]. For the dialog itself, width and height follow (300 x 60); for a control, x, y, width
// and height. Section 301 leaves out the height on purpose.
const char kIni[] =
    "[Caption]\r\n"
    "161=キャプション\r\n"
    "200=テキスト\r\n"
    "[300]\r\n"
    "300=161,300,60\r\n"
    "200=200,10,8,280,16\r\n"
    "[301]\r\n"
    "301=161,300\r\n";

// A dialog with members for every kind of exchange, that records its commands.
class TestDialog : public CDialog {
 public:
  explicit TestDialog(const DialogTemplate* t) : CDialog(t) {}

  // One routine serves both directions. DDV_MaxChars is given no control id, so it has to stay
  // directly behind the DDX_Text of the edit it judges. The text comes first, so it is also judged
  // before the number.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 201, m_text);
    DDV_MaxChars(dx, m_text, 4);
    DDX_Text(dx, 202, m_number);
    DDX_Radio(dx, 1001, m_first);
    DDX_Radio(dx, 1004, m_second);
    DDX_Check(dx, 1010, m_check);
    DDX_LBIndex(dx, 1020, m_row);
    DDX_Slider(dx, 1030, m_slider);
  }
  // The list entries and the slider range have to be in place before the base class loads the
  // members into the controls: row 2 cannot be made current in an empty list.
  BOOL OnInitDialog() override {
    auto* list = GetDlgItemAs<QListWidget>(1020);
    list->addItems({"x", "y", "z"});
    GetDlgItemAs<QSlider>(1030)->setRange(0, 100);
    if (onInit) onInit(this);
    return CDialog::OnInitDialog();
  }
  // The id is recorded before anything acts on it, so a command that ends the dialog is in the
  // list too. Button 77 ends the dialog with its own id, which lets a test tell it from OK and
  // Cancel.
  BOOL OnCommand(int id, int code) override {
    if (code == BN_CLICKED) commands.push_back(id);
    if (id == 77 && code == BN_CLICKED) {
      EndDialog(77);
      return TRUE;
    }
    return CDialog::OnCommand(id, code);
  }

  std::string m_text;
  int m_number = 0;
  // Place of the checked button within its group, counted from 0; -1 when none is checked.
  int m_first = -1;
  int m_second = -1;
  // 0 is unchecked, 1 checked and 2 indeterminate.
  int m_check = 0;
  int m_row = -1;
  int m_slider = 0;
  std::vector<int> commands;
  // Runs inside OnInitDialog, before the members reach the controls; may be empty.
  std::function<void(TestDialog*)> onInit;
};

class CDialogTest : public DialogFixture {
 protected:
  void SetUp() override { WriteIni(kIni); }

  // Runs the dialog modally; action runs once it is shown.
  int Run(TestDialog& dialog, std::function<void()> action) {
    // The timer has to be set before DoModal, which returns only when the dialog ends. It fires
    // from the modal event loop, and the action must lead to the end of the dialog or the test
    // hangs.
    QTimer::singleShot(0, &dialog, [action] { action(); });
    return dialog.DoModal();
  }

  // The dialogs are handed the address of these templates, so they live as long as the fixture.
  DialogTemplate t300_ = TestTemplate(300);
  DialogTemplate t301_ = TestTemplate(301);
};

// MapDialogRect changes the rectangle in place from dialog units to pixels; r is a copy, so the
// caller's rectangle stays as it was.
QRect Mapped(const CDialog& d, RECT r) {
  d.MapDialogRect(&r);
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The numbers of the file are pixels and are used as they stand, while those of the template go
// through MapDialogRect.
TEST_F(CDialogTest, LocalizedSizeCaptionAndControls) {
  TestDialog d(&t300_);
  ASSERT_TRUE(d.Create());
  LocalizeDialog(300, &d, path_, nullptr);
  EXPECT_EQ(d.size(), QSize(300, 60));
  EXPECT_EQ(d.windowTitle().toStdString(), "キャプション");
  QWidget* label = d.GetDlgItemWidget(200);
  EXPECT_EQ(label->geometry(), QRect(10, 8, 280, 16));
  EXPECT_EQ(qobject_cast<QLabel*>(label)->text().toStdString(), "テキスト");
  // A control without an entry stays where its template put it.
  EXPECT_EQ(d.GetDlgItemWidget(201)->geometry(), Mapped(d, R(5, 20, 100, 12)));
  EXPECT_GT(Mapped(d, R(5, 20, 100, 12)).width(), 100);  // dialog units are not pixels
}

// The entry "161,300" is one field short of a size, so it is ignored as a whole: even its valid
// caption number 161 is not applied.
TEST_F(CDialogTest, DialogEntryOfTwoFieldsKeepsSizeAndCaption) {
  TestDialog d(&t301_);
  ASSERT_TRUE(d.Create());
  const QSize made = d.size();
  EXPECT_EQ(made, Mapped(d, R(0, 0, 200, 100)).size());
  d.Localize(nullptr);
  EXPECT_EQ(d.size(), made);
  EXPECT_EQ(d.windowTitle().toStdString(), "resource");
}

TEST_F(CDialogTest, TwoRadioGroupsStayIndependent) {
  TestDialog d(&t300_);
  ASSERT_TRUE(d.Create());
  ASSERT_NE(d.GetRadioGroup(1001), d.GetRadioGroup(1004));
  // Asking by a later member, 1002 or 1005, still gives the whole group from its first button on.
  EXPECT_EQ(d.GetRadioGroupIds(1002), (std::vector<int>{1001, 1002}));
  EXPECT_EQ(d.GetRadioGroupIds(1005), (std::vector<int>{1004, 1005}));
  auto click = [&](int id) { d.GetDlgItemAs<QAbstractButton>(id)->click(); };
  click(1001);
  click(1004);
  EXPECT_EQ(d.IsDlgButtonChecked(1001), BST_CHECKED);
  EXPECT_EQ(d.IsDlgButtonChecked(1004), BST_CHECKED);
  click(1002);
  EXPECT_EQ(d.IsDlgButtonChecked(1001), BST_UNCHECKED);
  EXPECT_EQ(d.IsDlgButtonChecked(1002), BST_CHECKED);
  EXPECT_EQ(d.IsDlgButtonChecked(1004), BST_CHECKED);
  click(1005);
  EXPECT_EQ(d.IsDlgButtonChecked(1002), BST_CHECKED);
  EXPECT_EQ(d.IsDlgButtonChecked(1004), BST_UNCHECKED);
  // Every press is a command of its id.
  EXPECT_EQ(d.commands, (std::vector<int>{1001, 1004, 1002, 1005}));
}

TEST_F(CDialogTest, ACheckOrRadioBoxTakesAClickAnywhereInItsRectangle) {
  TestDialog d(&t300_);
  ASSERT_TRUE(d.Create());
  d.show();
  // Short labels in wide controls: the click lands well beside the text.
  for (int id : {1002, 1010}) {
    SCOPED_TRACE(id);
    QWidget* control = d.GetDlgItemWidget(id);
    ASSERT_NE(control, nullptr);
    // Three pixels from the right edge, halfway down.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() - 3, control->height() / 2));
    EXPECT_EQ(d.IsDlgButtonChecked(id), BST_CHECKED);
  }
  EXPECT_EQ(d.commands, (std::vector<int>{1002, 1010}));
}

TEST_F(CDialogTest, EscGivesCancelAndEnterTheDefaultButton) {
  {
    TestDialog d(&t300_);
    EXPECT_EQ(Run(d, [&] { QTest::keyClick(&d, Qt::Key_Escape); }), IDCANCEL);
  }
  {
    TestDialog d(&t300_);
    const int result = Run(d, [&] {
      QWidget* edit = d.GetDlgItemWidget(201);
      edit->setFocus();
      // The key goes to the edit, and Enter must still reach the default button, arriving as a
      // click command of IDOK.
      QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(d.commands.back(), IDOK);
  }
  {
    // Enter on a focused push button presses that button, not the default one.
    TestDialog d(&t300_);
    const int result = Run(d, [&] {
      d.GetDlgItemWidget(77)->setFocus();
      // The key is sent to the dialog itself, so it has to look up which button holds the focus.
      QTest::keyClick(&d, Qt::Key_Enter);
    });
    EXPECT_EQ(result, 77);
  }
  {
    // A disabled default button makes Enter do nothing; Esc still closes.
    TestDialog d(&t300_);
    const int result = Run(d, [&] {
      d.GetDlgItemWidget(IDOK)->setEnabled(false);
      QTest::keyClick(&d, Qt::Key_Return);
      // Esc ends the modal loop, which Return left running. The single recorded command then shows
      // that Return gave none.
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(d.commands, (std::vector<int>{IDCANCEL}));
  }
}

TEST_F(CDialogTest, ModalResults) {
  // One code without a button and one standard id: DoModal hands back whatever EndDialog was
  // given.
  for (int code : {3, IDNO}) {
    SCOPED_TRACE(code);
    TestDialog d(&t300_);
    d.onInit = [code](TestDialog* self) { self->EndDialog(code); };  // ends before it shows
    EXPECT_EQ(d.DoModal(), code);
  }
  {
    TestDialog d(&t300_);
    EXPECT_EQ(Run(d, [&] { d.close(); }), IDCANCEL);  // the close box is Cancel
  }
  {
    // No template has this id, so there is nothing to build: DoModal answers -1 and Create fails.
    CDialog missing(987654);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create());
  }
}

TEST_F(CDialogTest, DataExchangeBothWays) {
  TestDialog d(&t300_);
  d.m_text = "写真";
  d.m_number = -42;
  // Index 1 is the second button of the group, 1002, while -1 leaves both 1004 and 1005 unchecked.
  d.m_first = 1;
  d.m_second = -1;
  d.m_check = 2;
  d.m_row = 2;
  d.m_slider = 30;
  ASSERT_TRUE(d.Create());
  d.OnInitDialog();
  EXPECT_EQ(d.GetDlgItemText(201), "写真");
  EXPECT_EQ(d.GetDlgItemText(202), "-42");
  EXPECT_EQ(d.IsDlgButtonChecked(1002), BST_CHECKED);
  EXPECT_EQ(d.IsDlgButtonChecked(1004) + d.IsDlgButtonChecked(1005), 0u);
  EXPECT_EQ(d.IsDlgButtonChecked(1010), BST_INDETERMINATE);
  EXPECT_EQ(d.GetDlgItemAs<QListWidget>(1020)->currentRow(), 2);
  EXPECT_EQ(d.GetDlgItemAs<QSlider>(1030)->value(), 30);

  // Blanks around a number are accepted, so this reads as 17.
  d.SetDlgItemText(202, " 17 ");
  d.CheckDlgButton(1005, BST_CHECKED);
  // With 1002 unchecked its group has no checked button left, so m_first comes back as -1.
  d.CheckDlgButton(1002, BST_UNCHECKED);
  d.CheckDlgButton(1010, BST_CHECKED);
  d.GetDlgItemAs<QListWidget>(1020)->setCurrentRow(0);
  d.GetDlgItemAs<QSlider>(1030)->setValue(99);
  ASSERT_TRUE(d.UpdateData(TRUE));
  EXPECT_EQ(d.m_number, 17);
  EXPECT_EQ(d.m_first, -1);
  EXPECT_EQ(d.m_second, 1);
  EXPECT_EQ(d.m_check, 1);
  EXPECT_EQ(d.m_row, 0);
  EXPECT_EQ(d.m_slider, 99);
}

TEST_F(CDialogTest, RefusedValuesKeepTheDialogOpenOnTheirControl) {
  TestDialog d(&t300_);
  const int result = Run(d, [&] {
    auto* text = d.GetDlgItemAs<QLineEdit>(201);
    auto* number = d.GetDlgItemAs<QLineEdit>(202);
    number->setText("12");
    // The edit takes no more than 4 bytes of CP932: two full-width characters.
    text->setFocus();
    // Each character is sent as a key event carrying its text. The first two take 2 bytes each and
    // fill the limit of 4; the third would make 6 and is dropped.
    for (const char* ch : {"写", "真", "集"}) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(ch));
      QApplication::sendEvent(text, &press);
    }
    EXPECT_EQ(text->text().toStdString(), "写真");
    // A trailing letter, no digits at all, two signs, and a value beyond the 2147483647 an int
    // holds. The text is valid during these rounds, so it is the number that refuses and takes the
    // focus.
    for (const char* bad : {"12a", "", "+-3", "99999999999"}) {
      SCOPED_TRACE(bad);
      number->setText(QString::fromUtf8(bad));
      QTest::keyClick(&d, Qt::Key_Return);
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(d.focusWidget(), number);
    }
    number->setText("5");
    text->setText(QString::fromUtf8("写真集"));  // set around the edit's limit
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), text);
    // 1 + 1 + 2 bytes fill the limit exactly, so both values pass and Return closes the dialog.
    text->setText(QString::fromUtf8("ab写"));
    QTest::keyClick(&d, Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(d.m_text, "ab写");
  EXPECT_EQ(d.m_number, 5);
}

TEST_F(CDialogTest, ControlsAreWindowsOfTheDialog) {
  TestDialog d(&t300_);
  ASSERT_TRUE(d.Create());
  std::vector<Window*> children = d.GetChildren();
  // Every control of the template is a child, the static texts included, and the first child is
  // the first control of the template.
  ASSERT_EQ(children.size(), t300_.controls.size());
  EXPECT_EQ(children[0]->GetDlgCtrlID(), 200);
  EXPECT_EQ(children[0]->GetParent(), &d);
  EXPECT_EQ(d.GetParent(), nullptr);
  EXPECT_EQ(d.GetDlgItem(77)->GetWindowText(), "&Apply");
  EXPECT_EQ(d.GetDlgItemAs<QPushButton>(77)->text().toStdString(), "&Apply");
  // A label hands its key to the control after it, and shows its marks as the toolkit's
  // (Qt shows "A && B &x" as "A & B x", x the key); one with no control after it shows the text
  // without them.
  d.SetDlgItemText(200, "A && B &x");
  EXPECT_EQ(d.GetDlgItemAs<QLabel>(200)->text().toStdString(), "A && B &x");
  EXPECT_EQ(d.GetDlgItemAs<QLabel>(200)->buddy(), d.GetDlgItemWidget(201));
  EXPECT_EQ(d.GetDlgItemText(200), "A && B &x");
  // A single static, so the label has no control to hand its key to.
  const DialogTemplate alone{400, 100, 40, "", {{200, ControlKind::Static, R(5, 5, 90, 8), "", 0}}};
  TestDialog lone(&alone);
  ASSERT_TRUE(lone.Create());
  lone.SetDlgItemText(200, "A && B &x");
  EXPECT_EQ(lone.GetDlgItemAs<QLabel>(200)->text().toStdString(), "A & B x");
  EXPECT_EQ(lone.GetDlgItemAs<QLabel>(200)->buddy(), nullptr);
  // The first two marks make one plain '&'; the third has no character after it and is dropped.
  EXPECT_EQ(StripMnemonics("&&&"), "&");
}

}  // namespace
