// Registering a frame on an account that has never had one: no frame folder yet, every XDG
// folder empty. The registration goes through the real save chooser and its registration
// dialog, and the frame's files must end up in the frame folder with no message shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/flows/SaveFlowFixture.h"

namespace {

class Registration : public SaveFlow {
 protected:
  std::string FrameFolder() const { return zuftest::TempFolder() + "/data/UDL"; }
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

}  // namespace
