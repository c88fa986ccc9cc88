/*
 * Turns shortcuts and menu actions into command ids and passes these to a list of targets in
 * order. Execute asks the targets for the command's state first and runs it only when it is
 * enabled, while Route skips that question. State comes back the same way: a popup about to open
 * and the idle pass both end in UpdateCommand, which copies the answer to the one action kept for
 * the id. Until SetTargets is called no command has a target, so Query answers greyed for each.
 */
#include "app/EditorCommands.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "app/MainMenu.h"

EditorCommands::EditorCommands(QWidget* window, std::unique_ptr<Menu> menu)
    : QObject(window), m_window(window), m_menu(menu ? std::move(menu) : std::make_unique<Menu>()) {
  for (const Accelerator& a : MainAccelerators()) {
    auto* shortcut = new QShortcut(QKeySequence(a.keys), m_window);
    m_shortcuts.push_back(shortcut);
    const UINT id = a.command;
    connect(shortcut, &QShortcut::activated, this, [this, id] { Execute(id); });
  }
  // aboutToBlock comes each time the event loop is about to wait for events, which makes it the
  // idle moment. Without a dispatcher there is no idle pass.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &EditorCommands::OnIdle);
}

// A shortcut the window has already deleted reads as null through its QPointer, so it is not
// deleted twice.
EditorCommands::~EditorCommands() {
  // The shortcuts live on the window, which may outlive the routing.
  for (const QPointer<QShortcut>& shortcut : m_shortcuts) delete shortcut.data();
}

void EditorCommands::SetTargets(std::vector<CommandTarget*> targets) {
  m_targets = std::move(targets);
}

QAction* EditorCommands::Action(UINT id) {
  auto found = m_actions.find(id);
  if (found != m_actions.end()) return found->second;
  auto* action = new QAction(this);
  action->setData(id);
  connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  m_actions.emplace(id, action);
  return action;
}

void EditorCommands::FillMenu(QMenu* target, const Menu* source) {
  m_popups[source] = target;
  connect(target, &QMenu::aboutToShow, this, [this, target] { UpdatePopup(target); });
  for (int i = 0; i < source->GetMenuItemCount(); ++i) {
    const Menu::Entry* e = source->GetEntry(i);
    if (e->subMenu) {
      QMenu* sub = target->addMenu(QString::fromStdString(e->text));
      FillMenu(sub, e->subMenu.get());
    } else if (e->separator) {
      target->addSeparator();
    } else {
      QAction* action = Action(e->commandId);
      // An id that occurs in several menus has one action, so the text set last shows in all of
      // them.
      action->setText(QString::fromStdString(e->text));
      target->addAction(action);
    }
  }
}

void EditorCommands::BuildMenuBar(QMenuBar* bar) {
  if (!bar) return;
  bar->clear();
  m_popups.clear();
  for (int i = 0; i < m_menu->GetMenuItemCount(); ++i) {
    const Menu::Entry* e = m_menu->GetEntry(i);
    if (!e->subMenu) continue;
    FillMenu(bar->addMenu(QString::fromStdString(e->text)), e->subMenu.get());
  }
  DrawMenuBar();
}

QMenu* EditorCommands::GetPopup(const Menu* subMenu) const {
  auto found = m_popups.find(subMenu);
  return found == m_popups.end() ? nullptr : found->second;
}

void EditorCommands::DrawMenuBar() {
  // Greying by position reaches popups, which no update rule covers, and commands greyed
  // directly show so until their rule runs again.
  std::vector<const Menu*> menus{m_menu.get()};
  // The top-level menu is not in m_popups, so it starts the list and the filled popups follow.
  for (const auto& entry : m_popups) menus.push_back(entry.first);
  for (const Menu* data : menus) {
    for (int i = 0; i < data->GetMenuItemCount(); ++i) {
      const Menu::Entry* e = data->GetEntry(i);
      if (e->subMenu) {
        if (QMenu* sub = GetPopup(e->subMenu.get())) sub->menuAction()->setEnabled(!e->grayed);
      } else if (!e->separator) {
        Action(e->commandId)->setEnabled(!e->grayed);
      }
    }
  }
}

CCmdUI EditorCommands::Query(UINT id) const {
  CCmdUI ui(id);
  for (CommandTarget* target : m_targets)
    if (target && target->OnUpdateCmdUI(&ui)) return ui;
  ui.m_bEnabled = FALSE;
  return ui;
}

BOOL EditorCommands::Execute(UINT id) {
  if (!Query(id).m_bEnabled) return FALSE;
  return Route(id);
}

BOOL EditorCommands::Route(UINT id) {
  for (CommandTarget* target : m_targets)
    if (target && target->OnCmdMsg(id)) return TRUE;
  return FALSE;
}

void EditorCommands::UpdateCommand(UINT id) {
  const CCmdUI ui = Query(id);
  QAction* action = Action(id);
  action->setEnabled(ui.m_bEnabled != FALSE);
  // A negative check value leaves a plain action uncheckable and only clears the mark of one that
  // an earlier update made checkable.
  if (ui.m_nCheck >= 0) {
    action->setCheckable(true);
    action->setChecked(ui.m_nCheck != 0);
  } else if (action->isCheckable()) {
    action->setChecked(false);
  }
}

void EditorCommands::UpdatePopup(QMenu* popup) {
  if (!popup) return;
  for (QAction* action : popup->actions()) {
    if (action->isSeparator() || action->menu()) continue;
    bool ok = false;
    const UINT id = action->data().toUInt(&ok);
    // An action without an id has data that does not convert to a number, and its state is left
    // alone.
    if (ok) UpdateCommand(id);
  }
}

void EditorCommands::AddIdleCommand(UINT id) { m_idleCommands.insert(id); }

void EditorCommands::OnIdle() {
  for (UINT id : m_idleCommands) UpdateCommand(id);
}
