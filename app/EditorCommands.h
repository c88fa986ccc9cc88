#pragma once
// The command routing of the main window: the menu bar made from menu 128, one action per
// command id (menu entries and bar buttons of one id share it), the accelerators of table 128,
// and the update rules run on every entry of a popup before it opens and on idle for the
// commands the bars show. A command goes to the targets in order (the view first) until one
// handles it; a command no target handles is greyed and does nothing, and a greyed command
// does not run from its shortcut either.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QShortcut>

#include "app/CommandTarget.h"
#include "platform/Menu.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class EditorCommands : public QObject {
  Q_OBJECT

 public:
  // window: where the shortcuts live (the main window), which also owns the routing as one of
  // its children; menu: menu 128, labelled.
  EditorCommands(QWidget* window, std::unique_ptr<Menu> menu);
  ~EditorCommands() override;

  // The targets, in the order they are asked; not owned.
  void SetTargets(std::vector<CommandTarget*> targets);
  const std::vector<CommandTarget*>& GetTargets() const { return m_targets; }

  // Fills bar with the menu's popups.
  void BuildMenuBar(QMenuBar* bar);
  // The menu as data. Popups greyed by position in it show greyed after DrawMenuBar.
  Menu* GetMenu() const { return m_menu.get(); }
  // Shows the data's greying of popups on the menu bar.
  void DrawMenuBar();
  // The popup made for the data's sub-menu, or null before BuildMenuBar.
  QMenu* GetPopup(const Menu* subMenu) const;

  // The action of a command id, made on first use.
  QAction* Action(UINT id);
  // Runs the update rule, then the command when it is enabled. FALSE when it did not run.
  BOOL Execute(UINT id);
  // The command to the first target that handles it, whatever its state (a popup menu's
  // command, whose entry its maker enabled). FALSE when none handles it.
  BOOL Route(UINT id);
  // Asks the targets for the command's state; a command no target handles is greyed.
  CCmdUI Query(UINT id) const;
  // Applies the command's state to its action.
  void UpdateCommand(UINT id);
  // The state of every command entry of the popup (sub-menus are updated when they open).
  void UpdatePopup(QMenu* popup);

  // A bar shows the command: its state follows on idle.
  void AddIdleCommand(UINT id);
  // The idle pass: the state of every command a bar shows.
  void OnIdle();

 private:
  void FillMenu(QMenu* target, const Menu* source);

  QWidget* m_window;
  std::unique_ptr<Menu> m_menu;
  std::vector<CommandTarget*> m_targets;
  std::map<UINT, QAction*> m_actions;
  std::map<const Menu*, QMenu*> m_popups;
  std::set<UINT> m_idleCommands;
  std::vector<QPointer<QShortcut>> m_shortcuts;
};
