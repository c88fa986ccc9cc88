// Shared main of every test executable: each test runs in a fresh temporary folder that all the
// per-user locations point into, so no test sees the user's real settings or another test's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "tests/common/TempFolder.h"

namespace zuftest {
void SetTempFolder(const std::string& folder);
}

namespace {

class FreshFolderPerTest : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    std::string base = std::filesystem::temp_directory_path(ec_).string();
    // The program's sockets lie a few folders below the test folder, and a socket's path holds
    // at most 107 bytes: under a longer TMPDIR (a folder per user, a deep scratch folder) every
    // process test would fail for the runner's sake, so the test folder is made in /tmp then.
    constexpr std::size_t kLongestBaseForSockets = 32;
    if (base.empty() || base.size() > kLongestBaseForSockets) base = "/tmp";
    std::string pattern = base + "/zuftest-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      ADD_FAILURE() << "cannot create a temporary test folder under " << base;
      return;
    }
    folder_ = pattern;
    const char* subs[] = {"config", "etc-xdg", "data", "state", "runtime", "tmp"};
    for (const char* s : subs) {
      std::filesystem::create_directories(folder_ + "/" + s);
    }
    chmod((folder_ + "/runtime").c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (folder_ + "/etc-xdg").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);
    setenv("TMPDIR", (folder_ + "/tmp").c_str(), 1);
    zuftest::SetTempFolder(folder_);
  }

  void OnTestEnd(const testing::TestInfo&) override {
    if (folder_.empty()) return;
    // Tests may leave read-only files and folders behind.
    zuftest::RemoveTree(folder_);
    folder_.clear();
    setenv("TMPDIR", base_tmp_.c_str(), 1);
  }

  std::string base_tmp_;

 private:
  std::error_code ec_;
  std::string folder_;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  auto* listener = new FreshFolderPerTest;
  const char* tmp = getenv("TMPDIR");
  listener->base_tmp_ = tmp ? tmp : "/tmp";
  testing::UnitTest::GetInstance()->listeners().Append(listener);
  return RUN_ALL_TESTS();
}
