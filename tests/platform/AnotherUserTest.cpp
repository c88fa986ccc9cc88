// What a test hands to the nobody user of the checkout or the build lies, on a clone made in a
// private folder under a private umask, where only root may read it. Copied for everyone into a
// folder that user may enter, every file reads back as it was, to that user too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "tests/common/AnotherUser.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/TempFolder.h"
#include "tests/common/UmaskScope.h"

namespace {

// Every regular file under native (a file or a folder) by its path below native, with its bytes.
std::map<std::string, std::string> Contents(const std::string& native) {
  std::map<std::string, std::string> files;
  if (std::filesystem::is_regular_file(native)) {
    files["."] = zuftest::ReadNativeFile(native);
    return files;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(native)) {
    if (!entry.is_regular_file()) continue;
    files[std::filesystem::relative(entry.path(), native).string()] =
        zuftest::ReadNativeFile(entry.path().string());
  }
  return files;
}

enum class Reads { kEveryFile, kNotAll, kNoChild };

void PrintTo(Reads reads, std::ostream* out) {
  *out << (reads == Reads::kEveryFile ? "every file"
           : reads == Reads::kNotAll  ? "not all"
                                      : "no child");
}

// What the nobody user reads of files (as Contents gives them) under native, in a child turned
// into that user.
Reads NobodyReads(const std::string& native, const std::map<std::string, std::string>& files) {
  const int code = zuftest::RunInChild([&] {
    if (!zuftest::BecomeNobody()) return 100;
    for (const auto& [name, bytes] : files) {
      const std::string path = name == "." ? native : native + "/" + name;
      if (access(path.c_str(), R_OK) != 0 || zuftest::ReadNativeFile(path) != bytes) return 1;
    }
    return 0;
  });
  return code == 0 ? Reads::kEveryFile : code == 1 ? Reads::kNotAll : Reads::kNoChild;
}

TEST(CopyForEveryone, AFileOrAFolderOnlyItsOwnerMayReachIsReadByTheNobodyUserFromTheCopy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const zuftest::FolderForNobody reach;
  ASSERT_TRUE(reach.Ready()) << reach.Why();
  // The checkout as a private clone lays it out: folders 0700, files 0600.
  const std::string checkout = zuftest::TempFolder() + "/home/checkout";
  {
    const zuftest::UmaskScope privateMask(077);
    zuftest::WriteNativeFile(checkout + "/res/Localize.ini", "[Text]\r\n1=first\r\n");
    zuftest::WriteNativeFile(checkout + "/res/bitmaps/402.svg", "<svg/>");
    zuftest::WriteNativeFile(checkout + "/res/bitmaps/deeper/418.png", std::string(3, '\0'));
  }
  ASSERT_EQ(chmod((zuftest::TempFolder() + "/home").c_str(), 0700), 0);
  const struct Case {
    const char* what;
    const char* source;  // below the checkout
  } cases[] = {{"a file", "/res/Localize.ini"}, {"a folder tree", "/res/bitmaps"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = checkout + c.source;
    const std::map<std::string, std::string> files = Contents(source);
    ASSERT_FALSE(files.empty());
    // Out of that user's reach where it lies.
    EXPECT_EQ(NobodyReads(source, files), Reads::kNotAll);
    const std::string copy = zuftest::CopyForEveryone(source, reach.Path());
    EXPECT_EQ(copy, reach.Path() + "/" + std::filesystem::path(source).filename().string());
    EXPECT_EQ(Contents(copy), files);
    EXPECT_EQ(NobodyReads(copy, files), Reads::kEveryFile);
  }
  // A source that is not there gives no copy.
  EXPECT_EQ(zuftest::CopyForEveryone(checkout + "/res/missing.ini", reach.Path()), "");
}

}  // namespace
