#include "dialogs/SetEnvDialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <cerrno>
#include <cstdint>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "ImageProcessing/Image.h"
#include "dialogs/QtModalServices.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "foundation/SaveFolderTrouble.h"
#include "foundation/TempFolders.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsSystem.h"
#include "tests/common/TempFolderTrouble.h"
#include "tests/editor/DocumentDialogFixture.h"
#include "tests/editor/FakeDocument.h"

namespace {

class SetEnvDialogTest : public DocumentDialogTest {
 protected:
  // A grey 24-bit BMP of that size, made now; its Windows-form path.
  static std::string Picture(const std::string& nativeFolder, const std::string& name, int width,
                             int height) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixels = stride * static_cast<std::uint32_t>(height);
    std::string bytes(54, '\0');
    const auto put = [&bytes](std::size_t at, std::uint32_t v, int size) {
      for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54 + pixels, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    bytes.append(pixels, '\x80');
    zuftest::WriteNativeFile(nativeFolder + "/" + name, bytes);
    return fs::FromNativePath(nativeFolder + "/" + name);
  }
  static std::string Pictures() { return zuftest::TempFolder() + "/pictures"; }
  // The template picture folder, made, in Windows form with its trailing backslash.
  static std::string PictureFolder() {
    std::string folder;
    EXPECT_TRUE(GetTempInsertFrameImageFolder(&folder, TRUE));
    return folder;
  }
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    fs::FindFile find;
    for (bool more = find.First(folder + "*.*"); more; more = find.Next()) names.push_back(find.Data().name);
    return names;
  }
};

TEST_F(SetEnvDialogTest, PreviewPicturesOutsideTheLimitsAreRefused) {
  FakeDocument doc;
  CSetEnvDialog d;
  Open(d);
  const std::string good = Picture(Pictures(), "good.bmp", 4000, 200);
  const std::string notPicture = fs::FromNativePath(zuftest::TempFolder() + "/text.bmp");
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/text.bmp", "not a picture");
  const struct {
    const char* why;
    std::string path;
    int message;  // 0: taken
  } cases[] = {
      {"too wide", Picture(Pictures(), "wide.bmp", 5000, 100), 146},
      {"too small", Picture(Pictures(), "small.bmp", 100, 100), 147},
      {"too low, though inside the side limit", Picture(Pictures(), "low.bmp", 4000, 40), 147},
      // A file the user chose that cannot be read is named.
      {"unreadable", notPicture, 298},
      {"missing", fs::FromNativePath(zuftest::TempFolder() + "/none.bmp"), 298},
      {"ratio 20 passes", good, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    modal_.boxes.clear();
    const std::string before = d.m_strImagePath;
    EXPECT_EQ(d.LoadPreviewImage(c.path.c_str(), TRUE), c.message == 0 ? TRUE : FALSE);
    if (c.message) {
      EXPECT_EQ(BoxIds(), std::vector<int>{c.message});
      if (c.message == 298) {
        EXPECT_EQ(modal_.boxes[0].text, "ファイルを読み込めませんでした。\n" + fs::ToNativePath(c.path) +
                                            "\nファイルが壊れているか、対応していない形式です。");
      }
      EXPECT_EQ(d.m_strImagePath, before);
      // Without messages the refusal is silent.
      modal_.boxes.clear();
      EXPECT_FALSE(d.LoadPreviewImage(c.path.c_str(), FALSE));
      EXPECT_TRUE(modal_.boxes.empty());
    } else {
      EXPECT_TRUE(modal_.boxes.empty());
      EXPECT_EQ(d.m_strImagePath, c.path);
      ASSERT_TRUE(d.m_pPreview && d.m_pPreview->IsValid());
      EXPECT_LE(d.m_pPreview->GetWidth(), d.GetDlgItemWidget(CSetEnvDialog::kPreviewId)->width());
    }
  }
}

// A picture refused by the preview's limits keeps the chooser open on it, the refusal shown
// over the chooser; the next picture confirmed in the same chooser is taken, and a chooser
// cancelled after a refusal changes nothing.
TEST_F(SetEnvDialogTest, ARefusedPictureKeepsTheChooserOpenOnIt) {
  const std::string wide = Picture(Pictures(), "wide.bmp", 5000, 100);
  const std::string good = Picture(Pictures(), "good.bmp", 400, 300);
  const struct {
    const char* why;
    std::vector<std::string> confirmed;  // in the one chooser, in order; then it is cancelled
    std::vector<int> boxes;
    std::string taken;  // "" for none
  } cases[] = {
      {"too large, then a good one", {wide, good}, {146}, good},
      {"too large, then cancelled", {wide}, {146}, ""},
      {"too large twice, then a good one", {wide, wide, good}, {146, 146}, good},
      {"a good one at once", {good}, {}, good},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeDocument doc;
    CSetEnvDialog d;
    Open(d);
    Click(d, CSetEnvDialog::kFrameUserId);
    modal_.boxes.clear();
    modal_.fileRequests.clear();
    modal_.fileAnswers.clear();
    for (const std::string& path : c.confirmed) modal_.fileAnswers.push_back({fs::ToNativePath(path), 1});
    Click(d, CSetEnvDialog::kBrowseId);
    EXPECT_EQ(modal_.fileRequests.size(), 1u) << "the chooser closed and opened again";
    EXPECT_EQ(BoxIds(), c.boxes);
    for (const RecordedBox& box : modal_.boxes) EXPECT_EQ(box.owner, nullptr) << "not over the chooser";
    EXPECT_EQ(d.m_strImagePath, c.taken);
    EXPECT_EQ(Enabled(d, IDOK), !c.taken.empty());
  }
}

// The desktop's chooser asks the check about the file confirmed and, refused, stays open on the
// same folder with the same file chosen; a file let through closes it with that file.
TEST_F(SetEnvDialogTest, TheDesktopsChooserStaysOnARefusedFile) {
  const std::string wide = fs::ToNativePath(Picture(Pictures(), "wide.bmp", 5000, 100));
  QtModalServices desktop;
  FileChooserRequest request;
  request.initialFolder = Pictures();
  request.filters.push_back(FileFilter{"pictures", {"*.bmp", "*.jpg"}});
  std::vector<std::string> asked;
  request.check = [&asked](const std::string& path) {
    asked.push_back(path);
    return asked.size() > 1;
  };
  bool open = false;
  std::string folder, chosen;
  QTimer::singleShot(0, qApp, [&] {
    QFileDialog* chooser = nullptr;
    if (!QTest::qWaitFor([&] { return (chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 5000))
      return;
    chooser->selectFile(QString::fromStdString(wide));
    static_cast<QDialog*>(chooser)->accept();
    open = chooser->isVisible();
    folder = chooser->directory().absolutePath().toStdString();
    chosen = chooser->selectedFiles().value(0).toStdString();
    static_cast<QDialog*>(chooser)->accept();
    if (chooser->isVisible()) chooser->reject();
  });
  FileChooserAnswer answer;
  EXPECT_TRUE(desktop.ChooseFile(request, &answer));
  EXPECT_EQ(asked, (std::vector<std::string>{wide, wide}));
  EXPECT_TRUE(open) << "the chooser closed on the refused file";
  EXPECT_EQ(folder, QDir(QString::fromStdString(Pictures())).absolutePath().toStdString());
  EXPECT_EQ(chosen, wide);
  EXPECT_EQ(answer.path, wide);
}

// Refused, the file's name stays in the name field selected, so that the name the user types
// next takes its place (not "wide.bmpgood.bmp").
TEST_F(SetEnvDialogTest, TheDesktopsChooserSelectsTheNameOfARefusedFile) {
  const std::string wide = fs::ToNativePath(Picture(Pictures(), "wide.bmp", 5000, 100));
  const std::string good = fs::ToNativePath(Picture(Pictures(), "good.bmp", 200, 200));
  QtModalServices desktop;
  FileChooserRequest request;
  request.initialFolder = Pictures();
  request.filters.push_back(FileFilter{"pictures", {"*.bmp", "*.jpg"}});
  request.check = [&wide](const std::string& path) { return path != wide; };
  std::string selected, focused;
  QTimer::singleShot(0, qApp, [&] {
    QFileDialog* chooser = nullptr;
    if (!QTest::qWaitFor([&] { return (chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 5000))
      return;
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
      chooser->reject();
      return;
    }
    // The user works in the chooser's window: the name field has the focus there.
    chooser->activateWindow();
    (void)QTest::qWaitForWindowActive(chooser, 5000);
    name->setFocus();
    name->setText(QStringLiteral("wide.bmp"));
    static_cast<QDialog*>(chooser)->accept();
    selected = name->selectedText().toStdString();
    focused = chooser->focusWidget() == name ? "name" : "elsewhere";
    // What the user types goes in where the selection was.
    name->insert(QStringLiteral("good.bmp"));
    static_cast<QDialog*>(chooser)->accept();
    if (chooser->isVisible()) chooser->reject();
  });
  FileChooserAnswer answer;
  EXPECT_TRUE(desktop.ChooseFile(request, &answer));
  EXPECT_EQ(selected, "wide.bmp");
  EXPECT_EQ(focused, "name");
  EXPECT_EQ(answer.path, good);
}

// The type a chooser shows names its patterns once: a name that ends in a list of its own
// (the Windows form, parted by ';') is shown without it.
TEST_F(SetEnvDialogTest, TheDesktopsChooserShowsEachTypesPatternsOnce) {
  const struct {
    const char* why;
    FileFilter filter;
    const char* shown;
  } cases[] = {
      {"a name with its own list", {"画像ファイル (*.bmp;*.jpg)", {"*.bmp", "*.jpg"}}, "画像ファイル (*.bmp *.jpg)"},
      {"a name with the same list", {"フレーム (*.zuk)", {"*.zuk"}}, "フレーム (*.zuk)"},
      {"a plain name", {"frames", {"*.zuk"}}, "frames (*.zuk)"},
      {"words in brackets are no list", {"画像 (全部)", {"*.bmp"}}, "画像 (全部) (*.bmp)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    QtModalServices desktop;
    FileChooserRequest request;
    request.initialFolder = Pictures();
    request.filters.push_back(c.filter);
    QStringList shown;
    QTimer::singleShot(0, qApp, [&] {
      QFileDialog* chooser = nullptr;
      if (!QTest::qWaitFor([&] { return (chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 5000))
        return;
      shown = chooser->nameFilters();
      chooser->reject();
    });
    FileChooserAnswer answer;
    EXPECT_FALSE(desktop.ChooseFile(request, &answer));
    EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.shown)});
  }
}

TEST_F(SetEnvDialogTest, TheUsersPictureWithoutAFileKeepsOkDisabled) {
  FakeDocument doc;
  CSetEnvDialog d;
  Open(d);
  EXPECT_TRUE(Checked(d, CSetEnvDialog::kFrameDefaultId));
  EXPECT_FALSE(Enabled(d, CSetEnvDialog::kBrowseId));
  Click(d, CSetEnvDialog::kFrameUserId);
  EXPECT_EQ(d.m_nFrameImage, 1);
  EXPECT_TRUE(Enabled(d, CSetEnvDialog::kBrowseId));
  EXPECT_FALSE(Enabled(d, IDOK));
  // A refused picture changes nothing.
  FileChooserAnswer answer{zuftest::TempFolder() + "/pictures/small.bmp", 1};
  Picture(Pictures(), "small.bmp", 100, 100);
  modal_.fileAnswer = &answer;
  Click(d, CSetEnvDialog::kBrowseId);
  EXPECT_EQ(BoxIds(), std::vector<int>{147});
  EXPECT_FALSE(Enabled(d, IDOK));
  Click(d, CSetEnvDialog::kFrameGreyId);
  EXPECT_TRUE(Enabled(d, IDOK));
  EXPECT_FALSE(Enabled(d, CSetEnvDialog::kBrowseId));
}

TEST_F(SetEnvDialogTest, AStoredUsersPictureThatIsGoneOpensOnTheDefault) {
  app_.SetInsertFrameImage(1);
  FakeDocument doc;
  doc.GetFrameTemplate()->SetImagePath(fs::FromNativePath(zuftest::TempFolder() + "/gone.bmp"));
  CSetEnvDialog d;
  Open(d);
  EXPECT_EQ(d.m_nFrameImage, 0);
  EXPECT_TRUE(Checked(d, CSetEnvDialog::kFrameDefaultId));
  EXPECT_TRUE(modal_.boxes.empty());
}

TEST_F(SetEnvDialogTest, OkStoresTheSettingsAndKeepsAWritableCopyOfTheChosenPicture) {
  FakeDocument doc;
  const std::string source = Picture(Pictures(), "mine.bmp", 300, 200);
  ASSERT_EQ(::chmod((Pictures() + "/mine.bmp").c_str(), 0444), 0);
  CSetEnvDialog d;
  Open(d);
  EXPECT_EQ(d.m_nUnit, 1);
  Click(d, CSetEnvDialog::kShowOpeningId);
  Click(d, CSetEnvDialog::kUnitPixelsId + 2);
  Click(d, CSetEnvDialog::kFrameUserId);
  FileChooserAnswer answer{Pictures() + "/mine.bmp", 1};
  modal_.fileAnswer = &answer;
  Click(d, CSetEnvDialog::kBrowseId);
  ASSERT_EQ(modal_.fileRequests.size(), 1u);
  const FileChooserRequest& request = modal_.fileRequests[0];
  EXPECT_FALSE(request.save);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].text, "画像ファイル (*.bmp;*.jpg)");
  EXPECT_EQ(request.filters[0].patterns, (std::vector<std::string>{"*.bmp", "*.jpg"}));
  EXPECT_EQ(d.m_strImagePath, source);
  Click(d, IDOK);
  EXPECT_EQ(d.result(), IDOK);
  EXPECT_FALSE(app_.GetShowOpeningOnStartUp());
  EXPECT_TRUE(app_.GetShowNewWizardOnStartUp());
  EXPECT_EQ(app_.GetUnit(), 2);
  EXPECT_EQ(app_.GetInsertFrameImage(), 1);
  EXPECT_EQ(doc.GetFrameTemplate()->GetImagePath(), source);
  const std::string copy = PictureFolder() + "mine.bmp";
  ASSERT_TRUE(FileExists(copy));
  EXPECT_FALSE(IsReadOnlyFile(copy));
  EXPECT_TRUE(IsReadOnlyFile(source));
}

TEST_F(SetEnvDialogTest, OkCopiesNothingWhenTheTemplateShowsTheKeptCopy) {
  const std::string folder = PictureFolder();
  Picture(fs::ToNativePath(folder), "kept.bmp", 300, 200);
  app_.SetInsertFrameImage(1);
  FakeDocument doc;
  const std::string work = doc.GetFrameTemplate()->GetWorkFilePath();
  ASSERT_FALSE(work.empty());
  CSetEnvDialog d;
  Open(d);
  EXPECT_EQ(d.m_nFrameImage, 1);
  ASSERT_TRUE(d.LoadPreviewImage((folder + "kept.bmp").c_str(), TRUE));
  Click(d, IDOK);
  EXPECT_EQ(d.result(), IDOK);
  // The template was not loaded again, and the copy is still there.
  EXPECT_EQ(doc.GetFrameTemplate()->GetWorkFilePath(), work);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"kept.bmp"});
  EXPECT_EQ(app_.GetInsertFrameImage(), 1);
}

// Names that only case tells apart are two pictures: the one chosen is taken, the other goes.
TEST_F(SetEnvDialogTest, APictureChosenInsideTheFolderStaysWhileTheOthersGo) {
  const std::pair<const char*, const char*> pairs[] = {{"a.bmp", "b.bmp"}, {"photo.bmp", "Photo.bmp"}};
  for (const auto& [one, other] : pairs) {
    SCOPED_TRACE(one);
    const std::string folder = PictureFolder();
    for (const std::string& name : Entries(folder)) fs::DeleteFile(folder + name);
    Picture(fs::ToNativePath(folder), one, 300, 200);
    Picture(fs::ToNativePath(folder), other, 200, 300);
    zuftest::WriteNativeFile(fs::ToNativePath(folder) + "/notes.txt", "x");
    // The one the folder walk meets first is the one in use; the user picks the other.
    std::string first;
    fs::FindFile find;
    for (bool more = find.First(folder + "*.*"); more; more = find.Next())
      if (find.Data().name != "notes.txt") {
        first = find.Data().name;
        break;
      }
    const std::string chosen = folder + (first == one ? other : one);
    FakeDocument doc;
    CSetEnvDialog d;
    Open(d);
    Click(d, CSetEnvDialog::kFrameUserId);
    ASSERT_TRUE(d.LoadPreviewImage(chosen.c_str(), TRUE));
    Click(d, IDOK);
    EXPECT_EQ(doc.GetFrameTemplate()->GetImagePath(), chosen);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{GetFileNamePart(chosen, TRUE)});
    EXPECT_EQ(app_.GetInsertFrameImage(), 1);
  }
}

TEST_F(SetEnvDialogTest, APictureThatCannotBeLoadedAtOkFallsBackToTheDefault) {
  const std::string folder = PictureFolder();
  Picture(fs::ToNativePath(folder), "old.bmp", 300, 200);
  FakeDocument doc;
  ASSERT_FALSE(doc.GetFrameTemplate()->GetImagePath().empty());
  const std::string source = Picture(Pictures(), "soon-gone.bmp", 300, 200);
  CSetEnvDialog d;
  Open(d);
  Click(d, CSetEnvDialog::kFrameUserId);
  ASSERT_TRUE(d.LoadPreviewImage(source.c_str(), TRUE));
  ASSERT_TRUE(std::filesystem::remove(Pictures() + "/soon-gone.bmp"));
  Click(d, IDOK);
  EXPECT_EQ(d.result(), IDOK);
  EXPECT_EQ(doc.GetFrameTemplate()->GetImagePath(), "");
  EXPECT_EQ(doc.GetFrameTemplate()->GetWorkFilePath(), "");
  EXPECT_EQ(app_.GetInsertFrameImage(), 0);
  EXPECT_FALSE(FolderExists(folder));
}

// A new picture that the temporary folder cannot take (no working copy, no kept copy): OK says
// why, naming the folder, and the earlier picture, its kept copy and every setting stay; the
// dialog stays open for another choice.
TEST_F(SetEnvDialogTest, ANewPictureTheTemporaryFolderCannotTakeKeepsTheEarlierOne) {
  const std::string base = zuftest::TempFolder();
  const std::string folder = PictureFolder();
  Picture(fs::ToNativePath(folder), "old.bmp", 300, 200);
  app_.SetInsertFrameImage(1);
  app_.SetUnit(1);
  FakeDocument doc;
  const std::string earlier = doc.GetFrameTemplate()->GetImagePath();
  ASSERT_EQ(earlier, folder + "old.bmp");
  // Far larger than the file size limit below, as is its working copy.
  const std::string chosen = Picture(Pictures(), "new.bmp", 600, 400);
  const struct Case {
    const char* why;
    int text;
  } cases[] = {{"TMPDIR names a folder that is not there", 294},
               {"over the file-size limit, told as such", 314}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    modal_.boxes.clear();
    CSetEnvDialog d;
    Open(d);
    Click(d, CSetEnvDialog::kUnitPixelsId + 2);
    ASSERT_TRUE(d.LoadPreviewImage(chosen.c_str(), TRUE));
    {
      std::unique_ptr<zuftest::TmpDirAs> tmpdir;
      std::unique_ptr<zuftest::FileSizeLimit> limit;
      if (c.text == 294) tmpdir = std::make_unique<zuftest::TmpDirAs>(base + "/gone");
      else limit = std::make_unique<zuftest::FileSizeLimit>(4096);
      Click(d, IDOK);
    }
    ASSERT_EQ(BoxIds(), std::vector<int>{c.text});
    EXPECT_NE(modal_.boxes[0].text.find(c.text == 314 ? "ファイルの大きさの上限を超えるため、フォルダ「" + base : "一時フォルダ"),
              std::string::npos)
        << modal_.boxes[0].text;
    EXPECT_TRUE(d.isVisible()) << "the dialog ended";
    EXPECT_EQ(doc.GetFrameTemplate()->GetImagePath(), earlier);
    EXPECT_TRUE(FileExists(doc.GetFrameTemplate()->GetWorkFilePath()));
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"old.bmp"});
    EXPECT_EQ(app_.GetInsertFrameImage(), 1);
    EXPECT_EQ(app_.GetUnit(), 1);
  }
  // Once the folder is mended the same OK takes the new picture.
  CSetEnvDialog d;
  Open(d);
  ASSERT_TRUE(d.LoadPreviewImage(chosen.c_str(), TRUE));
  Click(d, IDOK);
  EXPECT_EQ(d.result(), IDOK);
  EXPECT_EQ(doc.GetFrameTemplate()->GetImagePath(), chosen);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"new.bmp"});
}

TEST_F(SetEnvDialogTest, ThePreviewFrameShowsTheChoice) {
  FakeDocument doc;
  CSetEnvDialog d;
  Open(d);
  ASSERT_TRUE(d.LoadPreviewImage(Picture(Pictures(), "grey.bmp", 400, 400).c_str(), TRUE));
  const QRect frame = d.GetDlgItemWidget(CSetEnvDialog::kPreviewId)->geometry();
  const struct {
    int id;
    QRgb centre;
  } rows[] = {{CSetEnvDialog::kFrameUserId, qRgb(0x80, 0x80, 0x80)},
              {CSetEnvDialog::kFrameGreyId, qRgb(0xA0, 0xA0, 0xA0)},
              {CSetEnvDialog::kFrameNoneId, qRgb(0xFF, 0xFF, 0xFF)}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    Click(d, r.id);
    const QImage shot = d.grab().toImage();
    EXPECT_EQ(shot.pixel(frame.center()) & 0xFFFFFF, r.centre & 0xFFFFFF);
    // The outline around the frame.
    EXPECT_EQ(shot.pixel(frame.left(), frame.center().y()) & 0xFFFFFF, 0u);
  }
}

// The chosen picture on a screen at 150 % and 200 % (this suite's editor_fractional and
// editor_scaled runs): made from the file at the screen's own pixels, not enlarged from fewer,
// and kept inside the box's outline. The picture runs from dark to light across in 65536
// steps (red the high byte, green the low), so two neighbouring screen pixels alike tell of a
// pixel repeated.
class SetEnvPreview : public SetEnvDialogTest {
 protected:
  static std::string Gradient(const std::string& nativeFolder, const std::string& name, int width,
                              int height) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    std::string bytes = ReadBmp(Picture(nativeFolder, name, width, height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint32_t v = static_cast<std::uint32_t>(x) * 65535u / static_cast<std::uint32_t>(width - 1);
        const std::size_t at = 54 + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
        bytes[at] = '\x40';                               // blue
        bytes[at + 1] = static_cast<char>(v & 0xFF);      // green
        bytes[at + 2] = static_cast<char>(v >> 8);        // red
      }
    zuftest::WriteNativeFile(nativeFolder + "/" + name, bytes);
    return fs::FromNativePath(nativeFolder + "/" + name);
  }
  static std::string ReadBmp(const std::string& path) { return zuftest::ReadNativeFile(fs::ToNativePath(path)); }

  void ExpectDrawnAtDevicePixels() {
    FakeDocument doc;
    CSetEnvDialog d;
    Open(d);
    ASSERT_TRUE(d.LoadPreviewImage(Gradient(Pictures(), "gradient.bmp", 3000, 900).c_str(), TRUE));
    Click(d, CSetEnvDialog::kFrameUserId);
    const QImage shot = d.grab().toImage();
    const double ratio = shot.devicePixelRatio();
    ASSERT_EQ(ratio, qApp->devicePixelRatio());
    const QRect frame = d.GetDlgItemWidget(CSetEnvDialog::kPreviewId)->geometry();
    const int row = static_cast<int>(frame.center().y() * ratio);
    const auto picture = [&](int x) {
      const QRgb p = shot.pixel(x, row);
      return qBlue(p) > 0x30 && qBlue(p) < 0x50 && !(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    };
    // The picture's columns on the middle row, from the box's middle outwards.
    int first = static_cast<int>(frame.center().x() * ratio), last = first;
    ASSERT_TRUE(picture(first)) << "no picture in the box's middle";
    while (first > 0 && picture(first - 1)) --first;
    while (last + 1 < shot.width() && picture(last + 1)) ++last;
    int repeated = 0;
    for (int x = first; x < last; ++x)
      if ((shot.pixel(x, row) & 0xFFFFFF) == (shot.pixel(x + 1, row) & 0xFFFFFF)) ++repeated;
    EXPECT_LE(repeated, (last - first) / 20) << "of " << (last - first) << " screen pixels";
    // Outside the picture, within a few pixels, the black outline: none of the picture on it or
    // beyond it.
    const auto black = [&](int x) { return (shot.pixel(x, row) & 0xFFFFFF) == 0; };
    EXPECT_TRUE(black(last + 1) || black(last + 2)) << "no outline just right of the picture";
    EXPECT_TRUE(black(first - 1) || black(first - 2)) << "no outline just left of the picture";
    const int outside = static_cast<int>(std::ceil((frame.right() + 1) * ratio));
    for (int x = last + 1; x < outside + 2 && x < shot.width(); ++x) EXPECT_FALSE(picture(x)) << "column " << x;
    EXPECT_LT(last, outside) << "the picture reaches past the box";
  }
};

class SetEnvPreviewAtScreenScale : public SetEnvPreview {};
class SetEnvPreviewAtFractionalScale : public SetEnvPreview {};

TEST_F(SetEnvPreviewAtScreenScale, TheChosenPictureHasTheScreensPixelsInsideItsBox) {
  if (qApp->devicePixelRatio() != 2.0) GTEST_SKIP() << "drawn at 200 %: runs under QT_SCALE_FACTOR=2";
  ExpectDrawnAtDevicePixels();
}

TEST_F(SetEnvPreviewAtFractionalScale, TheChosenPictureHasTheScreensPixelsInsideItsBox) {
  if (qApp->devicePixelRatio() != 1.5) GTEST_SKIP() << "drawn at 150 %: runs under QT_SCALE_FACTOR=1.5";
  ExpectDrawnAtDevicePixels();
}

}  // namespace

// The user's picture kept by an earlier version in the temporary folder, at a start whose data
// folder cannot take it: over a file-size limit, refusing new entries, or full. The start goes
// without it but keeps the picture and the setting; the settings dialog says why the picture
// cannot be kept now and shows it chosen, and its OK leaves both as they are; once the data
// folder takes files, the next start takes the picture over and shows it.
TEST_F(SetEnvDialogTest, AKeptPictureTheDataFolderCannotTakeWaitsWithItsSettingForALaterStart) {
  enum class Trouble { kSizeLimit, kRefusing, kFull };
  const std::string data = zuftest::TempFolder() + "/data";
  std::string root;
  ASSERT_TRUE(fs::GetTempPath(&root));
  const std::string old = fs::ToNativePath(root) + "/TRVXTempInsertFrameImage";
  const std::string kept = data + "/Morva/TORVANEX2.2/TRVXTempInsertFrameImage";
  int tried = 0;
  for (const Trouble trouble : {Trouble::kSizeLimit, Trouble::kRefusing, Trouble::kFull}) {
    SCOPED_TRACE(static_cast<int>(trouble));
    std::filesystem::remove_all(kept);
    std::filesystem::create_directories(old);
    const std::string picture = fs::ToNativePath(Picture(old, "mine.bmp", 300, 200));
    const std::string bytes = zuftest::ReadNativeFile(picture);
    app_.SetInsertFrameImage(1);
    modal_.boxes.clear();
    {
      std::unique_ptr<zuftest::FileSizeLimit> limit;
      std::unique_ptr<zuftest::RefusingFolder> refusing;
      std::unique_ptr<zuftest::SmallFolder> small;
      // The folder the user reads of: the nearest one of the data folder that is there.
      std::string named = data + "/Morva/TORVANEX2.2";
      switch (trouble) {
        case Trouble::kSizeLimit:
          limit = std::make_unique<zuftest::FileSizeLimit>(bytes.size() / 2);
          ASSERT_TRUE(limit->Ready());
          break;
        case Trouble::kRefusing:
          refusing = std::make_unique<zuftest::RefusingFolder>(data);
          if (!refusing->Ready()) continue;
          named = data;
          break;
        case Trouble::kFull: {
          small = std::make_unique<zuftest::SmallFolder>(data, "size=64k");
          if (!small->Ready()) continue;
          zuftest::WriteNativeFile(data + "/filler", std::string(60 * 1024, 'f'));
          break;
        }
      }
      ++tried;
      // What the folder answers the picture's folder and bytes now is what the user must read.
      int error = 0;
      std::error_code made;
      const std::string probeFolder = data + "/Morva/TORVANEX2.2/probe";
      std::filesystem::create_directories(probeFolder, made);
      if (made) {
        error = made.value();
      } else {
        const std::string probe = probeFolder + "/mine.bmp";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) error = errno;
        for (std::size_t done = 0; fd >= 0 && error == 0 && done < bytes.size();) {
          const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
          if (n < 0) error = errno;
          else done += static_cast<std::size_t>(n);
        }
        if (fd >= 0) ::close(fd);
      }
      std::filesystem::remove_all(probeFolder, made);
      ASSERT_NE(SaveFolderTroubleTextId(error), 0) << error;

      FakeDocument starting;
      EXPECT_TRUE(starting.GetFrameTemplate()->GetImagePath().empty());
      EXPECT_EQ(app_.GetInsertFrameImage(), 1) << "the setting was given up";
      CSetEnvDialog d;
      Open(d);
      ASSERT_EQ(BoxIds(), std::vector<int>{SaveFolderTroubleTextId(error)});
      EXPECT_NE(modal_.boxes[0].text.find("「" + named + "」"), std::string::npos)
          << modal_.boxes[0].text;
      EXPECT_EQ(d.m_nFrameImage, 1);
      EXPECT_TRUE(Checked(d, CSetEnvDialog::kFrameUserId));
      EXPECT_TRUE(Enabled(d, IDOK));
      Click(d, IDOK);
      EXPECT_EQ(d.result(), IDOK);
      EXPECT_EQ(app_.GetInsertFrameImage(), 1);
      EXPECT_EQ(zuftest::ReadNativeFile(picture), bytes) << "the kept picture was lost";
    }
    FakeDocument later;
    EXPECT_EQ(later.GetFrameTemplate()->GetImagePath(), fs::FromNativePath(kept + "/mine.bmp"));
    EXPECT_EQ(zuftest::ReadNativeFile(kept + "/mine.bmp"), bytes);
    EXPECT_FALSE(std::filesystem::exists(old));
  }
  EXPECT_GT(tried, 0);
}
