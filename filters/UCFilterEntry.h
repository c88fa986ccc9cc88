#pragma once
// The filter registry: one row per filter id, looked up by using the id as the row index.

class UCFilter;
class UtilFilter;

using UCFilterCreateFunction = UCFilter* (*)(UtilFilter* host);

// Capability flag bits the host reads.
constexpr unsigned UCFF_CANNOT_BAND = 0x20;          // needs the whole source at once
constexpr unsigned UCFF_HAS_ANALYSIS = 0x80;
constexpr unsigned UCFF_TAKES_PARAMETERS = 0x100;
constexpr unsigned UCFF_CANNOT_WRITE_BANDS = 0x20000;
constexpr unsigned UCFF_NEEDS_DESTINATION = 0x40000;

struct UCFilterEntry {
  int id;
  unsigned flags;
  UCFilterCreateFunction create;  // null while the filter is not available
  const char* name;
};

constexpr int UC_FILTER_COUNT = 19;

// The row of an id, or null for ids outside 0..18.
const UCFilterEntry* FindFilterEntry(int id);
// A new filter of the id's row, or null (unknown id, filter not available, no memory).
UCFilter* CreateFilterById(int id, UtilFilter* host);
// The row's capability flags; 0 for ids outside 0..18.
unsigned GetFilterFlags(int id);
