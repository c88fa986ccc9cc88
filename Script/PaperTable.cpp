/*
 * Looks up paper keys and margins in two constant tables; for an id that has a key, the two paper
 * lookups undo each other.
 */
#include "Script/PaperTable.h"

namespace {

// The position is the paper id, so entries may not be reordered; the null keeps place 11 and
// shifts nothing after it.
constexpr const char* kPaperKeys[kPaperIdCount] = {
    "HAGAKI", "A6",        "4x6",    "A4",      "A3",     "A3N",     "R89",
    "R100",   "RA4",       "RA3N",   "R5IN",    nullptr,  "Panoramic", "Letter",
    "5x8",    "5x7",       "100x150", "3.5x5",  "4x6NP",  "8x10",    "11x14",
    "11x17",  "BUSINESSCARD1", "WALLET", "10x12",
};

constexpr PaperMarginValues kMargins[kMarginKindCount] = {
    {42, 42, 42, 42},     {42, 198, 42, 42},    {-42, -72, -36, -36}, {0, 0, -36, -36},
    {-36, -36, -36, -36}, {-42, -72, -50, -50}, {-36, -50, -26, -26},
};

}  // namespace

const char* GetPaperKeyName(int paperId) {
  if (paperId < 0 || paperId >= kPaperIdCount) return nullptr;
  return kPaperKeys[paperId];
}

int FindPaperByKeyName(const std::string& key) {
  for (int id = 0; id < kPaperIdCount; ++id) {
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    if (kPaperKeys[id] && key == kPaperKeys[id]) return id;
  }
  return -1;
}

bool GetMarginValues(int marginKind, PaperMarginValues* values) {
  if (!values || marginKind < 0 || marginKind >= kMarginKindCount) return false;
  *values = kMargins[marginKind];
  return true;
}
