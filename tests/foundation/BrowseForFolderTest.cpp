#include "foundation/BrowseForFolder.h"

#include <gtest/gtest.h>

#include "foundation/Paths.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/foundation/FakeFoundationServices.h"

namespace {

class BrowseForFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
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

TEST_F(BrowseForFolderTest, LongStartFolderIsCutToThePathBuffer) {
  std::string longStart = "Z:\\";
  while (longStart.size() < 400) longStart += "あ";  // 2 bytes each in CP932
  std::string out;
  BrowseForFolder(&out, nullptr, longStart.c_str());
  EXPECT_LE(cp932::ByteLength(out), 259);
  EXPECT_GE(cp932::ByteLength(out), 258);
  EXPECT_EQ(longStart.compare(0, out.size(), out), 0);  // a prefix, never a cut character
}

TEST_F(BrowseForFolderTest, AStartFolderPastThePathLimitIsToldBeforeThePickerOpens) {
  const struct {
    const char* why;
    std::string start;
    bool told;
  } cases[] = {
      {"at the limit", "Z:\\" + std::string(256, 'a'), false},
      {"at the limit in code page 932, longer in UTF-8",
       "Z:\\" + std::string(252, 'a') + "写真", false},
      {"one byte past it", "Z:\\" + std::string(257, 'a'), true},
      {"one byte past it in code page 932", "Z:\\" + std::string(253, 'a') + "写真", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    modal_.boxes.clear();
    modal_.folderRequests.clear();
    std::string out;
    EXPECT_FALSE(BrowseForFolder(&out, nullptr, c.start.c_str()));
    ASSERT_EQ(modal_.boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(modal_.boxes[0].textId, kPathTooLongTextId);
      EXPECT_EQ(modal_.boxes[0].text, "パスが長すぎます");
      EXPECT_EQ(modal_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    }
    // The picker opens all the same.
    EXPECT_EQ(modal_.folderRequests.size(), 1u);
  }
}

TEST(BrowseForFolderNoDesktop, WithoutAChooserTheStartFolderComesBack) {
  std::string out;
  EXPECT_FALSE(BrowseForFolder(&out, nullptr, "Z:\\tmp"));
  EXPECT_EQ(out, "Z:\\tmp");
  EXPECT_FALSE(BrowseForFolder(nullptr, nullptr, "Z:\\tmp"));
}

}  // namespace
