/*
 * Decides which ways of saving are offered for a layout and which text describes each.
 * BuildSaveChoices works only from the facts it is handed, and the order in which it adds choices
 * is the order of its result. SaveChoiceDescription is a separate lookup in a fixed table.
 */
#include "dialogs/SaveChoices.h"

#include <array>
#include <string_view>

namespace {

// Case counts here: a path ending in ".ZUK" does not match ".zuk".
bool EndsWithExactly(const std::string& path, std::string_view suffix) {
  return path.size() >= suffix.size() &&
         std::string_view(path).substr(path.size() - suffix.size()) == suffix;
}

bool OffersCurrentName(const SaveChoiceFacts& f) {
  if (f.mode != 1 || f.inLegacySharedFolder) return false;
  const bool items = f.visibleItems > 0;
  // A ".zuk" file qualifies even with no visible items, unlike the frame files below.
  if (EndsWithExactly(f.path, ".zuk")) return true;
  if (EndsWithExactly(f.path, ".usd") || EndsWithExactly(f.path, ".fdp")) return items;
  if (EndsWithExactly(f.path, ".usm")) return f.hasInsertFrame || items;
  return false;
}

struct Description {
  int choice;
  int text;
  int cameraText;
};

// Rows are found by their choice, so their order need not follow that of BuildSaveChoices. Equal
// numbers mean that a camera set uses the same text.
constexpr std::array<Description, 6> kDescriptions{{
    {kSaveUnderCurrentName, 220, 220},
    {kSaveAsDocument, 221, 221},
    {kSaveAsPackaged, 222, 248},
    {kRegisterShared, 223, 249},
    {kRegisterCameraSet, 224, 224},
    {kRegisterCard, 225, 251},
}};

}  // namespace

std::vector<int> BuildSaveChoices(const SaveChoiceFacts& f) {
  const bool items = f.visibleItems > 0;
  // Something a frame file can hold: visible items, or a camera set's photo frame.
  const bool framable = items || (f.cameraSet && f.hasInsertFrame);
  std::vector<int> choices;
  if (OffersCurrentName(f)) choices.push_back(kSaveUnderCurrentName);
  // Added without a condition, so the result is never empty.
  choices.push_back(kSaveAsDocument);
  if (framable) choices.push_back(kSaveAsPackaged);
  // A camera set holding only a photo frame, with a card present, all three register flags set and
  // a mode other than 1, yields document, packaged, camera set, shared, card. Without a card,
  // document, packaged and shared remain.
  if (f.cardDrives && f.cameraSet && (f.hasInsertFrame || items) &&
      (f.enableRegisterTo & kRegisterToCameraSet))
    choices.push_back(kRegisterCameraSet);
  if (framable && (f.enableRegisterTo & kRegisterToShared)) choices.push_back(kRegisterShared);
  if (f.cardDrives && framable && (f.enableRegisterTo & kRegisterToCard)) choices.push_back(kRegisterCard);
  return choices;
}

int SaveChoiceDescription(int choice, bool cameraSet) {
  for (const Description& d : kDescriptions)
    if (d.choice == choice) return cameraSet ? d.cameraText : d.text;
  // Zero tells the caller that the choice has no row in the table.
  return 0;
}
