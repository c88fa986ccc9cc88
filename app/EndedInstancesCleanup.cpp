#include "app/EndedInstancesCleanup.h"

#include <QElapsedTimer>

#include "platform/FsInstance.h"

namespace {

// One slice's share of the event loop: short enough that the user never feels it.
constexpr int kSliceMs = 10;
// While another process holds the root's lock, the next look comes a little later.
constexpr int kBusyRetryMs = 20;

}  // namespace

EndedInstancesCleanup::EndedInstancesCleanup() : m_removal(std::make_unique<fs::EndedInstanceFolderRemoval>()) {
  connect(&m_timer, &QTimer::timeout, this, &EndedInstancesCleanup::Slice);
  m_timer.start(0);
}

EndedInstancesCleanup::~EndedInstancesCleanup() = default;

void EndedInstancesCleanup::Slice() {
  if (!m_removal) return;
  QElapsedTimer clock;
  clock.start();
  fs::EndedInstanceFolderRemoval::Result result;
  do {
    result = m_removal->Step();
  } while (result == fs::EndedInstanceFolderRemoval::kMore && clock.elapsed() < kSliceMs);
  switch (result) {
    case fs::EndedInstanceFolderRemoval::kMore:
      m_timer.start(0);
      break;
    case fs::EndedInstanceFolderRemoval::kBusy:
      m_timer.start(kBusyRetryMs);
      break;
    case fs::EndedInstanceFolderRemoval::kDone:
      m_timer.stop();
      m_removal.reset();
      break;
  }
}
