// The picture chooser on real widgets: the files it lists and their order, the folder it opens
// on, the tree walk to a path, the layout at its smallest size, OK and Cancel on the remembered
// folders, double clicks, the thumbnails (embedded preview or reduced decode) and the worker
// stopped by a change of folder.
#include "dialogs/SelectImageDialog.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <QDir>
#include <QListWidget>
#include <QScrollBar>
#include <QTreeWidget>

#include "Script/LocalizeScript.h"
#include "app/AppLayoutServices.h"
#include "dialogs/FolderTreeCtrl.h"
#include "dialogs/ImageListCtrl.h"
#include "foundation/Paths.h"
#include "platform/Codepage.h"
#include "tests/common/LookAlikeCharacters.h"
#include "tests/common/NamedPipe.h"
#include "tests/common/WaitUntil.h"
#include "tests/editor/PropertyDialogFixture.h"
#include "tests/imaging/ExifTestFiles.h"
#include "tests/layout/PageTestSupport.h"

namespace {

std::string Native(const std::string& tail) { return zuftest::TempFolder() + "/" + tail; }
std::string Windows(const std::string& tail) { return fs::FromNativePath(Native(tail)); }

void WriteBytes(const std::string& tail, const exiftest::Bytes& bytes) {
  zuftest::WriteNativeFile(Native(tail), std::string(bytes.begin(), bytes.end()));
}

// A plain JPEG of one colour, without an Exif preview.
void WriteSolidJpeg(const std::string& tail, int w, int h, int r, int g, int b) {
  WriteBytes(tail, jpegtest::LibEncode(jpegfiletest::Solid(w, h, r, g, b), w, h, 90, 2, 2, 0));
}

// A folder below the test's own whose Windows-form path is bytes long in code page 932: a chain
// of long names, the last one ending in lastEnd.
std::string DeepFolder(const std::string& tail, int bytes, const std::string& lastEnd = "") {
  std::string native = Native(tail);
  const auto length = [&native] { return cp932::ByteLength(fs::FromNativePath(native)); };
  const int end = cp932::ByteLength(lastEnd);
  while (bytes - length() > 1 + 60 + end) native += "/" + std::string(60, 'd');
  const int rest = bytes - length() - 1 - end;
  EXPECT_GE(rest, 1) << "the test folder is too deep for " << bytes;
  native += "/" + std::string(static_cast<std::size_t>(std::max(rest, 1)), 'e') + lastEnd;
  EXPECT_EQ(length(), bytes);
  return fs::FromNativePath(native);
}

std::string Caption(int id) {
  std::string text;
  CLocalizeScript script;
  if (!script.GetCaption(id, &text)) text.clear();
  return text;
}

std::vector<std::string> Texts(const QTreeWidgetItem* parent) {
  std::vector<std::string> texts;
  for (int i = 0; i < parent->childCount(); ++i)
    texts.push_back(parent->child(i)->text(0).toStdString());
  return texts;
}

std::vector<std::string> Names(const CImageListCtrl& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.count(); ++i) names.push_back(list.item(i)->text().toStdString());
  return names;
}

class SelectImageDialogTest : public PropertyDialogTest {
 protected:

  // Waits until the list's worker has ended and what it posted has arrived.
  static void SettleThumbnails(CImageListCtrl* list) {
    EXPECT_TRUE(QTest::qWaitFor([list] { return !list->IsWorkerRunning(); }, 10000));
    QCoreApplication::sendPostedEvents(list);
  }
};

TEST_F(SelectImageDialogTest, RefreshListsTheFourKindsOfRegularPictureFilesWithoutCase) {
  for (const char* name : {"c.tif", "a.JPG", "D.eff", "B.bmp", "e.jpeg", "f.tiff", "g.png", "h.jpg.txt"})
    zuftest::WriteNativeFile(Native("pics/") + name, "not really a picture");
  zuftest::WriteNativeFile(Native("pics/folder.jpg/inside.jpg"), "x");
  zuftest::MakeNamedPipe(Native("pics/pipe.jpg"));

  CImageListCtrl list;
  list.CreateThumbnailList();
  list.m_strFolder = Windows("pics");
  const bool inTime = zuftest::AnswersAtOnce(Native("pics/pipe.jpg"), [&] {
    list.Refresh();
    while (list.IsWorkerRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  ASSERT_TRUE(inTime);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a.JPG", "B.bmp", "c.tif", "D.eff"}));
  ASSERT_NE(list.GetItemRecord(1), nullptr);
  EXPECT_EQ(list.GetItemRecord(1)->strFullPath, Windows("pics") + "\\B.bmp");
  EXPECT_EQ(list.GetSelectedPath(), "");
  list.item(2)->setSelected(true);
  EXPECT_EQ(list.GetSelectedPath(), Windows("pics") + "\\c.tif");

  // Files that are no pictures keep empty icons.
  SettleThumbnails(&list);
  EXPECT_EQ(list.GetImageList()->GetImageCount(), 0);

  list.m_strFolder.clear();
  list.Refresh();
  EXPECT_EQ(list.count(), 0);
}

TEST_F(SelectImageDialogTest, ThumbnailsComeFromTheEmbeddedPreviewElseFromTheWholePicture) {
  using namespace exiftest;
  const Bytes preview = PreviewJpeg();  // 40 x 24, red top-left quarter, green elsewhere
  WriteBytes("t/camera.jpg",
             CameraFile(BuildTiff(StandardLayout(false, JpegPreviewEntries(preview.size()), preview))));
  WriteSolidJpeg("t/plain.jpg", 120, 60, 20, 40, 220);

  ThumbnailImageList images;
  const int fromPreview = CImageListCtrl::MakeThumbnail(Windows("t/camera.jpg"), &images);
  const int decoded = CImageListCtrl::MakeThumbnail(Windows("t/plain.jpg"), &images);
  ASSERT_EQ(fromPreview, 0);
  ASSERT_EQ(decoded, 1);
  const QImage p = images.Get(fromPreview);
  const QImage d = images.Get(decoded);
  ASSERT_EQ(p.size(), QSize(60, 60));
  // The 40 x 24 preview is centred and never enlarged: (10, 18) to (50, 42).
  EXPECT_EQ(p.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_GT(p.pixelColor(15, 22).red(), 180);
  EXPECT_GT(p.pixelColor(45, 38).green(), 150);
  // 120 x 60 is reduced to 60 x 30 and centred: white above and below.
  EXPECT_EQ(d.pixelColor(30, 5), QColor(Qt::white));
  EXPECT_GT(d.pixelColor(30, 30).blue(), 180);
  // For a screen at 200 % the thumbnail has its pixels: 60 logical pixels a side on 120, the
  // picture reduced to 120 x 60 of them.
  const int sharp = CImageListCtrl::MakeThumbnail(Windows("t/plain.jpg"), &images, 2.0);
  ASSERT_EQ(sharp, 2);
  const QImage s2 = images.Get(sharp);
  EXPECT_EQ(s2.size(), QSize(120, 120));
  EXPECT_EQ(s2.devicePixelRatio(), 2.0);
  EXPECT_EQ(s2.pixelColor(60, 29), QColor(Qt::white));
  EXPECT_GT(s2.pixelColor(60, 31).blue(), 180);
  EXPECT_GT(s2.pixelColor(60, 88).blue(), 180);
  EXPECT_EQ(s2.pixelColor(60, 91), QColor(Qt::white));

  const struct {
    const char* why;
    std::string path;
  } none[] = {
      {"no path", ""},
      {"a four-letter extension", Windows("t/plain.jpeg")},
      {"a file that is no picture", Windows("t/text.bmp")},
  };
  zuftest::WriteNativeFile(Native("t/text.bmp"), "hello");
  for (const auto& n : none) {
    SCOPED_TRACE(n.why);
    EXPECT_EQ(CImageListCtrl::MakeThumbnail(n.path, &images), -1);
  }
  EXPECT_EQ(images.GetImageCount(), 3);
}

TEST_F(SelectImageDialogTest, SelectPathWalksTheTreeOrLeavesTheRootExpanded) {
  zuftest::WriteNativeFile(Native("Photos/Summer/a.jpg"), "x");
  zuftest::WriteNativeFile(Native("Photos/spring/b.jpg"), "x");
  CFolderTreeCtrl tree;
  tree.Initialize();
  QTreeWidgetItem* root = tree.GetRootItem();
  ASSERT_NE(root, nullptr);

  EXPECT_FALSE(tree.SelectPath(Windows("Photos/Missing").c_str()));
  EXPECT_TRUE(root->isExpanded());
  EXPECT_EQ(tree.GetSelectedPath(), "");
  EXPECT_FALSE(tree.SelectPath(""));
  EXPECT_FALSE(tree.SelectPath(nullptr));

  // A path spelt in another case names another folder, not there.
  EXPECT_FALSE(tree.SelectPath(Windows("PHOTOS/SUMMER").c_str()));
  EXPECT_EQ(tree.GetSelectedPath(), "");
  EXPECT_TRUE(tree.SelectPath(Windows("Photos/Summer").c_str()));
  EXPECT_EQ(tree.GetSelectedPath(), Windows("Photos/Summer"));
  QTreeWidgetItem* summer = tree.currentItem();
  ASSERT_NE(summer, nullptr);
  // Its parent was listed once and sorted without case; a folder without subfolders has no
  // expand button.
  QTreeWidgetItem* photos = summer->parent();
  ASSERT_EQ(photos->childCount(), 2);
  EXPECT_EQ(photos->child(0)->text(0).toStdString(), "spring");
  EXPECT_EQ(photos->child(1)->text(0).toStdString(), "Summer");
  EXPECT_TRUE(tree.IsExpandedOnce(photos));
  EXPECT_EQ(summer->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
  tree.ExpandItem(photos);
  EXPECT_EQ(photos->childCount(), 2);  // no second listing
}

TEST_F(SelectImageDialogTest, TheChooserOpensOnTheRememberedFolderOrTheProgramsImageFolder) {
  zuftest::WriteNativeFile(Native("frames/one.jpg"), "x");
  zuftest::WriteNativeFile(Native("backs/two.bmp"), "x");
  app_.SetLoadImageFolderForInsertFrame(Windows("frames").c_str());
  app_.SetLoadImageFolderForBkFrame(Windows("backs").c_str());
  const struct {
    const char* why;
    int kind;
    const char* listed;
  } cases[] = {{"a photo frame", 0, "one.jpg"}, {"a background picture", 1, "two.bmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CSelectImageDialog d(c.kind);
    Open(d);
    EXPECT_EQ(Names(*d.m_list), (std::vector<std::string>{c.listed}));
    EXPECT_FALSE(Enabled(d, IDOK));  // nothing chosen yet
  }

  std::string module;
  ASSERT_TRUE(GetModuleFolder(&module));
  app_.SetLoadImageFolderForInsertFrame(Windows("gone").c_str());
  CSelectImageDialog missing(0);
  Open(missing);
  EXPECT_EQ(missing.GetStartFolder(), module + "Image");
  app_.SetLoadImageFolderForInsertFrame("");
  CSelectImageDialog empty(0);
  Open(empty);
  EXPECT_EQ(empty.GetStartFolder(), module + "Image");
}

// The folder kept for the chooser is the folder of that spelling: beside a twin that only case
// tells from it the chooser opens on it and lists its own pictures; when only the twin is there
// it opens on the program's folder, never on the twin.
TEST_F(SelectImageDialogTest, TheChooserOpensOnTheFolderSpelledAsKeptNeverOnATwin) {
  std::string module;
  ASSERT_TRUE(GetModuleFolder(&module));
  const struct {
    const char* what;
    std::vector<const char*> disk;
    const char* kept;
    const char* opened;  // "" = the program's folder
    std::vector<std::string> listed;
  } cases[] = {
      {"the folder alone", {"photo/own.jpg"}, "photo", "photo", {"own.jpg"}},
      {"beside its case twin", {"photo/own.jpg", "Photo/twin.jpg"}, "photo", "photo", {"own.jpg"}},
      {"the case twin beside it", {"photo/own.jpg", "Photo/twin.jpg"}, "Photo", "Photo", {"twin.jpg"}},
      {"only the case twin", {"Photo/twin.jpg"}, "photo", "", {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = "kept" + std::to_string(n++) + "/";
    for (const char* file : c.disk) zuftest::WriteNativeFile(Native(base + file), "x");
    app_.SetLoadImageFolderForInsertFrame(Windows(base + c.kept).c_str());
    CSelectImageDialog d(0);
    Open(d);
    EXPECT_EQ(d.GetStartFolder(), *c.opened ? Windows(base + c.opened) : module + "Image");
    if (*c.opened) {
      EXPECT_EQ(Names(*d.m_list), c.listed);
    }
  }
}

TEST_F(SelectImageDialogTest, TheControlsFollowTheClientSizeNeverBelow600By400) {
  CSelectImageDialog d(0);
  Open(d);
  EXPECT_EQ(d.size(), QSize(600, 400));
  EXPECT_EQ(d.minimumSize(), QSize(600, 400));
  const struct {
    const char* why;
    QSize client;
  } sizes[] = {{"the smallest size", {600, 400}}, {"a wider one", {903, 520}}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.why);
    d.resize(s.client);
    const int w = s.client.width(), h = s.client.height();
    const QRect ok = d.GetDlgItemWidget(IDOK)->geometry();
    const QRect cancel = d.GetDlgItemWidget(IDCANCEL)->geometry();
    const QRect tree = d.m_tree->geometry();
    const QRect list = d.m_list->geometry();
    EXPECT_EQ(ok.x() + ok.width(), w / 2 - 5);
    EXPECT_EQ(ok.y() + ok.height(), h - 10);
    EXPECT_EQ(cancel.x(), ok.x() + ok.width() + 10);
    EXPECT_EQ(cancel.y() + cancel.height(), h - 10);
    EXPECT_EQ(tree, QRect(10, 10, w / 3 - 10, ok.y() - 20));
    EXPECT_EQ(list, QRect(w / 3 + 10, 10, w - w / 3 - 20, ok.y() - 20));
  }
  d.resize(600, 400);
  EXPECT_EQ(d.m_tree->geometry(), QRect(10, 10, 190, d.GetDlgItemWidget(IDOK)->y() - 20));
  EXPECT_EQ(d.m_list->x(), 210);
  EXPECT_EQ(d.m_list->width(), 380);
  d.resize(300, 200);
  EXPECT_EQ(d.size(), QSize(600, 400));
}

TEST_F(SelectImageDialogTest, TheStartFolderIsInViewAcrossAndDownAtTheStartSize) {
  // Many folders above the deep one push it below the view, its depth pushes it right; the
  // drive opened afterwards brings the view back up and left.
  for (int i = 0; i < 40; ++i)
    zuftest::WriteNativeFile(Native("deep/one/two/three/four/a" + std::to_string(100 + i) + "/x.jpg"), "x");
  zuftest::WriteNativeFile(Native("deep/one/two/three/four/Image/x.jpg"), "x");
  const struct {
    const char* why;
    std::string folder;
  } cases[] = {{"deep down", Windows("deep/one/two/three/four/Image")},
               {"the drive at the top", "Z:\\"}};
  app_.SetLoadImageFolderForInsertFrame(cases[0].folder.c_str());
  CSelectImageDialog d(0);
  Open(d);
  ASSERT_EQ(d.size(), QSize(600, 400));
  CFolderTreeCtrl* tree = d.m_tree;
  QApplication::processEvents();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.folder != cases[0].folder) {
      ASSERT_TRUE(tree->SelectPath(c.folder.c_str()));
    }
    QApplication::processEvents();
    ASSERT_EQ(tree->GetSelectedPath(), c.folder);
    const QModelIndex current = tree->indexFromItem(tree->currentItem());
    const QRect cell = tree->visualRect(current);
    const int need = tree->sizeHintForIndex(current).width();  // its icon and its whole name
    const QRect view = tree->viewport()->rect();
    EXPECT_GE(cell.left(), 0);
    EXPECT_LE(cell.left() + need, view.width()) << "the name is cut at the right";
    EXPECT_GE(cell.top(), 0);
    EXPECT_LE(cell.bottom(), view.bottom()) << "the folder lies below the view";
    // The column holds the name whole, and the tree scrolls across to it.
    EXPECT_GE(tree->columnWidth(0), cell.left() + tree->horizontalScrollBar()->value() + need);
  }
  EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(tree->horizontalScrollBar()->value(), 0) << "the drive is seen from the left";
}

TEST_F(SelectImageDialogTest, OkRemembersTheTreesFolderAndCancelNothing) {
  zuftest::WriteNativeFile(Native("start/a.jpg"), "x");
  zuftest::WriteNativeFile(Native("other/b.jpg"), "x");
  app_.SetLoadImageFolderForBkFrame(Windows("start").c_str());
  app_.SetLoadImageFolderForInsertFrame(Windows("start").c_str());

  // The file comes from the list of the start folder, then the tree moves on: OK stores the
  // tree's folder for the kind, and the chosen file is the one selected then.
  CSelectImageDialog d(1);
  std::string chosen;
  const int result = RunModal(
      d,
      [&] {
        d.m_list->item(0)->setSelected(true);
        EXPECT_TRUE(Enabled(d, IDOK));
        EXPECT_EQ(d.m_strImagePath, Windows("start") + "\\a.jpg");
        ASSERT_TRUE(d.m_tree->SelectPath(Windows("other").c_str()));
        EXPECT_FALSE(Enabled(d, IDOK));
        d.m_list->item(0)->setSelected(true);
        Click(d, IDOK);
      },
      [&] { return d.DoModal(&chosen); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, Windows("other") + "\\b.jpg");
  EXPECT_EQ(app_.GetLoadImageFolderForBkFrame(), Windows("other"));
  EXPECT_EQ(app_.GetLoadImageFolderForInsertFrame(), Windows("start"));

  CSelectImageDialog cancelled(0);
  std::string untouched = "kept";
  const int answer = RunModal(
      cancelled,
      [&] {
        ASSERT_TRUE(cancelled.m_tree->SelectPath(Windows("other").c_str()));
        cancelled.m_list->item(0)->setSelected(true);
        Click(cancelled, IDCANCEL);
      },
      [&] { return cancelled.DoModal(&untouched); });
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(untouched, "kept");
  EXPECT_EQ(app_.GetLoadImageFolderForInsertFrame(), Windows("start"));
}

TEST_F(SelectImageDialogTest, ADoubleClickClosesOnlyOnAPicture) {
  zuftest::WriteNativeFile(Native("dbl/a.jpg"), "x");
  app_.SetLoadImageFolderForInsertFrame(Windows("dbl").c_str());
  CSelectImageDialog d(0);
  std::string chosen;
  bool openAfterEmptyClick = false;
  const int result = RunModal(
      d,
      [&] {
        QWidget* viewport = d.m_list->viewport();
        const QRect first = d.m_list->visualItemRect(d.m_list->item(0));
        d.m_list->item(0)->setSelected(true);
        const QPoint empty(viewport->width() - 5, viewport->height() - 5);
        ASSERT_FALSE(first.contains(empty));
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, empty);
        QTest::qWait(20);
        openAfterEmptyClick = d.isVisible();
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::qWait(20);
      },
      [&] { return d.DoModal(&chosen); });
  EXPECT_TRUE(openAfterEmptyClick);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, Windows("dbl") + "\\a.jpg");
}

TEST_F(SelectImageDialogTest, AFolderChangeStopsTheWorkerAndNoOldThumbnailLands) {
  // The first file of the old folder has no thumbnail, so its worker posts item n with image
  // n - 1: such a thumbnail landing in the new listing would give its second item an icon.
  zuftest::WriteNativeFile(Native("many/p100.jpg"), "no picture");
  for (int i = 1; i < 40; ++i)
    WriteSolidJpeg("many/p" + std::to_string(100 + i) + ".jpg", 320, 240, 230, 20, 20);
  WriteSolidJpeg("one/q1.jpg", 64, 64, 20, 20, 230);
  zuftest::WriteNativeFile(Native("one/q2.jpg"), "no picture either");
  app_.SetLoadImageFolderForInsertFrame(Windows("many").c_str());
  CSelectImageDialog d(0);
  Open(d);
  ASSERT_EQ(d.m_list->count(), 40);
  EXPECT_TRUE(d.m_list->IsWorkerRunning());
  // The worker has posted a thumbnail once it makes its second; none is handled before the
  // change of folder, so no events run while this waits.
  ASSERT_TRUE(zuftest::WaitUntil([&d] { return d.m_list->GetImageList()->GetImageCount() >= 2; }));

  ASSERT_TRUE(d.m_tree->SelectPath(Windows("one").c_str()));
  ASSERT_EQ(Names(*d.m_list), (std::vector<std::string>{"q1.jpg", "q2.jpg"}));
  // The new worker is done before anything queued is handled.
  ASSERT_TRUE(zuftest::WaitUntil([&d] { return !d.m_list->IsWorkerRunning(); }));
  SettleThumbnails(d.m_list);
  QTest::qWait(20);
  ASSERT_EQ(d.m_list->GetImageList()->GetImageCount(), 1);
  const QIcon icon = d.m_list->item(0)->icon();
  ASSERT_FALSE(icon.isNull());
  const QImage shown = icon.pixmap(60, 60).toImage();
  EXPECT_GT(shown.pixelColor(30, 30).blue(), 180);
  EXPECT_LT(shown.pixelColor(30, 30).red(), 80);
  // The second item keeps its empty place holder: nothing is drawn in it.
  const QImage second = d.m_list->item(1)->icon().pixmap(60, 60).toImage();
  EXPECT_EQ(second.pixelColor(30, 30).alpha(), 0);
}

TEST_F(SelectImageDialogTest, EveryItemHasItsThumbnailPlaceAndNameBeforeAndAfterItsThumbnail) {
  // Long and short names, pictures and a file that gives no thumbnail.
  const char* names[] = {"a.jpg", "a_very_long_picture_name_from_the_camera_0001.jpg",
                         "写真の名前がとても長いファイル.jpg", "b.jpg", "broken.jpg"};
  for (const char* name : names) {
    if (std::string(name) == "broken.jpg")
      zuftest::WriteNativeFile(Native("cells/") + name, "no picture");
    else
      WriteSolidJpeg(std::string("cells/") + name, 320, 200, 20, 120, 20);
  }
  app_.SetLoadImageFolderForInsertFrame(Windows("cells").c_str());
  CSelectImageDialog d(0);
  Open(d);
  CImageListCtrl* list = d.m_list;
  ASSERT_EQ(list->count(), 5);
  const int line = list->fontMetrics().lineSpacing();
  const auto layout = [list] {
    std::vector<QRect> rects;
    for (int i = 0; i < list->count(); ++i) rects.push_back(list->visualItemRect(list->item(i)));
    return rects;
  };
  const auto expectCells = [&](const std::vector<QRect>& rects) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
      SCOPED_TRACE(list->item(static_cast<int>(i))->text().toStdString());
      EXPECT_GE(rects[i].width(), 60);
      EXPECT_GE(rects[i].height(), 60 + line);  // the thumbnail and at least one line of name
      for (std::size_t j = i + 1; j < rects.size(); ++j)
        EXPECT_FALSE(rects[i].intersects(rects[j])) << "overlaps item " << j;
    }
  };
  const std::vector<QRect> before = layout();
  expectCells(before);
  SettleThumbnails(list);
  QTest::qWait(20);
  ASSERT_EQ(list->GetImageList()->GetImageCount(), 4);
  // The thumbnails land in the places the items had: nothing moves as they arrive.
  EXPECT_EQ(layout(), before);
  expectCells(layout());
  if (const char* folder = std::getenv("ZUF_SCREENSHOT_DIR"); folder && *folder) {
    QDir().mkpath(folder);
    d.grab().save(QString(folder) + "/picture-chooser.png");
  }
}

TEST_F(SelectImageDialogTest, AStartFolderPastThePathLimitOpensAboveItWhereALineSaysWhy) {
  const std::string note = Caption(kPathTooLongTextId);
  ASSERT_FALSE(note.empty()) << "text " << kPathTooLongTextId << " is missing";
  const struct {
    const char* why;
    int bytes;
    std::string lastEnd;
    bool fits;
  } cases[] = {
      {"one byte under the limit", 258, "", true},
      {"at the limit", 259, "", true},
      {"at the limit in code page 932, longer in UTF-8", 259, "写真", true},
      {"one byte past it", 260, "", false},
      {"one byte past it in code page 932", 260, "写真", false},
      {"far past it", 400, "", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string folder = DeepFolder("deep" + std::to_string(n++), c.bytes, c.lastEnd);
    zuftest::WriteNativeFile(fs::ToNativePath(folder) + "/a.jpg", "x");
    // The nearest folder above it that fits, with a picture of its own.
    std::string above = GetFolderPart(folder);
    while (IsPathTooLong(above)) above = GetFolderPart(above);
    zuftest::WriteNativeFile(fs::ToNativePath(above) + "/above.jpg", "x");
    app_.SetLoadImageFolderForInsertFrame(folder.c_str());
    CSelectImageDialog d(0);
    Open(d);
    QApplication::processEvents();  // the tree takes the focus
    if (c.fits) {
      EXPECT_EQ(d.m_tree->GetSelectedPath(), folder);
      EXPECT_EQ(Names(*d.m_list), (std::vector<std::string>{"a.jpg"}));
      continue;
    }
    // Not the bare root and an empty list: the folder above, opened, its pictures listed, and
    // the line in the place of what is left out.
    QTreeWidgetItem* current = d.m_tree->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(d.m_tree->GetSelectedPath(), above);
    EXPECT_EQ(Names(*d.m_list), (std::vector<std::string>{"above.jpg"}));
    EXPECT_TRUE(current->isExpanded());
    ASSERT_GT(current->childCount(), 0);
    QTreeWidgetItem* line = current->child(current->childCount() - 1);
    EXPECT_EQ(CFolderTreeCtrl::GetNoteTextId(line), kPathTooLongTextId);
    EXPECT_EQ(line->text(0).toStdString(), note);
    // Both in sight down the view, and the start of each across it.
    const QRect view = d.m_tree->viewport()->rect();
    for (QTreeWidgetItem* shown : {current, line}) {
      const QRect cell = d.m_tree->visualItemRect(shown);
      EXPECT_GE(cell.top(), 0) << shown->text(0).toStdString();
      EXPECT_LE(cell.bottom(), view.bottom()) << shown->text(0).toStdString();
      EXPECT_TRUE(view.contains(QPoint(cell.left() + 30, cell.center().y())))
          << shown->text(0).toStdString();
    }
    if (const char* shots = std::getenv("ZUF_SCREENSHOT_DIR"); shots && *shots && c.bytes == 260 &&
        c.lastEnd.empty()) {
      QDir().mkpath(shots);
      d.grab().save(QString(shots) + "/picture-chooser-too-deep.png");
    }
  }
}

TEST_F(SelectImageDialogTest, TheTreeShowsTheSubfoldersThatFitAndALineForThoseLeftOut) {
  const std::string note = Caption(kPathTooLongTextId);
  ASSERT_FALSE(note.empty());
  // Below a folder of 250 bytes, a child of 8 characters ends at the limit, one of 9 past it.
  const struct {
    const char* why;
    std::vector<std::string> children;
    std::vector<std::string> shown;
    bool noted;
  } cases[] = {
      {"all fit", {"fits0001", "b"}, {"b", "fits0001"}, false},
      {"some fit", {"fits0001", "toolong01", "c", "toolong02"}, {"c", "fits0001"}, true},
      {"none fits", {"toolong01", "toolong02"}, {}, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string parent = DeepFolder("tree" + std::to_string(n++), 250);
    for (const std::string& child : c.children)
      zuftest::WriteNativeFile(fs::ToNativePath(parent) + "/" + child + "/p.jpg", "x");
    CFolderTreeCtrl tree;
    tree.Initialize();
    ASSERT_TRUE(tree.SelectPath(parent.c_str()));
    QTreeWidgetItem* item = tree.currentItem();
    tree.ExpandItem(item);
    std::vector<std::string> expected = c.shown;
    if (c.noted) expected.push_back(note);
    EXPECT_EQ(Texts(item), expected);
    // The folders are items to choose; the line is text only and cannot be chosen.
    for (int i = 0; i < item->childCount(); ++i) {
      QTreeWidgetItem* child = item->child(i);
      const bool isNote = c.noted && i == item->childCount() - 1;
      EXPECT_EQ(CFolderTreeCtrl::GetNoteTextId(child), isNote ? kPathTooLongTextId : 0) << i;
      EXPECT_EQ(tree.GetItemData(child) == nullptr, isNote) << i;
      EXPECT_EQ(child->flags().testFlag(Qt::ItemIsSelectable), !isNote) << i;
    }
    // The item keeps its expand button while it holds the line alone.
    EXPECT_NE(item->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // A folder left out cannot be walked to either; one that fits gives its path.
    if (c.noted) {
      EXPECT_FALSE(tree.SelectPath((parent + "\\toolong01").c_str()));
    }
    for (const std::string& shown : c.shown) {
      ASSERT_TRUE(tree.SelectPath((parent + "\\" + shown).c_str()));
      EXPECT_EQ(tree.GetSelectedPath(), parent + "\\" + shown);
    }
  }
}

TEST_F(SelectImageDialogTest, TwinFoldersAreShownEachAsItselfAndOnesNoFrameFileHoldsNot) {
  // Beside each such folder lies the one its name reads back as ("x～100" beside "x〜100"; for ¥,
  // "x\\100" is no name): the tree shows each twin as spelled on disk; a name whose look-alike is
  // another name (¥, ‾) no frame file can hold, and it is not shown.
  std::vector<std::string> shown = {"plain"};
  zuftest::WriteNativeFile(Native("look/plain/p.jpg"), "x");
  for (const zuftest::LookAlike& lookAlike : zuftest::kLookAlikes) {
    const bool twinned = std::string(lookAlike.readBack) == lookAlike.textForm;
    zuftest::WriteNativeFile(Native("look/x" + std::string(lookAlike.character) + "100/p.jpg"), "x");
    if (twinned) shown.push_back("x" + std::string(lookAlike.character) + "100");
    if (std::string(lookAlike.readBack) == "\\") continue;
    const std::string twin = "x" + std::string(lookAlike.readBack) + "100";
    zuftest::WriteNativeFile(Native("look/" + twin + "/twin.jpg"), "x");
    shown.push_back(twin);
  }
  CFolderTreeCtrl tree;
  tree.Initialize();
  ASSERT_TRUE(tree.SelectPath(Windows("look").c_str()));
  QTreeWidgetItem* item = tree.currentItem();
  tree.ExpandItem(item);
  std::vector<std::string> texts = Texts(item);
  std::sort(texts.begin(), texts.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(texts, shown);
  for (const zuftest::LookAlike& lookAlike : zuftest::kLookAlikes) {
    SCOPED_TRACE(lookAlike.character);
    const bool twinned = std::string(lookAlike.readBack) == lookAlike.textForm;
    EXPECT_EQ(tree.SelectPath(Windows("look/x" + std::string(lookAlike.character) + "100").c_str()), twinned);
  }
}

// A folder and a picture named with a look-alike that has a twin, alone: the chooser shows them
// as spelled on disk, opens at the folder the setting keeps and lists the picture there.
TEST_F(SelectImageDialogTest, AFolderNamedWithALookAlikeAloneIsShownAndListsItsPictures) {
  for (const zuftest::LookAlike& lookAlike : zuftest::kLookAlikes) {
    if (std::string(lookAlike.readBack) != lookAlike.textForm) continue;  // ¥ and ‾: no twin
    SCOPED_TRACE(lookAlike.character);
    const std::string c = lookAlike.character;
    const std::string folder = "lone" + std::to_string(static_cast<unsigned char>(c.back())) + "/x" + c + "100";
    zuftest::WriteNativeFile(Native(folder + "/p" + c + ".jpg"), "x");
    app_.SetLoadImageFolderForInsertFrame(Windows(folder).c_str());
    CSelectImageDialog d(0);
    Open(d);
    QTreeWidgetItem* item = d.m_tree->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0).toStdString(), "x" + c + "100");
    EXPECT_EQ(Names(*d.m_list), (std::vector<std::string>{"p" + c + ".jpg"}));
  }
}

TEST_F(SelectImageDialogTest, InTheChooserAFolderWithSubfoldersLeftOutStillListsItsPictures) {
  const std::string parent = DeepFolder("mixed", 250);
  zuftest::WriteNativeFile(fs::ToNativePath(parent) + "/own.jpg", "x");
  zuftest::WriteNativeFile(fs::ToNativePath(parent) + "/fits0001/in.jpg", "x");
  zuftest::WriteNativeFile(fs::ToNativePath(parent) + "/toolong01/out.jpg", "x");
  app_.SetLoadImageFolderForInsertFrame(parent.c_str());
  CSelectImageDialog d(0);
  Open(d);
  QTreeWidgetItem* item = d.m_tree->currentItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Names(*d.m_list), (std::vector<std::string>{"own.jpg"}));
  d.m_tree->ExpandItem(item);
  d.m_tree->scrollToItem(item->child(item->childCount() - 1));
  EXPECT_EQ(Texts(item), (std::vector<std::string>{"fits0001", Caption(kPathTooLongTextId)}));
  // The subfolder that fits lists its own; the line cannot become the tree's choice.
  d.m_tree->setCurrentItem(item->child(0));
  EXPECT_EQ(Names(*d.m_list), (std::vector<std::string>{"in.jpg"}));
  d.m_tree->setCurrentItem(item->child(1));
  EXPECT_EQ(d.m_tree->GetSelectedPath(), parent + "\\fits0001");
  if (const char* shots = std::getenv("ZUF_SCREENSHOT_DIR"); shots && *shots) {
    QDir().mkpath(shots);
    d.grab().save(QString(shots) + "/picture-chooser-some-left-out.png");
  }
}

}  // namespace

#ifdef ZUF_EDITOR_EXE
namespace {

TEST(ProgramImageFolder, TheChooserFirstOpensOnPicturesBesideTheProgram) {
  // With nothing remembered the chooser opens on "Image" beside the program; there must be
  // pictures there, or a new user starts at the bare root.
  const std::string exe = ZUF_EDITOR_EXE;
  CImageListCtrl list;
  list.CreateThumbnailList();
  list.m_strFolder = fs::FromNativePath(exe.substr(0, exe.rfind('/')) + "/Image");
  list.Refresh();
  EXPECT_GE(list.count(), 3);
  list.OnDestroy();
}

}  // namespace
#endif

namespace {

// The picture command of a photo frame through the real chooser, by keys: a photo too large is
// refused with 146 and the chooser stays on the same folder and picture, so that another is
// chosen; Home and End select the picture they reach, and Return takes it.
TEST_F(SelectImageDialogTest, APictureTheFrameRefusesLeavesTheChooserWhereTheUserWas) {
  WriteSolidJpeg("photos/big.jpg", 4100, 16, 200, 30, 30);
  WriteSolidJpeg("photos/small.jpg", 320, 240, 30, 30, 200);
  app_.SetLoadImageFolderForInsertFrame(Windows("photos").c_str());
  AppLayoutServices services;
  LayoutServices* previous = GetLayoutServices();
  SetLayoutServices(&services);
  pagetest::Page page;
  CInsertImageFrameItem* frame = page.Frame("frame", 1);

  std::vector<std::string> problems;
  QTimer::singleShot(0, qApp, [&] {
    CSelectImageDialog* chooser = nullptr;
    if (!QTest::qWaitFor([&] { return (chooser = qobject_cast<CSelectImageDialog*>(QApplication::activeModalWidget())); })) {
      problems.push_back("no chooser");
      return;
    }
    const auto selected = [&] {
      const std::string path = chooser->m_list->GetSelectedPath();
      return path.substr(path.find_last_of('\\') + 1);
    };
    // The user's keys come once the list is laid out on the screen.
    if (!QTest::qWaitForWindowExposed(chooser) ||
        !QTest::qWaitFor([&] { return chooser->m_list->visualItemRect(chooser->m_list->item(1)).isValid(); }))
      problems.push_back("the list was not laid out");
    chooser->m_list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chooser->m_list, Qt::Key_End);
    if (selected() != "small.jpg") problems.push_back("End selects \"" + selected() + "\"");
    QTest::keyClick(chooser->m_list, Qt::Key_Home);
    if (selected() != "big.jpg") problems.push_back("Home selects \"" + selected() + "\"");
    QTest::keyClick(chooser->m_list, Qt::Key_Return);
    if (modal_.boxes.size() != 1 || modal_.boxes.front().textId != 146)
      problems.push_back(std::to_string(modal_.boxes.size()) + " boxes for the large picture");
    if (!chooser->isVisible()) {
      problems.push_back("the chooser closed on the refused picture");
      return;
    }
    if (chooser->m_tree->GetSelectedPath() != Windows("photos") || selected() != "big.jpg")
      problems.push_back("the chooser moved to " + chooser->m_tree->GetSelectedPath() + " \"" + selected() + "\"");
    if (app_.GetLoadImageFolderForInsertFrame() != Windows("photos"))
      problems.push_back("the refusal changed the remembered folder");
    QTest::keyClick(chooser->m_list, Qt::Key_End);
    QTest::keyClick(chooser->m_list, Qt::Key_Return);
    if (chooser->isVisible()) {
      problems.push_back("Return took no picture");
      chooser->EndDialog(IDCANCEL);
    }
  });
  const BOOL applied = page.manager.ApplyImage(frame);
  SetLayoutServices(previous);
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
  EXPECT_TRUE(applied);
  EXPECT_EQ(frame->GetImagePath(), Windows("photos") + "\\small.jpg");
  EXPECT_EQ(modal_.boxes.size(), 1u);
}

// Tabbing into the list puts the focus on a picture that is not selected yet: Return takes it.
TEST_F(SelectImageDialogTest, ReturnTakesTheFocusedPicture) {
  zuftest::WriteNativeFile(Native("focused/a.jpg"), "x");
  zuftest::WriteNativeFile(Native("focused/b.jpg"), "x");
  app_.SetLoadImageFolderForInsertFrame(Windows("focused").c_str());
  CSelectImageDialog d(0);
  std::string chosen;
  const int result = RunModal(
      d,
      [&] {
        d.m_list->setCurrentItem(d.m_list->item(1), QItemSelectionModel::NoUpdate);
        d.m_list->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(d.m_list->GetSelectedPath(), "");
        QTest::keyClick(d.m_list, Qt::Key_Return);
      },
      [&] { return d.DoModal(&chosen); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, Windows("focused") + "\\b.jpg");
}

}  // namespace
