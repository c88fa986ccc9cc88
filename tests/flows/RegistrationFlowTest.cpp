// Registering a frame on an account that has never had one: no frame folder yet, every XDG
// folder empty. The registration goes through the real save chooser and its registration
// dialog, and the frame's files must end up in the frame folder with no message shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/flows/SaveFlowFixture.h"

namespace {

class Registration : public SaveFlow {
 protected:
  std::string FrameFolder() const { return data_ + "/UDL"; }
  std::string data_ = zuftest::TempFolder() + "/data";
  // The names of the files under the frame folder, relative to it.
  std::set<std::string> FrameFolderFiles() const {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(FrameFolder(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file()) files.insert(std::filesystem::relative(it->path(), FrameFolder()).string());
    return files;
  }
};

TEST_F(Registration, AFreshAccountsFirstFrameLandsInANewFrameFolderWithoutAMessage) {
  // A fresh account: the data folder is empty, so there is no frame folder.
  ASSERT_TRUE(std::filesystem::is_empty(zuftest::TempFolder() + "/data"));
  ASSERT_TRUE(Launch(false, false));
  MakePage(0);
  const PageShot made = Shot();
  SaveThroughChooser(kRegisterShared, "FIRSTFRM");
  // No message at all, and in particular not the failed save's (text 23).
  EXPECT_TRUE(messages_.empty()) << "the registration showed " << messages_.front();
  EXPECT_TRUE(titleAsked_) << "a frame without a title is registered only with one";
  EXPECT_FALSE(Doc()->IsModified());
  EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(FrameFolder() + "/FIRSTFRM.usd"));
  const std::set<std::string> files = FrameFolderFiles();
  ASSERT_TRUE(files.count("FIRSTFRM.usd")) << "the frame file is not in the frame folder";
  // The text is drawn into a picture of the frame's own, kept beside the frame file.
  bool picture = false;
  for (const std::string& f : files) picture = picture || f.rfind("FIRSTFRM/", 0) == 0;
  EXPECT_TRUE(picture) << "the frame's picture files are missing";
  Leave();

  // The frame opens from the frame folder with the page registered.
  std::vector<std::string> shown;
  ASSERT_TRUE(LaunchWith(FrameFolder() + "/FIRSTFRM.usd", &shown));
  EXPECT_TRUE(shown.empty()) << "the reopen showed " << shown.front();
  EXPECT_EQ(Shot().items.size(), made.items.size());
}

// The user's data folder named with a look-alike the input method types (〜, which a frame file
// holds as ～): the frame lands in the frame folder under it, the document and the recent list
// keep it as spelled on disk, and it opens from there.
TEST_F(Registration, AFrameLandsUnderADataFolderNamedWithALookAlikeAndIsKeptAndFoundAgain) {
  data_ = zuftest::TempFolder() + "/data\xE3\x80\x9C" "2";  // data〜2
  std::filesystem::create_directories(data_);
  setenv("XDG_DATA_HOME", data_.c_str(), 1);
  ASSERT_TRUE(Launch(false, false));
  MakePage(0);
  SaveThroughChooser(kRegisterShared, "LOOKFRM");
  EXPECT_TRUE(messages_.empty()) << "the registration showed " << messages_.front();
  EXPECT_FALSE(Doc()->IsModified());
  const std::string path = fs::FromNativePath(FrameFolder() + "/LOOKFRM.usd");
  EXPECT_EQ(Doc()->GetPathName(), path);
  EXPECT_NE(path.find("data\xE3\x80\x9C" "2"), std::string::npos) << path;  // data〜2
  EXPECT_TRUE(FrameFolderFiles().count("LOOKFRM.usd")) << "the frame file is not in the frame folder";
  Leave();
  EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), path);

  std::vector<std::string> shown;
  ASSERT_TRUE(LaunchWith(FrameFolder() + "/LOOKFRM.usd", &shown));
  EXPECT_TRUE(shown.empty()) << "the reopen showed " << shown.front();
  EXPECT_EQ(Doc()->GetPathName(), path);
}

}  // namespace
