#include "app/ExportedPictureList.h"

#include "foundation/Folders.h"
#include "platform/Fs.h"

std::string ExportedPictureList::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) return std::string();
  return m_paths[static_cast<std::size_t>(index)];
}

BOOL ExportedPictureList::MoveTo(int index, const std::string& target) const {
  if (index < 0 || index >= GetSize()) return FALSE;
  const std::string& from = m_paths[static_cast<std::size_t>(index)];
  // A free name takes the file itself (a copy only across volumes); one in use is replaced by
  // a copy, with the copy's checks on what stands there.
  if (!FileExists(target) && fs::MoveFile(from, target)) return TRUE;
  if (!fs::CopyFile(from, target, false)) return FALSE;
  // The copy is in place; a temporary file that cannot be deleted goes with the folder.
  DeleteFileForce(from);
  return TRUE;
}
