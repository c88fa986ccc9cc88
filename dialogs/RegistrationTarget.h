#pragma once
// Where frame registration puts a layout, and the limits of a memory card. Registration modes:
// 0 the shared frame folder of this computer, 1 a card's frame folder as single frames, 2 a
// card's frame folder as a camera frame set.
#include <array>
#include <string>
#include <vector>

// The card's frame folder below its drive root.
inline constexpr const char* kCardFrameFolder = "MVUDL\\";
// The pages of a camera frame set: the set's six-character name followed by one of these, with
// ".usd", beside the set file; in the order they are checked.
inline constexpr std::array<const char*, 8> kFrameSetPageSuffixes{"00", "01", "30", "31",
                                                                 "20", "21", "10", "11"};
// A card holds at most this many frame files of one kind.
constexpr int kCardFrameLimit = 100;

// The target file: mode 0 sharedFolder (no trailing '\'), '\', name; modes 1 and 2 drive (with
// its trailing '\'), "MVUDL\", name; then ".usd" for a single frame, "_0.usm" for a set.
std::string RegistrationTargetPath(int mode, const std::string& sharedFolder,
                                   const std::string& drive, const std::string& name,
                                   bool cameraSet);

// The eight page files of the set named name (six characters) in folder (no trailing '\').
std::vector<std::string> FrameSetPagePaths(const std::string& folder, const std::string& name);

// The files directly in the card's frame folder whose names end in ".usm" (frameSets) or
// ".usd", without regard to case; folders do not count. 0 when the folder cannot be listed.
int CountCardFrames(const std::string& drive, bool frameSets);

// Whether registering in mode 1 or 2 onto a card holding count frame files of the mode's kind
// is refused: mode 1 at 100, or for a camera set (eight pages) above 92; mode 2 a camera set at
// 100. A single frame in mode 2 and mode 0 are never refused here.
bool IsCardFull(int mode, int count, bool cameraSet);
