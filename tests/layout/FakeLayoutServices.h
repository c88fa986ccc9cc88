#pragma once
// A recording stand-in for the shell's side of the layout model: answers what the test sets,
// records every call in order, and installs itself for its lifetime.
#include <string>
#include <vector>

#include "layout/LayoutServices.h"
#include "platform/window.h"

// A view that records every message it is sent, in order.
class RecordingView : public Window {
 public:
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Message&, const Message&) = default;
  };
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({message, wParam, lParam});
    return answer;
  }
  // The wParam of every message, in order.
  std::vector<WPARAM> Codes() const {
    std::vector<WPARAM> codes;
    for (const Message& m : messages) codes.push_back(m.wParam);
    return codes;
  }

  LRESULT answer = 0;
  std::vector<Message> messages;
};

class FakeLayoutServices : public LayoutServices {
 public:
  FakeLayoutServices() {
    previous_ = GetLayoutServices();
    SetLayoutServices(this);
  }
  ~FakeLayoutServices() override { SetLayoutServices(previous_); }
  FakeLayoutServices(const FakeLayoutServices&) = delete;
  FakeLayoutServices& operator=(const FakeLayoutServices&) = delete;

  BOOL IsDSCFrame() override {
    calls.push_back("IsDSCFrame");
    return dscFrame;
  }
  int GetPrintAreaMode() override {
    calls.push_back("GetPrintAreaMode");
    return printAreaMode;
  }
  BOOL GetCurrentPrintAreaEntry(PrintAreaEntry* out) override {
    calls.push_back("GetCurrentPrintAreaEntry");
    if (!out || !hasEntry || printAreaMode < 2 || printAreaMode > 9) return FALSE;
    *out = entry;
    return TRUE;
  }
  BOOL GetPrintAreaRect(int mode, RECT* out) override {
    calls.push_back("GetPrintAreaRect(" + std::to_string(mode) + ")");
    if (!out || mode < 0 || mode > 9 || !hasAreaRect) return FALSE;
    *out = areaRect;
    return TRUE;
  }

  CLayoutManager* GetLayoutManager() override {
    calls.push_back("GetLayoutManager");
    return layoutManager;
  }
  BOOL HasMainWindow() override {
    calls.push_back("HasMainWindow");
    return mainWindow;
  }
  Window* GetActiveView() override {
    calls.push_back("GetActiveView");
    return view;
  }
  CImage* GetViewScreenImage() override {
    calls.push_back("GetViewScreenImage");
    return screenImage;
  }
  POINT GetViewScrollPosition() override {
    calls.push_back("GetViewScrollPosition");
    return scrollPosition;
  }
  BOOL SetItemListCurrentItem(CLayoutItem* item) override {
    calls.push_back("SetItemListCurrentItem");
    if (!mainFrame) return FALSE;
    currentItem = item;
    return TRUE;
  }
  BOOL GetItemListFirstSelectedItem(CLayoutItem** out) override {
    calls.push_back("GetItemListFirstSelectedItem");
    if (!mainFrame || !out) return FALSE;
    *out = firstSelectedItem;
    return TRUE;
  }

  // Answers.
  BOOL dscFrame = FALSE;
  int printAreaMode = 0;
  bool hasEntry = false;
  PrintAreaEntry entry;
  bool hasAreaRect = false;
  RECT areaRect;
  CLayoutManager* layoutManager = nullptr;
  BOOL mainWindow = FALSE;
  Window* view = nullptr;
  CImage* screenImage = nullptr;
  POINT scrollPosition;
  BOOL mainFrame = FALSE;
  CLayoutItem* firstSelectedItem = nullptr;
  // What the item list was last given as its current item.
  CLayoutItem* currentItem = nullptr;

  // Every call, in order.
  std::vector<std::string> calls;

 private:
  LayoutServices* previous_ = nullptr;
};
