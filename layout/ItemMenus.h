#pragma once
// The page's context menus as data: the empty page (180), lines (181), strings (182), photo
// frames (183), background pictures (184), shooting-data texts (185) and a mixed selection
// (186). Each resource is a menu bar whose first popup is the context menu; the commands go to
// the view. The texts come from the "Menu_<id>" sections of the localization file; the
// positions below are the ones the page greys and checks by position.
#include <memory>

#include "platform/Menu.h"

enum ItemMenuId : int {
  kMenuPage = 180,
  kMenuLines = 181,
  kMenuStrings = 182,
  kMenuFrames = 183,
  kMenuBackgrounds = 184,
  kMenuMacroTexts = 185,
  kMenuMixed = 186,
};

// Command ids of the entries.
enum ItemMenuCommand : UINT {
  kCmdGrid = 32800,
  kCmdZoomIn = 32801,
  kCmdZoomOut = 32802,
  kCmdFitWidth = 32803,
  kCmdFitPage = 32804,
  kCmdDelete = 32781,
  kCmdBringToFront = 32782,
  kCmdBringForward = 32783,
  kCmdSendBackward = 32784,
  kCmdSendToBack = 32785,
  kCmdCenterVertical = 32786,
  kCmdCenterHorizontal = 32787,
  kCmdRotateRight = 32788,
  kCmdRotateLeft = 32789,
  kCmdLineWidth1 = 32811,  // 1 dot; 32812..32818: 5, 10, 15, 20, 25, 30, 40 dots
  kCmdLineWidthOther = 32819,
  kCmdLineColor = 32820,
  kCmdEditString = 32831,
  kCmdTransparency = 32841,
  kCmdAspectFixed = 32842,
  kCmdApplyPicture = 32851,
  kCmdUsedRange = 32852,
  kCmdCover = 32853,
  kCmdInside = 32854,
  kCmdAutoRotation = 32855,
  kCmdImageInfo = 32856,
  kCmdRemovePicture = 32871,
  kCmdAspect32 = 32873,
  kCmdAspect43 = 32874,
  kCmdAspectFree = 32875,
  kCmdPrintAreaFirst = 32880,  // .. 32889, the print-area modes 0..9
  kCmdCut = 57635,
  kCmdCopy = 57634,
  kCmdPaste = 57637,
  kCmdSelectAll = 57642,
  kCmdUndo = 57643,
};

// Positions greyed by position.
constexpr int kPagePosSelectAll = 4;
constexpr int kPagePosPrintArea = 12;
constexpr int kMixedPosCut = 0, kMixedPosCopy = 1, kMixedPosDelete = 2, kMixedPosOrder = 4,
              kMixedPosAlign = 5, kMixedPosRotate = 6;
constexpr int kMacroPosRotate = 3;
constexpr int kFramePosCut = 0, kFramePosCopy = 1, kFramePosDelete = 2, kFramePosInside = 9,
              kFramePosAutoRotation = 11, kFramePosImageInfo = 13, kFramePosAspect = 15,
              kFramePosOrder = 17, kFramePosAlign = 18, kFramePosRotate = 19;

// The width in dots of each line-width entry 32811..32818.
constexpr int kLineWidthEntries[8] = {1, 5, 10, 15, 20, 25, 30, 40};

// The menu resource of an id (180..186): a bar with the context menu as its first popup,
// texts not yet localized; null for any other id.
std::unique_ptr<Menu> LoadItemMenu(int menuId);
