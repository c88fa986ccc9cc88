#pragma once
// One run of the assembled program inside the test process: ZUFEditorProgram, as main() makes
// it, with every real service and provider the start-up installs; nothing is faked. The test
// executable lies in a folder laid out as the program's own (Localize.ini and res beside it),
// and the user's store lies in the test's temporary folder. Modal windows are answered from a
// timer once they are up; the program's end is seen as the event loop ending by itself.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QEventLoop>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/EditorCommandIds.h"
#include "app/EditorCommands.h"
#include "app/MainFrame.h"
#include "app/RadioButton.h"
#include "app/RadioButtonManager.h"
#include "app/ToolBoxBar.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorProgram.h"
#include "app/ZUFEditorView.h"
#include "dialogs/CDialog.h"
#include "dialogs/NewWizard.h"
#include "dialogs/PropertySheet.h"
#include "layout/LayoutManager.h"
#include "platform/Settings.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/UserStoreAccess.h"

// The user's store (StoreFile, Store, Stored, StoredText) comes from UserStoreAccess.
class FlowFixture : public testing::Test, protected UserStoreAccess {
 protected:
  ~FlowFixture() override { End(); }

  // ---- the program's run ----
  // Starts the program with the logo and the wizard at start on or off; FALSE when the start-up
  // ended the program.
  BOOL Launch(bool logo, bool wizard, std::vector<std::string> arguments = {}) {
    Store("ShowOpeningOnStartUp", logo ? 1 : 0);
    Store("ShowNewWizardOnStartUp", wizard ? 1 : 0);
    program_ = std::make_unique<ZUFEditorProgram>(std::move(arguments));
    return program_->Start();
  }
  // The shutdown (once); what ExitInstance returned.
  int End() {
    for (const QPointer<QTimer>& timer : watchers_) delete timer.data();
    watchers_.clear();
    if (!program_) return 0;
    const int code = program_->Exit();
    program_.reset();
    return code;
  }
  // Exit from the menu with the changes given up, and the shutdown; nothing when not running.
  void Leave() {
    if (!program_) return;
    Doc()->SetModifiedFlag(FALSE);
    EXPECT_TRUE(RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); }));
    End();
  }
  CZUFEditorApp& App() { return program_->App(); }
  CMainFrame* Frame() { return program_ ? App().GetMainWindow() : nullptr; }
  CZUFEditorDoc* Doc() { return program_ ? App().GetActiveDocument() : nullptr; }
  CZUFEditorView* View() { return program_ ? App().GetActiveView() : nullptr; }
  CLayoutManager* Layout() { return Doc() ? Doc()->GetLayoutManager() : nullptr; }
  CToolBoxBar* ToolBox() { return Frame() ? Frame()->GetToolBox() : nullptr; }

  // ---- modal windows ----
  // answer gets the next modal window once it is up (a timer looks every 10 ms).
  void WhenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    // One left waiting by a failed check must not answer a later test's window.
    watchers_.emplace_back(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      answer(modal);
    });
    timer->start(10);
  }
  static void ClickDialogButton(QWidget* dialog, int id) {
    auto* d = dynamic_cast<CDialog*>(dialog);
    ASSERT_NE(d, nullptr) << "not one of the program's dialogs";
    QWidget* button = d->GetDlgItemWidget(id);
    ASSERT_NE(button, nullptr) << "no control " << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The new-layout wizard: the option on its first page when given (0: as it stands), Next
  // while there is a next page, then Finish.
  static void FinishWizard(QWidget* modal, int startOption = 0) {
    auto* wizard = dynamic_cast<CNewWizard*>(modal);
    ASSERT_NE(wizard, nullptr) << "the modal window is not the wizard";
    if (startOption) {
      QWidget* option = wizard->GetActivePage()->GetDlgItemWidget(startOption);
      ASSERT_NE(option, nullptr);
      QTest::mouseClick(option, Qt::LeftButton);
    }
    for (int step = 0; step < 4; ++step) {
      QWidget* finish = wizard->GetDlgItemWidget(ID_WIZFINISH);
      if (finish && finish->isVisible() && finish->isEnabled()) break;
      QTest::mouseClick(wizard->GetDlgItemWidget(ID_WIZNEXT), Qt::LeftButton);
    }
    QTest::mouseClick(wizard->GetDlgItemWidget(ID_WIZFINISH), Qt::LeftButton);
  }

  // Runs the event loop with act queued in it; TRUE when the program ended the loop by itself
  // (its quit) within the limit. The limit only ends a program that never quits.
  static bool RunUntilQuit(const std::function<void()>& act, int limitMs = 60000) {
    bool timedOut = false;
    QTimer::singleShot(0, qApp, act);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&timedOut] {
      timedOut = true;
      QCoreApplication::exit(1);
    });
    watchdog.start(limitMs);
    QApplication::exec();
    return !timedOut;
  }

  // Lets the program go idle once (its idle work runs: the bars' update rules).
  static void IdleOnce() {
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, &QEventLoop::quit);
    loop.exec();
  }

  // ---- menus, bars and the page, with real clicks ----
  // Opens the menu bar's popup that holds the command (and the popups on the way) and clicks
  // the command's entry.
  void ChooseMenuCommand(UINT id) {
    // The menu bar takes clicks once its window is up and active, as it is for the user.
    if (!Frame()->isActiveWindow()) {
      Frame()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    }
    QMenuBar* bar = Frame()->menuBar();
    QAction* target = Frame()->GetCommands()->Action(id);
    std::vector<QAction*> path;
    for (QAction* top : bar->actions()) {
      if (top->menu() && PathTo(top->menu(), target, &path)) {
        path.insert(path.begin(), top);
        break;
      }
    }
    ASSERT_FALSE(path.empty()) << "command " << id << " is not in the menu";
    QMenu* menu = path[0]->menu();
    // A menu bar that still counts a popup as open takes the first click as closing it.
    for (int attempt = 0; attempt < 2 && !menu->isVisible(); ++attempt)
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(path[0]).center());
    for (std::size_t i = 1; i < path.size(); ++i) {
      ASSERT_TRUE(menu->isVisible()) << "the popup did not open";
      const QPoint at = menu->actionGeometry(path[i]).center();
      if (QMenu* sub = path[i]->menu()) {
        // A submenu opens as the pointer rests on its entry; a menu takes the pointer as moved
        // only after a few motions.
        for (int step = 0; step < 8; ++step) QTest::mouseMove(menu, at + QPoint(step % 2, 0));
        ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 30000)) << "the submenu did not open";
        menu = sub;
      } else {
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
      }
    }
  }
  // The menu entry of the command as the user finds it: opened, its state as shown; closed again.
  QAction* PeekMenuEntry(UINT id) {
    QAction* target = Frame()->GetCommands()->Action(id);
    for (QAction* top : Frame()->menuBar()->actions()) {
      std::vector<QAction*> path;
      if (!top->menu() || !PathTo(top->menu(), target, &path)) continue;
      emit top->menu()->aboutToShow();
      for (QAction* step : path)
        if (step->menu()) emit step->menu()->aboutToShow();
      return target;
    }
    return nullptr;
  }
  CRadioButton* ToolButton(UINT id) {
    CRadioButtonManager& tools = ToolBox()->GetToolButtons();
    for (int i = 0; i < tools.GetCount(); ++i)
      if (tools.GetAt(i)->GetID() == id) return tools.GetAt(i);
    return nullptr;
  }
  void ClickToolButton(UINT id) {
    CRadioButton* button = ToolButton(id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // A point of the page (fractions of its width and height) in the view's viewport.
  QPoint PagePoint(double fx, double fy) {
    const RECT page = Layout()->GetRect(TRUE);
    const int x = page.left + static_cast<int>((page.right - page.left) * fx);
    const int y = page.top + static_cast<int>((page.bottom - page.top) * fy);
    return QPoint(x - View()->horizontalScrollBar()->value(), y - View()->verticalScrollBar()->value());
  }
  void Drag(QPoint from, QPoint to) {
    QWidget* port = View()->viewport();
    QTest::mouseMove(port, from);
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(port, from + (to - from) * i / 4);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
  }
  // The cursor the view shows at a point (after a real move there).
  QCursor CursorAt(QPoint at) {
    QWidget* port = View()->viewport();
    QTest::mouseMove(port, at + QPoint(1, 1));
    QTest::mouseMove(port, at);
    return port->cursor();
  }
  // A point as the page's items take it (scaled, from the printable area's corner) in the
  // view's viewport.
  QPoint ViewportPointOf(POINT itemPoint) {
    const POINT printable = Layout()->GetPrintableOrigin(TRUE);
    const POINT origin = Layout()->m_ptOrigin;
    return QPoint(itemPoint.x + printable.x + origin.x - View()->horizontalScrollBar()->value(),
                  itemPoint.y + printable.y + origin.y - View()->verticalScrollBar()->value());
  }
  int ItemCount() { return static_cast<int>(Layout()->m_itemList.size()); }

  std::unique_ptr<ZUFEditorProgram> program_;

 private:
  std::vector<QPointer<QTimer>> watchers_;

  static bool PathTo(QMenu* menu, QAction* target, std::vector<QAction*>* path) {
    for (QAction* a : menu->actions()) {
      if (a == target) {
        path->push_back(a);
        return true;
      }
      if (a->menu() && PathTo(a->menu(), target, path)) {
        path->insert(path->begin(), a);
        return true;
      }
    }
    return false;
  }
};
