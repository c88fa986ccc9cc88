#pragma once
// The paper ids and margin kinds of the layout model as the frame scripts name them: the key of
// each paper and the four margin values of each kind (portrait, in the order top, bottom, left,
// right, as the scripts write them).
#include <string>

constexpr int kPaperIdCount = 25;     // ids 0 to 24
constexpr int kMarginKindCount = 7;   // kinds 0 to 6

struct PaperMarginValues {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
};

// The key of a paper id; null for id 11, which has none, and for ids outside 0 to 24.
const char* GetPaperKeyName(int paperId);
// The paper id whose key equals the text exactly, or -1.
int FindPaperByKeyName(const std::string& key);

// The portrait margins of a kind; false for kinds outside 0 to 6.
bool GetMarginValues(int marginKind, PaperMarginValues* values);
