#pragma once
// Folders and files at native paths of a given length, up to the longest the system takes and
// beyond it. A path beyond it cannot be handed to the system whole, so such a file is made, and
// removed again, one folder at a time, each named relative to the one before.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace longpaths {

// The longest native path the system takes, without its terminating zero.
constexpr std::size_t kLongestNativePath = 4095;

// The folder names that lengthen base to exactly length bytes ("/" and a name each): at most
// 200 bytes a name and none shorter than 2, so the last is never cut to nothing.
inline std::vector<std::string> NamesToLength(const std::string& base, std::size_t length) {
  std::vector<std::string> names;
  std::size_t size = base.size();
  char letter = 'a';
  while (size < length) {
    const std::size_t left = length - size - 1;
    std::size_t part = std::min<std::size_t>(left, 200);
    if (left > 200 && left - 200 < 3) part = 190;
    names.emplace_back(part, letter);
    size += 1 + part;
    letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
  }
  return names;
}

// A folder under base whose native path is exactly length bytes long (at most the longest),
// made.
inline std::string FolderOfLength(const std::string& base, std::size_t length) {
  std::string folder = base;
  for (const std::string& name : NamesToLength(base, length)) folder += "/" + name;
  std::filesystem::create_directories(folder);
  return folder;
}

// An empty file under the existing folder base whose native path is exactly length bytes long,
// longer than the system takes or not; removed with its folders at the end.
class FileAtLength {
 public:
  FileAtLength(const std::string& base, std::size_t length) : m_base(base) {
    // The file's own name is the last of the names; its folders are the others.
    m_names = NamesToLength(base, length);
    for (const std::string& name : m_names) m_path += "/" + name;
    m_path = base + m_path;
    int folder = open(base.c_str(), O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; folder >= 0 && i + 1 < m_names.size(); ++i) {
      mkdirat(folder, m_names[i].c_str(), 0700);
      const int next = openat(folder, m_names[i].c_str(), O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      close(folder);
      folder = next;
    }
    if (folder < 0 || m_names.empty()) return;
    const int file = openat(folder, m_names.back().c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    m_made = file >= 0;
    if (file >= 0) close(file);
    close(folder);
  }
  ~FileAtLength() {
    // Down to the file's folder, keeping each folder open, then up again removing.
    std::vector<int> folders{open(m_base.c_str(), O_DIRECTORY | O_CLOEXEC)};
    for (std::size_t i = 0; folders.back() >= 0 && i + 1 < m_names.size(); ++i)
      folders.push_back(openat(folders.back(), m_names[i].c_str(), O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    for (std::size_t i = folders.size(); i-- > 0;) {
      if (folders[i] < 0) continue;
      unlinkat(folders[i], m_names[i].c_str(), i + 1 == m_names.size() ? 0 : AT_REMOVEDIR);
      close(folders[i]);
    }
  }
  FileAtLength(const FileAtLength&) = delete;
  FileAtLength& operator=(const FileAtLength&) = delete;

  bool Made() const { return m_made; }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_base;
  std::vector<std::string> m_names;
  std::string m_path;
  bool m_made = false;
};

}  // namespace longpaths
