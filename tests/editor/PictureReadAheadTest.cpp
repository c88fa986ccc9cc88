// The pictures of an opening frame read ahead on the pool: only a window of them is handed out,
// a failed page stops the rest, a working copy belongs to its picture from the moment its file
// exists, and a thumbnail worker's cancel never reaches the open's pictures.
#include "app/PictureReadAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "dialogs/ImageListCtrl.h"
#include "foundation/WorkerPool.h"
#include "layout/InsertImageFrameItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/PictureFixtures.h"
#include "tests/layout/PictureTestSupport.h"

using picturefixture::TestPath;
using picturefixture::WriteGradientJpeg;
using picturetest::WorkFileCount;

namespace {

std::atomic<int> g_reads{0};
std::string g_throwAt;

void CountRead(const std::string&) { ++g_reads; }
void ThrowAtOne(const std::string& file) {
  ++g_reads;
  if (file == g_throwAt) throw std::bad_alloc();
}

std::thread NoThread(std::function<void()>) {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

struct HookReset {
  ~HookReset() { PictureReadAhead::SetReadHook(nullptr); }
};

// count photos of w x h, the one at bad (if any) not a picture at all.
std::vector<std::string> Photos(const std::string& stem, int count, int w, int h, int bad = -1) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const std::string name = stem + std::to_string(i) + ".jpg";
    if (i == bad) {
      files.push_back(TestPath(name));
      zuftest::WriteNativeFile(fs::ToNativePath(files.back()), std::string(4000, '\x5A'));
    } else {
      files.push_back(WriteGradientJpeg(name, w, h));
    }
  }
  return files;
}

// A page of 20 photos whose tenth is damaged: the page stops there, and the read-ahead with
// it. Only the window beyond the failed picture was ever begun, not every later picture.
TEST(PictureReadAheadTest, AFailedPageStopsTheReadingOfTheLaterPictures) {
  const HookReset reset;
  const std::vector<std::string> files = Photos("stop", 20, 400, 300, 9);
  WorkerPool pool(2);
  const int before = WorkFileCount();
  g_reads = 0;
  PictureReadAhead::SetReadHook(&CountRead);
  std::vector<std::unique_ptr<CInsertImageFrameItem>> items;
  {
    const CInsertImageFrameItem kind;
    PictureReadAhead ahead(pool);
    for (const std::string& file : files) ahead.Add(file, kind);
    for (int i = 0; i < 10; ++i) {
      items.push_back(std::make_unique<CInsertImageFrameItem>());
      std::unique_ptr<PreparedPicture> prepared = ahead.Take(files[i], *items.back());
      ASSERT_NE(prepared, nullptr) << i;
      EXPECT_EQ(items.back()->TakePreparedPicture(*prepared), i == 9 ? 5 : 0) << i;
    }
    ahead.Stop();
    EXPECT_EQ(ahead.Take(files[10], *items.back()), nullptr);
    // The ten taken, and at most the window (as wide as the pool, and one more) after them.
    EXPECT_LE(g_reads.load(), 10 + std::min(pool.Size(), PictureReadAhead::kMostReadAtOnce) + 1);
    EXPECT_GE(g_reads.load(), 10);
  }
  // Only the nine taken working copies remain.
  EXPECT_EQ(WorkFileCount(), before + 9);
  items.clear();
  EXPECT_EQ(WorkFileCount(), before);
}

// A task that throws as its read begins (out of memory, say) leaves no working copy behind: the
// file belongs to its picture from the moment it is made. The page reads that picture itself.
TEST(PictureReadAheadTest, AThrowAsAPictureIsReadLeavesNoWorkingCopy) {
  const HookReset reset;
  const std::vector<std::string> files = Photos("throw", 5, 320, 240);
  WorkerPool pool(2);
  const int before = WorkFileCount();
  g_reads = 0;
  g_throwAt = files[2];
  PictureReadAhead::SetReadHook(&ThrowAtOne);
  {
    const CInsertImageFrameItem kind;
    PictureReadAhead ahead(pool);
    for (const std::string& file : files) ahead.Add(file, kind);
    for (int i = 0; i < 5; ++i) {
      CInsertImageFrameItem item;
      std::unique_ptr<PreparedPicture> prepared = ahead.Take(files[i], item);
      EXPECT_EQ(prepared == nullptr, i == 2) << i;
    }
  }
  EXPECT_EQ(g_reads.load(), 5);
  EXPECT_EQ(WorkFileCount(), before);
}

// Where no thread can be started the pool runs each task as it is handed out: the pictures are
// still prepared, on the page's thread.
TEST(PictureReadAheadTest, APoolWithoutThreadsPreparesThePicturesOnThePagesThread) {
  const std::vector<std::string> files = Photos("inline", 3, 500, 400);
  WorkerPool pool(4, &NoThread);
  ASSERT_EQ(pool.Size(), 0);
  const CInsertImageFrameItem kind;
  PictureReadAhead ahead(pool);
  for (const std::string& file : files) ahead.Add(file, kind);
  for (const std::string& file : files) {
    CInsertImageFrameItem item;
    std::unique_ptr<PreparedPicture> prepared = ahead.Take(file, item);
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(item.TakePreparedPicture(*prepared), 0);
    EXPECT_EQ(item.GetImageSize().cx, 500);
  }
}

// A thumbnail worker stopped again and again (each change of folder cancels it) while a frame
// opens beside it: the cancel belongs to the worker, so every picture of the open is read.
TEST(PictureReadAheadTest, AThumbnailWorkersCancelNeverFailsAPictureOfAnOpen) {
  const std::vector<std::string> photos = Photos("open", 12, 1600, 1200);
  // The thumbnail worker's folder: pictures it must decode (no embedded preview).
  std::filesystem::create_directories(zuftest::TempFolder() + "/thumbs");
  for (int i = 0; i < 6; ++i) WriteGradientJpeg("thumbs/t" + std::to_string(i) + ".jpg", 900, 700);
  CImageListCtrl list;
  list.CreateThumbnailList();
  list.m_strFolder = TestPath("thumbs");

  std::atomic<bool> opened{false};
  std::vector<int> results;
  std::thread open([&] {
    WorkerPool pool(3);
    const CInsertImageFrameItem kind;
    PictureReadAhead ahead(pool);
    for (const std::string& file : photos) ahead.Add(file, kind);
    for (const std::string& file : photos) {
      CInsertImageFrameItem item;
      std::unique_ptr<PreparedPicture> prepared = ahead.Take(file, item);
      results.push_back(prepared ? item.TakePreparedPicture(*prepared) : -1);
    }
    opened = true;
  });
  int refreshes = 0;
  while (!opened.load() || refreshes < 2) {
    // Stops the running worker (its cancel) and starts a new one on the folder.
    list.Refresh();
    QCoreApplication::processEvents();
    ++refreshes;
  }
  open.join();
  list.OnDestroy();
  EXPECT_EQ(results, std::vector<int>(photos.size(), 0));
}

}  // namespace
