#pragma once
// The editor view in a test: a document that records what the view asks of it, a main frame
// that records what is relayed to it, and layout services whose view answers are the view's
// own members (so the page's drag, capture and repaint reach the real view).
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QTest>
#include <QWidget>

#include "app/EditorCommands.h"
#include "app/MainMenu.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorView.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutServices.h"
#include "platform/Window.h"
#include "tests/editor/DocumentFixture.h"
#include "tests/editor/FakeDesktopServices.h"
#include "tests/editor/FakeMainFrameLink.h"

namespace viewtest {

// The document; SetPaper and RefreshViews are recorded.
class RecordingDocument : public CZUFEditorDoc {
 public:
  struct PaperCall {
    int paper, direction, margin;
    USHORT roll;
    BOOL notify;
  };
  BOOL SetPaper(int paper, int direction, int margin, USHORT roll, BOOL notify) override {
    paperCalls.push_back({paper, direction, margin, roll, notify});
    return CZUFEditorDoc::SetPaper(paper, direction, margin, roll, notify);
  }
  void RefreshViews(BOOL fit) override { refreshCalls.push_back(fit); }

  std::vector<PaperCall> paperCalls;
  std::vector<BOOL> refreshCalls;
};

// A top-level window that records the messages it is sent.
class RecordingWindow : public QWidget, public Window {
 public:
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({message, wParam, lParam});
    return 0;
  }
  std::vector<WPARAM> Codes(UINT message) const {
    std::vector<WPARAM> codes;
    for (const Message& m : messages)
      if (m.message == message) codes.push_back(m.wParam);
    return codes;
  }
  std::vector<Message> messages;
};

// The main frame: its window records the relays; the command routing holds menu 128.
struct ViewFrame {
  ViewFrame() : commands(&window, LoadMainMenu()) {
    link.mainWindow = &window;
    link.frameWindow = &window;
    link.commands = &commands;
  }
  RecordingWindow window;
  EditorCommands commands;
  FakeMainFrameLink link;
};

// The page's services answered by the view's members and the document; the tool box and the
// dialogs are not there.
class ViewLayoutServices : public LayoutServices {
 public:
  ViewLayoutServices(CZUFEditorView* view, CZUFEditorDoc* doc) : view_(view), doc_(doc) {
    previous_ = GetLayoutServices();
    SetLayoutServices(this);
  }
  ~ViewLayoutServices() override { SetLayoutServices(previous_); }
  ViewLayoutServices(const ViewLayoutServices&) = delete;
  ViewLayoutServices& operator=(const ViewLayoutServices&) = delete;

  BOOL IsDSCFrame() override { return doc_->IsDSCFrame(); }
  int GetPrintAreaMode() override { return 0; }
  BOOL GetCurrentPrintAreaEntry(PrintAreaEntry*) override { return FALSE; }
  BOOL GetPrintAreaRect(int, RECT*) override { return FALSE; }
  CLayoutManager* GetLayoutManager() override { return doc_->GetLayoutManager(); }
  std::uint64_t GetSavedFileSize(const std::string&) override { return 0; }
  BOOL HasMainWindow() override { return TRUE; }

  Window* GetActiveView() override { return view_; }
  CImage* GetViewScreenImage() override { return view_->GetScreenImage(); }
  POINT GetViewScrollPosition() override { return view_->GetScrollPosition(); }
  void SetViewCapture() override { view_->SetCapture(); }
  void RepaintView() override { view_->RepaintNow(); }
  void SetViewCursor(HCURSOR cursor) override { view_->SetViewCursor(cursor); }
  BOOL IsKeyDown(int virtualKey) override { return CZUFEditorView::IsKeyDown(virtualKey); }
  BOOL GetViewCursorPos(POINT* client) override { return view_->GetCursorPos(client); }
  BOOL IsViewFitWidth() override { return view_->IsFitWidth(); }
  BOOL IsViewFitPage() override { return view_->IsFitPage(); }
  UINT TrackViewPopupMenu(Menu* menu, int x, int y) override {
    return view_->TrackPopupMenu(menu, x, y);
  }

  BOOL SetItemListCurrentItem(CLayoutItem*) override { return FALSE; }
  BOOL GetItemListFirstSelectedItem(CLayoutItem**) override { return FALSE; }
  void SetToolBoxTool(int) override {}

  void ShowLocalizedMessage(int textId, UINT boxFlags) override {
    view_->ShowLocalizedMessage(textId, boxFlags);
  }
  void ShowFormattedMessage(int textId, const std::vector<FormatArg>& args, UINT boxFlags) override {
    view_->ShowLocalizedMessage(textId, boxFlags, &args);
  }
  int RunStringFontDialog(StringFontDialogFields*) override { return IDCANCEL; }
  int RunSelectImageDialog(int, std::string*, const PictureTake&) override { return IDCANCEL; }
  int RunSetImageInfoDialog(ImageInfoDialogFields*) override { return IDCANCEL; }
  BOOL ChooseColor(COLORREF, COLORREF*) override { return FALSE; }
  int RunPictureTransparencyDialog(CLayoutItem*) override { return IDCANCEL; }
  int RunPictureRangeDialog(CLayoutItem*) override { return IDCANCEL; }

 private:
  CZUFEditorView* view_;
  CZUFEditorDoc* doc_;
  LayoutServices* previous_;
};

// A view on an A4 page with everything it asks answered by the fixture's members.
class ViewFixture : public DocumentFixture {
 protected:
  ViewFixture() : services_(&view_, &doc_) {
    lm()->SetupPaper(3, 0, 0, 0, FALSE);
    view_.SetDocument(&doc_);
  }

  CLayoutManager* lm() { return doc_.GetLayoutManager(); }

  // The view alone at client size w x h, no fit mode, the zoom z; shown so that it paints.
  void ShowAt(int w, int h, float z) {
    view_.m_bFitPage = view_.m_bFitWidth = FALSE;
    lm()->SetZoomAll(z, FALSE);
    view_.resize(w, h);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
  }

  template <typename T>
  T* Add(std::unique_ptr<T> item, RECT rect) {
    T* raw = item.get();
    item->SetRect(&rect);
    lm()->AddItem(lm()->CountItems(-1, -1, nullptr) + 1, item.release());
    return raw;
  }

  FakeDesktopServices desktop_;
  ViewFrame frame_;
  RecordingDocument doc_;
  CZUFEditorView view_;
  ViewLayoutServices services_;
};

}  // namespace viewtest
