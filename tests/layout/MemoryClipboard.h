#pragma once
// A clipboard in memory, installed for its lifetime, so that the clipboard commands of a test
// neither depend on nor disturb the system clipboard.
#include <string>

#include "layout/LayoutClipboard.h"

namespace pagetest {

class MemoryClipboard : public LayoutClipboard {
 public:
  MemoryClipboard() { SetLayoutClipboard(this); }
  ~MemoryClipboard() override { SetLayoutClipboard(nullptr); }
  MemoryClipboard(const MemoryClipboard&) = delete;
  MemoryClipboard& operator=(const MemoryClipboard&) = delete;

  BOOL SetData(const std::string& bytes) override {
    data_ = bytes;
    has_ = true;
    ++sets_;
    return TRUE;
  }
  // How many times data was put in.
  int Sets() const { return sets_; }
  BOOL GetData(std::string* out) override {
    if (!has_) {
      out->clear();
      return FALSE;
    }
    *out = data_;
    return TRUE;
  }
  BOOL IsDataAvailable() override { return has_ ? TRUE : FALSE; }
  int CountFormats() override { return has_ ? 1 : 0; }

 private:
  bool has_ = false;
  int sets_ = 0;
  std::string data_;
};

}  // namespace pagetest
