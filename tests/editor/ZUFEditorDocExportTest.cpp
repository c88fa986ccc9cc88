// The pictures a save exports: the document export of every picture, the single-frame export
// of the visible ones, and the print cut of a frame's photo.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "app/ExportedPictureList.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

// Exercises how the document turns the pictures in its layout into a list of exported files. The
// helpers load generated JPEGs into photo frames and backgrounds and insert each at the front, so
// the order of the calls decides the order of the list. The tests then run the document export or
// the single-frame export and compare the listed files with the items' working copies or with the
// source gradient. Layout and document are shared through the fixture, so a test that loops over
// cases clears the layout first. The returned pointers are borrowed, as the layout holds the
// items.
class DocExport : public PictureDocumentFixture {
 protected:
  CInsertImageFrameItem* AddFrame(const std::string& picture, RECT used, int number = 1) {
    auto frame = std::make_unique<CInsertImageFrameItem>();
    const RECT r{100, 100, 1300, 1900};
    frame->SetRect(&r);
    frame->SetFrameNumber(number);
    EXPECT_EQ(frame->LoadImageFile(picture), 0);
    frame->SetUsedRange(&used);
    frame->SetHidden(FALSE);
    // Taken before release() empties the unique_ptr; afterwards the layout holds the frame and
    // this pointer only looks at it.
    CInsertImageFrameItem* raw = frame.get();
    EXPECT_TRUE(Layout()->AddItem(0, frame.release()));
    return raw;
  }
  CBackgroundImageFrameItem* AddBackground(const std::string& picture) {
    auto background = std::make_unique<CBackgroundImageFrameItem>();
    const RECT r{50, 50, 1650, 1250};
    background->SetRect(&r);
    EXPECT_EQ(background->LoadImageFile(picture), 0);
    background->SetHidden(FALSE);
    CBackgroundImageFrameItem* raw = background.get();
    EXPECT_TRUE(Layout()->AddItem(0, background.release()));
    return raw;
  }
};

}  // namespace

TEST_F(DocExport, PrintExportCutsTheFramesUsedRange) {
  // The photo is tall enough to hold the range of 10 x 1000 in the last case, so that case fails
  // over the enlarged size and not over a range outside the picture.
  const int w = 400, h = 1200;
  const std::string photo = WriteGradientJpeg("photo.jpg", w, h);
  struct Case {
    const char* why;
    RECT used;
    BOOL ok;
    int width, height;  // 0: a byte-identical copy of the working copy
  };
  // The shorter side is brought up to 160: 100 x 50 grows by 3.2 to 320 x 160. With 200 x 300 both
  // sides are already above that, so nothing is scaled. 10 x 1000 would need a factor of 16,
  // making the long side 16000, and the export refuses it.
  const Case cases[] = {
      {"100 x 50 is enlarged to 320 x 160", {100, 600, 200, 650}, TRUE, 320, 160},
      {"200 x 300 is cut at its own size", {50, 400, 250, 700}, TRUE, 200, 300},
      {"an empty range copies the working copy", {0, 0, 0, 0}, TRUE, 0, 0},
      {"10 x 1000 would need 16000 pixels", {10, 100, 20, 1100}, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Layout()->Clear();
    CInsertImageFrameItem* frame = AddFrame(photo, c.used);
    ExportedPictureList list;
    ASSERT_EQ(Doc()->ExportSingleFramePictures(&list, TRUE), c.ok);
    if (!c.ok) {
      EXPECT_EQ(list.GetSize(), 0);
      continue;
    }
    ASSERT_EQ(list.GetSize(), 1);
    if (c.width == 0) {
      EXPECT_EQ(Bytes(list.GetAt(0)), Bytes(frame->GetWorkFilePath()));
      continue;
    }
    const outsidereader::Rgb rgb = Decode(list.GetAt(0));
    ASSERT_TRUE(rgb.ok);
    EXPECT_EQ(rgb.width, c.width);
    EXPECT_EQ(rgb.height, c.height);
    // The size alone would not reveal a cut from the wrong place, so the colours are compared with
    // the part of the gradient the range covers. The tolerance leaves room for JPEG loss and for
    // enlarging.
    EXPECT_LT(MeanDifferenceFromGradient(rgb, w, h, c.used.left, c.used.top, c.used.right,
                                         c.used.bottom),
              3.0);
  }
}

TEST_F(DocExport, DocumentExportListsEveryPictureFrontToBack) {
  // The two photos differ in shape, so their files differ and the byte comparisons below catch a
  // swapped order.
  const std::string photoA = WriteGradientJpeg("A.jpg", 400, 600);
  const std::string photoC = WriteGradientJpeg("C.jpg", 600, 400);
  const std::string pictureB = WriteGradientJpeg("B.jpg", 320, 240);
  // Added back to front: C, then B, then A in front.
  CInsertImageFrameItem* c = AddFrame(photoC, RECT{0, 0, 0, 0}, 2);
  CBackgroundImageFrameItem* b = AddBackground(pictureB);
  CInsertImageFrameItem* a = AddFrame(photoA, RECT{0, 0, 0, 0}, 1);
  b->SetVisible(FALSE);  // hidden pictures go into the document script too

  ExportedPictureList list;
  ASSERT_TRUE(Doc()->ExportDocumentPictures(&list));
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(Bytes(list.GetAt(0)), Bytes(a->GetWorkFilePath()));
  EXPECT_EQ(Bytes(list.GetAt(2)), Bytes(c->GetWorkFilePath()));
  CImage eff;
  CEFFFile reader;
  // The background is not compared byte for byte like the photos. Its entry must load as an EFF
  // picture of the original size that carries a mask.
  ASSERT_EQ(reader.Load(list.GetAt(1), &eff), IMG_OK);
  EXPECT_EQ(eff.GetWidth(), 320);
  EXPECT_EQ(eff.GetHeight(), 240);
  EXPECT_TRUE(eff.HasMask());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(IsReadOnlyFile(list.GetAt(i)));
  }

  // The single-frame export leaves out the hidden background, and frames without printing.
  ExportedPictureList visible;
  ASSERT_TRUE(Doc()->ExportSingleFramePictures(&visible, FALSE));
  EXPECT_EQ(visible.GetSize(), 0);
  b->SetVisible(TRUE);
  // The list was still empty after the first call, so the single entry must be the background that
  // has just been made visible.
  ASSERT_TRUE(Doc()->ExportSingleFramePictures(&visible, FALSE));
  EXPECT_EQ(visible.GetSize(), 1);
}

TEST_F(DocExport, CameraDocumentExportsOnlyThePrintedPhoto) {
  const std::string photo = WriteGradientJpeg("cam.jpg", 400, 600);
  AddBackground(WriteGradientJpeg("deco.jpg", 320, 240));
  AddFrame(photo, RECT{0, 0, 0, 0});
  // In an ordinary document the visible background would be listed even without printing. Here it
  // must stay out of both exports, which leaves the photo as the one entry of the print export.
  Doc()->SetDSCFrame(TRUE);
  ExportedPictureList list;
  ASSERT_TRUE(Doc()->ExportSingleFramePictures(&list, FALSE));
  EXPECT_EQ(list.GetSize(), 0);
  ASSERT_TRUE(Doc()->ExportSingleFramePictures(&list, TRUE));
  EXPECT_EQ(list.GetSize(), 1);
}

TEST_F(DocExport, AWorkingCopyThatCannotBeReadFailsAndKeepsWhatWasListed) {
  const std::string photo = WriteGradientJpeg("ok.jpg", 400, 600);
  CBackgroundImageFrameItem* broken = AddBackground(WriteGradientJpeg("bg.jpg", 320, 240));
  AddFrame(photo, RECT{0, 0, 0, 0});
  // The background was added first and so lies behind the frame. The export goes from front to
  // back, lists the frame and only then meets the unreadable working copy.
  zuftest::WriteNativeFile(fs::ToNativePath(broken->GetWorkFilePath()), "no bitmap");
  ExportedPictureList list;
  EXPECT_FALSE(Doc()->ExportDocumentPictures(&list));
  EXPECT_EQ(list.GetSize(), 1);  // the frame in front was listed before the failure
}
