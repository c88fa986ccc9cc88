// A frame opened or saved while the temporary folder cannot take the pictures' working copies
// (TMPDIR missing, refusing new files, or without room): the open is refused as a damaged file
// is, saying why and naming the folder, and nothing of the frame on disk is lost; a save says
// why after the file's name and leaves the old files byte for byte. Either way the frame stays
// on the recent files. A single frame's photo is not kept but to print it: its frame opens
// without it, as without a photo that does not read. A frame file the user may not read is a
// damaged file, never the temporary folder's trouble.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "tests/common/AnotherUser.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/FileTree.h"
#include "tests/common/TempFolderTrouble.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

constexpr int kOpenRefused = 297;
constexpr int kSaveFailed = 291;
constexpr int kDamaged = 25;
constexpr int kAdjusted = 169;
// Smaller than every picture and working copy here, larger than the settings the open writes.
constexpr rlim_t kTinyFiles = 4096;

enum class Trouble { kMissing, kRefusing, kSizeLimit };

// What the user reads about the temporary folder folder.
std::string Why(Trouble trouble, const std::string& folder) {
  switch (trouble) {
    case Trouble::kMissing: return "一時フォルダ「" + folder + "」が見つからないため、作業用のファイルを作れません。";
    case Trouble::kRefusing: return "一時フォルダ「" + folder + "」に書き込めないため、作業用のファイルを作れません。";
    case Trouble::kSizeLimit: break;
  }
  // A file-size limit (ulimit -f) is told as what it is, not as a full folder.
  return "ファイルの大きさの上限を超えるため、フォルダ「" + folder + "」にファイルを書き込めません。";
}

// The trouble made for as long as it lives; Ready() false when the machine cannot make it.
class TroubleMade {
 public:
  TroubleMade(Trouble trouble, const std::string& name) {
    const std::string folder = zuftest::TempFolder() + "/" + name;
    switch (trouble) {
      case Trouble::kMissing:
        tmpdir_ = std::make_unique<zuftest::TmpDirAs>(folder);
        break;
      case Trouble::kRefusing:
        refusing_ = std::make_unique<zuftest::RefusingFolder>(folder);
        if (!refusing_->Ready()) {
          why_ = refusing_->Why();
          return;
        }
        tmpdir_ = std::make_unique<zuftest::TmpDirAs>(folder);
        break;
      case Trouble::kSizeLimit:
        limit_ = std::make_unique<zuftest::FileSizeLimit>(kTinyFiles);
        break;
    }
    folder_ = trouble == Trouble::kSizeLimit ? zuftest::TempFolder() + "/tmp" : folder;
  }
  ~TroubleMade() {
    limit_.reset();
    tmpdir_.reset();
    refusing_.reset();
  }
  bool Ready() const { return why_.empty(); }
  const std::string& WhyNot() const { return why_; }
  // The folder TMPDIR names meanwhile (native).
  const std::string& Folder() const { return folder_; }

 private:
  std::unique_ptr<zuftest::RefusingFolder> refusing_;
  std::unique_ptr<zuftest::TmpDirAs> tmpdir_;
  std::unique_ptr<zuftest::FileSizeLimit> limit_;
  std::string why_;
  std::string folder_;
};

class DocTempFolder : public PictureDocumentFixture {
 protected:
  void AddPicture(std::unique_ptr<CImageFrameItem> item, const std::string& file, RECT r) {
    item->SetRect(&r);
    ASSERT_EQ(item->LoadImageFile(file), CImageFrameItem::kLoadOk);
    item->SetHidden(FALSE);
    ASSERT_TRUE(Layout()->AddItem(0, item.release()));
  }
  // A page of a background and photo frames (count), each picture larger than kTinyFiles.
  void MakePage(int photos) {
    AddPicture(std::make_unique<CBackgroundImageFrameItem>(), WriteGradientJpeg("back.jpg", 640, 480),
               RECT{50, 50, 1650, 1250});
    for (int i = 0; i < photos; ++i) {
      auto frame = std::make_unique<CInsertImageFrameItem>();
      frame->SetFrameNumber(i + 1);
      const std::string photo = WriteGradientJpeg("photo" + std::to_string(i) + ".jpg", 800, 600);
      ASSERT_GT(Bytes(photo).size(), kTinyFiles);
      const LONG top = 1300 + 500 * i;
      AddPicture(std::move(frame), photo, RECT{100, top, 700, top + 450});
    }
  }
  // A camera set of its background, or a single frame of a background and two photo frames.
  void MakeFrame(bool camera) {
    if (camera) {
      ASSERT_TRUE(Doc()->NewDSCFrame(0));
      AddPicture(std::make_unique<CBackgroundImageFrameItem>(),
                 WriteGradientJpeg("cam.jpg", 640, 480), Layout()->GetPrintableRect());
    } else {
      ASSERT_TRUE(Doc()->NewSingleFrame(3, 0, 0));
      MakePage(2);
    }
  }
  // Saved at path, the page then emptied; the files of its folder come back.
  std::map<std::string, std::string> Saved(const std::string& path) {
    EXPECT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
    Layout()->Clear();
    ForgetBoxes();
    return zuftest::FileTree(zuftest::TempFolder() + "/frames");
  }
  // The texts an open of path shows to a user who is not root: here when this process is not
  // root; else in a child turned into the nobody user (root reads every file), with a document
  // and a temporary folder of that user's, made in reach. {-1} when the child could not become
  // that user.
  std::vector<int> TextsOfOpenAsAnotherUser(const std::string& path,
                                            const zuftest::FolderForNobody& reach) {
    ForgetBoxes();
    if (geteuid() != 0) {
      Doc()->OnOpenDocument(path);
      return BoxIds();
    }
    const std::string tmp = reach.OwnedByNobody("tmp");
    if (tmp.empty()) return {-1};
    int channel[2];
    if (pipe(channel) != 0) return {-1};
    const int code = zuftest::RunInChild([&] {
      close(channel[0]);
      setenv("TMPDIR", tmp.c_str(), 1);
      if (!zuftest::BecomeNobody()) return 1;
      CZUFEditorDoc doc;
      // The pool's threads are the parent's: this process has none.
      doc.SetPictureWorkers(FALSE);
      doc.OnOpenDocument(path);
      std::string ids;
      for (int id : BoxIds()) ids += std::to_string(id) + " ";
      return write(channel[1], ids.data(), ids.size()) == static_cast<ssize_t>(ids.size()) ? 0 : 2;
    });
    close(channel[1]);
    std::string ids;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) ids.append(buffer, n);
    close(channel[0]);
    if (code != 0) return {-1};
    std::vector<int> texts;
    std::istringstream in(ids);
    for (int id; in >> id;) texts.push_back(id);
    return texts;
  }
  bool OnRecentFiles(const std::string& path) {
    const std::vector<std::string> recent = app_.GetRecentFileList();
    return std::count(recent.begin(), recent.end(), path) == 1;
  }
  int Pictures() {
    int n = 0;
    for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i) {
      auto* picture = dynamic_cast<CImageFrameItem*>(item);
      if (picture && !picture->GetImagePath().empty() && FileExists(picture->GetWorkFilePath())) ++n;
    }
    return n;
  }
};

}  // namespace

TEST_F(DocTempFolder, AnOpenWithoutRoomForTheWorkingCopiesIsRefusedSayingWhyAndLosesNothing) {
  std::filesystem::create_directories(zuftest::TempFolder() + "/frames");
  const struct Kind {
    const char* name;
    bool camera;
    bool workers;
    int pictures;  // when it opens (a single frame keeps its backgrounds, not its photos)
  } kinds[] = {
      {"frames/page.zuk", false, true, 3},
      {"frames/page.zuk", false, false, 3},
      {"frames/single.usd", false, true, 1},
      {"frames/packed.fdp", false, true, 1},
      {"frames/CAMERA_0.usm", true, true, 1},
  };
  const Trouble troubles[] = {Trouble::kMissing, Trouble::kRefusing, Trouble::kSizeLimit};
  int refused = 0;
  for (const Kind& kind : kinds) {
    const std::string path = TestPath(kind.name);
    ASSERT_NO_FATAL_FAILURE(MakeFrame(kind.camera));
    const std::map<std::string, std::string> before = Saved(path);
    Doc()->SetPictureWorkers(kind.workers);
    for (const Trouble trouble : troubles) {
      SCOPED_TRACE(std::string(kind.name) + (kind.workers ? "" : " one after another") + ", trouble " +
                   std::to_string(static_cast<int>(trouble)));
      std::string shown;
      app_.AddRecentFile(path);
      {
        const TroubleMade made(trouble, "tmp-" + std::to_string(static_cast<int>(trouble)));
        if (!made.Ready()) {
          std::cout << "[  SKIPPED ] " << made.WhyNot() << "\n";
          continue;
        }
        EXPECT_FALSE(Doc()->OnOpenDocument(path));
        shown = "フレームファイルを開けませんでした。\n" + fs::ToNativePath(path) + "\n" +
                Why(trouble, made.Folder());
      }
      ++refused;
      ASSERT_EQ(modal_.boxes.size(), 1u) << testing::PrintToString(BoxIds());
      EXPECT_EQ(modal_.boxes[0].textId, kOpenRefused);
      EXPECT_EQ(modal_.boxes[0].text, shown);
      ForgetBoxes();
      // As for a damaged file: a new layout in place of a half-loaded one; but the file is sound
      // and stays on the recent files.
      EXPECT_EQ(Layout()->CountItems(-1, -1, nullptr), 0);
      EXPECT_TRUE(Doc()->GetPathName().empty());
      EXPECT_TRUE(OnRecentFiles(path));
      EXPECT_EQ(zuftest::FileTree(zuftest::TempFolder() + "/frames"), before);

      // Once the folder is mended the frame opens whole.
      ASSERT_TRUE(Doc()->OnOpenDocument(path)) << testing::PrintToString(BoxIds());
      EXPECT_EQ(BoxIds(), std::vector<int>{});
      EXPECT_EQ(Pictures(), kind.pictures);
      Layout()->Clear();
    }
    Doc()->SetPictureWorkers(TRUE);
  }
  EXPECT_GT(refused, 0);

  // A photo that is itself unreadable still opens as before: its frame without it, text 169.
  ASSERT_TRUE(Doc()->NewSingleFrame(3, 0, 0));
  MakePage(1);
  const std::string cut = TestPath("frames/cut.zuk");
  Saved(cut);
  const std::string photo = zuftest::TempFolder() + "/frames/cut/Image001.jpg";
  const std::string bytes = zuftest::ReadNativeFile(photo);
  ASSERT_FALSE(bytes.empty());
  zuftest::WriteNativeFile(photo, bytes.substr(0, bytes.size() / 2));
  ASSERT_TRUE(Doc()->OnOpenDocument(cut));
  EXPECT_EQ(BoxIds(), std::vector<int>{169});
  EXPECT_EQ(Pictures(), 1);  // the background alone
}

// The temporary folder goes, or fills, while a frame is open: the save fails, names the file and
// says what is wrong with the folder, leaves the frame's files as they were and keeps the frame
// on the recent files; packaged frames too, whose whole frame is built in that folder first.
TEST_F(DocTempFolder, ASaveThatCannotWriteThroughTheTemporaryFolderSaysWhyAndKeepsTheOldFiles) {
  std::filesystem::create_directories(zuftest::TempFolder() + "/frames");
  const struct Kind {
    const char* name;
    bool camera;
  } kinds[] = {
      {"frames/page.zuk", false},
      {"frames/packed.fdp", false},
      {"frames/CAMERA_0.fdp", true},
  };
  for (const Kind& kind : kinds) {
    const std::string path = TestPath(kind.name);
    ASSERT_NO_FATAL_FAILURE(MakeFrame(kind.camera));
    const std::map<std::string, std::string> before = Saved(path);
    ASSERT_TRUE(Doc()->OnOpenDocument(path)) << testing::PrintToString(BoxIds());
    const int pictures = Pictures();
    ForgetBoxes();
    for (const Trouble trouble : {Trouble::kMissing, Trouble::kRefusing, Trouble::kSizeLimit}) {
      SCOPED_TRACE(std::string(kind.name) + ", trouble " +
                   std::to_string(static_cast<int>(trouble)));
      std::string shown;
      {
        const TroubleMade made(trouble, "tmp-" + std::to_string(static_cast<int>(trouble)));
        if (!made.Ready()) {
          std::cout << "[  SKIPPED ] " << made.WhyNot() << "\n";
          continue;
        }
        EXPECT_FALSE(Doc()->OnSaveDocument(path));
        shown = "ファイルを保存できませんでした。\n" + fs::ToNativePath(path) + "\n" + Why(trouble, made.Folder());
      }
      ASSERT_EQ(modal_.boxes.size(), 1u) << testing::PrintToString(BoxIds());
      EXPECT_EQ(modal_.boxes[0].textId, kSaveFailed);
      EXPECT_EQ(modal_.boxes[0].text, shown);
      ForgetBoxes();
      EXPECT_EQ(zuftest::FileTree(zuftest::TempFolder() + "/frames"), before);
      EXPECT_EQ(Pictures(), pictures) << "the page lost a picture";
      EXPECT_TRUE(OnRecentFiles(path));
    }
    // And once mended the save goes through.
    EXPECT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
    Layout()->Clear();
  }
}

// A single frame's photo that reads but finds no room for its working copy leaves its frame
// without it, as a photo that does not read does (text 169): the frame file never keeps its
// photos but to print them, so nothing is lost. (A packaged single frame is read by the same
// loader once unpacked.)
TEST_F(DocTempFolder, ASingleFramesPhotoWithoutRoomForItsWorkingCopyOpensWithoutIt) {
  std::filesystem::create_directories(zuftest::TempFolder() + "/frames");
  const std::string photo = WriteGradientJpeg("frames/photo.jpg", 800, 600);
  ASSERT_GT(Bytes(photo).size(), kTinyFiles);
  const std::string usd =
      WriteUsd("frames/photos.usd", {"DrawPicture(\"" + photo + "\",1,100,100,1300,1900,0,0,4)"});
  const auto photoOfFrame = [this]() -> std::string {
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(Layout()->GetItemAt(0));
    return frame ? frame->GetImagePath() : "<no frame>";
  };
  ASSERT_TRUE(Doc()->OnOpenDocument(usd)) << testing::PrintToString(BoxIds());
  ASSERT_EQ(photoOfFrame(), photo) << "the photo opens while all is well";
  for (const Trouble trouble : {Trouble::kMissing, Trouble::kRefusing, Trouble::kSizeLimit}) {
    SCOPED_TRACE(static_cast<int>(trouble));
    ForgetBoxes();
    const TroubleMade made(trouble, "tmp-" + std::to_string(static_cast<int>(trouble)));
    if (!made.Ready()) {
      std::cout << "[  SKIPPED ] " << made.WhyNot() << "\n";
      continue;
    }
    EXPECT_TRUE(Doc()->OnOpenDocument(usd));
    EXPECT_EQ(BoxIds(), std::vector<int>{kAdjusted});
    EXPECT_EQ(Layout()->CountItems(-1, -1, nullptr), 1);
    EXPECT_EQ(photoOfFrame(), "");
    EXPECT_EQ(Doc()->GetPathName(), usd);
  }
}

// A frame file the user may not read (mode 0) is told as a damaged file, text 25, whatever its
// kind; a packaged frame's package is read before anything is unpacked into the temporary
// folder, which is never blamed for it. Root reads every file, so as root the open runs in a
// child turned into the nobody user, with a temporary folder of that user's; the frame files lie
// where that user may enter, whatever folder TMPDIR names.
TEST_F(DocTempFolder, AFrameFileTheUserMayNotReadIsADamagedFile) {
  const zuftest::FolderForNobody reach;
  ASSERT_TRUE(reach.Ready()) << reach.Why();
  ASSERT_NO_FATAL_FAILURE(UseShippedFilesIn(reach.Path()));
  std::filesystem::create_directories(reach.Path() + "/frames");
  ASSERT_TRUE(Doc()->NewSingleFrame(3, 0, 0));
  MakePage(1);
  std::vector<std::string> paths;
  for (const char* name : {"locked.zuk", "locked.usd", "locked.fdp"})
    paths.push_back(fs::FromNativePath(reach.Path() + "/frames/" + name));
  for (const std::string& path : paths) ASSERT_TRUE(Doc()->OnSaveDocument(path)) << path;
  Layout()->Clear();
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_EQ(chmod(fs::ToNativePath(path).c_str(), 0), 0);
    EXPECT_EQ(TextsOfOpenAsAnotherUser(path, reach), std::vector<int>{kDamaged});
  }
}

// The picture the settings keep for new photo frames lies in the temporary folder itself: a
// start without room for its working copy goes without it for that run, and keeps the picture
// and the setting for the next.
TEST_F(DocTempFolder, ATemplatePictureWithoutRoomForItsWorkingCopyIsKeptForALaterRun) {
  std::string folder;
  ASSERT_TRUE(GetTempInsertFrameImageFolder(&folder, TRUE));
  const std::string picture = folder + "frame.jpg";
  ASSERT_TRUE(fs::CopyFile(WriteGradientJpeg("t.jpg", 800, 600), picture, true));
  app_.SetInsertFrameImage(1);
  {
    const zuftest::FileSizeLimit limit(kTinyFiles);
    ASSERT_TRUE(limit.Ready());
    CZUFEditorDoc starting;
    EXPECT_TRUE(starting.GetFrameTemplate()->GetImagePath().empty());
  }
  EXPECT_TRUE(FileExists(picture)) << "the kept picture was deleted";
  EXPECT_EQ(app_.GetInsertFrameImage(), 1) << "the setting was given up";
  CZUFEditorDoc later;
  EXPECT_EQ(later.GetFrameTemplate()->GetImagePath(), picture);
}
