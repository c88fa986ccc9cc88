#pragma once
// How a print is cut, in target-0 device units along the layout's length.
struct ZUFPageLimits {
  int bandHeight = 0;     // 0: each page in one piece
  int maxPageLength = 0;  // 0 or less: the print is one page
  int minPageLength = 0;
};
