// A picture prepared away from its item (as the worker pool does) and then taken by the item
// leaves the item exactly as LoadImageFile does, on success and on every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ByteBudget.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/PreparedPicture.h"
#include "platform/Fs.h"
#include "tests/layout/PictureTestSupport.h"

using picturetest::FileBytes;
using picturetest::TestPath;
using picturetest::WriteBmp;
using picturetest::WriteClaimedJpeg;
using picturetest::WriteEff;
using picturetest::WorkFileCount;
using picturetest::WriteJpeg;

namespace {

std::string BitsOf(CImage* image) {
  if (!image || !image->IsValid()) return std::string();
  return std::string(reinterpret_cast<const char*>(image->GetBits()),
                     static_cast<std::size_t>(image->GetWidthBytes()) * image->GetHeight());
}

std::string PreviewBits(CImageFrameItem& item) { return BitsOf(item.GetImage()); }

std::string MaskBits(CImageFrameItem& item) {
  return item.GetImage()->IsValid() ? BitsOf(item.GetImage()->GetMask()) : std::string();
}

// What the load leaves in the item; the working copy by its bytes (its name is new each time).
struct State {
  int result;
  std::string preview;
  std::string mask;
  SIZE size;
  double scale;
  std::string imagePath;
  std::string workBytes;
  RECT used;
};

State StateOf(CImageFrameItem& item, int result) {
  return State{result, PreviewBits(item), MaskBits(item), item.GetImageSize(), item.GetPreviewScale(),
               item.GetImagePath(), FileBytes(item.GetWorkFilePath()), item.GetUsedRange()};
}

void ExpectSameState(const State& a, const State& b) {
  EXPECT_EQ(a.result, b.result);
  EXPECT_TRUE(a.preview == b.preview) << "preview bits differ";
  EXPECT_TRUE(a.mask == b.mask) << "mask bits differ";
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.scale, b.scale);
  EXPECT_EQ(a.imagePath, b.imagePath);
  EXPECT_TRUE(a.workBytes == b.workBytes) << "working copies differ";
  EXPECT_EQ(a.used, b.used);
}

template <typename Item>
int LoadAhead(Item& item, const std::string& path) {
  PreparedPicture prepared;
  EXPECT_TRUE(prepared.MakeWorkFile());
  const std::string workFile = prepared.WorkFile();
  EXPECT_TRUE(FileExists(workFile));
  ByteBudget budget(64 << 20, 2);
  prepared.ReadWithWorkCopy(path, item.GetPictureLimits(), item.GetWorkCopyWriter(),
                            item.GetWorkCopyFromFile(), &budget, item.GetWorkCopyRows());
  EXPECT_EQ(budget.Held(), 0u);
  // A failed picture has given its working copy's file up already.
  EXPECT_EQ(FileExists(workFile) != FALSE, prepared.Result() == CImageFrameItem::kLoadOk);
  return item.TakePreparedPicture(prepared);
}

// The picture read whole, its working copy made from the whole picture by the item.
int LoadWhole(CImageFrameItem& item, const std::string& path) {
  PreparedPicture prepared;
  prepared.Read(path, item.GetPictureLimits());
  return item.TakePreparedPicture(prepared);
}

struct Case {
  const char* why;
  std::string path;
  int photo;       // the photo frame's result
  int background;  // the background's result
};

template <typename Item>
void CompareBothRoads(const std::vector<Case>& cases, int Case::*expected) {
  const std::string first = WriteJpeg("first.jpg", 600, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Item direct, ahead, whole;
    const RECT used{5, 5, 50, 50};
    for (Item* item : {&direct, &ahead, &whole}) {
      ASSERT_EQ(item->LoadImageFile(first), 0);
      item->SetUsedRange(&used);
    }
    const int filesBefore = WorkFileCount();
    const State one = StateOf(direct, direct.LoadImageFile(c.path));
    EXPECT_EQ(one.result, c.*expected);
    const State two = StateOf(ahead, LoadAhead(ahead, c.path));
    ExpectSameState(one, two);
    // Read by rows or whole, the same preview, mask and working copy.
    const State three = StateOf(whole, LoadWhole(whole, c.path));
    ExpectSameState(one, three);
    // A success replaced each item's old working copy; a failure kept it and left nothing.
    EXPECT_EQ(WorkFileCount(), filesBefore);
  }
}

// The file cut to its first half.
std::string WriteCutFile(const std::string& path) {
  const std::string bytes = FileBytes(path);
  zuftest::WriteNativeFile(fs::ToNativePath(path), bytes.substr(0, bytes.size() / 2));
  return path;
}

// The first half of a new JPEG file of w x h.
std::string WriteCutJpeg(const std::string& name, int w, int h) {
  return WriteCutFile(WriteJpeg(name, w, h));
}

std::vector<Case> Cases() {
  zuftest::WriteNativeFile(fs::ToNativePath(TestPath("p.ef2")), "EF2 data");
  zuftest::WriteNativeFile(fs::ToNativePath(TestPath("bad.jpg")), std::string(3000, '\x11'));
  // A photo frame reads a JPEG photo by rows, a background whole: both as the item's own load.
  return {
      {"a JPEG photo", WriteJpeg("photo.jpg", 1000, 700), 0, 0},
      {"a JPEG reduced in bands of uneven height", WriteJpeg("uneven.jpg", 1603, 2417), 0, 0},
      {"a wide JPEG", WriteJpeg("wide.jpg", 2500, 411), 0, 0},
      {"a JPEG as high as the preview", WriteJpeg("edge.jpg", 640, 800), 0, 0},
      {"an EFF picture", WriteEff("photo.eff", 1000, 700, false), 0, 0},
      {"an EFF picture with a mask, reduced in bands of uneven height",
       WriteEff("uneven.eff", 1603, 2417, true), 0, 0},
      {"an EFF picture with a mask kept at its size", WriteEff("small-ok.eff", 300, 200, true), 0,
       0},
      {"an EFF picture cut short", WriteCutFile(WriteEff("cut.eff", 1200, 900, true)), 5, 5},
      {"an EFF picture too narrow", WriteEff("narrow.eff", 120, 900, true), 2, 2},
      {"a JPEG cut short", WriteCutJpeg("cut.jpg", 1200, 900), 5, 5},
      {"a JPEG too narrow", WriteJpeg("narrow.jpg", 120, 900), 2, 2},
      {"a JPEG too narrow and cut short", WriteCutJpeg("narrowcut.jpg", 120, 900), 5, 5},
      {"a bitmap (encoded for a photo frame)", WriteBmp("pic.bmp", 640, 480), 0, 0},
      {"a picture kept at its size", WriteJpeg("small-ok.jpg", 300, 200), 0, 0},
      {"too small", WriteBmp("small.bmp", 100, 100), 2, 2},
      {"too large", WriteClaimedJpeg("large.jpg", 5000, 3000), 1, 1},
      {"a kind the program cannot read", TestPath("p.ef2"), 4, 4},
      {"a damaged JPEG", TestPath("bad.jpg"), 5, 5},
      {"a missing file", TestPath("missing.jpg"), 5, 5},
  };
}

TEST(PreparedPictureTest, APhotoFrameTakesAPreparedPictureAsItLoadsOne) {
  CompareBothRoads<CInsertImageFrameItem>(Cases(), &Case::photo);
}

TEST(PreparedPictureTest, ABackgroundTakesAPreparedPictureAsItLoadsOne) {
  CompareBothRoads<CBackgroundImageFrameItem>(Cases(), &Case::background);
}

TEST(PreparedPictureTest, APreparedPictureNobodyTakesDeletesItsWorkingCopy) {
  const std::string path = WriteJpeg("untaken.jpg", 400, 300);
  const CBackgroundImageFrameItem kind;
  std::string workFile;
  {
    PreparedPicture prepared;
    ASSERT_TRUE(prepared.MakeWorkFile());
    workFile = prepared.WorkFile();
    prepared.ReadWithWorkCopy(path, kind.GetPictureLimits(), kind.GetWorkCopyWriter(), nullptr,
                              nullptr);
    ASSERT_EQ(prepared.Result(), 0);
    EXPECT_FALSE(FileBytes(workFile).empty());
  }
  EXPECT_FALSE(FileExists(workFile));
}

// Previews are made for the screen: on one of ratio 2 the photo keeps twice the pixels, read by
// rows or whole; above 2 they stop at the ceiling. Beside a preview made for another screen the
// same read makes the one of ratio 1, pixel for pixel and mask for mask the preview a screen of
// ratio 1 is given; a picture no larger than that one has none beside it, its preview being
// the same on every screen.
TEST(PreparedPictureTest, PreviewsAreMadeAtTheScreensDevicePixelRatio) {
  struct Restore {
    ~Restore() { CImageFrameItem::SetPreviewDevicePixelRatio(1.0); }
  } restore;
  const CInsertImageFrameItem photo;
  const CBackgroundImageFrameItem background;
  const struct Picture {
    const char* why;
    std::string path;
    const CImageFrameItem* kind;
    int width;
  } pictures[] = {
      {"a photo", WriteJpeg("screen.jpg", 2500, 1100), &photo, 2500},
      {"a photo wider than a ratio-1 preview only", WriteJpeg("narrow.jpg", 1000, 700), &photo, 1000},
      {"a transparent background", WriteEff("screen.eff", 2000, 900, true), &background, 2000},
      {"a small photo", WriteJpeg("small.jpg", 700, 500), &photo, 700},
  };
  const struct {
    double ratio;
    int side;
  } cases[] = {{1.0, 800}, {2.0, 1600}, {1.5, 1200}, {3.0, 1600}, {4.0, 1600}};
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.why);
    std::string atOne[2], atOneMask[2];
    for (const auto& [ratio, side] : cases) {
      SCOPED_TRACE(ratio);
      CImageFrameItem::SetPreviewDevicePixelRatio(ratio);
      PreparedPicture byRows, whole;
      ASSERT_TRUE(byRows.MakeWorkFile());
      // A photo's working copy is its file, a background's is written from the rows.
      const WorkCopyRowsMaker rowsMaker = picture.kind->GetWorkCopyRows();
      const WorkCopyFromFile itself = [](const std::string&) { return true; };
      byRows.ReadWithWorkCopy(picture.path, picture.kind->GetPictureLimits(),
                              picture.kind->GetWorkCopyWriter(), rowsMaker ? nullptr : itself,
                              nullptr, rowsMaker);
      whole.Read(picture.path, picture.kind->GetPictureLimits());
      PreparedPicture* roads[] = {&byRows, &whole};
      for (int road = 0; road < 2; ++road) {
        SCOPED_TRACE(road == 0 ? "by rows" : "whole");
        PreparedPicture* prepared = roads[road];
        ASSERT_EQ(prepared->Result(), 0);
        EXPECT_EQ(prepared->Preview().GetWidth(), std::min(side, picture.width));
        if (picture.width > side) {
          EXPECT_NEAR(prepared->Scale(), side / double(picture.width), 1e-9);
        }
        const bool beside = ratio != 1.0 && picture.width > 800;
        EXPECT_EQ(prepared->RatioOnePreview().IsValid(), beside);
        CImage* ratioOne = beside ? &prepared->RatioOnePreview() : &prepared->Preview();
        ASSERT_TRUE(ratioOne->IsValid());
        if (ratio == 1.0) {
          atOne[road] = BitsOf(ratioOne);
          atOneMask[road] = BitsOf(ratioOne->GetMask());
          continue;
        }
        EXPECT_TRUE(BitsOf(ratioOne) == atOne[road]);
        EXPECT_TRUE(BitsOf(ratioOne->GetMask()) == atOneMask[road]);
        if (beside) {
          EXPECT_NEAR(prepared->RatioOneScale(), 800.0 / picture.width, 1e-9);
        }
      }
    }
  }
}

// Writers of working copies that fail as a full and an over-quota folder do.
BOOL FailFull(const std::string&, const BYTE*, int, int, const std::string&) {
  errno = ENOSPC;
  return FALSE;
}
BOOL FailOverQuota(const std::string&, const BYTE*, int, int, const std::string&) {
  errno = EDQUOT;
  return FALSE;
}

// Pictures prepared at once on workers each keep the failure of their own working copy, with
// their own file, and the item that takes one keeps that one; a picture that does not read has
// no working-copy failure, whatever failed on another thread meanwhile.
TEST(PreparedPictureTest, EachPreparedPictureKeepsItsOwnWorkingCopyFailure) {
  const std::string path = WriteJpeg("failing.jpg", 400, 300);
  const CBackgroundImageFrameItem kind;
  const struct Road {
    std::string file;
    WorkCopyWriter writer;
    int result;
    int error;
  } roads[] = {{path, &FailFull, CImageFrameItem::kLoadNoWorkCopy, ENOSPC},
               {path, &FailOverQuota, CImageFrameItem::kLoadNoWorkCopy, EDQUOT},
               {TestPath("no-such.jpg"), &FailFull, CImageFrameItem::kLoadFailed, 0}};
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<PreparedPicture>> prepared;
    std::vector<std::string> workFiles;
    for (std::size_t i = 0; i < std::size(roads); ++i) {
      prepared.push_back(std::make_unique<PreparedPicture>());
      ASSERT_TRUE(prepared.back()->MakeWorkFile());
      workFiles.push_back(prepared.back()->WorkFile());
    }
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < std::size(roads); ++i) {
      workers.emplace_back([&, i] {
        prepared[i]->ReadWithWorkCopy(roads[i].file, kind.GetPictureLimits(), roads[i].writer,
                                      nullptr, nullptr);
      });
    }
    for (std::thread& worker : workers) worker.join();
    for (std::size_t i = 0; i < std::size(roads); ++i) {
      SCOPED_TRACE(std::to_string(round) + "/" + std::to_string(i));
      const PreparedPicture& picture = *prepared[i];
      ASSERT_EQ(picture.Result(), roads[i].result);
      EXPECT_EQ(picture.WorkCopyFailure().error, roads[i].error);
      if (roads[i].error != 0) {
        EXPECT_EQ(picture.WorkCopyFailure().path, workFiles[i]);
      }
      CBackgroundImageFrameItem item;
      EXPECT_EQ(item.TakePreparedPicture(*prepared[i]), roads[i].result);
      EXPECT_EQ(item.GetWorkCopyFailure().error, roads[i].error);
    }
  }
}

// Row writers of working copies that fail at one step as a full, an over-quota and a broken
// folder do (the last leaving no errno).
class FailingRows : public WorkCopyRows {
 public:
  enum Step { kBegin, kRow, kFinish };
  explicit FailingRows(Step step) : m_step(step) {}
  BOOL Begin(int, int) override { return Fails(kBegin, ENOSPC); }
  BOOL Put(int top, int count, const BYTE*) override {
    return top <= 100 && 100 < top + count ? Fails(kRow, EDQUOT) : TRUE;
  }
  BOOL Finish() override { return Fails(kFinish, 0); }

 private:
  BOOL Fails(Step step, int error) {
    if (step != m_step) return TRUE;
    errno = error;
    return FALSE;
  }
  Step m_step;
};

template <FailingRows::Step kStep>
std::unique_ptr<WorkCopyRows> MakeFailingRows(const std::string&, const std::string&) {
  return std::make_unique<FailingRows>(kStep);
}

// A working copy written from the rows keeps the failure of the step that failed, with its own
// file; a picture that does not read has no working-copy failure. The item that takes one keeps
// that failure and its old picture.
TEST(PreparedPictureTest, AWorkingCopyWrittenFromTheRowsKeepsItsFailure) {
  const std::string path = WriteEff("rows-failing.eff", 700, 500, true);
  const std::string cut = WriteCutFile(WriteEff("rows-cut.eff", 700, 500, true));
  const struct Road {
    std::string file;
    WorkCopyRowsMaker byRows;
    int result;
    int error;
  } roads[] = {{path, &MakeFailingRows<FailingRows::kBegin>, CImageFrameItem::kLoadNoWorkCopy, ENOSPC},
               {path, &MakeFailingRows<FailingRows::kRow>, CImageFrameItem::kLoadNoWorkCopy, EDQUOT},
               {path, &MakeFailingRows<FailingRows::kFinish>, CImageFrameItem::kLoadNoWorkCopy, EIO},
               {cut, &MakeFailingRows<FailingRows::kRow>, CImageFrameItem::kLoadFailed, 0}};
  const std::string first = WriteJpeg("rows-first.jpg", 600, 400);
  for (const Road& road : roads) {
    SCOPED_TRACE(road.error);
    CBackgroundImageFrameItem item;
    ASSERT_EQ(item.LoadImageFile(first), 0);
    const State before = StateOf(item, 0);
    const int filesBefore = WorkFileCount();
    PreparedPicture prepared;
    ASSERT_TRUE(prepared.MakeWorkFile());
    const std::string workFile = prepared.WorkFile();
    prepared.ReadWithWorkCopy(road.file, item.GetPictureLimits(), item.GetWorkCopyWriter(),
                              nullptr, nullptr, road.byRows);
    ASSERT_EQ(prepared.Result(), road.result);
    EXPECT_EQ(prepared.WorkCopyFailure().error, road.error);
    if (road.error != 0) {
      EXPECT_EQ(prepared.WorkCopyFailure().path, workFile);
    }
    EXPECT_FALSE(FileExists(workFile));
    EXPECT_EQ(item.TakePreparedPicture(prepared), road.result);
    EXPECT_EQ(item.GetWorkCopyFailure().error, road.error);
    ExpectSameState(StateOf(item, 0), before);
    EXPECT_EQ(WorkFileCount(), filesBefore);
  }
}

}  // namespace
