/*
 * Translates between paper ids, the page's radio options and the layout's margin kinds, without
 * any state of its own. ApplyPaperMarginRule corrects the option when the paper changes,
 * MarginKindOnFinish turns it into the kind to store, and MarginOptionOfKind leads back from a
 * stored kind to the same option. Only "no option" does not survive the round trip: it becomes
 * kind 0 and returns as maximum.
 */
#include "dialogs/PaperSettingRules.h"

namespace {

bool IsRollPaper(int paperId) { return paperId >= 6 && paperId <= 11; }

}  // namespace

PaperMarginRule ApplyPaperMarginRule(int paperId, int option) {
  PaperMarginRule rule;
  rule.option = option;
  // The callers name the options to replace one by one, so -1 matches none of them and stays.
  // Paper 22 with standard (0) gives option 1 and forced true.
  auto force = [&rule](bool when, int to) {
    if (when && rule.option != to) {
      rule.option = to;
      rule.forced = true;
    }
  };
  if (paperId == 1) {
    force(option == kMarginBorderless || option == kMarginRoll, kMarginMaximum);
    rule.standard = rule.maximum = true;
  } else if (paperId == 2) {
    force(option == kMarginMaximum || option == kMarginBorderless || option == kMarginRoll,
          kMarginStandard);
    rule.standard = true;
  } else if (IsRollPaper(paperId)) {
    force(option == kMarginStandard || option == kMarginMaximum || option == kMarginBorderless,
          kMarginRoll);
    rule.roll = true;
  } else if (paperId == 22 || paperId == 23) {
    force(option == kMarginStandard || option == kMarginRoll, kMarginMaximum);
    rule.maximum = rule.borderless = true;
  } else {
    force(option == kMarginRoll, kMarginMaximum);
    rule.standard = rule.maximum = rule.borderless = true;
  }
  return rule;
}

int MarginKindOnFinish(int paperId, int option, bool autoCutter, int showAutoCutter) {
  switch (option) {
    case kMarginStandard:
      return 1;
    case kMarginBorderless:
      if (paperId == 4 || paperId == 5) return 5;
      if (paperId == 22 || paperId == 23) return 6;
      return 2;
    case kMarginRoll:
      // A checked cutter counts only while the setting offers it; otherwise the result is plain
      // roll paper, 3.
      return autoCutter && showAutoCutter != 0 ? 4 : 3;
    default:
      return 0;
  }
}

int MarginOptionOfKind(int kind) {
  switch (kind) {
    case 0:
      return kMarginMaximum;
    case 1:
      return kMarginStandard;
    case 2:
    case 5:
    case 6:
      return kMarginBorderless;
    case 3:
    case 4:
      return kMarginRoll;
    default:
      return -1;
  }
}
