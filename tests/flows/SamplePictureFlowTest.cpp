// The sample picture an empty photo frame shows, told by the resource id under which the
// program's provider gives that picture: a frame made with its tool, and a camera set's frame
// on a portrait and on a landscape page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/DSCPaperSettingDialog.h"
#include "layout/InsertImageFrameItem.h"
#include "tests/flows/SaveFlowFixture.h"

namespace {

// The ids of the sample pictures, as the program's resources number them.
const int kSampleIds[] = {418, 419, 420, 421, 521, 522};

bool SamePixels(CImage& a, CImage& b) {
  if (!a.IsValid() || !b.IsValid() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
      a.GetBitsPerPixel() != b.GetBitsPerPixel() || a.GetWidthBytes() != b.GetWidthBytes())
    return false;
  const BYTE* pa = a.GetBits();
  const BYTE* pb = b.GetBits();
  return pa && pb && std::memcmp(pa, pb, static_cast<std::size_t>(a.GetWidthBytes()) * a.GetHeight()) == 0;
}

// The sample id whose picture the preview is, pixel for pixel; 0 when it is none of them (or
// more than one).
int SampleShown(CImage* preview) {
  int found = 0;
  for (int id : kSampleIds) {
    CImage sample;
    if (!sample.LoadBitmapResource(id) || !SamePixels(*preview, sample)) continue;
    if (found) return 0;
    found = id;
  }
  return found;
}

CInsertImageFrameItem* TheFrame(CLayoutManager* layout) {
  for (const auto& item : layout->m_itemList)
    if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item.get())) return frame;
  return nullptr;
}

using SamplePictures = SaveFlow;

TEST_F(SamplePictures, AnEmptyFrameShowsTheSampleOfItsPage) {
  ASSERT_TRUE(Launch(false, false));
  Place(kCmdToolFrame, {0.2, 0.2}, {0.5, 0.45});
  CInsertImageFrameItem* frame = TheFrame(Layout());
  ASSERT_NE(frame, nullptr) << "the photo frame tool made nothing";
  EXPECT_EQ(frame->GetImagePath(), "");
  // The sample photo and its three turns.
  EXPECT_EQ(SampleShown(frame->GetImage()), 418);
  EXPECT_EQ(SampleShown(frame->GetImage90()), 419);
  EXPECT_EQ(SampleShown(frame->GetImage180()), 420);
  EXPECT_EQ(SampleShown(frame->GetImage270()), 421);
  Leave();

  const struct {
    const char* page;
    int orientation;
    int sample;
  } cameraSets[] = {
      {"camera set, portrait", CDSCPaperSettingDialog::kPortraitId, 522},
      {"camera set, landscape", CDSCPaperSettingDialog::kLandscapeId, 521},
  };
  for (const auto& c : cameraSets) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(Launch(false, false));
    MakeCameraSet(c.orientation);
    CInsertImageFrameItem* cameraFrame = TheFrame(Layout());
    ASSERT_NE(cameraFrame, nullptr) << "the camera set has no photo frame";
    EXPECT_EQ(cameraFrame->GetImagePath(), "");
    EXPECT_EQ(SampleShown(cameraFrame->GetImage()), c.sample);
    Leave();
  }
}

}  // namespace
