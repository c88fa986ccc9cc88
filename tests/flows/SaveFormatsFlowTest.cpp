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
      {"single frame", "FLOWSAVE", 0, {kSaveAsDocument, kSaveAsPackaged, kRegisterShared}},
      {"camera set, portrait", "FLOWSP", CDSCPaperSettingDialog::kPortraitId,
       {kSaveAsDocument, kSaveAsPackaged, kRegisterShared}},
      {"camera set, landscape", "FLOWSL", CDSCPaperSettingDialog::kLandscapeId,
       {kSaveAsDocument, kSaveAsPackaged, kRegisterShared}},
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
      // Every choice the chooser offers for the page, card drives off as shipped, is driven
      // here; the memory cards are in the test below.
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

// The program's localization file with its card-drive switch set; the started program reads
// its switches from it again.
void SetCardDrives(CZUFEditorApp& app, bool on) {
  std::string text = zuftest::ReadNativeFile(std::string(ZUF_FLOWS_PROGRAM_FOLDER) + "/Localize.ini");
  const std::string shipped = "EnableMemoryCardDrive=0";
  const std::size_t at = text.find(shipped);
  ASSERT_NE(at, std::string::npos) << "the program's localization file has no card-drive switch";
  text.replace(at, shipped.size(), on ? "EnableMemoryCardDrive=1" : shipped);
  const std::string copy = zuftest::TempFolder() + "/Localize.ini";
  zuftest::WriteNativeFile(copy, text);
  app.LoadUISettings(fs::FromNativePath(copy));
  ASSERT_EQ(app.GetEnableMemoryCardDrive(), on ? 1 : 0);
}

// Card drives are off as the program ships ("EnableMemoryCardDrive" 0): a card registration
// could save nothing, so the chooser does not offer it, and the page stays unsaved. With them
// on, the card choices are offered and lead to the registration.
TEST_F(SaveFormats, TheCardChoicesAreOfferedOnlyWithCardDrivesOn) {
  const struct {
    const char* page;
    int cameraOrientation;
    int choice;
  } cases[] = {
      {"single frame, card", 0, kRegisterCard},
      {"camera set, card", CDSCPaperSettingDialog::kLandscapeId, kRegisterCard},
      {"camera set, card as a camera set", CDSCPaperSettingDialog::kLandscapeId, kRegisterCameraSet},
  };
  for (const bool cardDrives : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.page << (cardDrives ? ", card drives on" : ", card drives off"));
      ASSERT_TRUE(Launch(false, false));
      SetCardDrives(App(), cardDrives);
      MakePage(c.cameraOrientation);
      std::string opened;
      // The registration is only looked at and cancelled: no test writes to a real drive.
      SaveThroughChooser(c.choice, c.cameraOrientation ? "CARDSE" : "CARDFRM", [&opened](QWidget* next) {
        opened = next->metaObject()->className();
        ClickDialogButton(next, IDCANCEL);
      });
      const bool offered = std::find(offered_.begin(), offered_.end(), c.choice) != offered_.end();
      EXPECT_EQ(offered, cardDrives);
      // The frame folder stays offered either way.
      EXPECT_NE(std::find(offered_.begin(), offered_.end(), kRegisterShared), offered_.end());
      EXPECT_EQ(opened, cardDrives ? "CVLRegistDialog" : "");
      EXPECT_TRUE(Doc()->IsModified()) << "the page counts as saved";
      EXPECT_TRUE(Doc()->GetPathName().empty());
      for (const auto& entry : std::filesystem::recursive_directory_iterator(zuftest::TempFolder())) {
        const std::string ext = entry.path().extension().string();
        EXPECT_TRUE(ext != ".usd" && ext != ".usm" && ext != ".fdp") << "written: " << entry.path();
      }
      Leave();
    }
  }
}

}  // namespace
