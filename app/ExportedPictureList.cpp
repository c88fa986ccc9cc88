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
  if (!fs::CopyFile(from, target, false)) return FALSE;
  // The copy is in place; a temporary file that cannot be deleted goes with the folder.
  DeleteFileForce(from);
  return TRUE;
}
