#pragma once
// The rules of the single-paper page as plain functions: which margin options a paper allows,
// which margin kind a finished page creates, and which option a saved margin kind checks.
//
// Margin options are the page's radio indices: 0 standard, 1 maximum, 2 borderless, 3 roll
// paper, -1 none. Margin kinds are the layout's: 0 maximum printable area, 1 standard, 2
// borderless, 3 roll paper, 4 roll paper with auto cutter, 5 borderless for papers 4 and 5,
// 6 borderless for papers 22 and 23.
enum : int {
  kMarginStandard = 0,
  kMarginMaximum = 1,
  kMarginBorderless = 2,
  kMarginRoll = 3,
};

struct PaperMarginRule {
  int option = -1;       // the option to check: the one given, or the one forced
  bool forced = false;   // option differs from the one given
  bool standard = false;  // enabled states of the four options; the auto cutter goes with roll
  bool maximum = false;
  bool borderless = false;
  bool roll = false;
};

// What selecting paperId does with the checked option:
//   paper 1        borderless or roll -> maximum      standard, maximum
//   paper 2        maximum, borderless or roll -> standard   standard
//   papers 6-11    standard, maximum or borderless -> roll   roll (and the cutter)
//   papers 22, 23  standard or roll -> maximum        maximum, borderless
//   any other      roll -> maximum                    standard, maximum, borderless
// No option checked stays so.
PaperMarginRule ApplyPaperMarginRule(int paperId, int option);

// The margin kind Finish creates: standard 1; borderless 5 on papers 4 and 5, 6 on papers 22
// and 23, else 2; roll 4 with the cutter checked and offered ("ShowAutoCutter" non-zero), else
// 3; maximum and no option 0.
int MarginKindOnFinish(int paperId, int option, bool autoCutter, int showAutoCutter);

// The option a saved margin kind checks: 0 maximum, 1 standard, 2, 5 and 6 borderless, 3 and 4
// roll paper; any other value none (-1).
int MarginOptionOfKind(int kind);
