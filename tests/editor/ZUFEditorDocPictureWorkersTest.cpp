// Opening and saving with the pictures on the worker pool gives the page, the files and the
// messages of doing them one after another, also when pictures fail at several places.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "platform/Fs.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

constexpr int kAdjusted = 169;
constexpr int kBadFile = 25;

std::uint64_t Fnv(const void* data, std::size_t size) {
  std::uint64_t h = 1469598103934665603ull;
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Everything an open puts into an item that a user or a later save can see: kind, place,
// picture path, size, range, turn, preview bits and scale, and the working copy's bytes.
std::string Describe(CLayoutItem* item) {
  std::string d = typeid(*item).name();
  d += " rect " + RectText(item->GetRect(FALSE)) + " visible " + std::to_string(item->IsVisible());
  if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item)) {
    d += " frame " + std::to_string(frame->GetFrameNumber());
  }
  if (auto* picture = dynamic_cast<CImageFrameItem*>(item)) {
    const SIZE size = picture->GetImageSize();
    d += " path " + picture->GetImagePath() + " size " + std::to_string(size.cx) + "x" +
         std::to_string(size.cy) + " used " + RectText(picture->GetUsedRange()) + " turn " +
         std::to_string(picture->GetRotation()) + " scale " +
         std::to_string(picture->GetPreviewScale());
    CImage* preview = picture->GetImage();
    if (preview->IsValid()) {
      d += " preview " + std::to_string(preview->GetWidth()) + "x" +
           std::to_string(preview->GetHeight()) + " " +
           std::to_string(Fnv(preview->GetBits(), static_cast<std::size_t>(preview->GetWidthBytes()) *
                                                      preview->GetHeight()));
    }
    const std::string work = picture->GetWorkFilePath();
    if (!work.empty()) {
      const std::string bytes = Bytes(work);
      d += " work " + std::to_string(bytes.size()) + " " + std::to_string(Fnv(bytes.data(), bytes.size()));
    }
  }
  return d;
}

int CountFiles(const std::string& windowsFolder) {
  const std::string native = fs::ToNativePath(windowsFolder);
  if (!std::filesystem::exists(native)) return 0;
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(native)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

// What an open gave: its answer, the boxes in order, every item front to back and the working
// copies left in the temporary image folder.
struct OpenOutcome {
  bool opened = false;
  std::vector<int> boxes;
  std::vector<std::string> items;
  int workFiles = 0;
};

enum class Damage { kTruncated, kGarbage, kTooSmall, kThin, kMissing };

struct DamagedPicture {
  int index;  // the companion file Image<index>
  Damage damage;
};

struct Scenario {
  const char* name;
  std::vector<DamagedPicture> damaged;
  bool opens;
  std::vector<int> boxes;  // the messages of the sequential open
};

class DocPictureWorkers : public PictureDocumentFixture {
 protected:
  // Back to front: backgrounds at Image000, Image003 and Image007, photos between them.
  void BuildPage() {
    const std::string photoA = WriteGradientJpeg("a.jpg", 640, 480);
    const std::string photoB = WriteGradientJpeg("b.jpg", 300, 500);
    const std::string back = WriteGradientJpeg("back.jpg", 400, 300);
    const bool background[] = {true, false, false, true, false, false, false, true, false, false};
    int number = 1;
    for (int i = 0; i < 10; ++i) {
      const LONG x = 100 + (i % 3) * 800, y = 100 + (i / 3) * 900;
      const RECT r{x, y, x + 700, y + 800};
      if (background[i]) {
        auto item = std::make_unique<CBackgroundImageFrameItem>();
        item->SetRect(&r);
        ASSERT_EQ(item->LoadImageFile(back), 0);
        item->SetHidden(FALSE);
        ASSERT_TRUE(Layout()->AddItem(0, item.release()));
      } else {
        auto item = std::make_unique<CInsertImageFrameItem>();
        item->SetRect(&r);
        item->SetFrameNumber(number++);
        ASSERT_EQ(item->LoadImageFile(i % 2 ? photoA : photoB), 0);
        const RECT used{10, 20, 200, 220};
        item->SetUsedRange(&used);
        item->SetRotation(i % 4);
        item->SetHidden(FALSE);
        ASSERT_TRUE(Layout()->AddItem(0, item.release()));
      }
    }
    auto line = std::make_unique<CLineItem>();
    const RECT r{100, 3600, 2000, 3600};
    line->SetRect(&r);
    line->SetWidth(6);
    line->SetHidden(FALSE);
    ASSERT_TRUE(Layout()->AddItem(0, line.release()));
  }

  std::string CompanionFile(const std::string& companion, int index) {
    const bool background = index == 0 || index == 3 || index == 7;
    std::string digits = std::to_string(index);
    digits.insert(0, 3 - digits.size(), '0');
    return companion + "\\Image" + digits + (background ? ".eff" : ".jpg");
  }

  void Spoil(const std::string& file, Damage damage) {
    const std::string native = fs::ToNativePath(file);
    switch (damage) {
      case Damage::kTruncated: {
        const std::string bytes = Bytes(file);
        zuftest::WriteNativeFile(native, bytes.substr(0, bytes.size() / 2));
        break;
      }
      case Damage::kGarbage:
        zuftest::WriteNativeFile(native, std::string(5000, '\x5A'));
        break;
      case Damage::kTooSmall:
        std::filesystem::copy_file(fs::ToNativePath(WriteGradientJpeg("small.jpg", 100, 120)),
                                   native, std::filesystem::copy_options::overwrite_existing);
        break;
      case Damage::kThin:
        std::filesystem::copy_file(fs::ToNativePath(WriteGradientJpeg("thin.jpg", 3300, 40)),
                                   native, std::filesystem::copy_options::overwrite_existing);
        break;
      case Damage::kMissing:
        ASSERT_TRUE(DeleteFileForce(file));
        break;
    }
  }

  OpenOutcome Open(const std::string& path, bool workers) {
    Doc()->SetPictureWorkers(workers ? TRUE : FALSE);
    Layout()->Clear();
    ForgetBoxes();
    OpenOutcome out;
    out.opened = Doc()->OnOpenDocument(path) != FALSE;
    out.boxes = BoxIds();
    for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i) out.items.push_back(Describe(item));
    std::string folder;
    if (GetTempImageFolder(&folder, FALSE)) out.workFiles = CountFiles(folder);
    return out;
  }
};

TEST_F(DocPictureWorkers, OpenGivesTheSequentialPageAndMessagesWhereverPicturesFail) {
  const std::vector<Scenario> scenarios = {
      {"every picture whole", {}, true, {}},
      {"photos spoilt first, in the middle and last",
       {{1, Damage::kTruncated}, {5, Damage::kTooSmall}, {9, Damage::kGarbage}}, true, {kAdjusted}},
      {"a photo gone and one too thin", {{2, Damage::kMissing}, {6, Damage::kThin}}, true,
       {kAdjusted}},
      {"the middle background spoilt", {{3, Damage::kGarbage}, {8, Damage::kTruncated}}, false,
       {kBadFile}},
      {"the back-most background too small", {{0, Damage::kTooSmall}}, false, {kBadFile}},
      {"the front background truncated after spoilt photos",
       {{1, Damage::kGarbage}, {4, Damage::kMissing}, {7, Damage::kTruncated}}, false, {kBadFile}},
  };
  BuildPage();
  ASSERT_EQ(Layout()->CountItems(-1, -1, nullptr), 11);
  for (std::size_t s = 0; s < scenarios.size(); ++s) {
    const Scenario& scenario = scenarios[s];
    SCOPED_TRACE(scenario.name);
    const std::string path = TestPath("page" + std::to_string(s) + ".zuk");
    ASSERT_TRUE(Doc()->OnSaveDocument(path));
    const std::vector<std::string> saved = Open(path, false).items;
    for (const DamagedPicture& d : scenario.damaged) {
      Spoil(CompanionFile(Doc()->GetCompanionFolder(path), d.index), d.damage);
    }

    const OpenOutcome sequential = Open(path, false);
    EXPECT_EQ(sequential.opened, scenario.opens);
    EXPECT_EQ(sequential.boxes, scenario.boxes);
    const OpenOutcome parallel = Open(path, true);
    EXPECT_EQ(parallel.opened, sequential.opened);
    EXPECT_EQ(parallel.boxes, sequential.boxes);
    EXPECT_EQ(parallel.items, sequential.items);
    // Pictures read ahead but never taken leave no working copy behind.
    EXPECT_EQ(parallel.workFiles, sequential.workFiles);
    if (scenario.opens) {
      ASSERT_EQ(parallel.items.size(), 11u);
      if (scenario.damaged.empty()) {
        EXPECT_EQ(parallel.items, saved);
      }
    }
    // The next scenario starts from the whole page again.
    Doc()->SetPictureWorkers(TRUE);
    Layout()->Clear();
    ASSERT_TRUE(Doc()->SetPaper(3, 0, 0, 500, FALSE));
    BuildPage();
  }
}

TEST_F(DocPictureWorkers, SaveWritesTheSequentialFilesAndFailsAsIt) {
  BuildPage();
  const std::string one = TestPath("one.zuk");
  const std::string pool = TestPath("pool.zuk");
  Doc()->SetPictureWorkers(FALSE);
  ASSERT_TRUE(Doc()->OnSaveDocument(one));
  Doc()->SetPictureWorkers(TRUE);
  ASSERT_TRUE(Doc()->OnSaveDocument(pool));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const std::string a = CompanionFile(Doc()->GetCompanionFolder(one), i);
    const std::string b = CompanionFile(Doc()->GetCompanionFolder(pool), i);
    ASSERT_TRUE(FileExists(b));
    // An EFF picture's head segment (file bytes 2 to 96) holds the time of its save.
    const std::size_t from = a.size() > 4 && a.substr(a.size() - 4) == ".eff" ? 97 : 0;
    const std::string one = Bytes(a), two = Bytes(b);
    ASSERT_GT(one.size(), from);
    EXPECT_EQ(one.size(), two.size());
    EXPECT_TRUE(one.substr(from) == two.substr(from)) << "the pictures differ";
  }

  // A working copy gone in the middle of the page fails the save in both ways, the old frame
  // staying as it was and no temporary picture left.
  const std::string script = Bytes(pool);
  const std::string picture = Bytes(CompanionFile(Doc()->GetCompanionFolder(pool), 9));
  // Front to back: the line, then Image009 ... Image000; Image007 is a background.
  auto* background = dynamic_cast<CBackgroundImageFrameItem*>(Layout()->GetItemAt(3));
  ASSERT_NE(background, nullptr);
  ASSERT_TRUE(DeleteFileForce(background->GetWorkFilePath()));
  for (const bool workers : {false, true}) {
    SCOPED_TRACE(workers);
    ForgetBoxes();
    Doc()->SetPictureWorkers(workers ? TRUE : FALSE);
    EXPECT_FALSE(Doc()->OnSaveDocument(pool));
    EXPECT_EQ(BoxIds(), std::vector<int>{292});  // the failed save, naming the file and the picture
    EXPECT_TRUE(Bytes(pool) == script);
    EXPECT_TRUE(Bytes(CompanionFile(Doc()->GetCompanionFolder(pool), 9)) == picture);
    std::string folder;
    if (GetTempSaveImageFolder(&folder, FALSE)) {
      EXPECT_EQ(CountFiles(folder), 0);
    }
  }
}

}  // namespace
