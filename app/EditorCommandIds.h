#pragma once
// Command ids of the main menu, the accelerators and the bars, beside the ones the page's
// context menus share (layout/ItemMenus.h).
#include "layout/ItemMenus.h"

enum EditorCommand : UINT {
  kCmdFileNew = 57600,
  kCmdFileOpen = 57601,
  kCmdFileSave = 57603,
  kCmdFileSaveAs = 32773,
  kCmdLayoutInfo = 32772,
  kCmdFilePrint = 57607,
  kCmdAppExit = 57665,
  kCmdFileNewDSC = 32872,
  kCmdModeBarWindow = 32877,
  kCmdToolBoxWindow = 32876,
  kCmdPrintAreaLast = 32889,
  kCmdToolSelect = 32857,
  kCmdToolLine = 32810,
  kCmdToolString = 32830,
  kCmdToolFrame = 32850,
  kCmdToolBackground = 32840,
  kCmdLineWidthLast = 32818,
  kCmdRollPaper = 32860,
  kCmdEnvironment = 32861,
  kCmdManual = 32870,
  kCmdAppAbout = 57664,
};
