/*
 * Checks where a frame is registered and whether a memory card has room for it. A mode number and
 * a camera flag together decide the target path and the card limit: mode 0 goes to the shared
 * folder, modes 1 and 2 to a folder on the card. The counting test uses real files in a temporary
 * folder that stands for the card; the others work on plain values.
 */
#include "dialogs/RegistrationTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace {

TEST(RegistrationTarget, TargetPathsByModeAndKind) {
  const struct {
    int mode;
    bool camera;
    const char* expected;
  } rows[] = {
      {0, false, "Z:\\data\\UDL\\FRAME1.usd"},
      {0, true, "Z:\\data\\UDL\\FRAME1_0.usm"},
      {1, false, "D:\\MVUDL\\FRAME1.usd"},
      {1, true, "D:\\MVUDL\\FRAME1_0.usm"},
      {2, true, "D:\\MVUDL\\FRAME1_0.usm"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.expected);
    EXPECT_EQ(RegistrationTargetPath(r.mode, "Z:\\data\\UDL", "D:\\", "FRAME1", r.camera),
              r.expected);
  }
}

// The first digit runs 0, 3, 2, 1 and the second 0, 1 within each, so sorting the names would
// break the order.
TEST(RegistrationTarget, EightPagesInTheirOrder) {
  const std::vector<std::string> expected{
      "D:\\MVUDL\\ABCDEF00.usd", "D:\\MVUDL\\ABCDEF01.usd", "D:\\MVUDL\\ABCDEF30.usd",
      "D:\\MVUDL\\ABCDEF31.usd", "D:\\MVUDL\\ABCDEF20.usd", "D:\\MVUDL\\ABCDEF21.usd",
      "D:\\MVUDL\\ABCDEF10.usd", "D:\\MVUDL\\ABCDEF11.usd"};
  EXPECT_EQ(FrameSetPagePaths("D:\\MVUDL", "ABCDEF"), expected);
}

TEST(RegistrationTarget, CardCountsOnlyFilesOfTheKind) {
  const std::string card = zuftest::TempFolder() + "/card";
  for (const char* name : {"A.usd", "B.USD", "C.Usd", "D.usm", "E.usdx", "F.txt"})
    zuftest::WriteNativeFile(card + "/MVUDL/" + name, "x");
  // A folder whose name ends in .usd must not count, so the result stays at the three files, whose
  // extensions match in any case.
  std::filesystem::create_directories(card + "/MVUDL/G.usd");
  const std::string drive = fs::FromNativePath(card) + "\\";
  EXPECT_EQ(CountCardFrames(drive, false), 3);
  EXPECT_EQ(CountCardFrames(drive, true), 1);
  EXPECT_EQ(CountCardFrames(fs::FromNativePath(card + "/none") + "\\", false), 0);
}

// In mode 1 a camera set takes eight places: 92 + 8 = 100 still fits, 93 + 8 does not. In mode 2
// it counts as one.
TEST(RegistrationTarget, CardLimits) {
  const struct {
    const char* why;
    int mode;
    int count;
    bool camera;
    bool full;
  } rows[] = {
      {"single frame onto 99", 1, 99, false, false},
      {"single frame onto 100", 1, 100, false, true},
      {"camera set as pages onto 92", 1, 92, true, false},
      {"camera set as pages onto 93", 1, 93, true, true},
      {"camera set onto 99 sets", 2, 99, true, false},
      {"camera set onto 100 sets", 2, 100, true, true},
      {"single frame in mode 2", 2, 150, false, false},
      {"shared folder", 0, 500, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(IsCardFull(r.mode, r.count, r.camera), r.full);
  }
}

}  // namespace
