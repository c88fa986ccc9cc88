#pragma once
// How many packed files belong to one layout of an opened package.

struct PackageFileCounts {
  int otherFiles = 0;  // the set file, the set's camera thumbnail and the layout's sound, as present
  int thumbnails = 0;  // 1 when the layout has a thumbnail
  int pictures = 0;    // the layout's picture files
  int reserved = 0;    // always 0
};
