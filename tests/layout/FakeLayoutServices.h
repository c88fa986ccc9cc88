#pragma once
// A recording stand-in for the shell's side of the layout model: answers what the test sets,
// records every call in order, and installs itself for its lifetime.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Menu.h"

#include "layout/LayoutServices.h"
#include "platform/Window.h"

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

  std::uint64_t GetSavedFileSize(const std::string& path) override {
    calls.push_back("GetSavedFileSize(" + path + ")");
    return savedFileSize;
  }

  void ShowLocalizedMessage(int textId, UINT boxFlags) override {
    calls.push_back("ShowLocalizedMessage(" + std::to_string(textId) + ")");
    messages.push_back({textId, boxFlags});
  }
  void ShowFormattedMessage(int textId, const std::vector<FormatArg>& args, UINT boxFlags) override {
    ShowLocalizedMessage(textId, boxFlags);
    std::vector<std::string> texts;
    for (const FormatArg& arg : args) texts.push_back(arg.Text());
    messageArgs.push_back(std::move(texts));
  }

  // ---- the view's input and menus, the tool box's tool, the dialogs and editors ---------
  // Recorded in editCalls ("capture", "popup", "font dialog", ...); each dialog answers with
  // its result and, on IDOK, writes what the test set. A dialog can run a test's hook first
  // (the picture editors write into the item there, as the real ones do).
  void SetViewCapture() override { editCalls.push_back("capture"); }
  void RepaintView() override { editCalls.push_back("repaint"); }
  void SetViewCursor(HCURSOR cursor) override {
    cursor_ = cursor;
    cursorId = cursor ? cursor->ResourceId() : 0;
  }
  BOOL IsKeyDown(int virtualKey) override {
    auto it = keysDown.find(virtualKey);
    return it != keysDown.end() && it->second ? TRUE : FALSE;
  }
  BOOL GetViewCursorPos(POINT* client) override {
    if (!client || !hasCursorPos) return FALSE;
    *client = cursorPos;
    return TRUE;
  }
  BOOL IsViewFitWidth() override { return fitWidth; }
  BOOL IsViewFitPage() override { return fitPage; }
  UINT TrackViewPopupMenu(Menu* menu, int x, int y) override {
    editCalls.push_back("popup");
    popupShown = menu != nullptr;
    popupPoint = POINT{x, y};
    popup.clear();
    if (menu) Snapshot(*menu, &popup);
    return popupAnswer;
  }
  void SetToolBoxTool(int toolCode) override {
    editCalls.push_back("tool " + std::to_string(toolCode));
  }

  int RunStringFontDialog(StringFontDialogFields* fields) override {
    editCalls.push_back("font dialog");
    shownFont = *fields;
    if (fontAnswer == IDOK) {
      if (fontHook) fontHook(fields);
    }
    return fontAnswer;
  }
  // A picture the chooser's take refuses keeps it open; the user then cancels it.
  int RunSelectImageDialog(int kind, std::string* imagePath, const PictureTake& take) override {
    editCalls.push_back("select image " + std::to_string(kind));
    if (selectAnswer != IDOK) return selectAnswer;
    if (take && !take(selectPath)) return IDCANCEL;
    *imagePath = selectPath;
    return selectAnswer;
  }
  int RunSetImageInfoDialog(ImageInfoDialogFields* fields) override {
    editCalls.push_back("image info dialog");
    shownInfo = *fields;
    if (infoAnswer == IDOK && infoHook) infoHook(fields);
    return infoAnswer;
  }
  int RunPictureTransparencyDialog(CLayoutItem* item) override {
    editCalls.push_back("transparency editor");
    if (editorHook) editorHook(item);
    return editorAnswer;
  }
  int RunPictureRangeDialog(CLayoutItem* item) override {
    editCalls.push_back("range editor");
    if (editorHook) editorHook(item);
    return editorAnswer;
  }
  BOOL ChooseColor(COLORREF initial, COLORREF* chosen) override {
    editCalls.push_back("colour dialog");
    shownColor = initial;
    if (!colorAnswer) return FALSE;
    *chosen = chosenColor;
    return TRUE;
  }

  // One menu entry as the popup showed it; sub-menu entries follow their popup entry with
  // depth + 1.
  struct ShownEntry {
    int depth;
    int position;
    UINT commandId;
    std::string text;
    bool separator, grayed, checked, popup;
  };
  const ShownEntry* Shown(UINT commandId) const {
    for (const ShownEntry& e : popup)
      if (!e.popup && !e.separator && e.commandId == commandId) return &e;
    return nullptr;
  }
  // The top-level entry at a position.
  const ShownEntry* ShownAt(int position) const {
    for (const ShownEntry& e : popup)
      if (e.depth == 0 && e.position == position) return &e;
    return nullptr;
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
  std::uint64_t savedFileSize = 0;

  // Answers of the view, the dialogs and the editors; the defaults are those of an absent
  // shell: no key down, no cursor position, nothing chosen, every dialog cancelled.
  std::map<int, bool> keysDown;
  bool hasCursorPos = false;
  POINT cursorPos;
  BOOL fitWidth = FALSE, fitPage = FALSE;
  UINT popupAnswer = 0;
  int fontAnswer = 2;
  std::function<void(StringFontDialogFields*)> fontHook;
  int selectAnswer = 2;
  std::string selectPath;
  int infoAnswer = 2;
  std::function<void(ImageInfoDialogFields*)> infoHook;
  int editorAnswer = 2;
  std::function<void(CLayoutItem*)> editorHook;
  BOOL colorAnswer = FALSE;
  COLORREF chosenColor = 0;

  // Every document, view and item-list query, in order.
  std::vector<std::string> calls;
  // Every view, tool box, dialog and editor call the edit commands made, in order.
  std::vector<std::string> editCalls;
  // Every message box asked for: text id and box flags.
  struct Box {
    int textId;
    UINT boxFlags;
    friend bool operator==(const Box&, const Box&) = default;
  };
  std::vector<Box> messages;
  // The arguments of each message that is a format, in order.
  std::vector<std::vector<std::string>> messageArgs;

  // What the view, the dialogs and the editors were shown.
  int cursorId = 0;
  bool popupShown = false;
  POINT popupPoint;
  std::vector<ShownEntry> popup;
  StringFontDialogFields shownFont;
  ImageInfoDialogFields shownInfo;
  COLORREF shownColor = 0;

 private:
  static void Snapshot(const Menu& menu, std::vector<ShownEntry>* out, int depth = 0) {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      const Menu::Entry* e = menu.GetEntry(i);
      out->push_back({depth, i, e->commandId, e->text, e->separator, e->grayed, e->checked,
                      e->subMenu != nullptr});
      if (e->subMenu) Snapshot(*e->subMenu, out, depth + 1);
    }
  }

  HCURSOR cursor_ = nullptr;
  LayoutServices* previous_ = nullptr;
};
