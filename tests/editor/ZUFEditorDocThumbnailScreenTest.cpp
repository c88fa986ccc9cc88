// The companion thumbnail against the screen: a frame's files do not depend on the screen it
// was saved from, and a camera set's thumbnail shows the picture its frame shows on the page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "app/ThumbnailGeometry.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/TempFolders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/ImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

// A w x h picture with detail in every pixel (32-bit bottom-up rows), so that previews of
// another size give other pixels wherever they are stretched.
std::vector<BYTE> Detailed(int w, int h) {
  std::vector<BYTE> p(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = &p[(static_cast<std::size_t>(y) * w + x) * 4];
      q[0] = static_cast<BYTE>((x * 7 + y * 3) & 255);
      q[1] = static_cast<BYTE>(((x ^ y) * 5) & 255);
      q[2] = static_cast<BYTE>((x * y) & 255);
    }
  return p;
}

std::string WriteDetailedJpeg(const std::string& name, int w, int h) {
  const std::vector<BYTE> p = Detailed(w, h);
  CJpegFile file;
  EXPECT_EQ(file.SaveRaw(TestPath(name), p.data(), nullptr, w, h), IMG_OK);
  return TestPath(name);
}

std::string WriteDetailedBmp(const std::string& name, int w, int h) {
  const std::vector<BYTE> p = Detailed(w, h);
  CBMPFile file;
  EXPECT_EQ(file.SaveRaw(TestPath(name), p.data(), nullptr, w, h), IMG_OK);
  return TestPath(name);
}

// What a save leaves: the frame file and THUMB.USF byte for byte, every other file by its name
// and size (the background pictures carry the time they were written).
std::map<std::string, std::string> SavedFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(e.path(), folder).string();
    const std::string ext = e.path().extension().string();
    const bool whole = name.find("THUMB.USF") != std::string::npos || ext == ".zuk" ||
                       ext == ".usd" || ext == ".usm";
    files[name] = whole ? zuftest::ReadNativeFile(e.path().string())
                        : std::to_string(std::filesystem::file_size(e.path())) + " bytes";
  }
  return files;
}

class DocThumbnailScreen : public PictureDocumentFixture {
 protected:
  ~DocThumbnailScreen() override { CImageFrameItem::SetPreviewDevicePixelRatio(1.0); }
};

}  // namespace

// A frame opened and saved again unchanged on a screen at 100 %, 150 % and 200 % (the items'
// previews are made for the screen) leaves the same files: THUMB.USF and the frame file with
// its HdCapacity, for each kind of frame, photos of every kind of working copy in it.
TEST_F(DocThumbnailScreen, AnUnchangedFrameSavedAtEveryScreenScaleWritesTheSameFiles) {
  const std::string photo = WriteDetailedJpeg("photo.jpg", 1500, 1000);
  const std::string drawing = WriteDetailedBmp("drawing.bmp", 900, 1300);  // a JPEG working copy
  const std::string back = WriteDetailedJpeg("back.jpg", 1700, 1200);      // a bitmap one
  struct Kind {
    const char* name;
    bool camera;
  };
  const Kind kinds[] = {{"page.zuk", false}, {"single.usd", false}, {"CAMERA_0.usm", true}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string original = zuftest::TempFolder() + "/original-" + kind.name;
    std::filesystem::create_directories(original);
    if (kind.camera) {
      ASSERT_TRUE(Doc()->NewDSCFrame(1));
      AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(), back, RECT{0, 0, 500, 400});
    } else {
      ASSERT_TRUE(Doc()->NewSingleFrame(3, 0, 0));
      AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(), back, RECT{50, 50, 1650, 1250});
      auto first = std::make_unique<CInsertImageFrameItem>();
      first->SetFrameNumber(1);
      AddLoadedPicture(std::move(first), photo, RECT{100, 1300, 1300, 2100});
      auto second = std::make_unique<CInsertImageFrameItem>();
      second->SetFrameNumber(2);
      AddLoadedPicture(std::move(second), drawing, RECT{1400, 1300, 2400, 3000});
      const RECT used{100, 50, 1200, 900};
      dynamic_cast<CImageFrameItem*>(Layout()->GetItemAt(1))->SetUsedRange(&used);
    }
    ASSERT_TRUE(Doc()->OnSaveDocument(fs::FromNativePath(original + "/" + kind.name)))
        << testing::PrintToString(BoxIds());

    std::map<std::string, std::string> atOne;
    for (double ratio : {1.0, 1.5, 2.0}) {
      SCOPED_TRACE(ratio);
      CImageFrameItem::SetPreviewDevicePixelRatio(ratio);
      const std::string folder = zuftest::TempFolder() + "/at" + std::to_string(ratio) + "-" + kind.name;
      std::filesystem::copy(original, folder, std::filesystem::copy_options::recursive);
      const std::string path = fs::FromNativePath(folder + "/" + kind.name);
      ASSERT_TRUE(Doc()->OnOpenDocument(path)) << testing::PrintToString(BoxIds());
      ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
      const std::map<std::string, std::string> saved = SavedFiles(folder);
      ASSERT_FALSE(saved.empty());
      if (ratio == 1.0)
        atOne = saved;
      else
        EXPECT_TRUE(saved == atOne) << "the files differ from those saved at 100 %";
    }
    CImageFrameItem::SetPreviewDevicePixelRatio(1.0);
    Layout()->Clear();
  }
}

namespace {

// The mean difference per colour component of two pictures of one size.
double MeanDifference(const outsidereader::Rgb& a, const outsidereader::Rgb& b) {
  if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0) return 255.0;
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c) sum += std::fabs(a.At(x, y)[c] - b.At(x, y)[c]);
  return sum / (3.0 * a.width * a.height);
}

// The camera set's page as the editor draws its frame, at the thumbnail's size and place.
outsidereader::Rgb PageAsShown(CZUFEditorDoc* doc, const std::string& file) {
  CLayoutManager* layout = doc->GetLayoutManager();
  const PaperDimensions paper = layout->GetPaperDimensions();
  ThumbnailGeometry g;
  EXPECT_TRUE(CalcThumbnailGeometry(paper.cx, paper.cy, &g));
  CImage canvas;
  EXPECT_TRUE(canvas.Create(g.canvas.cx, g.canvas.cy));
  canvas.FillRect(0, 0, g.canvas.cx, g.canvas.cy, 0xFFFFFF);
  const PaperMargins margins = layout->GetMargins();
  POINT offset{margins.left, margins.top};
  layout->ScalePoint(&offset, static_cast<float>(g.scale));
  CLayoutItem* frame = layout->GetItemAt(0);
  EXPECT_NE(dynamic_cast<CInsertImageFrameItem*>(frame), nullptr);
  if (frame) {
    const RECT scaled = frame->GetScaledRect(static_cast<float>(g.scale));
    const POINT at{g.page.left + offset.x + scaled.left, g.page.top + offset.y + scaled.top};
    frame->Draw(&canvas, static_cast<float>(g.scale), &at, FALSE);
  }
  EXPECT_EQ(canvas.SaveJPEG(TestPath(file), 0, 100), IMG_OK);
  return Decode(TestPath(file));
}

}  // namespace

// With the default picture or the user's picture chosen for new photo frames, a new camera set
// shows its camera sample in its frame, before it is saved and after it is opened again, and
// its thumbnail (the one the recent list and the open dialog show) is that picture too.
TEST_F(DocThumbnailScreen, ACameraSetsThumbnailShowsThePictureItsFrameShows) {
  std::string folder;
  ASSERT_TRUE(WriteRedUserPicture(&folder));
  CZUFEditorDoc doc;  // its frame template takes the user's picture
  ASSERT_FALSE(doc.GetFrameTemplate()->GetImagePath().empty());

  const struct {
    const char* why;
    int setting;
    int direction;
  } cases[] = {
      {"default picture, portrait", 0, 0},
      {"default picture, landscape", 0, 1},
      {"user's picture, portrait", 1, 0},
      {"user's picture, landscape", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(App()->SetInsertFrameImage(c.setting));
    ASSERT_TRUE(doc.NewDSCFrame(c.direction));
    const std::string name = std::string("CAMS") + std::to_string(c.setting) + std::to_string(c.direction);
    const std::string path = TestPath(name + "_0.usm");
    const outsidereader::Rgb shown = PageAsShown(&doc, name + "-shown.jpg");
    ASSERT_TRUE(doc.OnSaveDocument(path)) << testing::PrintToString(BoxIds());
    const outsidereader::Rgb kept = Decode(doc.GetCompanionFolder(path) + "\\THUMB.USF");
    ASSERT_TRUE(kept.ok && shown.ok);
    // Within what the set's re-encoding (quality 90) changes.
    EXPECT_LT(MeanDifference(kept, shown), 8.0);

    doc.GetLayoutManager()->Clear();
    ASSERT_TRUE(doc.OnOpenDocument(path)) << testing::PrintToString(BoxIds());
    const outsidereader::Rgb reopened = PageAsShown(&doc, name + "-reopened.jpg");
    ASSERT_TRUE(reopened.ok);
    EXPECT_LT(MeanDifference(reopened, shown), 1.0);
  }
}
