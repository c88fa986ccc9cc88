// The layout open dialog's preview as the screen shows it, at every scale the suite runs at: a
// saved frame's thumbnail in the box's device pixels, pixel for pixel, and the title and paper
// texts inside their box, clear of its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/UDLOpenFileDialog.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/framed/FramedShell.h"

namespace {

using framedshell::IsFramed;

// A w x h picture whose every pixel differs from its neighbours (32-bit bottom-up rows): any
// pixel repeated or blended shows.
std::vector<BYTE> Busy(int w, int h) {
  std::vector<BYTE> p(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = &p[(static_cast<std::size_t>(y) * w + x) * 4];
      q[0] = static_cast<BYTE>(x * 255 / (w - 1));
      q[1] = static_cast<BYTE>(y * 255 / (h - 1));
      q[2] = static_cast<BYTE>(((x + y) % 2) * 200 + 20);
    }
  return p;
}

// What the screen shows of the dialog once its preview is built: its window, grabbed, and where
// the two boxes lie in the grab's pixels.
struct Shown {
  bool framed = false;
  bool previewed = false;
  QImage window;
  QRect thumbnailBox;
  QRect textBox;
};

// The device pixels of a box picture the dialog paints at the top-left corner of its static.
QRect InGrab(const QWidget* box, CImage& picture, const QWidget* window, double ratio) {
  const QPoint at = box->mapTo(window, QPoint(0, 0));
  const int w = picture.GetLogicalWidth(), h = picture.GetLogicalHeight();
  return QRect(QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio)),
               QPoint(qRound((at.x() + w) * ratio) - 1, qRound((at.y() + h) * ratio) - 1));
}

// Whether the thumbnail's pixels stand in the grab, one to one, near where the box's middle is.
bool HoldsPixelForPixel(const QImage& grab, const QRect& box, const QImage& thumbnail) {
  const QPoint centred(box.left() + (box.width() - thumbnail.width()) / 2,
                       box.top() + (box.height() - thumbnail.height()) / 2);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const QPoint at = centred + QPoint(dx, dy);
      bool same = true;
      for (int y = 0; same && y < thumbnail.height(); ++y)
        for (int x = 0; same && x < thumbnail.width(); ++x)
          same = (grab.pixel(at.x() + x, at.y() + y) & 0xFFFFFFu) == (thumbnail.pixel(x, y) & 0xFFFFFFu);
      if (same) return true;
    }
  return false;
}

// The columns of the text box, inside its sunken edge, that hold ink (dark text pixels).
std::vector<int> InkColumns(const QImage& grab, const QRect& box, int edge) {
  std::vector<int> columns;
  for (int x = box.left() + edge; x <= box.right() - edge; ++x)
    for (int y = box.top() + edge; y <= box.bottom() - edge; ++y) {
      const QRgb c = grab.pixel(x, y);
      if (std::max({qRed(c), qGreen(c), qBlue(c)}) < 110) {
        columns.push_back(x - box.left());
        break;
      }
    }
  return columns;
}

class OpenDialogPreviewFrames : public FramedShell {
 protected:
  void SetUp() override {
    FramedShell::SetUp();
    if (IsSkipped()) return;
    ASSERT_NE(UseProgramUIFont(), nullptr);
    folder_ = zuftest::TempFolder() + "/previews";
    std::filesystem::create_directories(folder_);
    ShowMainWindow(40, 40, 900, 700);
  }

  // A single frame saved by the document, with the thumbnail of a w x h busy picture.
  std::string SaveFrame(const std::string& name, int w, int h) {
    CZUFEditorDoc doc;
    EXPECT_TRUE(doc.NewSingleFrame(3, 0, 0));
    EXPECT_TRUE(doc.SetLayoutTitle("見本の題名 Sample title of a frame"));
    auto background = std::make_unique<CBackgroundImageFrameItem>();
    const RECT r{50, 50, 1650, 1250};
    background->SetRect(&r);
    const std::vector<BYTE> page = Busy(320, 240);
    const std::string picture = fs::FromNativePath(folder_ + "/" + name + ".jpg");
    CJpegFile jpeg;
    EXPECT_EQ(jpeg.SaveRaw(picture, page.data(), nullptr, 320, 240), IMG_OK);
    EXPECT_EQ(background->LoadImageFile(picture), 0);
    background->SetHidden(FALSE);
    EXPECT_TRUE(doc.GetLayoutManager()->AddItem(0, background.release()));
    const std::string path = fs::FromNativePath(folder_ + "/" + name + ".usd");
    EXPECT_TRUE(doc.OnSaveDocument(path));
    // The thumbnail is a busy picture of its own, so that each of its pixels can be found.
    const std::vector<BYTE> busy = Busy(w, h);
    EXPECT_EQ(jpeg.SaveRaw(doc.GetCompanionFolder(path) + "\\THUMB.USF", busy.data(), nullptr, w, h), IMG_OK);
    return path;
  }

  // Opens the dialog in the folder, types the frame's name and grabs the window once the preview
  // shows it.
  Shown Show(const std::string& name) {
    EXPECT_TRUE(app_->SetLoadLayoutFolder(fs::FromNativePath(folder_).c_str()));
    EXPECT_TRUE(app_->SetOpenFileFilterIndex(2));
    CUDLOpenFileDialog dialog;
    Shown shown;
    QTimer::singleShot(0, &dialog, [&] {
      shown.framed = QTest::qWaitFor([&] { return IsFramed(&dialog) && dialog.isActiveWindow(); },
                                     framedshell::kFramedLimitMs);
      QFileDialog* chooser = dialog.GetChooser();
      auto* field = chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
      if (shown.framed && field) {
        field->setFocus();
        QTest::keyClicks(field, QString::fromStdString(name + ".usd"));
        shown.previewed = QTest::qWaitFor([&] { return !dialog.m_strTitle.empty(); }, framedshell::kFramedLimitMs);
        // What was drawn reaches the screen.
        dialog.repaint();
        QApplication::processEvents();
        QTest::qWait(0);
        const QPixmap grab = dialog.screen()->grabWindow(dialog.winId());
        shown.window = grab.toImage().convertToFormat(QImage::Format_RGB32);
        const double ratio = static_cast<double>(grab.width()) / dialog.width();
        shown.thumbnailBox = InGrab(dialog.GetDlgItemWidget(CUDLOpenFileDialog::kThumbnailBoxId),
                                    dialog.m_imgThumb, &dialog, ratio);
        shown.textBox = InGrab(dialog.GetDlgItemWidget(CUDLOpenFileDialog::kTextBoxId), dialog.m_imgText,
                               &dialog, ratio);
      }
      dialog.reject();
    });
    dialog.DoModal();
    return shown;
  }

  std::string folder_;
};

}  // namespace

TEST_F(OpenDialogPreviewFrames, TheThumbnailShowsPixelForPixelAndTheTextsInsideTheirBox) {
  const double ratio = qApp->devicePixelRatio();
  const int boxPixels = qRound(120 * ratio);
  const struct {
    const char* why;
    int w, h;
  } cases[] = {
      {"a landscape page", 160, 113},
      {"a portrait page", 113, 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string name = "FRAME" + std::to_string(c.w);
    SaveFrame(name, c.w, c.h);
    const Shown shown = Show(name);
    ASSERT_TRUE(shown.framed) << "the window manager did not frame the dialog";
    ASSERT_TRUE(shown.previewed) << "the typed name gave no preview";
    ASSERT_FALSE(shown.window.isNull());

    // The thumbnail as the dialog reads it. A screen of ratio 1 has fewer pixels in the box than
    // the thumbnail, which is reduced into them.
    if (ratio != 1.0) {
      CImage thumbnail;
      ASSERT_EQ(thumbnail.LoadJPEG(fs::FromNativePath(folder_ + "/" + name + "/THUMB.USF")), IMG_OK);
      ASSERT_LE(std::max(c.w, c.h), boxPixels);
      EXPECT_TRUE(HoldsPixelForPixel(shown.window, shown.thumbnailBox, ToQImage(&thumbnail)))
          << "the thumbnail is not shown with its own pixels";
    }

    // The texts keep clear of the box's sunken edge (2 pixels) by 3 pixels more on either side.
    const int edge = qRound(2 * ratio);
    const int clear = qRound(5 * ratio);
    const std::vector<int> ink = InkColumns(shown.window, shown.textBox, edge);
    ASSERT_FALSE(ink.empty()) << "no text in the text box";
    EXPECT_GE(ink.front(), clear) << "the texts touch the box's left edge";
    EXPECT_LE(ink.back(), shown.textBox.width() - 1 - clear) << "the texts touch the box's right edge";
  }
}
