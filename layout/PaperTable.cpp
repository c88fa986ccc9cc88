/*
 * Answers paper and margin lookups from two constant tables indexed by id; an id out of range
 * gives null or false and leaves the output untouched.
 */
#include "layout/PaperTable.h"

namespace {

struct PaperRow {
  const char* key;
  LONG cx;
  LONG cy;  // 0: a roll paper
};

// A row's position is its paper id, so inserting or moving one renumbers others; rows 6 to 11 must
// stay the rolls that IsRollPaperId's range covers.
constexpr PaperRow kPapers[kPaperIdCount] = {
    {"HAGAKI", 1417, 2097},       {"A6", 1488, 2097},     {"4x6", 1610, 2485},
    {"A4", 2976, 4209},           {"A3", 4209, 5952},     {"A3N", 4662, 6845},
    {"R89", 1261, 0},             {"R100", 1417, 0},      {"RA4", 2976, 0},
    {"RA3N", 4662, 0},            {"R5IN", 1800, 0},      {nullptr, 1440, 0},
    {"Panoramic", 2976, 8418},    {"Letter", 3060, 3960}, {"5x8", 1800, 2880},
    {"5x7", 1800, 2520},          {"100x150", 1417, 2125}, {"3.5x5", 1260, 1800},
    {"4x6NP", 1440, 2160},        {"8x10", 2880, 3600},   {"11x14", 3960, 5040},
    {"11x17", 3960, 6120},        {"BUSINESSCARD1", 780, 1290}, {"WALLET", 765, 1219},
    {"10x12", 3600, 4320},
};

// Kind 1 has a bottom margin of 198 dots, 0.55 inch at 360 per inch.
constexpr PaperMargins kMargins[kMarginKindCount] = {
    {42, 42, 42, 42},     {42, 198, 42, 42},    {-42, -72, -36, -36}, {0, 0, -36, -36},
    {-36, -36, -36, -36}, {-42, -72, -50, -50}, {-36, -50, -26, -26},
};

bool ValidPaper(int paperId) { return paperId >= 0 && paperId < kPaperIdCount; }

}  // namespace

const char* GetPaperKeyName(int paperId) {
  return ValidPaper(paperId) ? kPapers[paperId].key : nullptr;
}

int FindPaperByKeyName(const std::string& key) {
  for (int id = 0; id < kPaperIdCount; ++id) {
    // Row 11 has a null key, which must be skipped before the comparison. Case counts: "A4" gives
    // 3, "a4" gives -1.
    if (kPapers[id].key && key == kPapers[id].key) return id;
  }
  return -1;
}

bool GetPaperPortraitSize(int paperId, PaperDimensions* size) {
  if (!size || !ValidPaper(paperId)) return false;
  size->cx = kPapers[paperId].cx;
  size->cy = kPapers[paperId].cy;
  return true;
}

bool IsRollPaperId(int paperId) {
  return paperId >= kFirstRollPaperId && paperId <= kLastRollPaperId;
}

bool GetMarginValues(int marginKind, PaperMarginValues* values) {
  if (!values || marginKind < 0 || marginKind >= kMarginKindCount) return false;
  *values = kMargins[marginKind];
  return true;
}
