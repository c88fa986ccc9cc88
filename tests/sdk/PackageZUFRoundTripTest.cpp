// A frame set packed and unpacked again is the same set, byte for byte.
#include <gtest/gtest.h>

#include "package/ResultCodes.h"
#include "sdk/PackageZUF.h"
#include "tests/sdk/PackageFixture.h"

namespace {

using namespace pkgfix;

TEST(PackageZUFRoundTrip, ACameraFrameSetComesBackByteForByte) {
  const std::string set = PutCameraSet("cam");
  PackageZUF package;
  ASSERT_EQ(package.PackLayoutSet(Path(Win(set)), Path(Win("cam.fdp"))), 0);
  std::filesystem::create_directories(Native("t"));
  int flag = 0;
  ASSERT_EQ(package.Unpack(Path(Win("cam.fdp")), Path(Win("t")), &flag), 0);
  EXPECT_EQ(flag, 0);

  // Everything of the set, and nothing else.
  EXPECT_EQ(Tree(Native("t")), Tree(Native("cam")));
  const std::vector<std::string> files = {"ABCDEF_0.usm",          "ABCDEF00.usd", "ABCDEF01.usd",
                                          "ABCDEF11.usd",          "ABCDEF10.usd", "ABCDEF21.usd",
                                          "ABCDEF20.usd",          "ABCDEF31.usd", "ABCDEF30.usd",
                                          "ABCDEF_0/ABCDEF_0.ctf", "ABCDEF_0/ABCDEF_0.eff", "ABCDEF_0/THUMB.USF"};
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(Exists("t/" + f));
    EXPECT_EQ(Get("t/" + f), Get("cam/" + f));
  }

  ASSERT_EQ(package.Open(Path(Win("cam.fdp"))), 0);
  char kind = 0;
  ASSERT_EQ(package.GetPackageType(&kind), 0);
  EXPECT_EQ(kind, 2);

  // The unpacked set packs again to the same package.
  ASSERT_EQ(package.PackLayoutSet(Path(Win("t/ABCDEF_0.usm")), Path(Win("again.fdp"))), 0);
  EXPECT_EQ(Get("again.fdp"), Get("cam.fdp"));
}

}  // namespace
