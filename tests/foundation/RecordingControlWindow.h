#pragma once
// A window tree for the localizers and geometry helpers: each window keeps its id, rectangle,
// text and font as set, and counts what was done to it.
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"

class RecordingControlWindow : public Window {
 public:
  explicit RecordingControlWindow(int id = 0, std::string text = "") : id_(id), text_(std::move(text)) {}

  RecordingControlWindow* AddChild(int id, std::string text, RECT rect) {
    children_.push_back(std::make_unique<RecordingControlWindow>(id, std::move(text)));
    children_.back()->parent_ = this;
    children_.back()->rect = rect;
    return children_.back().get();
  }

  LRESULT SendMessage(UINT, WPARAM, LPARAM) override { return 0; }
  int GetDlgCtrlID() const override { return id_; }
  Window* GetParent() const override { return parent_; }
  std::vector<Window*> GetChildren() const override {
    std::vector<Window*> out;
    for (const auto& c : children_) out.push_back(c.get());
    return out;
  }
  // rect: outer rectangle in the parent's client coordinates; screenOrigin: the client origin
  // of a top-level window on the screen; frame: border around the client area.
  RECT GetWindowRect() const override {
    const POINT o = parent_ ? parent_->GetClientOrigin() : POINT{};
    return RECT{rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y};
  }
  RECT GetClientRect() const override {
    return RECT{0, 0, rect.right - rect.left - 2 * frame, rect.bottom - rect.top - 2 * frame};
  }
  POINT GetClientOrigin() const override {
    const RECT w = GetWindowRect();
    return POINT{w.left + frame, w.top + frame};
  }
  void MoveWindow(int x, int y, int width, int height) override {
    rect = RECT{x, y, x + width, y + height};
    ++moves;
  }
  void SetClientSize(int width, int height) override {
    rect.right = rect.left + width + 2 * frame;
    rect.bottom = rect.top + height + 2 * frame;
    ++resizes;
  }
  std::string GetWindowText() const override { return text_; }
  void SetWindowText(const std::string& text) override { text_ = text; }
  void SetFont(const LOGFONT* font, bool) override {
    fontFace = font ? font->lfFaceName : "<system>";
    ++fontSets;
    if (fontClearsText) text_.clear();
  }

  RECT rect{};
  int frame = 0;
  int moves = 0;
  int resizes = 0;
  int fontSets = 0;
  bool fontClearsText = false;  // some controls lose their text when the font changes
  std::string fontFace;

 private:
  int id_;
  std::string text_;
  RecordingControlWindow* parent_ = nullptr;
  std::vector<std::unique_ptr<RecordingControlWindow>> children_;
};
