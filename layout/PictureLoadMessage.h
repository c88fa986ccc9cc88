#pragma once
// What the user reads when a picture did not go into its item: the one place that turns a load
// result, or a working copy that could not be made, into its message (stop icon, over the view).
#include <string>

#include "platform/FsWriteFailure.h"
#include "platform/Types.h"

// "The file could not be read", the file in native form, "it is damaged or of a kind not
// supported": text 25 with the name of the file the user chose.
constexpr int kUnreadablePictureNamedText = 298;
// "The picture cannot be read; check that you may read it", naming the picture.
constexpr int kPictureNotReadableText = 318;
// "There is not enough memory to read the picture", naming the picture.
constexpr int kPictureWithoutMemoryText = 317;

// result is a CImageFrameItem::LoadResult other than kLoadOk: 146 too large, 147 too small, 242
// a kind that cannot be had here; a file that cannot be opened for reading names it with 318, a
// picture without the memory to be read names it with 317; a picture that does not read (or has
// a refused shape) names the file the user chose in native form (298), or gives 25 when file is
// empty (also for the two before); a picture whose
// working copy could not be made tells the temporary folder's trouble behind workCopy (the
// item's GetWorkCopyFailure; ShowWorkCopyFailure).
void ShowPictureLoadFailure(int result, const std::string& file, const fs::WriteFailure& workCopy);

// A working copy that could not be made, with what failed: 294 missing, 295 not writable, 296
// full, naming the temporary folder.
void ShowWorkCopyFailure(const fs::WriteFailure& failure);

// After a road failed in the temporary folder (a copy, a paste): when the folder explains the
// failure, its message; TRUE when one was shown.
BOOL TellTempTrouble(const fs::WriteFailure& failure);
