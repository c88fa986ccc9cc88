#pragma once
// The ways of saving the save-format chooser offers, each known by the number of its localized
// list text, and which of them a document gets. Deciding the list needs nothing but these facts,
// so it is a plain function of them.
#include <string>
#include <vector>

enum SaveChoice : int {
  kSaveUnderCurrentName = 214,
  kSaveAsDocument = 215,     // ".zuk"
  kSaveAsPackaged = 216,     // ".fdp"
  kRegisterShared = 217,     // the photo-printing program's frame folder
  kRegisterCameraSet = 218,  // a memory card, as a camera frame set
  kRegisterCard = 219,       // a memory card
};

// Bits of the "EnableRegisterTo" setting.
constexpr int kRegisterToShared = 1;
constexpr int kRegisterToCard = 2;
constexpr int kRegisterToCameraSet = 4;

struct SaveChoiceFacts {
  int mode = 0;                 // 0 Save and Save As, 1 the question before closing
  std::string path;             // the document's current path ("" when never saved)
  int visibleItems = 0;         // C: visible items of any kind
  bool hasInsertFrame = false;  // F: a photo frame is among the items
  bool cameraSet = false;       // K
  int enableRegisterTo = 0;
  bool cardDrives = false;      // drives may be chosen ("EnableMemoryCardDrive"; off as shipped)
  bool inLegacySharedFolder = false;  // the path lies in the legacy shared frame folder
};

// The choices in list order: 214, 215, 216, 218, 217, 219, each where the facts allow it. The
// current name (214) is offered only in mode 1, by the path's last four characters compared
// with their case: ".zuk"; ".usd" or ".fdp" with visible items; ".usm" with a photo frame or
// visible items; and never for a path in the legacy shared folder. The two memory-card
// registrations (218, 219) are offered only while drives may be chosen: without one the
// registration ends before it shows and would save nothing.
std::vector<int> BuildSaveChoices(const SaveChoiceFacts& facts);

// The localized description of a choice, the camera frame set's where it has its own; 0 for a
// number that is no choice.
int SaveChoiceDescription(int choice, bool cameraSet);
