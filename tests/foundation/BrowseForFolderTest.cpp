/*
 * Checks BrowseForFolder against fake modal services that record the title, start folder and
 * message boxes and play back a prepared choice. The function takes and returns Windows-form
 * paths, while the picker is given and answers native ones, so the tests convert between the two.
 * A path may have at most 259 bytes, counted in code page 932 and not in UTF-8. The cases cover a
 * cancelled picker, a chosen folder, a missing start folder, and paths past the limit, both as the
 * start and as the choice.
 */
#include "foundation/BrowseForFolder.h"

#include <gtest/gtest.h>

#include "foundation/Paths.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/DeepFolderChain.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/foundation/FakeFoundationServices.h"

namespace {

// Neither fake is handed to BrowseForFolder: the fixture keeps them alive for the length of a
// test, and the tests steer and inspect the picker through modal_.
class BrowseForFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    // The text file is stored in code page 932, so the captions are converted from UTF-8 first.
    // Text 232 is the picker's title and 293 the message for a path that is too long.
    ASSERT_TRUE(cp932::FromUtf8(
        "[Caption]\r\n232=フォルダを選んでください\r\n293=パスが長すぎます\r\n", &bytes));
    zuftest::WriteNativeFile(zuftest::TempFolder() + "/Localize.ini", bytes);
    shell_ = std::make_unique<FakeFoundationServices>(fs::FromNativePath(zuftest::TempFolder()) + "\\Localize.ini");
    start_ = fs::FromNativePath(zuftest::TempFolder());
  }

  std::unique_ptr<FakeFoundationServices> shell_;
  FakeModalServices modal_;
  std::string start_;
};

TEST_F(BrowseForFolderTest, CancelledGivesTheStartFolder) {
  // The old value shows that a cancelled call still writes the start folder to the output.
  std::string out = "old";
  EXPECT_FALSE(BrowseForFolder(&out, nullptr, start_.c_str()));
  EXPECT_EQ(out, start_);
  ASSERT_EQ(modal_.folderRequests.size(), 1u);
  EXPECT_EQ(modal_.folderRequests[0].title, "フォルダを選んでください");
  // The chooser works in native paths.
  EXPECT_EQ(modal_.folderRequests[0].startFolder, zuftest::TempFolder());
}

TEST_F(BrowseForFolderTest, NativeChoiceReturnsInWindowsForm) {
  modal_.folderAnswer = zuftest::TempFolder() + "/写真";
  std::string out;
  EXPECT_TRUE(BrowseForFolder(&out, nullptr, start_.c_str()));
  EXPECT_EQ(out, start_ + "\\写真");
  // The comparison above uses the same conversion on both sides and would hold for another drive
  // too; this one pins the drive letter.
  EXPECT_EQ(out.substr(0, 3), "Z:\\");
}

TEST_F(BrowseForFolderTest, NoStartFolderStartsAtTheDocumentsFolder) {
  const std::string docs = zuftest::TempFolder() + "/docs";
  zuftest::WriteNativeFile(docs + "/.keep", "");
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/config/user-dirs.dirs",
                           "XDG_DOCUMENTS_DIR=\"" + docs + "\"\n");
  std::string out;
  EXPECT_FALSE(BrowseForFolder(&out, nullptr, nullptr));
  EXPECT_EQ(out, fs::FromNativePath(docs));  // without its trailing backslash
  ASSERT_EQ(modal_.folderRequests.size(), 1u);
  EXPECT_EQ(modal_.folderRequests[0].startFolder, docs);
  EXPECT_FALSE(BrowseForFolder(&out, nullptr, ""));
  EXPECT_EQ(out, fs::FromNativePath(docs));
}

TEST_F(BrowseForFolderTest, AStartFolderPastThePathLimitIsToldBeforeThePickerOpens) {
  // "Z:\" takes 3 bytes, so 256 letters reach 259. The two kanji take 4 bytes in code page 932 but
  // 6 in UTF-8: 3 + 252 + 4 is still 259, although the UTF-8 string has 261. One byte more, and
  // the picker opens on the parent, here the root.
  const struct {
    const char* why;
    std::string start;
    bool told;
    std::string opensOn;  // native
  } cases[] = {
      {"at the limit", "Z:\\" + std::string(256, 'a'), false, "/" + std::string(256, 'a')},
      {"at the limit in code page 932, longer in UTF-8",
       "Z:\\" + std::string(252, 'a') + "写真", false, "/" + std::string(252, 'a') + "写真"},
      {"one byte past it", "Z:\\" + std::string(257, 'a'), true, "/"},
      {"one byte past it in code page 932", "Z:\\" + std::string(253, 'a') + "写真", true, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The fake's records add up over calls, so each case starts from empty ones for its counts to
    // hold.
    modal_.boxes.clear();
    modal_.folderRequests.clear();
    std::string out;
    EXPECT_FALSE(BrowseForFolder(&out, nullptr, c.start.c_str()));
    ASSERT_EQ(modal_.boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(modal_.boxes[0].textId, kPathTooLongTextId);
      EXPECT_EQ(modal_.boxes[0].text, "パスが長すぎます");
      // A start folder that is too long only informs; a choice that is too long shows the error
      // icon instead.
      EXPECT_EQ(modal_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    }
    // The picker opens all the same, on a folder it can be given whole.
    ASSERT_EQ(modal_.folderRequests.size(), 1u);
    EXPECT_EQ(modal_.folderRequests[0].startFolder, c.opensOn);
  }
}

TEST_F(BrowseForFolderTest, CancelLeavesTheCallersFolderAsItWasWhateverItsLength) {
  const DeepFolderChain chain = MakeDeepFolderChain("chain", 270);
  // The loop below measures UTF-8, where the character takes 3 bytes: it stops after 133 of them
  // at 402 bytes, which is 269 in code page 932 and so still past the limit.
  std::string oneLongName = "Z:\\";
  while (oneLongName.size() < 400) oneLongName += "あ";  // 2 bytes each in code page 932
  const struct {
    const char* why;
    std::string start;
    std::string opensOn;  // Windows form
  } cases[] = {
      {"a folder that fits", start_, start_},
      {"a made folder of 270 bytes", chain.folder, chain.nearestFitting},
      {"a folder past the limit that was never made",
       chain.nearestFitting + "\\gone_abcdefghijklmnop\\gone_abcdefghijklmnop", chain.nearestFitting},
      {"one name longer than a path", oneLongName, "Z:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    modal_.folderRequests.clear();
    std::string out = "old";
    EXPECT_FALSE(BrowseForFolder(&out, nullptr, c.start.c_str()));
    // Not a cut name, which would be a folder nobody made.
    EXPECT_EQ(out, c.start);
    ASSERT_EQ(modal_.folderRequests.size(), 1u);
    EXPECT_EQ(modal_.folderRequests[0].startFolder, fs::ToNativePath(c.opensOn));
  }
}

TEST_F(BrowseForFolderTest, AFolderPastThePathLimitIsRefusedWithText293AndThePickerStaysOpen) {
  const std::string pastInAscii = "Z:\\" + std::string(257, 'a');           // 260 bytes
  const std::string pastInCp932 = "Z:\\" + std::string(253, 'a') + "写真";  // 260 bytes
  const std::string atTheLimit = "Z:\\" + std::string(252, 'a') + "写真";   // 259 bytes
  {
    SCOPED_TRACE("refused twice, then one that fits");
    // The fake offers these choices first, in order, and folderAnswer last.
    modal_.folderTries = {fs::ToNativePath(pastInAscii), fs::ToNativePath(pastInCp932)};
    modal_.folderAnswer = fs::ToNativePath(atTheLimit);
    std::string out;
    EXPECT_TRUE(BrowseForFolder(&out, nullptr, start_.c_str()));
    EXPECT_EQ(out, atTheLimit);
    // Both refusals came from the one picker, which stayed open for the next choice.
    EXPECT_EQ(modal_.folderRequests.size(), 1u);
    EXPECT_EQ(modal_.refusedFolders,
              (std::vector<std::string>{fs::ToNativePath(pastInAscii), fs::ToNativePath(pastInCp932)}));
    ASSERT_EQ(modal_.boxes.size(), 2u);
    for (const RecordedBox& box : modal_.boxes) {
      EXPECT_EQ(box.textId, kPathTooLongTextId);
      EXPECT_EQ(box.text, "パスが長すぎます");
      EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
  }
  {
    SCOPED_TRACE("refused, then cancelled");
    modal_.boxes.clear();
    // With nothing left to choose after this refusal, the picker ends as cancelled. The single box
    // also relies on the first block having used up its folderTries.
    modal_.folderAnswer = fs::ToNativePath(pastInAscii);
    std::string out;
    EXPECT_FALSE(BrowseForFolder(&out, nullptr, start_.c_str()));
    EXPECT_EQ(out, start_);
    EXPECT_EQ(modal_.boxes.size(), 1u);
  }
}

// Without the fixture no fake modal services are set up here. The last call shows that a null
// output is accepted.
TEST(BrowseForFolderNoDesktop, WithoutAChooserTheStartFolderComesBack) {
  std::string out;
  EXPECT_FALSE(BrowseForFolder(&out, nullptr, "Z:\\tmp"));
  EXPECT_EQ(out, "Z:\\tmp");
  EXPECT_FALSE(BrowseForFolder(nullptr, nullptr, "Z:\\tmp"));
}

}  // namespace
