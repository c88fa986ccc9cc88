// A source file that changes while it is being packed fails the pack, and a failed pack leaves
// nothing behind: no package, no unfinished file beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "package/PZUFPackage.h"
#include "package/ResultCodes.h"
#include "tests/package/PackageTestHelpers.h"

namespace {

using pkgtest::Native;
using pkgtest::Path;
using pkgtest::Win;

int WriteGroup0(const std::vector<PathBuffer>& files, const std::string& out) {
  PZUFPackage writer;
  return writer.Write(Path(Win(out)), static_cast<int>(files.size()), files.data(), 0, nullptr, 0, nullptr, 0,
                      nullptr, 0, nullptr);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(Native(folder))) out.push_back(e.path().filename());
  return out;
}

TEST(PackageWriterChange, AFileReplacedWhilePackingFailsThePack) {
  zuftest::WriteNativeFile(Native("src/BIG.EFF"), pkgtest::Pattern(24u << 20, 7, 3));
  zuftest::WriteNativeFile(Native("src/LATE.JPG"), "first state");
  std::filesystem::create_directories(Native("out"));
  // The late file is replaced over and over, always with the same length, from before the
  // pack measures it until the pack has ended; the big file in front keeps the copy busy long
  // enough for several replacements to fall between the measuring and the copying.
  std::atomic<bool> done{false};
  std::atomic<int> replaced{0};
  std::thread changer([&] {
    for (int i = 0; !done; ++i) {
      const std::string temp = Native("src/late.tmp");
      zuftest::WriteNativeFile(temp, std::string(20, static_cast<char>('a' + i % 26)));
      std::filesystem::rename(temp, Native("src/LATE.JPG"));
      ++replaced;
    }
  });
  while (replaced < 3) std::this_thread::yield();
  const int rc = WriteGroup0({Path(Win("src/BIG.EFF")), Path(Win("src/LATE.JPG"))}, "out/p.fdp");
  done = true;
  changer.join();
  EXPECT_EQ(rc, SDKERR_FILE_IO);
  EXPECT_TRUE(Entries("out").empty());
}

TEST(PackageWriterChange, AFailedPackLeavesNoFileBesideItsPlace) {
  zuftest::WriteNativeFile(Native("src/A.USD"), "layout");
  std::filesystem::create_directories(Native("out"));
  // A source that is a folder can be measured by name but not copied.
  std::filesystem::create_directories(Native("src/DIR.JPG"));
  EXPECT_NE(WriteGroup0({Path(Win("src/A.USD")), Path(Win("src/DIR.JPG"))}, "out/p.fdp"), SDKERR_OK);
  EXPECT_TRUE(Entries("out").empty());
  ASSERT_EQ(WriteGroup0({Path(Win("src/A.USD"))}, "out/p.fdp"), SDKERR_OK);
  EXPECT_EQ(Entries("out"), std::vector<std::string>{"p.fdp"});
}

}  // namespace
