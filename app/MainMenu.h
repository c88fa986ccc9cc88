#pragma once
// The main menu (resource 128) and its keyboard shortcuts (accelerator table 128), as data. The
// texts come from the "Menu_128" section of the localization file; the structure and the
// command ids are fixed here, and the positions below are the ones greyed by position.
#include <memory>
#include <vector>

#include <QKeyCombination>

#include "platform/Menu.h"

constexpr int kMainMenuId = 128;
constexpr int kAcceleratorTableId = 128;

// Popups of the menu bar.
constexpr int kMenuPosFile = 0, kMenuPosEdit = 1, kMenuPosView = 2, kMenuPosItem = 3,
              kMenuPosOptions = 4, kMenuPosHelp = 5;
// Entries greyed by position.
constexpr int kEditPosOrder = 10, kEditPosAlign = 11, kEditPosRotate = 12;
constexpr int kViewPosPrintArea = 5;
constexpr int kItemPosFrame = 0;
constexpr int kFramePosAspectRatio = 13;

// Menu 128 with empty texts; LocalizeMenu labels it.
std::unique_ptr<Menu> LoadMainMenu();
// LoadMainMenu labelled from the localization file at iniPath.
std::unique_ptr<Menu> LoadLocalizedMainMenu(const std::string& iniPath);

struct Accelerator {
  QKeyCombination keys;
  UINT command = 0;
};
// Accelerator table 128, in table order.
const std::vector<Accelerator>& MainAccelerators();
