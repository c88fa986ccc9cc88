#include "app/CompanionFolderSwap.h"

#include <cctype>
#include <cerrno>

#include "foundation/Folders.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsWriteFailure.h"

namespace {

constexpr const char* kThumbnailName = "THUMB.USF";

// The plain files directly in folder.
std::vector<std::string> PlainFiles(const std::string& folder) {
  std::vector<std::string> names;
  fs::FindFile find;
  if (find.First(folder + "\\*.*")) {
    do {
      const fs::FindData& d = find.Data();
      if (!d.isDirectory && !d.isLink) names.push_back(d.name);
    } while (find.Next());
  }
  return names;
}

// A new, empty folder inside folder for the old files; the folder's refusal is thrown as the
// folder's own failure, since that is what the user must mend.
std::string MakeAsideFolder(const std::string& folder) {
  for (int n = 0; n < 1000; ++n) {
    const std::string candidate = folder + "\\~old" + std::to_string(n) + ".tmp";
    errno = 0;
    if (fs::CreateDirectory(candidate, 0700)) return candidate;
    if (errno != EEXIST) throw fs::FailureOf(folder);
  }
  errno = EEXIST;
  throw fs::FailureOf(folder);
}

}  // namespace

bool CompanionFolderSwap::IsFrameFile(const std::string& name) {
  if (fs::EqualsNoCase(name, kThumbnailName)) return true;
  if (name.size() != 12 || !fs::EqualsNoCase(name.substr(0, 5), "Image")) return false;
  for (std::size_t i = 5; i < 8; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  const std::string ext = name.substr(8);
  return fs::EqualsNoCase(ext, ".jpg") || fs::EqualsNoCase(ext, ".eff");
}

CompanionFolderSwap::~CompanionFolderSwap() { Undo(); }

void CompanionFolderSwap::Install(const std::string& fresh, const std::string& companion) {
  Undo();
  m_companion = companion;
  try {
    if (!FolderExists(companion)) {
      fs::RequireWritten(companion, [&] { return CreateFolderPath(companion); });
      m_createdCompanion = true;
    } else {
      std::vector<std::string> old;
      for (const std::string& name : PlainFiles(companion)) {
        if (IsFrameFile(name)) old.push_back(name);
      }
      // Even a folder without old files must show now that it takes the new ones.
      m_aside = MakeAsideFolder(companion);
      for (const std::string& name : old) {
        const std::string from = companion + "\\" + name;
        fs::RequireWritten(from, [&] { return fs::MoveFile(from, m_aside + "\\" + name); });
        m_setAside.push_back(name);
      }
    }
    for (const std::string& name : PlainFiles(fresh)) {
      const std::string target = companion + "\\" + name;
      fs::RequireWritten(target, [&] { return fs::MoveFile(fresh + "\\" + name, target); });
      m_installed.push_back(name);
    }
  } catch (...) {
    Undo();
    throw;
  }
}

void CompanionFolderSwap::Keep() {
  if (!m_aside.empty()) DeleteFolder(m_aside);
  m_companion.clear();
  m_aside.clear();
  m_createdCompanion = false;
  m_setAside.clear();
  m_installed.clear();
}

void CompanionFolderSwap::Undo() {
  if (m_companion.empty()) return;
  // Only renames and removes within the folder, which it has just allowed.
  for (const std::string& name : m_installed) fs::DeleteFile(m_companion + "\\" + name);
  bool restored = true;
  for (const std::string& name : m_setAside) {
    if (!fs::MoveFile(m_aside + "\\" + name, m_companion + "\\" + name)) restored = false;
  }
  // An old file that could not be put back stays set aside rather than be lost.
  if (!m_aside.empty() && restored) fs::RemoveDirectory(m_aside);
  if (m_createdCompanion) fs::RemoveDirectory(m_companion);
  m_companion.clear();
  m_aside.clear();
  m_createdCompanion = false;
  m_setAside.clear();
  m_installed.clear();
}
