/*
 * Forwards to the documents object and its layout detail, adding the refusal while drawing to the
 * open and a fallback for a closed layout to two getters.
 */
#include "sdk/ZUF_SDK_PACK.h"

#include "package/ResultCodes.h"
#include "sdk/ZUFDocuments.h"
#include "sdk/ZUFLayoutDetail.h"

int ZUF_SDK_PACK::OpenLayoutFromMemory(const PathBuffer* folder, int length, const void* block) {
  if (IsDrawing()) return SDKERR_BUSY;
  return Documents()->OpenLayoutFromMemory(folder, length, block);
}

void ZUF_SDK_PACK::GetThumbnailFile(char* out) const {
  if (!out) return;
  ZUFRawFiles files;
  // Without an open layout files stays as constructed, and the copy below still writes out.
  if (IsLayoutOpen()) Documents()->GetDetail()->GetRawFiles(&files);
  sdktext::CopyToBuffer(files.thumbnail, out, static_cast<int>(kNameCapacity));
}

void ZUF_SDK_PACK::GetSoundFile(char* out) const {
  if (!out) return;
  ZUFRawFiles files;
  if (IsLayoutOpen()) Documents()->GetDetail()->GetRawFiles(&files);
  sdktext::CopyToBuffer(files.sound, out, static_cast<int>(kNameCapacity));
}

int ZUF_SDK_PACK::GetPictureFile(int i, char* out) const {
  return Documents()->GetDetail()->GetPictureFile(i, out);
}
