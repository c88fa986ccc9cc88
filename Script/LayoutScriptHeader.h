#pragma once
// The header record of the single-frame and document scripts, with its defaults.
#include "Script/ScriptField.h"
#include "platform/Types.h"

// Limits on the CP932 form of the header texts.
constexpr int kScriptTextBytes = 128;         // author, copyright, key word, title, comment
constexpr int kScriptPathBytes = 767;         // sound, thumbnail and picture paths
constexpr int kScriptApplicationBytes = 129;  // application
// Limits of the draw-line texts.
constexpr int kScriptMacroTextBytes = 67;
constexpr int kScriptFontNameBytes = 31;

constexpr WORD kMinRollPaperLength = 500;
constexpr WORD kMaxRollPaperLength = 15840;

struct LayoutScriptHeader {
  double revision = 2.10;
  char author[ScriptFieldSize(kScriptTextBytes)] = {};
  char copyright[ScriptFieldSize(kScriptTextBytes)] = {};
  BOOL copyFlag = 1;
  BOOL changeFlag = 1;
  char keyWord[ScriptFieldSize(kScriptTextBytes)] = {};
  char title[ScriptFieldSize(kScriptTextBytes)] = {};
  char comment[ScriptFieldSize(kScriptTextBytes)] = {};
  INT direction = 0;  // 0 portrait ("Vertical"), 1 landscape ("Horizontal")
  char sound[ScriptFieldSize(kScriptPathBytes)] = {};
  INT capacity = 0;  // bytes in the frame's companion folder
  char thumbnail[ScriptPathFieldSize(kScriptPathBytes)] = {};
  INT paperIndex = 3;   // the layout model's paper id
  INT marginIndex = 0;  // the layout model's margin kind
  WORD rollLength = kMinRollPaperLength;  // printer dots, roll papers only
  char application[ScriptFieldSize(kScriptApplicationBytes)] = {};
};
