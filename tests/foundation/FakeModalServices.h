#pragma once
// A recording stand-in for the desktop: keeps every box and chooser request, answers as the test
// says, and installs itself for its lifetime.
#include <string>
#include <vector>

#include "foundation/ModalServices.h"

struct RecordedBox {
  Window* owner = nullptr;
  int textId = 0;
  std::string text;
  std::string caption;
  UINT type = 0;
};

class FakeModalServices : public ModalServices {
 public:
  FakeModalServices() : previous_(GetModalServices()) { SetModalServices(this); }
  ~FakeModalServices() override { SetModalServices(previous_); }
  FakeModalServices(const FakeModalServices&) = delete;
  FakeModalServices& operator=(const FakeModalServices&) = delete;

  int MessageBox(Window* owner, int textId, const std::string& text, const std::string& caption,
                 UINT type) override {
    boxes.push_back(RecordedBox{owner, textId, text, caption, type});
    return boxAnswer;
  }
  bool ChooseFile(const FileChooserRequest& request, FileChooserAnswer* answer) override {
    fileRequests.push_back(request);
    // The chooser stays open while its check refuses a file: the user confirms the next answer
    // in it, and cancels it when none is left.
    const auto taken = [&request](const FileChooserAnswer& a) { return !request.check || request.check(a.path); };
    if (!fileAnswers.empty()) {
      while (!fileAnswers.empty()) {
        *answer = fileAnswers.front();
        fileAnswers.erase(fileAnswers.begin());
        if (taken(*answer)) return true;
      }
      return false;
    }
    if (!fileAnswer) return false;
    *answer = *fileAnswer;
    return taken(*answer);
  }
  bool ChooseColor(Window*, COLORREF initial, COLORREF* chosen) override {
    colourRequests.push_back(initial);
    if (!colourAnswer) return false;
    *chosen = *colourAnswer;
    return true;
  }
  // The user confirms folderTries one after the other in the one open picker, then
  // folderAnswer; the first the check lets through closes it. When the check refuses them all
  // (or there are none) the user cancels.
  bool ChooseFolder(Window* owner, const std::string& title, const std::string& startFolder,
                    const FolderCheck& check, std::string* chosen) override {
    folderRequests.push_back(FolderRequest{owner, title, startFolder});
    std::vector<std::string> tries;
    tries.swap(folderTries);
    if (!folderAnswer.empty()) tries.push_back(folderAnswer);
    for (const std::string& folder : tries) {
      if (check && !check(folder)) {
        refusedFolders.push_back(folder);
        continue;
      }
      *chosen = folder;
      return true;
    }
    return false;
  }
  std::vector<DriveRoot> GetDriveRoots() override { return drives; }
  RECT GetWorkArea() override { return workArea; }
  SIZE GetScreenResolution() override { return resolution; }
  void BeginWaitCursor() override { ++waitDepth, ++waitBegins; }
  void EndWaitCursor() override { --waitDepth; }

  struct FolderRequest {
    Window* owner;
    std::string title;
    std::string startFolder;
  };

  // Answers.
  int boxAnswer = IDOK;
  const FileChooserAnswer* fileAnswer = nullptr;
  // Taken one per chooser before fileAnswer is looked at.
  std::vector<FileChooserAnswer> fileAnswers;
  const COLORREF* colourAnswer = nullptr;
  std::vector<std::string> folderTries;  // used up by the next picker
  std::string folderAnswer;              // "" cancels
  std::vector<DriveRoot> drives;
  RECT workArea{0, 0, 1024, 768};
  SIZE resolution{96, 96};

  // Records.
  std::vector<RecordedBox> boxes;
  std::vector<FileChooserRequest> fileRequests;
  std::vector<COLORREF> colourRequests;
  std::vector<FolderRequest> folderRequests;
  std::vector<std::string> refusedFolders;  // those the picker's check kept it open on
  int waitDepth = 0;
  int waitBegins = 0;

 private:
  ModalServices* previous_;
};
