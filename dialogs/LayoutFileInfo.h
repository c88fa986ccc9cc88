#pragma once
// One listed frame file of the existing-layout page: what a row shows and the thumbnail it
// gets. The records of one listing lie in one zeroed heap block, so every field is plain data.
// Each text holds UTF-8 whose code page 932 form fits the field's width (a longer text is cut
// between whole characters); the arrays have room for that in UTF-8.
#include <climits>
#include <cstddef>
#include <type_traits>

#include "Script/ScriptField.h"

struct LayoutFileInfo {
  static constexpr int kFileNameBytes = 767;
  static constexpr int kThumbnailBytes = 767;
  static constexpr int kTitleBytes = 128;
  static constexpr int kPaperNameBytes = 130;
  // The paper order of a file whose paper is not in the document's list (camera sets too).
  static constexpr int kUnknownPaperOrder = INT_MAX;

  char fileName[ScriptFieldSize(kFileNameBytes)];    // the name with its extension
  char thumbnail[ScriptFieldSize(kThumbnailBytes)];  // the picture to show; "" for none
  char title[ScriptFieldSize(kTitleBytes)];
  char paperName[ScriptFieldSize(kPaperNameBytes)];  // localized, or text 247 for camera sets
  int paperOrder;  // index in the document's paper list
  int image;       // index in the page's image list; -1 for none yet
};

static_assert(std::is_trivially_copyable_v<LayoutFileInfo> && std::is_standard_layout_v<LayoutFileInfo>,
              "the records live in a zeroed heap block");
