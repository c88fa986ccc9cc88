// Every way of saving the save chooser offers, through the chooser and the dialog each choice
// opens; each saved file is opened by a second start (named on its command line) and the page
// compared with what its format keeps.
#include <gtest/gtest.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/DSCPaperSettingDialog.h"
#include "dialogs/SaveChoices.h"
#include "platform/Fs.h"
#include "tests/flows/SaveFlowFixture.h"

namespace {

// What each way of saving keeps. The document script keeps every item. The frame files
// (packaged and registered) hold pictures and lines only: on a single frame a text is written
// as a picture in its place; on a camera set everything but the photo frame is drawn into one
// picture over the printable area, in front of the frame.
struct FormatRules {
  int choice;
  const char* name;
  bool keepsItems;
};
const FormatRules kFormats[] = {
    {kSaveAsDocument, "document script", true},
    {kSaveAsPackaged, "packaged frame", false},
    {kRegisterShared, "frame folder", false},
};

std::vector<ItemShot> Expected(const FormatRules& format, bool camera, const RECT& printable,
                               std::vector<ItemShot> items) {
  if (format.keepsItems) return items;
  if (camera) {
    std::vector<ItemShot> kept;
    bool decoration = false;
    for (const ItemShot& s : items) decoration = decoration || s.kind != "frame";
    if (decoration) kept.push_back({"background", printable});
    for (const ItemShot& s : items)
      if (s.kind == "frame") kept.push_back(s);
    return kept;
  }
  for (ItemShot& s : items)
    if (s.kind == "text") s.kind = "background";
  return items;
}

class SaveFormats : public SaveFlow {};

TEST_F(SaveFormats, EachChoiceSavesAFileThatASecondStartOpensWithThePageItKeeps) {
  const struct {
    const char* page;
    const char* name;  // a camera set's name has six characters
    int cameraOrientation;  // 0: a single frame
    std::vector<int> offered;
  } pages[] = {
      {"single frame", "FLOWSAVE", 0, {kSaveAsDocument, kSaveAsPackaged, kRegisterShared, kRegisterCard}},
      {"camera set, portrait", "FLOWSP", CDSCPaperSettingDialog::kPortraitId,
       {kSaveAsDocument, kSaveAsPackaged, kRegisterCameraSet, kRegisterShared, kRegisterCard}},
      {"camera set, landscape", "FLOWSL", CDSCPaperSettingDialog::kLandscapeId,
       {kSaveAsDocument, kSaveAsPackaged, kRegisterCameraSet, kRegisterShared, kRegisterCard}},
  };
  std::vector<int> orientations;
  for (const auto& page : pages) {
    const bool camera = page.cameraOrientation != 0;
    for (const FormatRules& format : kFormats) {
      SCOPED_TRACE(testing::Message() << page.page << ", " << format.name);
      const std::string name = page.name;
      const std::string path = SavedPath(format.choice, name, camera);
      ASSERT_TRUE(Launch(false, false));
      MakePage(page.cameraOrientation);
      const PageShot saved = Shot();
      ASSERT_EQ(saved.items.size(), 3u) << saved.items;
      if (&format == &kFormats[0]) orientations.push_back(saved.orientation);
      messages_.clear();
      titleAsked_ = false;
      SaveThroughChooser(format.choice, name);
      // Every choice the chooser offers for the page is driven here or, for the memory cards, in
      // the test below.
      EXPECT_EQ(offered_, page.offered);
      ASSERT_NE(std::find(offered_.begin(), offered_.end(), format.choice), offered_.end())
          << "the chooser did not offer the choice";
      EXPECT_TRUE(messages_.empty()) << "the save showed " << messages_.front();
      ASSERT_TRUE(std::filesystem::exists(path)) << "nothing was written at " << path;
      EXPECT_FALSE(Doc()->IsModified());
      Leave();

      std::vector<std::string> shown;
      ASSERT_TRUE(LaunchWith(path, &shown));
      EXPECT_TRUE(shown.empty()) << "the reopen showed " << shown.front();
      EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(path)) << "the file did not open";
      const PageShot reopened = Shot();
      // The frame files ask for the title the page lacks and keep it.
      EXPECT_EQ(titleAsked_, format.choice != kSaveAsDocument);
      EXPECT_EQ(reopened.title, titleAsked_ ? std::string(kTitle) : saved.title);
      EXPECT_EQ(reopened.camera, saved.camera);
      EXPECT_EQ(reopened.orientation, saved.orientation);
      EXPECT_EQ(reopened.width, saved.width);
      EXPECT_EQ(reopened.height, saved.height);
      EXPECT_EQ(reopened.items, Expected(format, camera, saved.printable, saved.items));
      Leave();
    }
  }
  // The wizard's two orientations made two different camera pages.
  ASSERT_EQ(orientations.size(), 3u);
  EXPECT_NE(orientations[1], orientations[2]);
}

// Card drives are off as the program ships ("EnableMemoryCardDrive" 0): the card choices are
// offered, but the registration ends before it shows, nothing is written and the page stays
// unsaved, with no message.
TEST_F(SaveFormats, WithCardDrivesOffTheCardChoicesSaveNothing) {
  const struct {
    const char* page;
    int cameraOrientation;
    int choice;
  } cases[] = {
      {"single frame, card", 0, kRegisterCard},
      {"camera set, card", CDSCPaperSettingDialog::kLandscapeId, kRegisterCard},
      {"camera set, card as a camera set", CDSCPaperSettingDialog::kLandscapeId, kRegisterCameraSet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(Launch(false, false));
    MakePage(c.cameraOrientation);
    messages_.clear();
    registrationShown_ = false;
    SaveThroughChooser(c.choice, c.cameraOrientation ? "CARDSE" : "CARDFRM");
    ASSERT_NE(std::find(offered_.begin(), offered_.end(), c.choice), offered_.end());
    EXPECT_FALSE(registrationShown_);
    EXPECT_TRUE(messages_.empty()) << "the choice showed " << messages_.front();
    EXPECT_TRUE(Doc()->IsModified()) << "the page counts as saved";
    EXPECT_TRUE(Doc()->GetPathName().empty());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(zuftest::TempFolder())) {
      const std::string ext = entry.path().extension().string();
      EXPECT_TRUE(ext != ".usd" && ext != ".usm" && ext != ".fdp") << "written: " << entry.path();
    }
    Leave();
  }
}

}  // namespace
