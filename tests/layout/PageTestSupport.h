#pragma once
// A page for the editing tests: items are put straight into the manager's list, front to back,
// each with a short name, so a test can state a list as "M A B C" and read it back the same way.
// Photo frames get their shooting-data texts directly in front of them, as the editor places
// them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "tests/layout/FakeLayoutServices.h"

namespace pagetest {

// A rectangle as "(left,top,right,bottom)", for comparisons that read well when they fail.
inline std::string RectText(RECT r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// The shell's side for a page test: a recording view and an item list, installed for the
// test's lifetime.
class TestShell : public FakeLayoutServices {
 public:
  TestShell() {
    view = &recorder;
    mainFrame = TRUE;
    currentItem = &notCleared;
  }
  // The layout codes the view received, as "4 1"; "*" marks lParam 1.
  std::string LayoutCodes() const {
    std::string out;
    for (const RecordingView::Message& m : recorder.messages) {
      if (m.message != 0x2401) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(m.wParam) + (m.lParam == 1 ? "*" : "");
    }
    return out;
  }
  void ClearLayoutCodes() { recorder.messages.clear(); }
  // The item list was told to show no current item.
  bool ToolBoxCurrentItemCleared() const { return currentItem == nullptr; }
  // The message boxes asked for, as "155/16".
  std::string Messages() const {
    std::string out;
    for (const Box& box : messages) {
      if (!out.empty()) out += ' ';
      out += std::to_string(box.textId) + "/" + std::to_string(box.boxFlags);
    }
    return out;
  }

  RecordingView recorder;

 private:
  CStringItem notCleared;
};

class Page {
 public:
  // A borderless page whose printable rectangle is (0, 0, width, height).
  explicit Page(LONG width = 2000, LONG height = 3000) {
    manager.m_dimensions.cx = width;
    manager.m_dimensions.cy = height;
    manager.m_strFrameNameFormat = "Frame %d";
  }

  CLayoutManager manager;

  // Appends at the back of the list.
  template <typename T>
  T* Push(std::unique_ptr<T> item, const std::string& name, RECT rect = RECT{0, 0, 100, 100}) {
    T* raw = item.get();
    item->m_name = name;
    item->SetRect(&rect);
    manager.m_itemList.push_back(std::move(item));
    return raw;
  }
  CStringItem* Text(const std::string& name, RECT rect = RECT{0, 0, 100, 100}) {
    return Push(std::make_unique<CStringItem>(), name, rect);
  }
  CLineItem* Line(const std::string& name, RECT rect, int width) {
    CLineItem* line = Push(std::make_unique<CLineItem>(), name, rect);
    line->SetWidth(width);
    return line;
  }
  CInsertImageFrameItem* Frame(const std::string& name, int number,
                               RECT rect = RECT{0, 0, 400, 300}) {
    CInsertImageFrameItem* frame = Push(std::make_unique<CInsertImageFrameItem>(), name, rect);
    frame->SetFrameNumber(number);
    return frame;
  }
  // A shooting-data text of frame, put directly in front of the frame (or at the head when the
  // frame keeps its texts in front).
  CMacroStringItem* Macro(CInsertImageFrameItem* frame, int kind, const std::string& name,
                          RECT rect, int direction = 0) {
    auto text = std::make_unique<CMacroStringItem>();
    CMacroStringItem* raw = text.get();
    text->m_name = name;
    text->SetRect(&rect);
    text->SetKind(kind);
    text->SetDirection(direction);
    text->SetLinkedFrame(frame);
    if (kind == CMacroStringItem::kDateTime) frame->SetDateItem(raw);
    if (kind == CMacroStringItem::kExposure) frame->SetExposureItem(raw);
    if (kind == CMacroStringItem::kFileName) frame->SetFileNameItem(raw);
    auto at = manager.m_itemList.begin();
    if (!frame->IsMacroInFront())
      while (at != manager.m_itemList.end() && at->get() != frame) ++at;
    manager.m_itemList.insert(at, std::move(text));
    return raw;
  }

  CLayoutItem* Find(const std::string& name) const {
    for (const auto& item : manager.m_itemList)
      if (item && item->m_name == name) return item.get();
    return nullptr;
  }
  // Selects the named items (a frame selects its texts with it).
  void Select(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      CLayoutItem* item = Find(name);
      ASSERT_NE(item, nullptr) << name;
      item->SetSelected(TRUE);
    }
  }

  // The names front to back, separated by blanks.
  std::string Order() const {
    std::string out;
    for (const auto& item : manager.m_itemList) {
      if (!out.empty()) out += ' ';
      out += item ? item->m_name : "(null)";
    }
    return out;
  }
  // The frame numbers front to back as "name:number", frames only.
  std::string Numbers() const {
    std::string out;
    for (const auto& item : manager.m_itemList)
      if (item && item->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem))) {
        if (!out.empty()) out += ' ';
        out += item->m_name + ":" +
               std::to_string(static_cast<CInsertImageFrameItem*>(item.get())->GetFrameNumber());
      }
    return out;
  }
};

}  // namespace pagetest
