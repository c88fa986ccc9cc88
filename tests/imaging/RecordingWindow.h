#pragma once
// A window that keeps every message sent to it, in order.
#include <vector>

#include "platform/Window.h"

namespace imagetest {

struct RecordedMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class RecordingWindow : public Window {
 public:
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(RecordedMessage{message, wParam, lParam});
    return 0;
  }

  std::vector<RecordedMessage> messages;
};

}  // namespace imagetest
