// What the started program installs for its lower modules: every resource, cursor and service
// the program asks for by id has an answer, and the answers are the program's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "app/DialogService.h"
#include "app/ItemListBox.h"
#include "app/LogoDialog.h"
#include "foundation/FoundationServices.h"
#include "foundation/ModalServices.h"
#include "layout/LayoutCursors.h"
#include "layout/LayoutServices.h"
#include "layout/SamplePictures.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Cursor.h"
#include "platform/gdi/Icon.h"
#include "tests/flows/FlowFixture.h"

namespace {

std::vector<int> Ids(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> ids;
  for (auto [first, last] : ranges)
    for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// Every id the program loads, by kind, with who loads it.
const std::vector<int> kCursorIds = Ids({
    {300, 301}, {303, 303},                       // the picture editors' zoom cursors
    {kCursorLineTool, kCursorSizeNESW},           // the page's tools, drags and handles
    {CItemListBox::kCursorDropRefused, CItemListBox::kCursorDropAllowed},  // the item list's drag
});
const std::vector<int> kBitmapIds = Ids({
    {CLogoDialog::kBitmapId, CLogoDialog::kBitmapId},
    {405, 405}, {407, 407}, {409, 410}, {412, 412}, {414, 416},  // wizard and dialog pictures
    {kSamplePhoto, kSamplePhoto270},                               // an empty photo frame
    {422, 424}, {426, 427}, {502, 502},                            // editors, shadow dialog
    {428, 452}, {513, 517},                                        // the tool box's buttons
    {503, 504}, {511, 512}, {520, 520}, {525, 527},                // registration, settings, save
    {kSampleCameraLandscape, kSampleCameraPortrait},               // a camera set's photo frame
});
const std::vector<int> kIconIds = Ids({
    {200, 213}, {220, 229},                       // the transparency editor's tools and shapes
    {240, 243},                                   // its zoom, undo and checker buttons
    {CItemListBox::kIconHidden, CItemListBox::kIconFixed},  // the item list's state boxes
    {250, 257},                                   // the start and paper pages
    {260, 262},                                   // the picture windows' small icons
});

class Providers : public FlowFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(Launch(false, false)); }
  void TearDown() override {
    EXPECT_TRUE(RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); }));
  }
};

TEST_F(Providers, EveryServiceTheLowerModulesCallIsInstalled) {
  EXPECT_NE(GetFoundationServices(), nullptr);
  EXPECT_NE(GetModalServices(), nullptr);
  EXPECT_NE(GetDesktopServices(), nullptr);
  EXPECT_NE(GetLayoutServices(), nullptr);
  EXPECT_NE(GetDialogService(), nullptr);
  EXPECT_NE(GetResourceProvider(), nullptr);
  EXPECT_NE(GetCursorProvider(), nullptr);
  // The desktop is asked, not a desktop-less stand-in.
  EXPECT_GT(GetModalServices()->GetWorkArea().right, 0);
  EXPECT_FALSE(GetModalServices()->GetDriveRoots().empty());
}

TEST_F(Providers, EveryIdTheProgramUsesHasAnAnswer) {
  for (int id : kCursorIds) {
    HCURSOR cursor = LoadCursorById(id);
    EXPECT_NE(cursor, nullptr) << "cursor " << id;
    if (cursor) {
      EXPECT_GT(cursor->Width(), 0) << "cursor " << id;
    }
  }
  for (int id : kBitmapIds) {
    std::unique_ptr<Bitmap> bitmap(LoadBitmapById(id));
    EXPECT_NE(bitmap, nullptr) << "bitmap " << id;
  }
  for (int id : kIconIds) {
    HICON icon = LoadIconById(id);
    EXPECT_NE(icon, nullptr) << "icon " << id;
    if (icon) DestroyIcon(icon);
  }
}

// The colour of a picture's top-left corner (rows top first), by its tint: the sample scenes
// have a blue sky or an orange evening sky at the top and green ground at the bottom, so the
// corner tells a picture's turn and the two camera samples apart.
std::string CornerTint(const Bitmap& picture) {
  int r = 0, g = 0, b = 0, n = 0;
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x, ++n) {
      const COLORREF c = picture.GetPixel(x, y);
      r += GetRValue(c);
      g += GetGValue(c);
      b += GetBValue(c);
    }
  r /= n, g /= n, b /= n;
  if (r > b + 80) return "orange sky";
  if (g > r + 30 && g > b + 30) return "ground";
  if (b > r + 40 && b > g + 20) return "blue sky";
  return "other";
}

// Each sample id holds its own picture: its size and which way up it stands (a provider that
// answered one id with another's picture fails here).
TEST_F(Providers, AnEmptyPhotoFrameGetsTheSamplePhotoInItsFourTurns) {
  const struct {
    int id, width, height;
    const char* corner;
  } samples[] = {
      {418, 452, 340, "blue sky"}, {419, 340, 452, "ground"},     {420, 452, 340, "ground"},
      {421, 340, 452, "blue sky"}, {521, 512, 352, "orange sky"}, {522, 512, 352, "blue sky"},
  };
  for (const auto& s : samples) {
    SCOPED_TRACE(s.id);
    std::unique_ptr<Bitmap> bitmap(LoadBitmapById(s.id));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), s.width);
    EXPECT_EQ(bitmap->Height(), s.height);
    EXPECT_EQ(CornerTint(*bitmap), s.corner);
  }
}

}  // namespace
