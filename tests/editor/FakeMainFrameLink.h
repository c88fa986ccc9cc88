/*
 * Takes the place of the current main-window link on construction and puts the former one back on
 * destruction, so nested instances must end in reverse order of their creation. Queries answer
 * from the public fields and leave no trace, while commands add a line to calls and change none of
 * those fields: ShowToolBox(FALSE) does not turn toolBoxVisible off.
 */
#pragma once
// A recording stand-in for the main window: keeps every call the document makes as a short
// line ("ShowChangeModeBar 1 0"), answers whether a view exists as the test says, and installs
// itself for its lifetime.
#include <string>
#include <vector>

#include "app/MainFrameLink.h"

class FakeMainFrameLink : public MainFrameLink {
 public:
  FakeMainFrameLink() : previous_(GetMainFrameLink()) { SetMainFrameLink(this); }
  ~FakeMainFrameLink() override { SetMainFrameLink(previous_); }
  // A copy would also restore the former link in its destructor, while the original is still meant
  // to be installed.
  FakeMainFrameLink(const FakeMainFrameLink&) = delete;
  FakeMainFrameLink& operator=(const FakeMainFrameLink&) = delete;

  QWidget* GetMainWindow() override { return mainWindow; }
  BOOL HasActiveView() override { return hasView; }
  Window* GetActiveViewWindow() override { return viewWindow; }
  void FitActiveView(BOOL fit) override { Record("FitActiveView", fit); }
  void InitialUpdateActiveView() override { calls.push_back("InitialUpdateActiveView"); }
  void SelectChangeMode(int mode) override { Record("SelectChangeMode", mode); }
  void ShowChangeModeBar(BOOL show, BOOL delay) override {
    calls.push_back("ShowChangeModeBar " + std::to_string(show) + " " + std::to_string(delay));
  }
  void SetToolBoxTool(int toolCode) override { Record("SetToolBoxTool", toolCode); }
  BOOL IsToolBoxVisible() override { return toolBoxVisible; }
  void ShowToolBox(BOOL show) override { Record("ShowToolBox", show); }
  BOOL IsChangeModeBarVisible() override { return modeBarVisible; }
  void InvalidateToolBoxPositionInfo() override { calls.push_back("InvalidateToolBoxPositionInfo"); }
  void UpdateToolBoxLayoutInfo() override { calls.push_back("UpdateToolBoxLayoutInfo"); }
  void UpdateFrameTitle(BOOL addToTitle) override { Record("UpdateFrameTitle", addToTitle); }
  Window* GetFrameWindow() override { return frameWindow; }
  EditorCommands* GetCommands() override { return commands; }
  // Keeps the bare pointer and takes no ownership, so a test may compare it at any time but may
  // look into the list only while its owner lives.
  void SetToolBoxItemList(std::list<std::unique_ptr<CLayoutItem>>* items) override {
    itemLists.push_back(items);
    calls.push_back("SetToolBoxItemList");
  }
  // Both recorded and answered: hasView decides here too, so a test with no view also gets FALSE
  // from the hold.
  BOOL HoldRedrawForOpen() override {
    calls.push_back("HoldRedrawForOpen");
    return hasView;
  }
  void ReleaseRedrawAfterOpen() override { calls.push_back("ReleaseRedrawAfterOpen"); }

  // The calls whose line begins with prefix.
  std::vector<std::string> CallsOf(const std::string& prefix) const {
    // Matches the beginning of the line, not a whole word: "SetToolBoxTool 1" also finds
    // "SetToolBoxTool 12".
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    }
    return out;
  }

  // Answers.
  BOOL hasView = TRUE;
  QWidget* mainWindow = nullptr;
  Window* viewWindow = nullptr;
  Window* frameWindow = nullptr;
  EditorCommands* commands = nullptr;
  BOOL toolBoxVisible = TRUE;
  BOOL modeBarVisible = FALSE;

  // Records.
  std::vector<std::string> calls;
  std::vector<std::list<std::unique_ptr<CLayoutItem>>*> itemLists;

 private:
  // BOOL arguments come through as int, so flags are logged as 0 or 1, not as words.
  void Record(const char* name, int value) { calls.push_back(std::string(name) + " " + std::to_string(value)); }

  MainFrameLink* previous_;
};
