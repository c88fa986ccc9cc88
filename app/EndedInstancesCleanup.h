#pragma once
// The removal of what instances killed or crashed before their end left in the temporary
// folder, run by a start from its first window on: a few folders at a time from the event loop
// (a modal window's too), so that thousands of them never hold up a window or its answers, and
// a signal that ends the program ends the removal too. Whatever is left when the program ends goes at a later
// start.
#include <memory>

#include <QObject>
#include <QTimer>

namespace fs {
class EndedInstanceFolderRemoval;
}

class EndedInstancesCleanup : public QObject {
  Q_OBJECT

 public:
  // Starts the removal from the event loop.
  EndedInstancesCleanup();
  ~EndedInstancesCleanup() override;

 private:
  void Slice();

  std::unique_ptr<fs::EndedInstanceFolderRemoval> m_removal;
  QTimer m_timer;
};
