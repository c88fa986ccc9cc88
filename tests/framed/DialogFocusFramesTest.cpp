// Where the keyboard user starts in a dialog on a framed desktop, and what Return presses: a
// dialog that asks for a name opens with the focus in that name, so a name typed at once lands
// there, and the save dialog on its ways of saving; the wizard opens on its selected option,
// so the first Down moves among the options; Return presses the push button that has the
// focus (Cancel, Back, Browse do what they say), and the default button when the focus is on
// anything else, and the button it would press is the one drawn as the default.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/NewWizard.h"
#include "dialogs/QtModalServices.h"
#include "dialogs/SaveAsPackagedZUFDialog.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "dialogs/SelectSaveDialog.h"
#include "dialogs/SelectStartDialog.h"
#include "dialogs/UDLOpenFileDialog.h"
#include "dialogs/VLRegistDialog.h"
#include "dialogs/WizardMode.h"
#include "tests/common/TempFolder.h"
#include "tests/framed/WizardShell.h"

namespace {

using framedshell::IsFramed;

// The window up now, once it is framed and active; null when none comes.
QWidget* FramedModal() {
  QWidget* up = nullptr;
  const bool framed = QTest::qWaitFor(
      [&] {
        up = QApplication::activeModalWidget();
        return up && IsFramed(up) && up->isActiveWindow();
      },
      framedshell::kFramedLimitMs);
  return framed ? up : nullptr;
}

class DialogFocusFrames : public WizardShell {};

std::string NameOf(const QWidget* w) {
  if (!w) return "nothing";
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return "\"" + b->text().toStdString() + "\"";
  return w->metaObject()->className();
}

using wizardshell::ControlOf;
using wizardshell::DrawnDefault;
using wizardshell::PageOf;

TEST_F(DialogFocusFrames, ADialogStartsWhereTheUserTypes) {
  QtModalServices desktop;
  struct Case {
    const char* why;
    std::function<void()> run;  // opens the dialog modally
    // The control the focus must start in, found in the dialog that is up: the name field of
    // a dialog that asks for a name (a name typed at once lands there), else the first.
    std::function<QWidget*(QWidget* up)> field;
  };
  const Case cases[] = {
      {"save: its ways of saving", [] { CSelectSaveDialog(0, nullptr).DoModal(); },
       [](QWidget* up) { return static_cast<CDialog*>(up)->GetDlgItemWidget(CSelectSaveDialog::kListId); }},
      {"packaged save", [] { CSaveAsPackagedZUFDialog(nullptr).DoModal(); },
       [](QWidget* up) { return static_cast<CDialog*>(up)->GetDlgItemWidget(CSaveAsPackagedZUFDialog::kNameId); }},
      {"registration", [] { CVLRegistDialog(0, nullptr).DoModal(); },
       [](QWidget* up) { return static_cast<CDialog*>(up)->GetDlgItemWidget(CVLRegistDialog::kNameId); }},
      {"the save's own chooser",
       [&desktop] {
         FileChooserRequest request;
         request.save = true;
         request.title = "save";
         request.initialFolder = zuftest::TempFolder();
         request.initialName = "frame.zuk";
         FileChooserAnswer answer;
         desktop.ChooseFile(request, &answer);
       },
       [](QWidget* up) { return up->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string problem;
    bool named = false;
    std::string typedInto;
    QTimer::singleShot(0, qApp, [&] {
      QWidget* up = FramedModal();
      if (!up) {
        problem = "the dialog was not framed";
        if (QWidget* any = QApplication::activeModalWidget()) any->close();
        return;
      }
      QWidget* start = c.field(up);
      QWidget* focus = QApplication::focusWidget();
      if (!start) problem = "no such control";
      else if (focus != start)
        problem = "the focus starts on " + NameOf(focus);
      // A name typed at once.
      if (auto* name = qobject_cast<QLineEdit*>(start)) {
        named = true;
        if (focus) QTest::keyClicks(focus, QStringLiteral("abc"));
        typedInto = name->text().toStdString();
      }
      up->close();
    });
    c.run();
    EXPECT_EQ(problem, "");
    if (named) {
      EXPECT_NE(typedInto.find("abc"), std::string::npos) << "the name field holds \"" << typedInto << "\"";
    }
  }
}

// One thing the user does in the wizard, and the page it then shows (0: the wizard ended).
enum class Act { FocusOn, AltKey, Down, Return };
struct Step {
  Act act;
  int what;  // the control given the focus (a page's or the sheet's), or the key with Alt
  int page;
};

constexpr int kStart = CNewWizard::kStartPageId;
constexpr int kExists = CNewWizard::kExistsLayoutPageId;
constexpr int kEnded = wizardshell::kEnded;

TEST_F(DialogFocusFrames, TheWizardStartsOnItsOptionAndReturnPressesTheFocusedButton) {
  const int single = CSelectStartDialog::kNewFrameId;
  const int camera = CSelectStartDialog::kNewDSCFrameId;
  const int open = CSelectStartDialog::kOpenFrameId;
  const struct {
    const char* why;
    std::vector<Step> steps;
    bool finished;  // the wizard ended by Finish, which opens the recent frame
    bool browses;   // a chooser of Browse opened
  } cases[] = {
      {"Down from the selected option, then Return on it goes on",
       {{Act::Down, 0, kStart}, {Act::Down, 0, kStart}, {Act::Return, 0, kExists}}, false, false},
      {"Return on Cancel cancels",
       {{Act::FocusOn, IDCANCEL, kStart}, {Act::Return, 0, kEnded}}, false, false},
      {"Return on Back goes back from the last page",
       {{Act::AltKey, Qt::Key_O, kStart}, {Act::AltKey, Qt::Key_N, kExists},
        {Act::FocusOn, ID_WIZBACK, kExists}, {Act::Return, 0, kStart}, {Act::Return, 0, kExists}},
       false, false},
      {"Return on Browse opens the chooser and stays",
       {{Act::AltKey, Qt::Key_O, kStart}, {Act::AltKey, Qt::Key_N, kExists},
        {Act::FocusOn, CSelectExistsLayoutDialog::kBrowseId, kExists}, {Act::Return, 0, kExists}},
       false, true},
      {"Return on a page's option presses Finish",
       {{Act::AltKey, Qt::Key_O, kStart}, {Act::AltKey, Qt::Key_N, kExists},
        {Act::FocusOn, CSelectExistsLayoutDialog::kRecentId, kExists}, {Act::Return, 0, kEnded}},
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MoveDocumentElsewhere();
    CNewWizard wizard("", nullptr, 0);
    std::vector<std::string> problems;
    bool framed = false;
    bool chooserOpened = false;
    QTimer::singleShot(0, qApp, [&] {
      framed = QTest::qWaitFor([&] { return IsFramed(&wizard) && wizard.isActiveWindow(); },
                               framedshell::kFramedLimitMs);
      if (framed) {
        // It opens on the selected option.
        auto* start = dynamic_cast<CDialog*>(wizard.GetActivePage());
        QWidget* selected = start ? start->GetDlgItemWidget(single) : nullptr;
        if (QApplication::focusWidget() != selected)
          problems.push_back("the wizard opens with the focus on " + NameOf(QApplication::focusWidget()));
        const int order[] = {single, camera, open};
        int downs = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
          const Step& step = c.steps[i];
          const std::string where = "step " + std::to_string(i + 1);
          QWidget* focus = QApplication::focusWidget();
          if (!focus || focus->window() != &wizard) focus = &wizard;
          switch (step.act) {
            case Act::FocusOn: {
              QWidget* control = ControlOf(wizard, step.what);
              if (!control) {
                problems.push_back(where + ": no control " + std::to_string(step.what));
                return;
              }
              control->setFocus(Qt::TabFocusReason);
              if (QApplication::focusWidget() != control) problems.push_back(where + ": the control takes no focus");
              // The button Return will press is drawn as the default.
              if (auto* push = qobject_cast<QPushButton*>(control); push && !push->isDefault())
                problems.push_back(where + ": " + NameOf(push) + " has the focus, " + DrawnDefault(wizard) +
                                   " is drawn as the default");
              break;
            }
            case Act::AltKey:
              QTest::keyClick(focus, static_cast<Qt::Key>(step.what), Qt::AltModifier);
              break;
            case Act::Down: {
              QTest::keyClick(focus, Qt::Key_Down);
              ++downs;
              auto* page = dynamic_cast<CDialog*>(wizard.GetActivePage());
              QWidget* next = page ? page->GetDlgItemWidget(order[downs]) : nullptr;
              if (QApplication::focusWidget() != next || !qobject_cast<QAbstractButton*>(next)->isChecked())
                problems.push_back(where + ": Down leaves the focus on " + NameOf(QApplication::focusWidget()));
              break;
            }
            case Act::Return:
              QTest::keyClick(focus, Qt::Key_Return);
              break;
          }
          // Return on a button, as a key of a button, may show its press first.
          if (!QTest::qWaitFor([&] { return PageOf(wizard) == step.page; }, framedshell::kFramedLimitMs)) {
            problems.push_back(where + ": the wizard shows page " + std::to_string(PageOf(wizard)) + ", not " +
                               std::to_string(step.page));
            break;
          }
        }
      }
      if (wizard.isVisible()) wizard.reject();
    });
    // The chooser that Browse opens runs inside the Return key press; it is closed from here.
    QTimer chooserCloser;
    QObject::connect(&chooserCloser, &QTimer::timeout, qApp, [&] {
      QWidget* up = QApplication::activeModalWidget();
      if (!up || up == &wizard || !up->isVisible()) return;
      chooserOpened = chooserOpened || dynamic_cast<CUDLOpenFileDialog*>(up) != nullptr;
      static_cast<QDialog*>(up)->reject();
    });
    chooserCloser.start(50);
    wizard.DoModal(WIZARD_START);
    chooserCloser.stop();
    ASSERT_TRUE(framed) << "the window manager did not frame the wizard";
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    EXPECT_EQ(GetActiveDocument()->GetPathName() == recent_, c.finished)
        << "the document is " << GetActiveDocument()->GetPathName();
    EXPECT_EQ(chooserOpened, c.browses);
  }
}

}  // namespace
