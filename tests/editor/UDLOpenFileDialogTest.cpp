// The layout open dialog: its filters, filter index and folder, what OK stores, and the
// preview of each frame kind.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/PaperNames.h"
#include "app/ToolkitTranslation.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/UDLOpenFileDialog.h"
#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "platform/gdi/DeviceScale.h"
#include "tests/editor/ExistsLayoutFixture.h"

using namespace picturefixture;

namespace {

// A caption id: the paper text expected for camera sets is Caption(247), where single frames and
// documents are compared with GetPaperSizeName(3).
constexpr int kCameraPaper = 247;
// The empty box's colour. A pixel equal to it means that no picture was drawn there.
const QRgb kBox = qRgb(0xC8, 0xC8, 0xDC);  // 0xDCC8C8 with red in the low byte

class UDLOpenFile : public ExistsLayoutFixture {
 protected:
  // Runs the dialog; action runs once it is up and a dialog it left open is cancelled.
  int Run(CUDLOpenFileDialog& dialog, const std::function<void()>& action) {
    // The timer is queued before DoModal and fires once the modal loop handles events. An ASSERT
    // inside action leaves only action, so the line after it still closes the dialog and the test
    // cannot hang there.
    QTimer::singleShot(0, &dialog, [&dialog, action] {
      action();
      // A dialog that action has already accepted is no longer visible, so its own result is kept.
      if (dialog.isVisible()) dialog.reject();
    });
    return dialog.DoModal();
  }
  // FrameWithThumbnail is protected, and a free function gets at it only as a friend. The function
  // has to stay in this unnamed namespace to be the one meant here.
  friend void ExpectTheThumbnailInTheBoxsDevicePixels(UDLOpenFile* test);
  // A single frame whose companion thumbnail is a w x h picture.
  std::string FrameWithThumbnail(const std::string& name, int w, int h) {
    const std::string folder = Folder("frames");
    const std::string path = folder + "\\" + name + ".usd";
    SaveSingle(path, "Preview title");
    // The thumbnail lies in a subfolder named like the frame without its extension: WIDE.usd goes
    // with WIDE\THUMB.USF. The content is a JPEG in spite of the extension.
    Copy(WriteGradientJpeg("thumb.jpg", w, h), folder + "\\" + name + "\\THUMB.USF");
    return path;
  }
  static QImage Box(CUDLOpenFileDialog& dialog) { return ToQImage(&dialog.m_imgThumb); }
};

// There are two filters and the index counts from one. The run is cancelled, yet a stored 3 or 4
// is 1 afterwards, so the correction does not depend on OK.
TEST_F(UDLOpenFile, AStoredFilterIndexAboveTwoIsUsedAndStoredAsOne) {
  struct Case {
    int stored;
    int used;
    int storedAfter;
  };
  const Case cases[] = {{1, 1, 1}, {2, 2, 2}, {3, 1, 1}, {4, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Stored anew for each case before the dialog is built, as the case before has left its own
    // index behind.
    ASSERT_TRUE(App()->SetOpenFileFilterIndex(c.stored));
    CUDLOpenFileDialog dialog;
    // Stays -1 if the action never gets as far as the chooser; selected + 1 is then 0 and matches
    // no case.
    int selected = -1;
    EXPECT_EQ(Run(dialog, [&] {
                const QFileDialog* chooser = dialog.GetChooser();
                ASSERT_NE(chooser, nullptr);
                // indexOf counts from zero and gives -1 for a filter that is not in the list,
                // hence the + 1 in the comparison below.
                selected = static_cast<int>(chooser->nameFilters().indexOf(chooser->selectedNameFilter()));
              }),
              IDCANCEL);
    EXPECT_EQ(dialog.GetFilterIndex(), c.used);
    EXPECT_EQ(selected + 1, c.used);
    EXPECT_EQ(App()->GetOpenFileFilterIndex(), c.storedAfter);
  }
}

// With type 0 the second filter has packages and single frames; with EditableFrameType=1 it keeps
// its place as the second but loses *.usd.
TEST_F(UDLOpenFile, TheSecondFilterOffersOnlyPackagesWhenOnlyCameraSetsAreEdited) {
  const auto both = CUDLOpenFileDialog::MakeFilters(0);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].patterns, std::vector<std::string>{"*.zuk"});
  EXPECT_EQ(both[0].text, Caption(CUDLOpenFileDialog::kDocumentFilterTextId));
  EXPECT_EQ(both[1].patterns, (std::vector<std::string>{"*.fdp", "*.usd"}));
  EXPECT_EQ(both[1].text, Caption(CUDLOpenFileDialog::kFrameFilterTextId));

  // Caption 203 is replaced as well, so the name offered below shows that the filter's text comes
  // from this file.
  UseLocalizeFile("[UISetting]\r\nEditableFrameType=1\r\n[Caption]\r\n203=packages\r\n", false);
  App()->LoadUISettings(fs::FromNativePath(zuftest::TempFolder() + "/Localize.ini"));
  CUDLOpenFileDialog dialog;
  QStringList offered;
  Run(dialog, [&] { offered = dialog.GetChooser()->nameFilters(); });
  ASSERT_EQ(dialog.GetFilters().size(), 2u);
  EXPECT_EQ(dialog.GetFilters()[1].patterns, std::vector<std::string>{"*.fdp"});
  // Asserted, not expected, because the next line reads the second entry.
  ASSERT_EQ(offered.size(), 2);
  // The chooser's entry is the caption followed by the patterns in brackets, the form Qt reads its
  // name filters in.
  EXPECT_EQ(offered[1].toStdString(), "packages (*.fdp)");
}

TEST_F(UDLOpenFile, AFolderThatIsGoneOpensTheDocumentsFolderAndOkStoresFolderAndIndex) {
  ASSERT_TRUE(App()->SetLoadLayoutFolder("Z:\\no\\such\\folder"));
  std::string documents;
  ASSERT_TRUE(GetMyDocumentsFolder(&documents));
  EXPECT_EQ(CUDLOpenFileDialog::TakeInitialFolder(), documents);

  const std::string path = FrameWithThumbnail("CHOSEN", 200, 100);
  ASSERT_TRUE(App()->SetLoadLayoutFolder(GetFolderPart(path).c_str()));
  // The second filter is the one that has *.usd, the kind of file chosen below, and 2 can be told
  // from the 1 that a corrected index falls back to.
  ASSERT_TRUE(App()->SetOpenFileFilterIndex(2));
  CUDLOpenFileDialog dialog;
  EXPECT_EQ(Run(dialog, [&] {
              QFileDialog* chooser = dialog.GetChooser();
              // Qt gives the folder in the platform's form, so it is turned back into the
              // program's form before comparing.
              EXPECT_EQ(fs::FromNativePath(chooser->directory().absolutePath().toStdString()),
                        GetFolderPart(path));
              chooser->selectFile(QString::fromStdString(fs::ToNativePath(path)));
              // QFileDialog keeps accept protected while QDialog has it public. The call is
              // virtual, so the file dialog's own accept still runs.
              static_cast<QDialog*>(chooser)->accept();  // the chooser's OK
            }),
            IDOK);
  EXPECT_TRUE(fs::EqualsNoCase(dialog.GetPathName(), path)) << dialog.GetPathName();
  // Compared with the folder of the path the dialog returned, since that path is only required to
  // equal the chosen one apart from letter case.
  EXPECT_EQ(App()->GetLoadLayoutFolder(), GetFolderPart(dialog.GetPathName()));
  EXPECT_EQ(App()->GetOpenFileFilterIndex(), 2);
}

TEST_F(UDLOpenFile, AWideThumbnailIsDrawnAcrossAtItsHeightAndAMissingOneClearsOnlyTheBox) {
  const std::string path = FrameWithThumbnail("WIDE", 200, 100);
  CUDLOpenFileDialog dialog;
  // Created without a modal loop, so BuildPreview can be called directly and the box read straight
  // after it.
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  dialog.BuildPreview(path);
  EXPECT_EQ(dialog.m_strTitle, "Preview title");
  EXPECT_EQ(dialog.m_strPaper, GetPaperSizeName(3));
  QImage box = Box(dialog);
  ASSERT_EQ(box.size(), QSize(122, 122));
  // The area inside the one-pixel edge is 120 x 120. A 200 x 100 picture becomes 120 x 60 there,
  // with (120 - 60) / 2 = 30 rows free above: rows 31 to 90, columns 1 to 120, both ends included.
  const QRect picture(QPoint(1, 31), QPoint(120, 90));
  // The outermost two pixels on each side are left out, so the picture's first and last columns
  // are not covered by this loop. The two corner checks after it cover their ends.
  for (int y = 2; y < 120; ++y)
    for (int x = 2; x < 120; ++x) {
      // The gradient's blue is 128 everywhere; the box is 0xDC.
      if (picture.contains(x, y))
        ASSERT_LT(qBlue(box.pixel(x, y)), 180) << x << "," << y;
      else
        ASSERT_EQ(box.pixel(x, y), kBox) << x << "," << y;
    }
  EXPECT_LT(qBlue(box.pixel(1, 31)), 180);
  EXPECT_LT(qBlue(box.pixel(120, 90)), 180);

  // Only the picture goes; the frame file stays, so title and paper can still be read. The same
  // dialog is used again, which shows that the earlier picture is wiped from the box.
  std::filesystem::remove(fs::ToNativePath(GetFolderPart(path) + "\\WIDE\\THUMB.USF"));
  dialog.BuildPreview(path);
  EXPECT_EQ(dialog.m_strTitle, "Preview title");
  EXPECT_EQ(dialog.m_strPaper, GetPaperSizeName(3));
  box = Box(dialog);
  for (int y = 2; y < 120; ++y)
    for (int x = 2; x < 120; ++x) ASSERT_EQ(box.pixel(x, y), kBox) << x << "," << y;

  // Another kind of file shows nothing.
  dialog.BuildPreview(GetFolderPart(path) + "\\b.txt");
  EXPECT_EQ(dialog.m_strTitle, "");
  EXPECT_EQ(dialog.m_strPaper, "");
}

// No companion thumbnail is copied here, unlike for a single frame; the picture has to come from
// what SaveCameraSet wrote.
TEST_F(UDLOpenFile, ASetAndAPackedSetShowTheirTitleTheCameraPaperAndAThumbnail) {
  const std::string folder = Folder("sets");
  SaveCameraSet(folder + "\\CAMSET_0.usm", "Set title");
  SaveCameraSet(folder + "\\PACKED_0.fdp", "Packed title");
  struct Case {
    const char* why;
    std::string path;
    const char* title;
  };
  const Case cases[] = {
      {"frame set: its first page's title", folder + "\\CAMSET_0.usm", "Set title"},
      {"packaged camera set", folder + "\\PACKED_0.fdp", "Packed title"},
  };
  CUDLOpenFileDialog dialog;
  ASSERT_TRUE(dialog.CreateModeless(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    dialog.BuildPreview(c.path);
    EXPECT_EQ(dialog.m_strTitle, c.title);
    EXPECT_EQ(dialog.m_strPaper, Caption(kCameraPaper));
    // The centre of the 122 x 122 box. A centred picture covers it whether it is wide or tall, so
    // one pixel is enough to tell a drawn box from an empty one.
    EXPECT_NE(Box(dialog).pixel(61, 61), kBox) << "no thumbnail drawn";
  }
}

TEST_F(UDLOpenFile, TheChooserSitsInsideBesideThePreviewWhichFollowsTheFileUnderTheSelection) {
  const std::string folder = Folder("kinds");
  SaveSingle(folder + "\\DOC.zuk", "Document title");
  // This frame lies in the folder "frames" while the chooser shows "kinds", so its preview can
  // only come from the path passed with the signal.
  const std::string single = FrameWithThumbnail("SINGLE", 100, 200);
  ASSERT_TRUE(App()->SetLoadLayoutFolder(folder.c_str()));
  CUDLOpenFileDialog dialog;
  Run(dialog, [&] {
    QFileDialog* chooser = dialog.GetChooser();
    ASSERT_NE(chooser, nullptr);
    // A part of the dialog, not a window of its own, left of the preview and wholly inside.
    EXPECT_FALSE(chooser->isWindow());
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->parentWidget(), &dialog);
    const QRect inside = dialog.rect();
    EXPECT_TRUE(inside.contains(chooser->geometry())) << chooser->geometry().x();
    for (int id : {CUDLOpenFileDialog::kThumbnailBoxId, CUDLOpenFileDialog::kTextBoxId}) {
      const QRect box = dialog.GetDlgItemWidget(id)->geometry();
      EXPECT_FALSE(chooser->geometry().intersects(box)) << id;
      EXPECT_TRUE(inside.contains(box)) << id;
    }
    // Its buttons show, and nothing of the dialog lies over them.
    const QList<QPushButton*> buttons = chooser->findChildren<QPushButton*>();
    int shown = 0;
    for (QPushButton* b : buttons) {
      if (!b->isVisibleTo(chooser)) continue;
      ++shown;
      // Mapped into the dialog's coordinates, which the chooser's geometry uses too, as the dialog
      // is its parent.
      const QRect r(b->mapTo(&dialog, QPoint(0, 0)), b->size());
      EXPECT_TRUE(chooser->geometry().contains(r)) << b->text().toStdString();
      // childAt gives the topmost visible widget at the point, so a widget lying over the button
      // would be returned in its place.
      EXPECT_EQ(dialog.childAt(r.center()), b) << b->text().toStdString();
    }
    EXPECT_GE(shown, 2);  // open and cancel

    // The chooser names the new file before its selection has moved: the preview follows the
    // file named, for a document as for a single frame.
    struct Case {
      std::string path;
      const char* title;
    } cases[] = {{folder + "\\DOC.zuk", "Document title"}, {single, "Preview title"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      // The signal is sent by hand while the selection stays where it is. A preview that asked the
      // chooser for its selected file would show the wrong title.
      emit chooser->currentChanged(QString::fromStdString(fs::ToNativePath(c.path)));
      EXPECT_EQ(dialog.m_strTitle, c.title);
      EXPECT_EQ(dialog.m_strPaper, GetPaperSizeName(3));
      EXPECT_NE(Box(dialog).pixel(61, 61), kBox) << "no thumbnail drawn";
    }
    // The loop ended on the single frame; this brings the document back for the picture saved
    // below, which is written only when the variable is set and not empty.
    emit chooser->currentChanged(QString::fromStdString(fs::ToNativePath(folder + "\\DOC.zuk")));
    if (const char* shots = std::getenv("ZUF_SCREENSHOT_DIR"); shots && *shots) {
      QDir().mkpath(shots);
      dialog.grab().save(QString(shots) + "/layout-open-dialog.png");
    }
    // An empty path means no current file, and the title must go with it.
    emit chooser->currentChanged(QString());
    EXPECT_EQ(dialog.m_strTitle, "");
  });
}

TEST_F(UDLOpenFile, ANameInTheFileNameFieldShowsThatFramesPreviewAsAClickDoes) {
  const std::string single = FrameWithThumbnail("SINGLE", 200, 100);
  const std::string folder = GetFolderPart(single);
  // Saved beside the frame, because the names typed below have no folder and are looked up in the
  // chooser's.
  SaveSingle(folder + "\\DOC.zuk", "Document title");
  ASSERT_TRUE(App()->SetLoadLayoutFolder(folder.c_str()));
  CUDLOpenFileDialog dialog;
  Run(dialog, [&] {
    // The name Qt gives the field in its own file dialog; a native one would have no such child.
    auto* name = dialog.GetChooser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // The user types into the field, which has the focus; the chooser leaves such a field to
    // the user.
    QApplication::setActiveWindow(&dialog);
    name->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([name] { return name->hasFocus(); }, 10000));
    // The order matters: the last two cases expect the title the second one left. "SINGLE" exists
    // as a folder because the frame's thumbnail lies in it.
    const struct {
      const char* why;
      std::string typed;
      const char* title;  // the preview's title afterwards
    } cases[] = {
        {"a document", "DOC.zuk", "Document title"},
        {"a single frame", "SINGLE.usd", "Preview title"},
        {"a name of nothing leaves the preview", "NOTHING.zuk", "Preview title"},
        {"a folder's name leaves it too", "SINGLE", "Preview title"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      // Put in at once, as a paste does: the chooser's own completion acts on each key.
      name->selectAll();
      // Inserting replaces the selected text, so the old name does not remain in front of the new
      // one.
      name->insert(QString::fromStdString(c.typed));
      // Makes sure that completion has added nothing, or the title would belong to another name
      // than the one in the case.
      ASSERT_EQ(name->text().toStdString(), c.typed);
      EXPECT_EQ(dialog.m_strTitle, c.title);
    }
    EXPECT_NE(Box(dialog).pixel(61, 61), kBox) << "no thumbnail drawn";
  });
}

TEST_F(UDLOpenFile, EveryTextOfTheEmbeddedChooserIsJapanese) {
  // Its labels, buttons, tips, menu entries and column titles, and the type of a folder it
  // lists, with the toolkit's translation the program's start installs.
  const std::string folder = Folder("texts");
  // Gives the list a folder row, whose type text is checked with the rest.
  Folder("texts/写真");
  SaveSingle(folder + "\\DOC.zuk", "Document title");
  ASSERT_TRUE(App()->SetLoadLayoutFolder(folder.c_str()));
  // Installed before the dialog is built, so that the translation is there when the chooser's
  // widgets take their texts.
  ASSERT_TRUE(InstallToolkitTranslation());
  CUDLOpenFileDialog dialog;
  Run(dialog, [&] {
    QFileDialog* chooser = dialog.GetChooser();
    chooser->setViewMode(QFileDialog::Detail);
    auto* model = chooser->findChild<QFileSystemModel*>();
    auto* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(view, nullptr);
    QModelIndex sub;
    // The file system model reads folders in the background, so the rows and their type texts may
    // come late. On a timeout the test fails but goes on to check the other texts.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            // Column 2 of Qt's file system model is the type, after name and size.
            const QModelIndex i = model->index(r, 2, view->rootIndex());
            if (model->isDir(i) && !i.data().toString().isEmpty()) sub = i;
          }
          return sub.isValid();
        },
        20000));
    QStringList texts;
    for (const QLabel* l : chooser->findChildren<QLabel*>())
      if (l->isVisibleTo(chooser)) texts << l->text();
    for (const QAbstractButton* b : chooser->findChildren<QAbstractButton*>())
      if (b->isVisibleTo(chooser)) texts << b->text() << b->toolTip();
    for (const QAction* a : chooser->findChildren<QAction*>()) texts << a->text();
    for (int c = 0; c < view->header()->count(); ++c) texts << model->headerData(c, Qt::Horizontal).toString();
    if (sub.isValid()) texts << sub.data().toString();
    int checked = 0;
    for (const QString& text : texts) {
      // A button with only an icon has no text, and some have no tip; these are not counted.
      if (text.isEmpty()) continue;
      ++checked;
      // One character from U+3000 up, where kana and kanji lie, is enough, so a text may mix in
      // Latin letters. A purely English one such as "Open" has none.
      const bool japanese = std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() >= 0x3000; });
      EXPECT_TRUE(japanese) << text.toStdString();
    }
    // Without a lower limit the test would pass if the searches above found nothing.
    EXPECT_GE(checked, 20);
  });
  // Outside the action, so that an ASSERT failing in there does not leave the translation
  // installed for later tests.
  RemoveToolkitTranslation();
}

// On a screen of ratio 1.5 or 2 the thumbnail box has the screen's pixels: a thumbnail that fits
// them shows pixel for pixel, centred, not enlarged into repeated or blended pixels; a larger
// one is reduced into them, keeping its shape, and fills them along its longer side.
void ExpectTheThumbnailInTheBoxsDevicePixels(UDLOpenFile* test) {
  const double ratio = qApp->devicePixelRatio();
  const gdi::DeviceScale scale(ratio);
  // The box inside its edge, in device pixels. At ratio 2 this is 2 to 242, so side is 240.
  const RECT cells = scale.Rect(RECT{1, 1, 121, 121});
  const int side = cells.right - cells.left;
  const struct {
    const char* why;
    int w, h;
  } cases[] = {
      {"a saved thumbnail, landscape", 160, 113},
      {"a saved thumbnail, portrait", 113, 160},
      {"a small one", 100, 50},
      {"one larger than the box's pixels", side + 60, side / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The width is part of the name and differs in each case, so no case meets the thumbnail of
    // another.
    const std::string path = test->FrameWithThumbnail("T" + std::to_string(c.w), c.w, c.h);
    CUDLOpenFileDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    dialog.BuildPreview(path);
    ASSERT_EQ(dialog.m_imgThumb.GetDevicePixelRatio(), ratio);
    QImage box = ToQImage(&dialog.m_imgThumb);
    box.setDevicePixelRatio(1);
    CImage thumbnail;
    // Loaded from the same JPEG file the preview uses, so the compression's losses are in the
    // expected picture too and the pixels can be compared exactly.
    ASSERT_EQ(thumbnail.LoadJPEG(GetFolderPart(path) + "\\T" + std::to_string(c.w) + "\\THUMB.USF"), IMG_OK);
    QImage picture = ToQImage(&thumbnail);
    // The width alone decides, as the one case larger than the box is landscape. At ratio 2 it is
    // 300 x 120 and is reduced to 240 x 96.
    const bool reduced = c.w > side;
    if (reduced) picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(picture.width(), reduced ? side : c.w);
    // Centred with whole-number division. At ratio 2 the 160 x 113 picture starts at 2 + 80 / 2 =
    // 42 across and 2 + 127 / 2 = 65 down, the odd pixel being left below.
    const QRect at(cells.left + (side - picture.width()) / 2, cells.top + (side - picture.height()) / 2,
                   picture.width(), picture.height());
    // Counted instead of asserted for each pixel, so a failure gives one number with the size of
    // the difference.
    int different = 0, outside = 0;
    const RECT inside = scale.Rect(RECT{2, 2, 120, 120});
    for (int y = inside.top; y < inside.bottom; ++y)
      for (int x = inside.left; x < inside.right; ++x) {
        // The alpha byte is set on both sides, so only the colours are compared.
        if (at.contains(x, y))
          different += (box.pixel(x, y) | 0xFF000000u) != (picture.pixel(x - at.left(), y - at.top()) | 0xFF000000u);
        else
          outside += box.pixel(x, y) != kBox;
      }
    EXPECT_EQ(different, 0) << "pixels other than the thumbnail's own";
    EXPECT_EQ(outside, 0) << "the picture reaches past its place";
  }
}

TEST_F(UDLOpenFile, TheThumbnailHasTheBoxsDevicePixelsAtScreenScale) {
  // The ratio is fixed when the application starts and cannot be changed from here, so any other
  // run skips. 2.0 and 1.5 are exact as doubles, which makes the plain comparison sound.
  if (qApp->devicePixelRatio() != 2.0) GTEST_SKIP() << "runs under QT_SCALE_FACTOR=2 (ctest editor_scaled)";
  ExpectTheThumbnailInTheBoxsDevicePixels(this);
}

TEST_F(UDLOpenFile, TheThumbnailHasTheBoxsDevicePixelsAtFractionalScale) {
  if (qApp->devicePixelRatio() != 1.5) GTEST_SKIP() << "runs under QT_SCALE_FACTOR=1.5 (ctest editor_fractional)";
  ExpectTheThumbnailInTheBoxsDevicePixels(this);
}

}  // namespace
