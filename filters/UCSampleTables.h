#pragma once
// The line loop of the tone filters: every red, green and blue (or gray) sample of a strip is
// replaced by its entry in a table of 256 entries for 8-bit samples or 65,536 for 16-bit ones.
#include "filters/UCImageDesc.h"

#include <cstdint>

class UCFilter;

// Maps the strip of layout through tables that filter built for pixels of format: one table for
// every sample, or with separateColours a red, a green and a blue table one after another (gray
// pixels use the first). A strip of another format, or without lines, is left as it is. Reports
// the progress per line through filter; 2107 when a report asks to stop.
int MapStripThroughTables(UCFilter& filter, const UCStripLayout& layout, int format,
                          const std::uint8_t* tables, bool separateColours);
