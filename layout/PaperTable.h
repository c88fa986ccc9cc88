#pragma once
// The one table of papers and margin kinds of the whole program: each paper id's key (the name
// frame scripts and documents give it) and portrait size in dots (360 per inch), and each
// margin kind's four portrait margins in the order top, bottom, left, right (the order the
// scripts write them; negative values are bleed beyond the paper edge).
#include <string>

#include "platform/Types.h"

constexpr int kPaperIdCount = 25;     // ids 0 to 24
constexpr int kMarginKindCount = 7;   // kinds 0 to 6

// Roll papers: their height comes from the roll length, within these bounds (both included).
constexpr int kFirstRollPaperId = 6;
constexpr int kLastRollPaperId = 11;
constexpr int kPaperRollLengthMin = 500;
constexpr int kPaperRollLengthMax = 15840;

// A paper's size in dots with the orientation applied.
struct PaperDimensions {
  LONG cx = 0;
  LONG cy = 0;
  friend bool operator==(const PaperDimensions&, const PaperDimensions&) = default;
};

// Four margins in dots; a page is bordered exactly when left is greater than 0.
struct PaperMargins {
  LONG top = 0;
  LONG bottom = 0;
  LONG left = 0;
  LONG right = 0;
  friend bool operator==(const PaperMargins&, const PaperMargins&) = default;
};

// The name the script readers and writers use for a margin row.
using PaperMarginValues = PaperMargins;

// The key of a paper id; null for id 11, which has none, and for ids outside 0 to 24.
const char* GetPaperKeyName(int paperId);
// The paper id whose key equals the text exactly, or -1.
int FindPaperByKeyName(const std::string& key);

// The portrait width of a paper and, for papers that are not roll papers, its height (0 for the
// roll papers 6 to 11); false for ids outside 0 to 24.
bool GetPaperPortraitSize(int paperId, PaperDimensions* size);
bool IsRollPaperId(int paperId);

// The portrait margins of a kind; false for kinds outside 0 to 6.
bool GetMarginValues(int marginKind, PaperMarginValues* values);
