/*
 * Answers questions about paper and margin types from two constant tables. Lookups by number go
 * through FindType and lookups by name compare the strings, so nothing is stored between calls.
 * Returned names point to string literals and must not be freed.
 */
#include "sdk/SdkPaperTable.h"

#include <cstring>

namespace {

struct PaperType {
  int type;
  const char* name;
  int height;
  int width;
};

constexpr PaperType kPapers[] = {
    {0, "HAGAKI", 2097, 1417},      {1, "A6", 2097, 1488},        {2, "4x6", 2485, 1610},
    {3, "A4", 4209, 2976},          {4, "A3", 5952, 4209},        {5, "A3N", 6845, 4662},
    {6, "R89", 0, 1261},            {7, "R100", 0, 1417},         {8, "RA4", 0, 2976},
    {9, "RA3N", 0, 4662},           {10, "R5IN", 0, 1800},        {11, "Panoramic", 8418, 2976},
    {12, "Letter", 3960, 3060},     {13, "5x8", 2880, 1800},      {14, "5x7", 2520, 1800},
    {15, "100x150", 2125, 1417},    {16, "3.5x5", 1800, 1260},    {17, "4x6NP", 2160, 1440},
    {18, "8x10", 3660, 2880},       {19, "11x14", 5040, 3960},    {20, "11x17", 6120, 3960},
    {21, "BUSINESSCARD1", 1261, 765}, {22, "WALLET", 1218, 765},  {42, "10x12", 4320, 3600},
};

// Indexed by margin type, so the row order is the numbering and must agree with the range in
// IsValidMarginType.
constexpr int kMargins[7][4] = {
    {0, 0, 0, 0},  // any margins
    {42, 42, 42, 42},
    {42, 198, 42, 42},
    {-42, -72, -36, -36},
    {-42, -72, -50, -50},
    {0, 0, -36, -36},
    {-36, -36, -36, -36},
};

// Searches by number because the types jump from 22 to 42, so a type is not always its row index.
const PaperType* FindType(int paperType) {
  for (const PaperType& p : kPapers) {
    if (p.type == paperType) return &p;
  }
  return nullptr;
}

}  // namespace

bool IsValidPaperType(int paperType) { return FindType(paperType) != nullptr; }

const char* GetPaperTypeName(int paperType) {
  const PaperType* p = FindType(paperType);
  return p ? p->name : nullptr;
}

// Either output may be null, and an unknown name leaves both untouched. "Letter" gives 3960 and
// 3060, 11 by 8.5 inches at 360 dots.
bool GetPaperSize(const char* paperName, int* height, int* width) {
  if (!paperName) return false;
  for (const PaperType& p : kPapers) {
    if (std::strcmp(p.name, paperName) != 0) continue;
    if (height) *height = p.height;
    if (width) *width = p.width;
    return true;
  }
  return false;
}

bool PaperTypeMatches(int paperType, const char* paperName) {
  const char* name = GetPaperTypeName(paperType);
  return name && paperName && std::strcmp(name, paperName) == 0;
}

bool IsValidMarginType(int marginType) { return marginType >= 0 && marginType <= 6; }

bool MarginTypeMatches(int marginType, const int* margins) {
  if (!IsValidMarginType(marginType)) return false;
  // Accepted before the null test, so type 0 needs no margins.
  if (marginType == 0) return true;
  if (!margins) return false;
  for (int i = 0; i < 4; ++i) {
    if (margins[i] != kMargins[marginType][i]) return false;
  }
  return true;
}
