// The savers and loaders of the other frame kinds: packaged frames and camera frame sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/StringItem.h"
#include "Script/UDLScript.h"
#include "platform/Fs.h"
#include "sdk/PackageZUF.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/common/FileTree.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

constexpr int kKindExcluded = 202;
constexpr int kBadFile = 25;
// Expected when a frame does open but something in it was dropped. The camera page test compares
// with the bare number 169, so the two have to change together.
constexpr int kAdjusted = 169;

class DocFrameKinds : public PictureDocumentFixture {
 protected:
  // The layout takes the item over through release(), so the raw pointer is fetched beforehand and
  // handed back without ownership; don't use it after the layout is cleared. The checks are EXPECT
  // because gtest's ASSERT macros need a function returning void, so a failed load still returns
  // the item.
  CBackgroundImageFrameItem* AddBackground(const std::string& picture, RECT r) {
    auto background = std::make_unique<CBackgroundImageFrameItem>();
    background->SetRect(&r);
    EXPECT_EQ(background->LoadImageFile(picture), 0);
    background->SetHidden(FALSE);
    CBackgroundImageFrameItem* raw = background.get();
    EXPECT_TRUE(Layout()->AddItem(0, background.release()));
    return raw;
  }
  static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
};

}  // namespace

TEST_F(DocFrameKinds, APackageSavePointsThePicturesIntoTheDecodeFolderAndAFailedOneKeepsTheOld) {
  CBackgroundImageFrameItem* background =
      AddBackground(WriteGradientJpeg("b.jpg", 320, 240), RECT{50, 50, 1650, 1250});
  const std::string path = TestPath("frame.fdp");
  ASSERT_TRUE(Doc()->OnSaveDocument(path));
  EXPECT_EQ(BoxIds(), std::vector<int>{});
  // The separator is part of the prefix, so a sibling folder whose name merely begins with the
  // decode folder's name doesn't match.
  const std::string decode = Doc()->GetDecodeFolder() + "\\";
  ASSERT_FALSE(background->GetImagePath().empty());
  // A path shorter than the prefix is no special case: substr from 0 returns what there is, and
  // the comparison fails.
  EXPECT_TRUE(fs::EqualsNoCase(background->GetImagePath().substr(0, decode.size()), decode))
      << background->GetImagePath();
  EXPECT_TRUE(FileExists(background->GetImagePath()));
  // Kept as the reference for the failed save below, which has to leave these very bytes.
  const std::string package = Bytes(path);
  ASSERT_FALSE(package.empty());

  // The package opens again as a single frame with its picture.
  Layout()->Clear();
  // The layout was emptied first, so the one item counted next must have come out of the package.
  ASSERT_TRUE(Doc()->OnOpenDocument(path));
  ASSERT_EQ(Layout()->CountItems(-1, -1, nullptr), 1);
  auto* loaded = dynamic_cast<CBackgroundImageFrameItem*>(Layout()->GetItemAt(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetImageSize().cx, 320);

  // A save whose inner frame fails (the working copy is gone) leaves the package as it was and
  // the picture where it pointed.
  const std::string before = loaded->GetImagePath();
  // The item stays in the layout and only its working file goes, so the save starts with a normal
  // document and fails when it needs the picture.
  ASSERT_TRUE(fs::DeleteFile(loaded->GetWorkFilePath()));
  ForgetBoxes();
  EXPECT_FALSE(Doc()->OnSaveDocument(path));
  EXPECT_EQ(Bytes(path), package);
  // A successful save moves this path, as checked above, so a failed one must leave it at its
  // earlier value.
  EXPECT_EQ(loaded->GetImagePath(), before);
}

TEST_F(DocFrameKinds, CameraSetsOutsideTheCameraClassAndPagesWithLinesAreRefused) {
  ASSERT_TRUE(Doc()->NewDSCFrame(0));
  const std::string path = TestPath("ABCDEF_0.usm");
  ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
  const std::string set = Bytes(path);
  ASSERT_NE(set.find("HdClassification="), std::string::npos) << set;
  // Opening the untouched set first shows that the refusals below come from the edits.
  ASSERT_TRUE(Doc()->OnOpenDocument(path));
  EXPECT_TRUE(Doc()->IsDSCFrame());

  std::vector<std::string> pages;
  for (const auto& e : std::filesystem::directory_iterator(zuftest::TempFolder())) {
    const std::string name = e.path().filename().string();
    // The size test must come first: for a name of three characters, size() - 4 wraps to a huge
    // number and substr throws.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".usd") pages.push_back(name);
  }
  ASSERT_FALSE(pages.empty());

  struct Case {
    const char* why;
    std::string classification;
    bool line;
    int text;
  };
  // The first two cases are refused for the classification alone, with their pages intact. The
  // third gives a value inside the accepted range, 0.01, so the line added to a page is what
  // decides, and the message differs.
  const Case cases[] = {
      {"classification 1.00", "1.00", false, kKindExcluded},
      {"classification -0.5", "-0.5", false, kKindExcluded},
      {"a page with a line", "0.01", true, kBadFile},
  };
  // The two offsets span the key and its value up to the line end. They stay valid for each case,
  // although the new values differ in length, because each patch is made on a fresh copy of the
  // set.
  const std::size_t at = set.find("HdClassification=");
  const std::size_t end = set.find("\r\n", at);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string patched = set;
    patched.replace(at, end - at, "HdClassification=" + c.classification);
    zuftest::WriteNativeFile(fs::ToNativePath(path), patched);
    // Directory order is unspecified, so this may be whichever page comes first; a line on one
    // page is enough to refuse the whole set.
    const std::string pagePath = zuftest::TempFolder() + "/" + pages.front();
    const std::string page = zuftest::ReadNativeFile(pagePath);
    if (c.line) zuftest::WriteNativeFile(pagePath, page + "DrawLine(10,10,10,300,5,0,0,0)\r\n");
    ForgetBoxes();
    EXPECT_FALSE(Doc()->OnOpenDocument(path));
    EXPECT_EQ(BoxIds(), std::vector<int>{c.text});
    // The page is put back for the next case. The set file needs no such step, being written anew
    // at the top of the loop.
    zuftest::WriteNativeFile(pagePath, page);
  }
}

TEST_F(DocFrameKinds, DamagedFramesOfEveryKindAreRefusedWithTheBadFileMessage) {
  AddBackground(WriteGradientJpeg("b.jpg", 320, 240), RECT{50, 50, 1650, 1250});
  struct Kind {
    const char* why;
    std::string path;
    bool camera;
  };
  const Kind kinds[] = {
      {"single frame", TestPath("DAMAGED.usd"), false},
      {"package", TestPath("damaged.fdp"), false},
      {"camera set", TestPath("DAMAGE_0.usm"), true},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.why);
    if (kind.camera) {
      ASSERT_TRUE(Doc()->NewDSCFrame(0));
    }
    ASSERT_TRUE(Doc()->OnSaveDocument(kind.path)) << testing::PrintToString(BoxIds());
    const std::string bytes = Bytes(kind.path);
    ASSERT_GT(bytes.size(), 40u);
    // Two extremes come first: an empty file, and one of the right length filled with 0xFF.
    std::vector<std::string> damaged = {"", std::string(bytes.size(), '\xff')};
    // Spreads the damage over the file in at most 40 places, whatever its size. With 1000 bytes
    // the step is 26, the cuts are 1, 27 and so on up to 989, which makes 39 places and 78 damaged
    // files besides the two above.
    const std::size_t step = bytes.size() / 40 + 1;
    for (std::size_t cut = 1; cut < bytes.size(); cut += step) {
      damaged.push_back(bytes.substr(0, cut));
      std::string flipped = bytes;
      // XOR with a value other than zero changes the byte whatever it was, so no flipped copy
      // equals the original.
      flipped[cut] = static_cast<char>(flipped[cut] ^ 0x5A);
      damaged.push_back(flipped);
    }
    for (const std::string& d : damaged) {
      SCOPED_TRACE(d.size());
      zuftest::WriteNativeFile(fs::ToNativePath(kind.path), d);
      ForgetBoxes();
      // Damage may hit a byte that leaves the file valid, so opening is accepted too. What is
      // ruled out is a refusal without a message or one ending in another message.
      if (Doc()->OnOpenDocument(kind.path)) continue;  // the damage left a readable file
      const std::vector<int> ids = BoxIds();
      ASSERT_FALSE(ids.empty());
      // Only the last box is judged; others may come before it.
      EXPECT_TRUE(ids.back() == kBadFile || ids.back() == kKindExcluded) << ids.back();
    }
    zuftest::WriteNativeFile(fs::ToNativePath(kind.path), bytes);
  }
}

TEST_F(DocFrameKinds, APackedCameraSetOpensAsACameraSetAndEachKindOnlyWhereItIsEdited) {
  // Both packages end in .fdp, so the extension can't tell the document which kind it is opening.
  const std::string single = TestPath("single.fdp");
  AddBackground(WriteGradientJpeg("b.jpg", 320, 240), RECT{50, 50, 1650, 1250});
  ASSERT_TRUE(Doc()->OnSaveDocument(single));
  ASSERT_TRUE(Doc()->NewDSCFrame(0));
  const std::string camera = TestPath("ABCDEF_0.fdp");
  ASSERT_TRUE(Doc()->OnSaveDocument(camera)) << testing::PrintToString(BoxIds());

  struct Case {
    const char* why;
    int editable;
    std::string path;
    BOOL opens;
    BOOL dsc;
  };
  const Case cases[] = {
      {"a single frame where both kinds are edited", 0, single, TRUE, FALSE},
      {"a camera set where both kinds are edited", 0, camera, TRUE, TRUE},
      {"a single frame where only camera sets are", 1, single, FALSE, FALSE},
      {"a camera set where only camera sets are", 1, camera, TRUE, TRUE},
      {"a camera set where only single frames are", 2, camera, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // As the table uses it, 0 allows both kinds, 1 only camera sets and 2 only single frames. The
    // setting is made before each open, since it decides whether that open is refused.
    UseEditableFrameType(c.editable);
    ForgetBoxes();
    EXPECT_EQ(Doc()->OnOpenDocument(c.path), c.opens);
    if (c.opens) {
      EXPECT_EQ(Doc()->IsDSCFrame(), c.dsc);
      EXPECT_TRUE(BoxIds().empty()) << testing::PrintToString(BoxIds());
    } else {
      EXPECT_EQ(BoxIds(), std::vector<int>{kKindExcluded});
    }
  }
}

TEST_F(DocFrameKinds, CameraPagesAreCheckedWithTheirSharedPictureExaminedOnce) {
  ASSERT_TRUE(Doc()->NewDSCFrame(0));
  AddBackground(WriteGradientJpeg("bk.jpg", 640, 480), RECT{0, 0, 703, 1023});
  const std::string path = TestPath("ABCDEF_0.usm");
  ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
  const std::string pageNative = zuftest::TempFolder() + "/ABCDEF20.usd";
  const std::string pageBytes = zuftest::ReadNativeFile(pageNative);
  ASSERT_NE(pageBytes.find("ABCDEF.eff"), std::string::npos) << pageBytes;

  CUDLScript page;
  ASSERT_TRUE(page.Read(fs::FromNativePath(pageNative)));
  std::list<std::string> seen;
  // The check returns 0 or 3 for a page that passes, 3 meaning it was adjusted, and 1 for one that
  // fails. It also adds the examined picture to the list, which is what the later call relies on.
  const int first = Doc()->CheckFrameSetPage(&page, &seen);
  EXPECT_TRUE(first == 0 || first == 3) << first;
  ASSERT_EQ(seen.size(), 1u);
  const std::string picture = seen.front();
  // The page spells the name in capitals and the list holds it in lower case, so a lookup in the
  // list must use the lowered form.
  EXPECT_NE(picture.find("abcdef.eff"), std::string::npos) << picture;

  // The picture every page shares is read once: damaged now, a page checked with the list of
  // pictures already examined passes as before; checked alone it fails.
  const std::string eff = zuftest::TempFolder() + "/ABCDEF_0/ABCDEF.eff";
  const std::string effBytes = zuftest::ReadNativeFile(eff);
  zuftest::WriteNativeFile(eff, "not a picture");
  // The script is read from disk again before each check, so no check starts from a script that an
  // earlier one has worked on.
  ASSERT_TRUE(page.Read(fs::FromNativePath(pageNative)));
  EXPECT_EQ(Doc()->CheckFrameSetPage(&page, &seen), first);
  EXPECT_EQ(seen.size(), 1u);
  ASSERT_TRUE(page.Read(fs::FromNativePath(pageNative)));
  // With no list there is nothing to skip by, so the damaged picture is read and the page fails.
  EXPECT_EQ(Doc()->CheckFrameSetPage(&page, nullptr), 1);
  // The picture must be sound again before the set is opened below, or that open would meet the
  // damage instead of the added text.
  zuftest::WriteNativeFile(eff, effBytes);

  // A photo-information text on a camera page is not kept: the page counts as adjusted and
  // the set opens with the notice that it was changed to fit.
  for (const char* name : {"ABCDEF10.usd", "ABCDEF20.usd", "ABCDEF21.usd"}) {
    const std::string native = zuftest::TempFolder() + "/" + name;
    zuftest::WriteNativeFile(native, zuftest::ReadNativeFile(native) +
                                         "DrawStrings(\"\",1,\"%f\",10,10,600,60,0,\"Sans\",0,1,2,3)\r\n");
  }
  // Taken after the text was appended, so the comparison at the end shows that neither the check
  // nor the open wrote the page.
  const std::string withText = zuftest::ReadNativeFile(pageNative);
  ASSERT_TRUE(page.Read(fs::FromNativePath(pageNative)));
  EXPECT_EQ(Doc()->CheckFrameSetPage(&page, nullptr), 3);
  ForgetBoxes();
  ASSERT_TRUE(Doc()->OnOpenDocument(path));
  EXPECT_EQ(BoxIds(), std::vector<int>{169});
  for (int i = 0; i < Layout()->CountItems(-1, -1, nullptr); ++i) {
    EXPECT_EQ(dynamic_cast<CStringItem*>(Layout()->GetItemAt(i)), nullptr) << i;
  }
  // Checking reads the page; it never writes it.
  EXPECT_EQ(zuftest::ReadNativeFile(pageNative), withText);
}

// A camera set of either orientation, saved plain or packaged, opens again in its orientation
// without any notice: its pages hold portrait coordinates in both.
TEST_F(DocFrameKinds, CameraSetsOfBothOrientationsOpenAgainAsSaved) {
  struct Case {
    const char* name;
    int direction;
  };
  const Case cases[] = {{"LANDSC_0.usm", 1}, {"LANDSC_0.fdp", 1}, {"PORTRA_0.usm", 0}, {"PORTRA_0.fdp", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Doc()->NewDSCFrame(c.direction));
    AddBackground(WriteGradientJpeg("bk.jpg", 640, 480), Layout()->GetPrintableRect());
    // Remembered before the layout is cleared, to compare with the insert frame that the opened
    // set brings.
    const RECT frame = Layout()->GetPrintableRect();
    const std::string path = TestPath(c.name);
    ForgetBoxes();
    ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
    Layout()->Clear();
    ForgetBoxes();
    ASSERT_TRUE(Doc()->OnOpenDocument(path)) << testing::PrintToString(BoxIds());
    EXPECT_TRUE(BoxIds().empty()) << testing::PrintToString(BoxIds());
    EXPECT_TRUE(Doc()->IsDSCFrame());
    EXPECT_EQ(Layout()->GetOrientation(), c.direction);
    // The test adds only the background; the insert frame at index 1 is supplied by the document,
    // and it has to fill the printable area.
    ASSERT_EQ(Layout()->CountItems(-1, -1, nullptr), 2);
    auto* insert = dynamic_cast<CInsertImageFrameItem*>(Layout()->GetItemAt(1));
    ASSERT_NE(insert, nullptr);
    const RECT r = insert->GetRect(FALSE);
    EXPECT_TRUE(r.left == frame.left && r.top == frame.top && r.right == frame.right &&
                r.bottom == frame.bottom);
    EXPECT_NE(dynamic_cast<CBackgroundImageFrameItem*>(Layout()->GetItemAt(0)), nullptr);
  }
}

// A set opened under one camera name and saved again is written under that name, not under
// the first suffix; so is a packaged set.
TEST_F(DocFrameKinds, ACameraSetIsSavedUnderTheNameItHas) {
  ASSERT_TRUE(Doc()->NewDSCFrame(1));
  // The suffix is deliberately not 0: a saver that always used the first suffix would write
  // SUFFIX_0 and be caught by the checks below.
  const std::string path = TestPath("SUFFIX_5.usm");
  ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
  EXPECT_FALSE(std::filesystem::exists(zuftest::TempFolder() + "/SUFFIX_0.usm"));
  EXPECT_TRUE(std::filesystem::is_directory(zuftest::TempFolder() + "/SUFFIX_5"));
  const std::string first = Bytes(path);
  ASSERT_FALSE(first.empty());

  ASSERT_TRUE(Doc()->OnOpenDocument(path));
  // The new title forces the second save to produce different bytes. Without it, a save written
  // under another name would leave this file unchanged and go unnoticed.
  ASSERT_TRUE(Doc()->SetLayoutTitle("changed"));
  ForgetBoxes();
  ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
  EXPECT_NE(Bytes(path), first);
  EXPECT_NE(Bytes(path).find("HdTitle=\"changed\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(zuftest::TempFolder() + "/SUFFIX_0.usm"));

  const std::string packed = TestPath("PACKED_1.fdp");
  ForgetBoxes();
  // The set opened from a .usm is now saved as a package with another suffix, and its changed
  // title must survive the packing.
  ASSERT_TRUE(Doc()->OnSaveDocument(packed)) << testing::PrintToString(BoxIds());
  Layout()->Clear();
  ASSERT_TRUE(Doc()->OnOpenDocument(packed)) << testing::PrintToString(BoxIds());
  EXPECT_TRUE(Doc()->IsDSCFrame());
  EXPECT_EQ(Doc()->GetLayoutTitle(), "changed");
}

// A package whose frame names its picture outside the folder it is unpacked into (elsewhere on
// the disk, as another tool may write it, or out of that folder by ".."): nothing is read from
// there; the frame opens without that picture and says so, as a .usd whose picture is missing.
TEST_F(DocFrameKinds, APackagedFrameNamingAPictureOutsideItsFolderOpensWithoutIt) {
  AddBackground(WriteGradientJpeg("b.jpg", 320, 240), RECT{50, 50, 1650, 1250});
  const std::string script = TestPath("OUT.usd");
  ASSERT_TRUE(Doc()->OnSaveDocument(script)) << testing::PrintToString(BoxIds());
  const std::string saved = zuftest::ReadNativeFile(fs::ToNativePath(script));
  const std::string decode = Doc()->GetDecodeFolder();
  const std::string above = GetFolderPart(decode);
  const std::string climbing = above + "\\escape.jpg";
  // A real picture is placed there, so if the frame opens without it, the reason can't be that the
  // file was absent or unreadable.
  zuftest::WriteNativeFile(fs::ToNativePath(climbing), Bytes(TestPath("b.jpg")));
  const struct {
    const char* why;
    std::string picture;
  } cases[] = {
      {"elsewhere on the disk", TestPath("b.jpg")},
      {"out of the decode folder by ..", decode + "\\..\\escape.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The relative name that the save wrote into the script; swapping it is the only change made
    // to an otherwise valid frame.
    const std::string named = ".\\OUT\\Image000.eff";
    const std::size_t at = saved.find(named);
    ASSERT_NE(at, std::string::npos);
    std::string text = saved;
    text.replace(at, named.size(), c.picture);
    zuftest::WriteNativeFile(fs::ToNativePath(script), text);
    const std::string package = TestPath("OUT.fdp");
    // Removes the package of the previous case so that this one is packed from nothing. In the
    // first case there is none, and the result is ignored.
    fs::DeleteFile(package);
    PathBuffer from, to;
    ASSERT_TRUE(from.Set(script) && to.Set(package));
    PackageZUF packer;
    // The script is packed directly because a save through the document writes picture paths of
    // its own and would lose the edited name.
    ASSERT_EQ(packer.Pack(1, &from, to), 0);

    ForgetBoxes();
    EXPECT_TRUE(Doc()->OnOpenDocument(package)) << testing::PrintToString(BoxIds());
    EXPECT_EQ(BoxIds(), std::vector<int>{kAdjusted});
    // The loop has no count: it ends when GetItemAt returns null past the last item.
    for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i) {
      EXPECT_EQ(dynamic_cast<CBackgroundImageFrameItem*>(item), nullptr) << "the picture outside was read";
    }
  }
}

// The same for a packaged camera set whose pages name their shared picture elsewhere on the
// disk: the set opens without it; the picture there, damaged, would refuse the set if read.
TEST_F(DocFrameKinds, APackagedCameraSetNamingAPictureOutsideItsFolderOpensWithoutIt) {
  ASSERT_TRUE(Doc()->NewDSCFrame(0));
  AddBackground(WriteGradientJpeg("bk.jpg", 640, 480), RECT{0, 0, 703, 1023});
  const std::string set = TestPath("ABCDEF_0.usm");
  ASSERT_TRUE(Doc()->OnSaveDocument(set)) << testing::PrintToString(BoxIds());
  const std::string named = ".\\ABCDEF_0\\ABCDEF.eff";
  const std::string elsewhere = TestPath("OUTSIDE.eff");
  // The copy is still a sound picture while the set is packed; it is damaged only afterwards, so
  // the packing doesn't run into the damage.
  zuftest::WriteNativeFile(fs::ToNativePath(elsewhere), zuftest::ReadNativeFile(zuftest::TempFolder() + "/ABCDEF_0/ABCDEF.eff"));
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(zuftest::TempFolder())) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 tests for a prefix. The extension test leaves out the set's .usm file
    // and its picture folder, whose names begin the same way.
    if (name.rfind("ABCDEF", 0) != 0 || entry.path().extension() != ".usd") continue;
    std::string text = zuftest::ReadNativeFile(entry.path().string());
    const std::size_t at = text.find(named);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, named.size(), elsewhere);
    zuftest::WriteNativeFile(entry.path().string(), text);
    ++pages;
  }
  // Without this, a folder with no matching page would pack an unedited set and the test would
  // prove nothing.
  ASSERT_GT(pages, 0);
  const std::string package = TestPath("ABCDEF_0.fdp");
  PathBuffer from, to;
  ASSERT_TRUE(from.Set(set) && to.Set(package));
  PackageZUF packer;
  ASSERT_EQ(packer.PackLayoutSet(from, to), 0);
  zuftest::WriteNativeFile(fs::ToNativePath(elsewhere), "not a picture");

  ForgetBoxes();
  EXPECT_TRUE(Doc()->OnOpenDocument(package)) << testing::PrintToString(BoxIds());
  EXPECT_TRUE(Doc()->IsDSCFrame());
  EXPECT_EQ(BoxIds(), std::vector<int>{kAdjusted});
  for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i) {
    EXPECT_EQ(dynamic_cast<CBackgroundImageFrameItem*>(item), nullptr) << "the picture outside was read";
  }
}
