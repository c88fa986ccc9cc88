// The tool the tool box holds after a new page or an opened file: the one the user had, except
// that a camera set, which has its one photo frame already, takes the picture tool in place of
// the photo-frame tool.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/DSCPaperSettingDialog.h"
#include "platform/Fs.h"
#include "tests/flows/SaveFlowFixture.h"

namespace {

class ToolAfterOpen : public SaveFlow {
 protected:
  // A saved document script of a camera set or of a single frame; its path.
  std::string SaveDocument(bool camera, const std::string& name) {
    if (!Launch(false, false)) return {};
    if (camera) MakeCameraSet(CDSCPaperSettingDialog::kLandscapeId);
    else Place(kCmdToolFrame, {0.2, 0.2}, {0.5, 0.45});
    SaveThroughChooser(kSaveAsDocument, name);
    Leave();
    return SavedPath(kSaveAsDocument, name, camera);
  }
};

TEST_F(ToolAfterOpen, TheToolStaysButACameraSetTakesThePictureToolForThePhotoFrameTool) {
  const std::string cameraSet = SaveDocument(true, "TOOLSET");
  const std::string single = SaveDocument(false, "TOOLONE");
  ASSERT_TRUE(std::filesystem::exists(cameraSet));
  ASSERT_TRUE(std::filesystem::exists(single));

  enum Action { kNewCameraSet, kNewSingleFrame, kOpenCameraSet, kOpenSingleFrame };
  const struct {
    const char* why;
    UINT before;  // the tool's command, 0: the photo-frame tool the program starts with
    Action action;
    UINT after;
  } cases[] = {
      {"new camera set, from the photo-frame tool", 0, kNewCameraSet, kCmdToolBackground},
      {"new camera set, from the select tool", kCmdToolSelect, kNewCameraSet, kCmdToolSelect},
      {"new single frame, from the picture tool", kCmdToolBackground, kNewSingleFrame, kCmdToolBackground},
      {"camera set opened, from the photo-frame tool", 0, kOpenCameraSet, kCmdToolBackground},
      {"camera set opened, from the select tool", kCmdToolSelect, kOpenCameraSet, kCmdToolSelect},
      {"camera set opened, from the line tool", kCmdToolLine, kOpenCameraSet, kCmdToolLine},
      {"single frame opened, from the photo-frame tool", 0, kOpenSingleFrame, kCmdToolFrame},
      {"single frame opened, from the picture tool", kCmdToolBackground, kOpenSingleFrame, kCmdToolBackground},
  };
  const struct {
    UINT command;
    int tool;
  } codes[] = {{kCmdToolSelect, CLayoutManager::kToolSelect},
               {kCmdToolLine, CLayoutManager::kToolLine},
               {kCmdToolFrame, CLayoutManager::kToolFrame},
               {kCmdToolBackground, CLayoutManager::kToolBackground}};
  auto codeOf = [&codes](UINT command) {
    for (const auto& c : codes)
      if (c.command == command) return c.tool;
    return 0;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(Launch(false, false));
    ASSERT_EQ(Layout()->m_nTool, CLayoutManager::kToolFrame) << "the program starts with the photo-frame tool";
    if (c.before) ClickToolButton(c.before);
    switch (c.action) {
      case kNewCameraSet:
        MakeCameraSet(CDSCPaperSettingDialog::kPortraitId);
        break;
      case kNewSingleFrame:
        WhenModal([](QWidget* modal) { FinishWizard(modal); });
        ChooseMenuCommand(kCmdFileNew);
        ASSERT_FALSE(Doc()->IsDSCFrame());
        break;
      case kOpenCameraSet:
      case kOpenSingleFrame: {
        const std::string& path = c.action == kOpenCameraSet ? cameraSet : single;
        ASSERT_TRUE(Doc()->OnOpenDocument(fs::FromNativePath(path)));
        ASSERT_EQ(Doc()->IsDSCFrame() != FALSE, c.action == kOpenCameraSet);
        break;
      }
    }
    EXPECT_EQ(Layout()->m_nTool, codeOf(c.after));
    EXPECT_TRUE(ToolButton(c.after)->GetCheck()) << "the tool box shows another tool";
    Leave();
  }
}

}  // namespace
