// A source file that changes while it is being packed fails the pack, and a failed pack leaves
// nothing behind: no package, no unfinished file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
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

// Replaces a source file, keeping its length, between the measuring and the copying.
class ReplacingPackage : public PZUFPackage {
 public:
  explicit ReplacingPackage(std::string file) : m_file(std::move(file)) {}
  int replaced = 0;

 protected:
  void AfterMeasuring() override {
    const std::string temp = m_file + ".tmp";
    zuftest::WriteNativeFile(temp, std::string(11, 'x'));
    std::filesystem::rename(temp, m_file);
    ++replaced;
  }

 private:
  std::string m_file;
};

TEST(PackageWriterChange, AFileReplacedWhilePackingFailsThePack) {
  zuftest::WriteNativeFile(Native("src/BIG.EFF"), pkgtest::Pattern(1u << 20, 7, 3));
  zuftest::WriteNativeFile(Native("src/LATE.JPG"), "first state");
  std::filesystem::create_directories(Native("out"));
  const std::vector<PathBuffer> files{Path(Win("src/BIG.EFF")), Path(Win("src/LATE.JPG"))};
  ReplacingPackage writer(Native("src/LATE.JPG"));
  const int rc = writer.Write(Path(Win("out/p.fdp")), static_cast<int>(files.size()), files.data(), 0, nullptr, 0,
                              nullptr, 0, nullptr, 0, nullptr);
  EXPECT_EQ(writer.replaced, 1);
  EXPECT_EQ(rc, SDKERR_FILE_IO);
  EXPECT_TRUE(Entries("out").empty());
  // The same files left alone pack.
  EXPECT_EQ(WriteGroup0(files, "out/p.fdp"), SDKERR_OK);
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
