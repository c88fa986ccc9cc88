// The existing-layout page: what a frame file's row says, the listing of each source, the
// sorting, the thumbnails and the worker that makes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <vector>

#include "app/FrameFolders.h"
#include "app/PaperNames.h"
#include "dialogs/LayoutFileInfo.h"
#include "dialogs/LayoutList.h"
#include "dialogs/MountFolderBox.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "dialogs/UDLOpenFileDialog.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "package/PathBuffer.h"
#include "sdk/PackageZUF.h"
#include "tests/common/WaitUntil.h"
#include "tests/editor/ComboEntriesShown.h"
#include "tests/editor/ExistsLayoutFixture.h"

using namespace picturefixture;

namespace {

// The camera-set rows, loose or packed, are expected to show Caption of this number as their paper
// name; the single frame's name comes from GetPaperSizeName instead.
constexpr int kCameraPaper = 247;

// Tests build frame files through the base fixture, then either read one record directly with Read
// or let Page build the dialog and its list. Paths are written with backslashes and go through
// fs::ToNativePath wherever the test itself touches the disk.
class ExistsLayout : public ExistsLayoutFixture {
 protected:
  // The hook is set for the whole dialog class, not for one page, so it is cleared here. A test
  // that leaves early through a failed ASSERT then can't leave its hook to the workers of the next
  // test.
  ~ExistsLayout() override { CSelectExistsLayoutDialog::SetWorkerHook(nullptr); }
  static LayoutFileInfo Read(const std::string& path, BOOL* ok) {
    LayoutFileInfo record;
    // Filled with a non-zero pattern so that a field ReadLayoutFileInfo forgets to set shows up:
    // an untouched title would begin with 'Z' instead of being empty, and an untouched image would
    // not be -1.
    std::memset(&record, 0x5A, sizeof record);
    *ok = CSelectExistsLayoutDialog::ReadLayoutFileInfo(path, &record);
    // The record is returned even when ok is FALSE; its fields mean something only after ok has
    // been checked.
    return record;
  }
  // The page on its own, made and listed from source.
  std::unique_ptr<CSelectExistsLayoutDialog> Page(int source) {
    auto page = std::make_unique<CSelectExistsLayoutDialog>();
    // The source has to be set before CreateModeless, because the list is filled while the page is
    // being created. A failed creation is reported with EXPECT, as ASSERT can't be used in a
    // function that returns a value, so the page comes back in either case.
    page->m_nSource = source;
    EXPECT_TRUE(page->CreateModeless(nullptr));
    return page;
  }
  // Names come from the records in the list's present row order, so a comparison with a fixed
  // vector checks the order as well as the contents.
  static std::vector<std::string> FileNames(const CSelectExistsLayoutDialog& page) {
    std::vector<std::string> names;
    for (int row = 0; row < page.m_list->count(); ++row)
      names.push_back(page.m_list->GetRecord(row)->fileName);
    return names;
  }
  static std::string UDLFolder() {
    std::string folder;
    EXPECT_TRUE(GetCurrentUDLFolder(folder));
    // The folder may not exist before the first frame is saved into it; create_directories does
    // nothing when it is already there.
    std::filesystem::create_directories(fs::ToNativePath(folder));
    return folder;
  }
};

TEST_F(ExistsLayout, ARowTellsNameTitlePaperAndThumbnailOfEachFrameKind) {
  const std::string folder = Folder("sets");
  SaveCameraSet(folder + "\\ABCDEF_0.usm", "Camera set");
  // The copies hold the same valid set under other names, so a refusal below can only come from
  // the name. ABCDEF_0 has eight characters with '_' as the seventh; ABCDEFG0 keeps the length but
  // has 'G' there, and AB is too short.
  Copy(folder + "\\ABCDEF_0.usm", folder + "\\ABCDEFG0.usm");
  Copy(folder + "\\ABCDEF_0.usm", folder + "\\AB.usm");
  Copy(folder + "\\ABCDEF_0.usm", folder + "\\a.txt");
  // The extension is a frame's but the contents are not. Such a file still gets a row, with its
  // file name and the unknown paper order, while title, paper name and thumbnail stay empty.
  zuftest::WriteNativeFile(fs::ToNativePath(folder + "\\bad.fdp"), "not a package at all");

  BOOL ok = FALSE;
  const LayoutFileInfo set = Read(folder + "\\ABCDEF_0.usm", &ok);
  EXPECT_TRUE(ok);
  EXPECT_STREQ(set.fileName, "ABCDEF_0.usm");
  EXPECT_STREQ(set.title, "Camera set");
  EXPECT_EQ(set.paperName, Caption(kCameraPaper));
  // The thumbnail lies in a folder beside the frame file, named like the file without its
  // extension.
  EXPECT_EQ(set.thumbnail, folder + "\\ABCDEF_0\\THUMB.USF");
  EXPECT_EQ(set.paperOrder, LayoutFileInfo::kUnknownPaperOrder);
  // Reading a record makes no picture: image stays -1 until a thumbnail has been made for the row.
  EXPECT_EQ(set.image, -1);

  struct Refused {
    const char* why;
    const char* name;
  };
  const Refused refused[] = {
      {"no '_' as the seventh character", "ABCDEFG0.usm"},
      {"a set name shorter than eight characters", "AB.usm"},
      {"no frame extension", "a.txt"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.why);
    Read(folder + "\\" + r.name, &ok);
    EXPECT_FALSE(ok);
  }

  const LayoutFileInfo bad = Read(folder + "\\bad.fdp", &ok);
  EXPECT_TRUE(ok);
  EXPECT_STREQ(bad.fileName, "bad.fdp");
  EXPECT_STREQ(bad.title, "");
  EXPECT_STREQ(bad.paperName, "");
  EXPECT_STREQ(bad.thumbnail, "");
  EXPECT_EQ(bad.paperOrder, LayoutFileInfo::kUnknownPaperOrder);
}

TEST_F(ExistsLayout, ASingleFrameGivesItsPaperAndCompanionThumbnailAndAForeignThumbnailIsDropped) {
  const std::string folder = Folder("single");
  SaveSingle(folder + "\\FRAME1.usd", "A4 frame");
  BOOL ok = FALSE;
  const LayoutFileInfo row = Read(folder + "\\FRAME1.usd", &ok);
  ASSERT_TRUE(ok);
  EXPECT_STREQ(row.title, "A4 frame");
  EXPECT_EQ(row.paperName, GetPaperSizeName(3));
  // The order is where the document finds paper 3, not the number 3 itself; sorting by paper goes
  // by this value.
  EXPECT_EQ(row.paperOrder, Doc()->FindPaperSize(3));
  // Compared without regard to case, since the path names the same file whichever case its letters
  // have.
  EXPECT_TRUE(fs::EqualsNoCase(row.thumbnail, folder + "\\FRAME1\\THUMB.USF")) << row.thumbnail;

  // A header naming a picture outside the frame's folder shows no thumbnail at all.
  std::string text = Bytes(folder + "\\FRAME1.usd");
  const std::size_t at = text.find("HdThumbnail");
  ASSERT_NE(at, std::string::npos);
  // The range replaced runs from the key up to the newline but not over it, so the new text brings
  // its own '\r' and the line still ends in CRLF.
  const std::size_t end = text.find('\n', at);
  const std::string outside = fs::FromNativePath(zuftest::TempFolder()) + "\\b.jpg";
  text.replace(at, end - at, "HdThumbnail=\"" + outside + "\"\r");
  zuftest::WriteNativeFile(fs::ToNativePath(folder + "\\FOREIGN.usd"), text);
  const LayoutFileInfo foreign = Read(folder + "\\FOREIGN.usd", &ok);
  ASSERT_TRUE(ok);
  // Dropping the thumbnail must not cost the row its other fields, so the title is checked again.
  EXPECT_STREQ(foreign.title, "A4 frame");
  EXPECT_STREQ(foreign.thumbnail, "");
}

TEST_F(ExistsLayout, APackedCameraSetGivesItsTitleTheCameraPaperAndPageZerosThumbnail) {
  const std::string folder = Folder("packed");
  SaveCameraSet(folder + "\\PACKED_0.fdp", "Packed set");
  std::string work;
  ASSERT_TRUE(GetTempPackageListFolder(&work, TRUE));

  BOOL ok = FALSE;
  const LayoutFileInfo row = Read(folder + "\\PACKED_0.fdp", &ok);
  ASSERT_TRUE(ok);
  EXPECT_STREQ(row.title, "Packed set");
  EXPECT_EQ(row.paperName, Caption(kCameraPaper));
  ASSERT_STRNE(row.thumbnail, "");
  // Unlike the loose set, whose thumbnail stays in its own folder, a packed one is taken out of
  // the package into the temporary list folder asked for above.
  EXPECT_EQ(GetFolderPart(row.thumbnail), work);

  // The same bytes as the thumbnail page 0 names once the package is unpacked.
  const std::string unpacked = Folder("unpacked");
  // The expected picture is found independently of the page: unpack everything, ask the package
  // for the name of layout 0, read that page's header and follow its thumbnail. The package calls
  // answer 0 for success, where the readers around them answer TRUE.
  PackageZUF package;
  PathBuffer packagePath, target;
  ASSERT_TRUE(packagePath.Set(folder + "\\PACKED_0.fdp"));
  ASSERT_TRUE(target.Set(unpacked));
  ASSERT_EQ(package.Unpack(packagePath, target, nullptr), 0);
  ASSERT_EQ(package.Open(packagePath), 0);
  char name[PackageZUF::kNameBufferSize] = {};
  ZUFLayoutHeader header;
  ASSERT_EQ(package.GetLayoutInfo(0, name, &header), 0);
  CUDLScript page;
  ASSERT_TRUE(page.ReadHeader(unpacked + "\\" + name));
  const std::string expected = Bytes(page.GetThumbnail());
  // Without this, two files that both came back empty would compare equal and the test would prove
  // nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Bytes(row.thumbnail), expected);

  // The open dialog's preview of the same package works in a folder of its own and leaves the
  // page's thumbnail where it is.
  CUDLOpenFileDialog dialog;
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  dialog.BuildPreview(folder + "\\PACKED_0.fdp");
  EXPECT_EQ(dialog.m_strTitle, "Packed set");
  EXPECT_EQ(Bytes(row.thumbnail), expected);
}

TEST_F(ExistsLayout, AThumbnailThatIsAPipeIsRefusedWithoutBlocking) {
  const std::string folder = Folder("pipe");
  SaveCameraSet(folder + "\\PIPEST_0.usm", "Piped set");
  const std::string thumbnail = folder + "\\PIPEST_0\\THUMB.USF";
  // The ordinary thumbnail has to go first: mkfifo fails when the path already exists.
  ASSERT_EQ(std::remove(fs::ToNativePath(thumbnail).c_str()), 0);
  // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
  // here, so a plain open of this thumbnail would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fs::ToNativePath(thumbnail).c_str(), 0600), 0);
  BOOL ok = FALSE;
  const LayoutFileInfo row = Read(folder + "\\PIPEST_0.usm", &ok);
  ASSERT_TRUE(ok);
  // Reading the row still gives the pipe's path; the refusal comes later, from MakeThumbnail with
  // -1. The preview meets the same pipe and must still get as far as the title.
  ASSERT_EQ(row.thumbnail, thumbnail);
  CLayoutImageList images;
  EXPECT_EQ(CSelectExistsLayoutDialog::MakeThumbnail(row.thumbnail, &images), -1);
  CUDLOpenFileDialog dialog;
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  dialog.BuildPreview(folder + "\\PIPEST_0.usm");
  EXPECT_EQ(dialog.m_strTitle, "Piped set");
}

TEST_F(ExistsLayout, SortingByTitleThenPaperOrdersPapersFirstAndTitlesWithinAPaper) {
  CLayoutList list;
  struct Row {
    int paperOrder;
    const char* title;
  };
  // The one-letter titles joined in row order spell the result. Two rows share paper 3 to show the
  // order within a paper, and INT_MAX must sort behind the real orders.
  const Row rows[] = {{3, "b"}, {3, "a"}, {INT_MAX, "c"}, {1, "z"}};
  std::vector<LayoutFileInfo> records(4);
  for (std::size_t i = 0; i < 4; ++i) {
    std::memset(&records[i], 0, sizeof records[i]);
    records[i].paperOrder = rows[i].paperOrder;
    std::strcpy(records[i].title, rows[i].title);
    list.AddRow(std::string("path-") + rows[i].title, &records[i]);
  }
  auto titles = [&list] {
    std::string out;
    for (int row = 0; row < list.count(); ++row) out += list.GetRecord(row)->title;
    return out;
  };
  // Column 2 can't be sorted by: the call returns FALSE and the rows stay as they were added, b a
  // c z.
  EXPECT_FALSE(list.SortItems(2, TRUE));
  EXPECT_EQ(titles(), "bacz");
  EXPECT_TRUE(list.SortItems(0, TRUE));
  EXPECT_EQ(titles(), "abcz");
  // By paper, z (1) comes first, then a and b (both 3), then c (INT_MAX), giving "zabc".
  EXPECT_TRUE(list.SortItems(1, TRUE));
  EXPECT_EQ(titles(), "zabc");
  // The row's path has to move together with its record, or a row would open another row's file.
  EXPECT_EQ(list.GetRowText(0), "path-z");
  // Descending turns the papers round but not the titles inside one: c (INT_MAX), then a and b
  // still in that order, then z (1).
  EXPECT_TRUE(list.SortItems(1, FALSE));
  EXPECT_EQ(titles(), "cabz");
}

TEST_F(ExistsLayout, RowsAreSixtyFourHighInTheirColoursAndOnlyARowTakesAClick) {
  CLayoutList list;
  std::vector<LayoutFileInfo> records(2);
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::memset(&records[i], 0, sizeof records[i]);
    // Zero left by the memset would be a valid picture index, so a row without a thumbnail needs
    // an explicit -1.
    records[i].image = -1;
    list.AddRow("row" + std::to_string(i), &records[i]);
  }
  // Two rows of 64 fill y 0 to 127, which leaves free space below them; the points at y 200 lie in
  // it.
  list.resize(240, 300);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.setCurrentRow(1);
  QWidget* viewport = list.viewport();
  // ItemFromScreenPoint takes screen coordinates, so the viewport's points are mapped first. The
  // window must be exposed by then for its position to count.
  auto screen = [viewport](int x, int y) {
    const QPoint p = viewport->mapToGlobal(QPoint(x, y));
    return POINT{p.x(), p.y()};
  };
  EXPECT_EQ(list.ItemFromScreenPoint(screen(10, 5)), 0);
  EXPECT_EQ(list.ItemFromScreenPoint(screen(10, 63)), 0);
  EXPECT_EQ(list.ItemFromScreenPoint(screen(10, 64)), 1);
  EXPECT_EQ(list.ItemFromScreenPoint(screen(10, 200)), -1);
  EXPECT_EQ(list.ItemFromScreenPoint(screen(-5, 5)), -1);

  // A press below the rows leaves the selection; one on a row selects it.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, 200));
  EXPECT_EQ(list.currentRow(), 1);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(list.currentRow(), 0);

  const QImage selected = list.DrawRow(0, 200);
  // The click has just selected row 0, so row 1 shows the plain colour. The bottom right pixel is
  // read in both to compare their backgrounds.
  const QImage plain = list.DrawRow(1, 200);
  ASSERT_EQ(selected.size(), QSize(200, 64));
  EXPECT_EQ(selected.pixel(199, 63), qRgb(0x33, 0x66, 0x99));
  EXPECT_EQ(plain.pixel(199, 63), qRgb(0xC8, 0xC8, 0xDC));
  const QImage shown = viewport->grab().toImage();
  EXPECT_EQ(shown.pixel(5, 200), qRgb(0xC8, 0xC8, 0xDC)) << "the space below the rows";
}

TEST_F(ExistsLayout, AThumbnailIsFittedToSixtyFromTwoAlongItsLongerSide) {
  struct Case {
    const char* why;
    int w, h;
    // For 120 by 60 the longer side runs from 2 to 59. The shorter one gets 60 * 60 / 120 = 30
    // pixels and is centred from (60 - 30) / 2 = 15 to 44. The tall case is the same with x and y
    // exchanged.
    QRect picture;  // where the picture and the mask's black are, x and y inclusive
  };
  const Case cases[] = {
      {"wide", 120, 60, QRect(QPoint(2, 15), QPoint(59, 44))},
      {"tall", 60, 120, QRect(QPoint(15, 2), QPoint(44, 59))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CLayoutImageList images;
    const std::string path = WriteGradientJpeg(std::string(c.why) + ".jpg", c.w, c.h);
    const int index = CSelectExistsLayoutDialog::MakeThumbnail(path, &images);
    ASSERT_EQ(index, 0);
    const QImage picture = images.GetPicture(index);
    const QImage mask = images.GetMask(index);
    ASSERT_EQ(picture.size(), QSize(60, 60));
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const bool inside = c.picture.contains(x, y);
        // The mask is black where the picture is and white around it. ASSERT stops at the first
        // wrong pixel instead of reporting up to 3600 of them.
        ASSERT_EQ(qRed(mask.pixel(x, y)), inside ? 0 : 255) << x << "," << y;
        // The gradient's blue is 128 everywhere, far from the white canvas.
        ASSERT_EQ(IsWhite(picture.pixel(x, y)), !inside) << x << "," << y;
      }
  }
  CLayoutImageList images;
  EXPECT_EQ(CSelectExistsLayoutDialog::MakeThumbnail("", &images), -1);
  EXPECT_EQ(CSelectExistsLayoutDialog::MakeThumbnail(TestPath("missing.jpg"), &images), -1);
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/junk.jpg", "no picture");
  EXPECT_EQ(CSelectExistsLayoutDialog::MakeThumbnail(TestPath("junk.jpg"), &images), -1);
  // A failed thumbnail must add nothing to the list: an entry left behind would shift the indexes
  // of later pictures against a count of successes.
  EXPECT_EQ(images.GetImageCount(), 0);
}

TEST_F(ExistsLayout, TheFrameFolderListsShortNamesAndSetsButNotTheSetsPages) {
  const std::string udl = UDLFolder();
  SaveSingle(udl + "\\ABCDEFGH.usd", "twelve");
  // With its extension this name has thirteen characters, one more than ABCDEFGH.usd and
  // SETABC_0.usm, and is left out for that.
  SaveSingle(udl + "\\ABCDEFGHI.usd", "thirteen");
  SaveCameraSet(udl + "\\SETABC_0.usm", "set");
  std::list<std::string> pages;
  ASSERT_TRUE(ReadFrameSetMemberNames(udl + "\\SETABC_0.usm", &pages));
  // Shows that the set really has pages, so that their absence from the list below means
  // something.
  ASSERT_FALSE(pages.empty());

  const auto page = Page(CSelectExistsLayoutDialog::kSourceFrameFolder);
  const std::vector<std::string> names = FileNames(*page);
  EXPECT_EQ(names, (std::vector<std::string>{"ABCDEFGH.usd", "SETABC_0.usm"}));
  EXPECT_EQ(page->m_list->currentRow(), 0);
  EXPECT_TRUE(page->IsFinishEnabled());
  EXPECT_FALSE(page->GetDlgItemWidget(CSelectExistsLayoutDialog::kBrowseId)->isEnabled());
}

TEST_F(ExistsLayout, ADeletedRecentFileLeavesTheListAndTheRecentFiles) {
  const std::string folder = Folder("recent");
  SaveSingle(folder + "\\KEPT.usd", "kept");
  SaveSingle(folder + "\\GONE.usd", "gone");
  App()->AddRecentFile(folder + "\\GONE.usd");
  App()->AddRecentFile(folder + "\\KEPT.usd");
  // Removed from the disk after it became a recent file and before the page exists, so it is the
  // page's own listing that finds it gone and takes it off the application's list too.
  std::filesystem::remove(fs::ToNativePath(folder + "\\GONE.usd"));

  const auto page = Page(CSelectExistsLayoutDialog::kSourceRecent);
  EXPECT_EQ(FileNames(*page), std::vector<std::string>{"KEPT.usd"});
  EXPECT_EQ(App()->GetRecentFileList(), std::vector<std::string>{folder + "\\KEPT.usd"});
  EXPECT_TRUE(page->GetDlgItemWidget(CSelectExistsLayoutDialog::kBrowseId)->isEnabled());
  // Its thumbnail arrives from the worker.
  EXPECT_TRUE(QTest::qWaitFor([&page] { return page->m_list->GetRecord(0)->image >= 0; }, 30000));
}

TEST_F(ExistsLayout, AMemoryCardWithoutFramesGivesAnEmptyListAndNoFinish) {
  modal_.drives = {{"C:\\", DRIVE_FIXED}, {"D:\\", DRIVE_CDROM}, {"E:\\", DRIVE_REMOVABLE}};
  const auto page = Page(CSelectExistsLayoutDialog::kSourceMemoryCard);
  // Fixed and removable drives are offered, the CD-ROM is not. With no rows to make thumbnails
  // for, no worker runs either.
  EXPECT_EQ(page->GetDrives(), (std::vector<std::string>{"C:\\", "E:\\"}));
  EXPECT_EQ(page->m_list->count(), 0);
  EXPECT_FALSE(page->IsFinishEnabled());
  EXPECT_FALSE(page->IsWorkerRunning());
}

// The grey memory-card box names each drive as the folder it stands for, as every path shown.
TEST_F(ExistsLayout, TheMemoryCardBoxShowsTheFolderOfEachDrive) {
  modal_.drives = {{"Z:\\", DRIVE_FIXED}};
  const auto page = Page(CSelectExistsLayoutDialog::kSourceRecent);
  EXPECT_EQ(page->GetDrives(), std::vector<std::string>{"Z:\\"});
  auto* box = page->GetDlgItemAs<QComboBox>(CSelectExistsLayoutDialog::kDriveListId);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), 1);
  EXPECT_EQ(box->itemText(0).toStdString(), "/");
  EXPECT_FALSE(box->isEnabled());
}

// The memory-card box shows the folder each drive is mounted on whole, taking the room beside
// it up to the list's right edge, and never over its own button's text.
TEST_F(ExistsLayout, TheMemoryCardBoxShowsTheWholeMountFolder) {
  for (const std::string& mount : {std::string("/media/CARD"), std::string("/run/media/taro/EOS_DIGITAL")}) {
    SCOPED_TRACE(mount);
    fs::MountTableSeam seam;
    seam.table = "/dev/sdz1 " + mount + " vfat rw 0 0\n";
    // The base is the folder above the mount: "/media" for "/media/CARD", "/run/media/taro" for
    // the other.
    seam.removableBases = {mount.substr(0, mount.rfind('/'))};
    fs::SetMountTableSeam(&seam);
    modal_.drives = {{"D:\\", DRIVE_REMOVABLE}};
    const auto page = Page(CSelectExistsLayoutDialog::kSourceMemoryCard);
    // The seam is a local of this pass, so its pointer is taken back before it goes out of scope.
    // Nothing in between can return early, since Page checks with EXPECT only. The box keeps the
    // folder it got while the page was made.
    fs::SetMountTableSeam(nullptr);
    const auto* box = page->GetDlgItemAs<QComboBox>(CSelectExistsLayoutDialog::kDriveListId);
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0).toStdString(), mount + "/");
    EXPECT_EQ(EntriesCutInTheirBox(*box), std::vector<std::string>{});
    EXPECT_LE(box->geometry().right(), page->GetDlgItemWidget(CSelectExistsLayoutDialog::kListId)->geometry().right());
    const QWidget* card = page->GetDlgItemWidget(CSelectExistsLayoutDialog::kMemoryCardId);
    // The width the button's text asks for is checked besides its real geometry: a button squeezed
    // narrower than its text would pass the second check alone.
    EXPECT_LE(card->x() + card->sizeHint().width(), box->x());
    EXPECT_LE(card->geometry().right(), box->x());
  }
}

// A mount folder longer than the room beside the box can give shows shortened in the middle,
// the card's label kept whole; the list keeps the whole folder. One that fits shows whole.
TEST_F(ExistsLayout, TheMemoryCardBoxShortensAFolderTooLongForItInTheMiddle) {
  const std::string user(40, 'u');
  const struct {
    std::string mount;
    bool whole;
  } cases[] = {
      {"/run/media/taro/EOS_DIGITAL", true},
      {"/run/media/" + user + "/EOS_DIGITAL", false},
      {"/media/" + user + "/NIKON D750", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mount);
    fs::MountTableSeam seam;
    std::string escaped = c.mount;
    // Fields in a mount table are separated by spaces, so a space inside a folder is written as
    // the octal escape \040. The replacement holds no space, so searching on from the same
    // position ends.
    for (std::size_t at = escaped.find(' '); at != std::string::npos; at = escaped.find(' ', at))
      escaped.replace(at, 1, "\\040");
    seam.table = "/dev/sdz1 " + escaped + " vfat rw 0 0\n";
    seam.removableBases = {c.mount.substr(0, c.mount.rfind('/'))};
    fs::SetMountTableSeam(&seam);
    modal_.drives = {{"D:\\", DRIVE_REMOVABLE}};
    const auto page = Page(CSelectExistsLayoutDialog::kSourceMemoryCard);
    fs::SetMountTableSeam(nullptr);
    auto* box = page->GetDlgItemAs<MountFolderBox>(CSelectExistsLayoutDialog::kDriveListId);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 1);
    const std::string folder = c.mount + "/";
    EXPECT_EQ(box->itemText(0).toStdString(), folder);
    const QString shown = box->ShownText();
    QStyleOptionComboBox option;
    option.initFrom(box);
    // The room is the style's edit field, without the frame and the arrow, so text that fits it is
    // not drawn under the arrow.
    const int room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), room);
    if (c.whole) {
      EXPECT_EQ(shown.toStdString(), folder);
    } else {
      // Starting at size - 2 skips the trailing slash, so the search finds the one before the last
      // name: "/EOS_DIGITAL/" from "/run/media/.../EOS_DIGITAL/".
      const std::string label = folder.substr(folder.rfind('/', folder.size() - 2));
      EXPECT_NE(shown.toStdString(), folder);
      EXPECT_TRUE(shown.endsWith(QString::fromStdString("\u2026" + label))) << shown.toStdString();
      EXPECT_TRUE(shown.startsWith(QStringLiteral("/"))) << shown.toStdString();
    }
  }
}

// How a folder is shortened for a room: whole, its beginning cut before the last name, only
// the last name, and that cut at its end.
TEST(MountFolderBoxTest, AFolderIsShortenedInTheMiddleKeepingItsLastName) {
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  // The rooms are measured with the metrics handed to the function, so each case is exact whatever
  // the font's widths are. A room equal to the text's width must count as enough.
  const auto width = [&](const char* text) { return metrics.horizontalAdvance(QString::fromUtf8(text)); };
  const struct {
    const char* why;
    const char* folder;
    int room;
    const char* shown;  // null: only checked to fit and to begin with the ellipsis
  } cases[] = {
      {"fits", "/run/media/taro/EOS_DIGITAL/", width("/run/media/taro/EOS_DIGITAL/"), "/run/media/taro/EOS_DIGITAL/"},
      {"the user's folder left out", "/run/media/taro/EOS_DIGITAL/", width("/run/media/\u2026/EOS_DIGITAL/"),
       "/run/media/\u2026/EOS_DIGITAL/"},
      {"without a trailing slash", "/media/taro/CARD", width("/media/\u2026/CARD"), "/media/\u2026/CARD"},
      {"only the last name", "/run/media/taro/EOS_DIGITAL/", width("\u2026/EOS_DIGITAL/"), "\u2026/EOS_DIGITAL/"},
      {"not even the last name", "/run/media/taro/EOS_DIGITAL/", width("\u2026/EOS"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const QString shown = MountFolderBox::ShortenKeepingLastName(QString::fromUtf8(c.folder), metrics, c.room);
    EXPECT_LE(metrics.horizontalAdvance(shown), c.room);
    if (c.shown) {
      EXPECT_EQ(shown.toStdString(), c.shown);
    } else {
      EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
      // Fewer characters than the ellipsis with the whole last name means that the name itself was
      // cut.
      EXPECT_LT(shown.size(), QStringLiteral("\u2026/EOS_DIGITAL/").size());
    }
  }
}

// The rows the worker hook was called for, in the order of the calls (from the workers).
std::mutex g_rowsLock;
// Written by worker threads and read by the test's thread, so it is touched only under g_rowsLock.
std::vector<int> g_rows;
// Atomic because the hook reads it on a worker thread while the test's thread sets it.
std::atomic<CSelectExistsLayoutDialog*> g_heldPage{nullptr};

// Returns a copy made under the lock, so the caller can compare it while a worker goes on adding
// rows.
std::vector<int> HookedRows() {
  std::lock_guard<std::mutex> guard(g_rowsLock);
  return g_rows;
}

TEST_F(ExistsLayout, SwitchingSourceStopsAWorkerAndNoOldThumbnailLands) {
  const std::string folder = Folder("slow");
  for (int i = 0; i < 6; ++i) {
    const std::string path = folder + "\\F" + std::to_string(i) + ".usd";
    SaveSingle(path, "frame " + std::to_string(i));
    App()->AddRecentFile(path);
  }
  // The frame folder holds one frame without its thumbnail.
  const std::string udl = UDLFolder();
  SaveSingle(udl + "\\BARE.usd", "bare");
  // Without its picture this frame adds nothing to the image list, so a picture found there at the
  // end could only come from the old listing.
  std::filesystem::remove_all(fs::ToNativePath(udl + "\\BARE"));
  App()->RemoveRecentFile(udl + "\\BARE.usd");  // saving made it a recent file

  // The first listing's worker holds in its first row until the page asks it to stop, so the
  // switch comes while five rows are left however slow the machine.
  {
    std::lock_guard<std::mutex> guard(g_rowsLock);
    g_rows.clear();
  }
  g_heldPage = nullptr;
  // The hook notes each row and decides under the lock whether it is the first call. Only that
  // call waits, so the second listing's worker runs straight through.
  CSelectExistsLayoutDialog::SetWorkerHook([](int row) {
    bool first = false;
    {
      std::lock_guard<std::mutex> guard(g_rowsLock);
      first = g_rows.empty();
      g_rows.push_back(row);
    }
    if (!first) return;
    // The wait is outside the lock; inside it, HookedRows would block the test's thread, which has
    // to make the switch that ends the wait. The page is still null while Page() runs, as the
    // worker can start before it returns.
    zuftest::WaitUntil([] {
      const CSelectExistsLayoutDialog* page = g_heldPage.load();
      return page != nullptr && page->m_bStopThread.load();
    });
  });
  const auto page = Page(CSelectExistsLayoutDialog::kSourceRecent);
  g_heldPage = page.get();
  ASSERT_EQ(page->m_list->count(), 6);
  // The switch must not come before the worker has entered its first row, or there would be no
  // running worker to stop.
  ASSERT_TRUE(QTest::qWaitFor([] { return !HookedRows().empty(); }, 30000));
  ASSERT_TRUE(page->IsWorkerRunning());
  const int firstFill = page->GetFillNumber();

  page->CheckDlgButton(CSelectExistsLayoutDialog::kRecentId, BST_UNCHECKED);
  page->CheckDlgButton(CSelectExistsLayoutDialog::kFrameFolderId, BST_CHECKED);
  page->OnCommand(CSelectExistsLayoutDialog::kFrameFolderId, BN_CLICKED);
  // Each listing gets the next number, which tells a result of the old listing from one of the
  // new.
  EXPECT_EQ(page->GetFillNumber(), firstFill + 1);
  ASSERT_EQ(FileNames(*page), std::vector<std::string>{"BARE.usd"});

  // The new listing's worker ends and whatever was posted is handled.
  ASSERT_TRUE(QTest::qWaitFor([&page] { return !page->IsWorkerRunning(); }, 30000));
  // Delivers what is still queued before the checks; a late thumbnail waiting in the queue would
  // otherwise go unnoticed.
  QCoreApplication::sendPostedEvents(page.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(page->GetImageList()->GetImageCount(), 0);
  EXPECT_EQ(page->m_list->GetRecord(0)->image, -1);
  // The old worker stopped after its first row; then the new listing's one row.
  EXPECT_EQ(HookedRows(), (std::vector<int>{0, 0}));
}

}  // namespace
