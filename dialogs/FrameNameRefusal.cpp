/*
 * Turns the result code of a name check into a localized error box. ShowRegistrationNameRefusal
 * explains positive codes with the name, length and characters, and leaves zero and negative codes
 * to ShowFrameNameRefusal. CharacterRanges shortens the character list for that explanation.
 */
#include "dialogs/FrameNameRefusal.h"

#include <vector>

#include "platform/Codepage.h"

#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"

namespace {

constexpr int kAllowedCharactersText = 149;
// The name, the length it must have, the characters it may hold.
constexpr int kNameAtMostText = 385;
constexpr int kNameExactlyText = 386;
constexpr int kSingleFrameNameLength = 8;
constexpr int kCameraSetNameLength = 6;

}  // namespace

void ShowFrameNameRefusal(int code, const std::string& name, Window* owner) {
  if (code == 0) return;
  if (code == -2) {
    // The text comes from the localization file: it is filled by the literal-safe formatter.
    const std::vector<FormatArg> args{name.size() >= 8 ? name.substr(7, 1) : std::string()};
    LocalizedMessageBox(207, MB_OK | MB_ICONERROR, &args, owner);
    return;
  }
  // Every negative code other than -2 ends up with text 244, not just -1.
  LocalizedMessageBox(code > 0 ? 13 : 244, MB_OK | MB_ICONERROR, nullptr, owner);
}

std::string CharacterRanges(const std::string& characters) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < characters.size()) {
    // Runs are of single-byte characters only: a multi-byte one stands by itself.
    const int length = cp932::Utf8CharLength(characters, i);
    if (length != 1) {
      parts.push_back(characters.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
      continue;
    }
    // end stops one past the run that starts at i. The 0x80 test ends a run before a multi-byte
    // character, which the next pass then takes whole.
    std::size_t end = i + 1;
    while (end < characters.size() && static_cast<unsigned char>(characters[end]) < 0x80 &&
           characters[end] == characters[end - 1] + 1)
      ++end;
    // Two neighbours are listed singly, as a range would be no shorter: "ABCDE_12" gives
    // "A～E、_、1、2".
    if (end - i >= 3) {
      parts.push_back(std::string(1, characters[i]) + "\uFF5E" + characters[end - 1]);
    } else {
      for (std::size_t k = i; k < end; ++k) parts.emplace_back(1, characters[k]);
    }
    i = end;
  }
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "\u3001") + part;
  return joined;
}

void ShowRegistrationNameRefusal(int code, const std::string& typed, bool cameraSet, Window* owner) {
  if (code <= 0) {
    ShowFrameNameRefusal(code, typed, owner);
    return;
  }
  // The arguments are passed in a fixed order for both texts: name, length, allowed characters.
  const std::vector<FormatArg> args{typed, cameraSet ? kCameraSetNameLength : kSingleFrameNameLength,
                                    CharacterRanges(LocalizedText(kAllowedCharactersText, {}))};
  LocalizedMessageBox(cameraSet ? kNameExactlyText : kNameAtMostText, MB_OK | MB_ICONERROR, &args, owner);
}
