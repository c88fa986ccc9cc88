// The open and the save of a frame in a folder of many pictures (a card's DCIM folder): the
// search for cut-off saves and for another run's save under way lists the frame's folder once,
// on every kind of frame, for a first save, a save over the old one and the open. Besides it, a
// camera set's first save reads it once for all its pages not there yet (their spellings on
// disk), and a single frame's open once for the camera sets there (a set's page opens only with
// its set).
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/ZUFEditorDoc.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

namespace {
std::string g_counted;  // the native folder whose listings are counted, "" for none
int g_listings = 0;
}  // namespace

// Every listing of a folder passes here, whichever of the program's listers asks.
extern "C" DIR* opendir(const char* name) {
  using Real = DIR* (*)(const char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "opendir"));
  if (!g_counted.empty()) {
    std::string asked = name;
    while (asked.size() > 1 && asked.back() == '/') asked.pop_back();
    if (asked == g_counted) ++g_listings;
  }
  return real(name);
}

namespace {

using namespace picturefixture;

class FolderListing : public PictureDocumentFixture {
 protected:
  void MakeFrame(bool camera) {
    if (camera) {
      ASSERT_TRUE(Doc()->NewDSCFrame(0));
      AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(), WriteGradientJpeg("cam.jpg", 640, 480),
                       Layout()->GetPrintableRect());
      return;
    }
    ASSERT_TRUE(Doc()->NewSingleFrame(3, 0, 0));
    AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(), WriteGradientJpeg("back.jpg", 640, 480),
                     RECT{50, 50, 1650, 1250});
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(1);
    AddLoadedPicture(std::move(frame), WriteGradientJpeg("photo.jpg", 800, 600), RECT{100, 1300, 700, 1750});
  }
  // The listings of folder (native) that run takes.
  template <class Run>
  int ListingsOf(const std::string& folder, Run run) {
    g_listings = 0;
    g_counted = folder;
    run();
    g_counted.clear();
    return g_listings;
  }
};

TEST_F(FolderListing, AnOpenAndASaveListTheFramesFolderOnce) {
  const struct {
    const char* name;
    bool camera;
    int firstSave, open;  // listings
  } kinds[] = {{"page.zuk", false, 1, 1}, {"single.usd", false, 1, 2}, {"packed.fdp", false, 1, 1},
               {"CAMERA_0.usm", true, 2, 1}};
  int n = 0;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string folder = zuftest::TempFolder() + "/DCIM" + std::to_string(n++);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 50; ++i) std::ofstream(folder + "/IMG_" + std::to_string(1000 + i) + ".JPG");
    const std::string path = fs::FromNativePath(folder + "/" + kind.name);
    ASSERT_NO_FATAL_FAILURE(MakeFrame(kind.camera));
    bool done = false;
    EXPECT_EQ(ListingsOf(folder, [&] { done = Doc()->OnSaveDocument(path); }), kind.firstSave) << "the first save";
    ASSERT_TRUE(done) << testing::PrintToString(BoxIds());
    EXPECT_EQ(ListingsOf(folder, [&] { done = Doc()->OnSaveDocument(path); }), 1) << "a save over the old";
    ASSERT_TRUE(done) << testing::PrintToString(BoxIds());
    CZUFEditorDoc opened;
    EXPECT_EQ(ListingsOf(folder, [&] { done = opened.OnOpenDocument(path); }), kind.open) << "the open";
    EXPECT_TRUE(done) << testing::PrintToString(BoxIds());
    EXPECT_TRUE(BoxIds().empty()) << testing::PrintToString(BoxIds());
    Layout()->Clear();
  }
}

}  // namespace
