#include "foundation/FrameSaveClaim.h"

#include "foundation/Folders.h"
#include "foundation/FrameSave.h"
#include "platform/Fs.h"
#include "platform/FsWriteFailure.h"

FrameSaveClaim::FrameSaveClaim(const std::string& frame) {
  if (fs::IsInTempRoot(frame) || !FolderExists(savejournal::ParentOf(frame))) return;
  // Only one claim at a time: a save runs to its end before the next is asked for.
  if (FrameSave::s_claimed) return;
  auto save = std::make_unique<FrameSave>(frame);
  try {
    save->WriteDownBegun();
  } catch (const fs::WriteFailure&) {
    return;
  }
  FrameSave::s_claimed = save.get();
  m_save = std::move(save);
}

FrameSaveClaim::~FrameSaveClaim() { Drop(); }

std::string FrameSaveClaim::Id() const {
  return m_save && m_save->m_begun && FrameSave::s_claimed == m_save.get() ? m_save->m_id : std::string();
}

void FrameSaveClaim::Drop() {
  // The save's own destructor takes back what is still its own.
  m_save.reset();
}
