#include "sdk/LayoutFileEnumerator.h"

#include "foundation/SaveJournal.h"
#include "platform/FsFind.h"

LayoutFileEnumerator::LayoutFileEnumerator(const char* folder, const char* pattern, bool recursive)
    : m_folder(folder ? folder : ""), m_pattern(pattern ? pattern : ""), m_recursive(recursive) {
  if (m_folder.empty() || m_folder.back() != '\\') m_folder += '\\';
}

void LayoutFileEnumerator::Enumerate() {
  m_files.clear();
  m_position = 0;
  ListFolder(m_folder);
}

void LayoutFileEnumerator::ListFolder(const std::string& folder) {
  // No file below a folder this long could be named, which also bounds the depth of the walk.
  if (PathBuffer::ByteLength(folder) > static_cast<std::size_t>(PathBuffer::kMaxBytes)) return;
  fs::FindFile find;
  if (m_recursive && find.First(folder + "*")) {
    do {
      const fs::FindData& d = find.Data();
      // A save's helpers (its staged copy, the files it set aside) are none of the frames.
      if (d.isDirectory && !d.isLink && !savejournal::IsSaveHelperName(d.name)) ListFolder(folder + d.name + "\\");
    } while (find.Next());
  }
  if (!find.First(folder + m_pattern)) return;
  do {
    const fs::FindData& d = find.Data();
    if (d.isDirectory || d.isLink || savejournal::IsSaveHelperName(d.name)) continue;
    FoundFile f;
    f.name = d.name;
    f.readOnly = d.readOnly;
    if (!f.path.Set(folder + d.name)) continue;
    m_files.push_back(std::move(f));
  } while (find.Next());
}

bool LayoutFileEnumerator::Next(FoundFile* file) {
  if (m_position >= m_files.size()) return false;
  if (file) *file = m_files[m_position];
  ++m_position;
  return true;
}
