/*
 * Keeps the current test's folder as one process-wide string and does plain file work on native
 * paths. The path is empty until SetTempFolder has run, so the test main sets it before a test
 * body asks.
 */
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zuftest {

namespace {
std::string g_folder;
}

void SetTempFolder(const std::string& folder) { g_folder = folder; }

const std::string& TempFolder() { return g_folder; }

void WriteNativeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out.good()) << "cannot write " << path;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadNativeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void RemoveTree(const std::string& folder) {
  // Made removable first: a folder without its write bit keeps its entries.
  std::error_code ec;
  // Errors land in ec instead of throwing; the first one ends the walk, and remove_all is still
  // tried.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // permissions() follows links, so a link would change the mode of its target, perhaps outside
    // the folder.
    if (!it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(folder, ec);
}

}  // namespace zuftest
