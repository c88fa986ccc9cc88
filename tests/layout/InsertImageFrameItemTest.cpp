// Photo frames: sample pictures, aspect codes, turns, linked texts, edge marks and the
// clipboard record of picture items.
#include <gtest/gtest.h>

#include <list>
#include <memory>

#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/LayoutManager.h"
#include "layout/MacroStringItem.h"
#include "platform/Archive.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/LayoutTestSupport.h"
#include "tests/layout/PictureTestSupport.h"

using layouttest::At;
using layouttest::MakeTarget;
using picturetest::FileBytes;
using picturetest::SamplePictures;
using picturetest::WriteJpeg;

namespace {

// The tests paint the target with this colour first, so a pixel still equal to it afterwards was
// not drawn on.
constexpr COLORREF kFill = RGB(10, 200, 10);

// The frame tests below rely on these ids and sizes: 452 by 340 is the picture a plain new frame
// shows, and 521 and 522 are the pair for camera documents.
TEST(InsertImageFrameItemTest, ProviderHoldsTheSixSamplePicturesAtTheirSizes) {
  SamplePictures samples;
  EXPECT_EQ(samples.Provider().Count(), 6);
  const struct {
    int id, w, h;
  } sizes[] = {{418, 452, 340}, {419, 340, 452}, {420, 452, 340},
               {421, 340, 452}, {521, 512, 352}, {522, 512, 352}};
  for (const auto& s : sizes) {
    CImage image;
    // LoadBitmapResource of CImage returns 1 on success. ASSERT stops here because the size checks
    // mean nothing without a loaded picture; the streamed id tells which one failed.
    ASSERT_EQ(image.LoadBitmapResource(s.id), 1) << s.id;
    EXPECT_EQ(image.GetWidth(), s.w) << s.id;
    EXPECT_EQ(image.GetHeight(), s.h) << s.id;
  }
  // 417 lies one below the first sample id, and an id the provider does not hold gives null.
  EXPECT_EQ(samples.Provider().LoadBitmapResource(417), nullptr);
}

TEST(InsertImageFrameItemTest, NewFrameShowsTheSampleOfItsDocument) {
  SamplePictures samples;
  CImage landscape, portrait;
  ASSERT_EQ(landscape.LoadBitmapResource(521), 1);
  ASSERT_EQ(portrait.LoadBitmapResource(522), 1);
  {
    // This frame is built before any FakeLayoutServices exists and inside its own block, so it
    // shows the ordinary sample. A quarter turn of 452 by 340 is 340 by 452, which is why the
    // height of the 90 degree image is 452.
    CInsertImageFrameItem frame;
    EXPECT_EQ(frame.GetImage()->GetWidth(), 452);
    EXPECT_EQ(frame.GetImage90()->GetHeight(), 452);
    EXPECT_TRUE(frame.GetImage180()->IsValid());
    EXPECT_TRUE(frame.GetImage270()->IsValid());
    // Samples leave both paths empty, which tells them from a loaded picture.
    EXPECT_EQ(frame.GetImagePath(), "");
    EXPECT_EQ(frame.GetWorkFilePath(), "");
  }
  FakeLayoutServices services;
  // The camera flag and the layout manager must be set before the frame is constructed, because
  // the frame picks its sample while it is being built.
  services.dscFrame = TRUE;
  CLayoutManager manager;
  services.layoutManager = &manager;
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    manager.SetOrientation(orientation);
    CInsertImageFrameItem frame;
    // 521 and 522 are both 512 by 352, so the size cannot tell them apart. Pixels near two
    // opposite corners are compared instead.
    CImage& want = orientation == 1 ? landscape : portrait;
    EXPECT_EQ(At(*frame.GetImage(), 10, 10), At(want, 10, 10));
    EXPECT_EQ(At(*frame.GetImage(), 500, 340), At(want, 500, 340));
    // With the camera flag set the turned image stays invalid, unlike in the plain frame above.
    EXPECT_FALSE(frame.GetImage90()->IsValid());
  }
}

TEST(InsertImageFrameItemTest, AspectCodesFitAndTurn) {
  CInsertImageFrameItem frame;
  const RECT square{100, 100, 1100, 1100};
  frame.SetRect(&square);
  frame.SetAspectRatio(0);
  frame.ApplyAspectRatio();
  // Code 0 is 2:3. The square is 1000 wide and high, so the height stays and the width becomes
  // 1000 * 2 / 3 = 666, cut to a whole number; the right edge is 100 + 666 = 766 and the top left
  // corner does not move.
  EXPECT_EQ(frame.GetRect(FALSE), (RECT{100, 100, 766, 1100}));
  // Code -1 means no fixed ratio, so applying it leaves the rectangle as the last code made it.
  frame.SetAspectRatio(-1);
  frame.ApplyAspectRatio();
  EXPECT_EQ(frame.GetRect(FALSE), (RECT{100, 100, 766, 1100}));
  // The sevens are markers: with code -1 the terms are not written, so the caller's own value
  // survives and must be set beforehand.
  int w = 7, h = 7;
  frame.GetAspectRatioTerms(&w, &h);
  EXPECT_EQ(w, 7);
  frame.SetAspectRatio(3);
  frame.GetAspectRatioTerms(&w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 4);

  // Turning right from rotation 3 wraps to 0. A quarter turn swaps width and height, so the aspect
  // code moves to its partner: 0 becomes 1 here, and 2 becomes 3 below, where the turn goes left.
  frame.SetRotation(3);
  frame.SetAspectRatio(0);
  frame.Rotate90(TRUE);
  EXPECT_EQ(frame.GetRotation(), 0);
  EXPECT_EQ(frame.GetAspectRatio(), 1);
  frame.SetAspectRatio(2);
  frame.Rotate90(FALSE);
  EXPECT_EQ(frame.GetAspectRatio(), 3);

  // Placement 2 is not taken over and reads back as 0, while 1 is kept.
  frame.SetPlacement(2);
  EXPECT_EQ(frame.GetPlacement(), 0);
  frame.SetPlacement(1);
  EXPECT_EQ(frame.GetPlacement(), 1);

  frame.SetOrientation(1);
  // Orientation 1 adds a quarter turn to rotations 0 to 3, wrapping 3 to 0. Rotation 4 stands
  // outside that cycle and stays 4. With orientation 0 the rotation comes back unchanged.
  const int oriented[5] = {1, 2, 3, 0, 4};
  for (int r = 0; r <= 4; ++r) {
    frame.SetRotation(r);
    EXPECT_EQ(frame.GetOrientedRotation(), oriented[r]) << r;
  }
  frame.SetOrientation(0);
  frame.SetRotation(3);
  EXPECT_EQ(frame.GetOrientedRotation(), 3);
}

TEST(InsertImageFrameItemTest, LinkedTextsFollowTheFrameAndAreRemovedWithIt) {
  // The list owns the items; f and texts are plain pointers into it. They stay valid when a
  // unique_ptr is moved, since the object itself does not move.
  std::list<std::unique_ptr<CLayoutItem>> items;
  auto frame = std::make_unique<CInsertImageFrameItem>();
  CInsertImageFrameItem* f = frame.get();
  CMacroStringItem* texts[3];
  for (CMacroStringItem*& t : texts) {
    items.push_back(std::make_unique<CMacroStringItem>());
    t = static_cast<CMacroStringItem*>(items.back().get());
    // The link is made from both sides: each text is given its frame here, and the frame is given
    // each text by the three setters below.
    t->SetLinkedFrame(f);
  }
  f->SetDateItem(texts[0]);
  f->SetExposureItem(texts[1]);
  f->SetFileNameItem(texts[2]);
  items.push_back(std::move(frame));

  // Selecting or hiding the frame passes the state on to the linked texts. In the other direction
  // a text cannot drop its selection while the frame keeps its own.
  f->SetSelected(TRUE);
  for (CMacroStringItem* t : texts) EXPECT_TRUE(t->IsSelected());
  texts[0]->SetSelected(FALSE);
  EXPECT_TRUE(texts[0]->IsSelected());  // stays while its frame is selected
  f->SetSelected(FALSE);
  for (CMacroStringItem* t : texts) EXPECT_FALSE(t->IsSelected());
  f->SetVisible(FALSE);
  for (CMacroStringItem* t : texts) EXPECT_FALSE(t->IsVisible());

  CInsertImageFrameItem copy;
  // The two frames get different codes first, so the 2 read from the copy must have come through
  // CopyFrom. The link is copied as a pointer: the copy refers to the same text item, not to a new
  // one.
  copy.SetAspectRatio(-1);
  f->SetAspectRatio(2);
  ASSERT_NE(copy.CopyFrom(*f), nullptr);
  EXPECT_EQ(copy.GetAspectRatio(), 2);
  EXPECT_EQ(copy.GetExposureItem(), texts[1]);

  EXPECT_FALSE(f->RemoveLinkedItems(nullptr));
  // The list lets go of the three texts it owns, so the pointers in texts must not be used after
  // this call. The frame stays in the list and its own links are cleared. Without a list the call
  // above returns FALSE.
  EXPECT_TRUE(f->RemoveLinkedItems(&items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.front().get(), f);
  EXPECT_EQ(f->GetDateItem(), nullptr);
  EXPECT_EQ(f->GetFileNameItem(), nullptr);
}

TEST(InsertImageFrameItemTest, EdgeMarksStartRedOnTheEdgeOfThePhotosBottom) {
  // Each point is the middle of one edge of the 20 to 80 square. Rotation 1 turns the photo a
  // quarter to the right, so its bottom edge comes to lie on the left, at (20, 50). Rotation 4
  // marks the same edge as rotation 0.
  struct Case {
    int rotation;
    POINT red;
  } cases[] = {{0, {50, 80}}, {4, {50, 80}}, {1, {20, 50}}, {2, {50, 20}}, {3, {80, 50}}};
  const POINT edges[4] = {{50, 80}, {20, 50}, {50, 20}, {80, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    CInsertImageFrameItem frame;
    const RECT r{20, 20, 80, 80};
    frame.SetRect(&r);
    // A layout item starts out hidden, so the flag is cleared before drawing.
    frame.SetHidden(FALSE);
    frame.SetRotation(c.rotation);
    CImage target;
    MakeTarget(&target, 100, 100, kFill);
    ASSERT_TRUE(frame.Draw(&target, 1.0f, nullptr, FALSE));
    for (POINT p : edges) {
      // Just one of the four edges may carry the bottom colour; the other three must show the
      // other colour, so a mark on the wrong side fails twice.
      const bool first = p.x == c.red.x && p.y == c.red.y;
      EXPECT_EQ(At(target, p.x, p.y), first ? CInsertImageFrameItem::kBottomEdgeColor
                                            : CInsertImageFrameItem::kOtherEdgeColor)
          << p.x << "," << p.y;
    }
    // 4 pixels wide: rows 78..81 around the bottom edge line at 80.
    EXPECT_EQ(At(target, 50, 77), kFill);
    EXPECT_NE(At(target, 50, 78), kFill);
    EXPECT_NE(At(target, 50, 81), kFill);
    EXPECT_EQ(At(target, 50, 82), kFill);
  }
}

TEST(InsertImageFrameItemTest, CameraDocumentsAndForcedDrawingsHaveNoMarksOrHandles) {
  CInsertImageFrameItem frame;
  const RECT r{20, 20, 80, 80};
  frame.SetRect(&r);
  frame.SetHidden(FALSE);
  CImage forced;
  MakeTarget(&forced, 100, 100, kFill);
  // The last argument forces the drawing and leaves the marks out. Row 81 lies below the
  // rectangle, which ends at 80, but inside the 4 pixel band of a mark, so fill colour there
  // proves that no mark was drawn.
  ASSERT_TRUE(frame.Draw(&forced, 1.0f, nullptr, TRUE));
  EXPECT_EQ(At(forced, 50, 81), kFill);

  FakeLayoutServices services;
  services.dscFrame = TRUE;
  CImage target;
  MakeTarget(&target, 100, 100, kFill);
  ASSERT_TRUE(frame.Draw(&target, 1.0f, nullptr, FALSE));
  EXPECT_EQ(At(target, 50, 81), kFill);
  // Handle 0 lies at (16, 16): hit in an ordinary document only.
  EXPECT_EQ(frame.HitTest(POINT{16, 16}), 0);
  EXPECT_EQ(frame.HitTest(POINT{50, 50}), 1);
  // The flag is read at each hit test, so the same frame now answers 2 for handle 0, where the
  // camera document gave 0 for no hit. 1 is the inside of the frame.
  services.dscFrame = FALSE;
  EXPECT_EQ(frame.HitTest(POINT{16, 16}), 2);
}

TEST(InsertImageFrameItemTest, SelectFontTakesTheDrawingFaceFromTheLocalizationFile) {
  // The fake services must exist before SelectFont is called, since the face is looked up in the
  // localization file they name.
  FakeFoundationServices shell(fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini"));
  CInsertImageFrameItem frame;
  frame.SelectFont("\xE6\x98\x8E\xE6\x9C\x9D");  // "明朝"
  EXPECT_EQ(frame.GetFontName(), "\xE6\x98\x8E\xE6\x9C\x9D");
  EXPECT_EQ(frame.GetFontFace(), "IPAMincho");
  // A font name the file does not list is used as the face itself.
  frame.SelectFont("NoSuchFont");
  EXPECT_EQ(frame.GetFontFace(), "NoSuchFont");
}

// ---- the clipboard record --------------------------------------------------------------------

TEST(PictureItemSerializeTest, APhotoFrameTravelsWithCopiesOfItsFiles) {
  CInsertImageFrameItem frame;
  const std::string photo = WriteJpeg("clip.jpg", 640, 480);
  // LoadImageFile returns 0 on success, not TRUE.
  ASSERT_EQ(frame.LoadImageFile(photo), 0);
  frame.SetFrameNumber(7);
  frame.SetAspectRatio(3);
  frame.SetShowFlash(TRUE);
  frame.SetFontFace("IPAGothic");
  const RECT used{10, 20, 330, 260};
  frame.SetUsedRange(&used);
  CArchive store;
  ASSERT_TRUE(frame.Serialize(store));

  CInsertImageFrameItem pasted;
  CArchive load(store.GetBytes());
  ASSERT_TRUE(pasted.Serialize(load));
  // Reading must consume exactly what was written, or whatever follows in the same stream would be
  // read from the wrong place.
  EXPECT_EQ(load.BytesLeft(), 0u);
  EXPECT_EQ(pasted.GetImagePath(), photo);
  EXPECT_EQ(pasted.GetFrameNumber(), 7);
  EXPECT_EQ(pasted.GetAspectRatio(), 3);
  EXPECT_FALSE(pasted.GetShowFlash());  // display flags and font do not travel
  EXPECT_EQ(pasted.GetFontFace(), "");
  EXPECT_EQ(pasted.GetUsedRange(), used);
  EXPECT_EQ(pasted.GetImageSize(), (SIZE{640, 480}));
  EXPECT_EQ(pasted.GetImage()->GetWidth(), 640);
  // The paste makes a working file of its own with the same bytes as the photo, so the two frames
  // do not depend on one file.
  EXPECT_NE(pasted.GetWorkFilePath(), frame.GetWorkFilePath());
  EXPECT_EQ(FileBytes(pasted.GetWorkFilePath()), FileBytes(photo));
  EXPECT_EQ(At(*pasted.GetImage(), 5, 5), At(*frame.GetImage(), 5, 5));
}

// The record of a frame whose two clip lines name the given files.
std::string RecordNaming(const std::string& clipFile, const std::string& previewFile) {
  // The record is made by a real Serialize and then cut open, so everything except the two clip
  // lines stays genuine. EXPECT is used because the ASSERT macros return without a value and
  // cannot stand in a function that returns a string.
  CInsertImageFrameItem frame;
  EXPECT_EQ(frame.LoadImageFile(WriteJpeg("named.jpg", 200, 200)), 0);
  CArchive store;
  EXPECT_TRUE(frame.Serialize(store));
  std::string bytes = store.GetBytes();
  std::string folder;
  EXPECT_TRUE(GetTempClipFolder(&folder, FALSE));
  // Replace the two clip lines that follow the image path line.
  const std::string pathLine = frame.GetImagePath() + "\n";
  // at is the start of the first clip line, end1 and end2 are the line feeds ending the two. For
  // "P\nX\nY\nrest" they are 2, 3 and 5, and the tail is taken from 6.
  const std::size_t at = bytes.find(pathLine) + pathLine.size();
  const std::size_t end1 = bytes.find('\n', at);
  const std::size_t end2 = bytes.find('\n', end1 + 1);
  return bytes.substr(0, at) + clipFile + "\n" + previewFile + "\n" + bytes.substr(end2 + 1);
}

TEST(PictureItemSerializeTest, PicturePathsOutsideTheClipFolderFailThePaste) {
  CInsertImageFrameItem source;
  ASSERT_EQ(source.LoadImageFile(WriteJpeg("src.jpg", 200, 200)), 0);
  CArchive good;
  ASSERT_TRUE(source.Serialize(good));
  std::string folder;
  ASSERT_TRUE(GetTempClipFolder(&folder, FALSE));
  const std::string outside = WriteJpeg("outside.jpg", 200, 200);
  // The genuine clip files of the good record, to combine with bad ones.
  CArchive probe(good.GetBytes());
  // The reader takes in a good record first, so it owns a working file that the failing pastes
  // below could damage.
  CInsertImageFrameItem reader;
  ASSERT_TRUE(reader.Serialize(probe));
  const std::string clipBmp = folder + "zukfake.tmp";
  // The climbing case begins with the clip folder's own path, so comparing only the start of the
  // path would let it pass. The folder case names something that exists but is no file.
  const struct {
    const char* why;
    std::string clip, preview;
  } cases[] = {
      {"a file elsewhere", outside, outside},
      {"climbing out of the clip folder", folder + "..\\..\\outside.jpg", outside},
      {"a missing clip file", folder + "none.tmp", folder + "none2.tmp"},
      {"a folder", folder, folder},
  };
  const std::string before = reader.GetWorkFilePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CArchive bad(RecordNaming(c.clip, c.preview));
    EXPECT_FALSE(reader.Serialize(bad));
    EXPECT_EQ(reader.GetWorkFilePath(), before);
    // A failed paste must also leave the old working file on disk, not just the path to it.
    EXPECT_TRUE(FileExists(before));
  }
}

TEST(PictureItemSerializeTest, EveryCutRecordFailsAndLeavesTheItemAsItWas) {
  CBackgroundImageFrameItem source;
  ASSERT_EQ(source.LoadImageFile(picturetest::WriteBmp("cut.bmp", 200, 180)), 0);
  source.SetAspectFixed(TRUE);
  CArchive store;
  ASSERT_TRUE(source.Serialize(store));
  const std::string bytes = store.GetBytes();
  CBackgroundImageFrameItem item;
  // The loop ends before the full length, since the uncut record is the one that must succeed. One
  // item takes all the cuts, so anything a failed read left behind would show up in a later pass
  // or in the final read.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    CArchive load(bytes.substr(0, cut));
    ASSERT_FALSE(item.Serialize(load)) << cut;
    ASSERT_EQ(item.GetImagePath(), "") << cut;
    ASSERT_EQ(item.GetWorkFilePath(), "") << cut;
  }
  CArchive whole(bytes);
  ASSERT_TRUE(item.Serialize(whole));
  EXPECT_TRUE(item.IsAspectFixed());
  EXPECT_EQ(item.GetPlacement(), 0);
  EXPECT_TRUE(FileExists(item.GetWorkFilePath()));
}

TEST(PictureItemSerializeTest, AFrameWithoutPictureStoresNoFilesAndReadsBackItsSamples) {
  SamplePictures samples;
  CInsertImageFrameItem frame;
  CArchive store;
  ASSERT_TRUE(frame.Serialize(store));
  CInsertImageFrameItem pasted;
  // The target holds a picture beforehand, so the empty paths and the sample width of 452 show
  // that reading the record replaced it.
  pasted.LoadImageFile(WriteJpeg("before.jpg", 300, 300));
  CArchive load(store.GetBytes());
  ASSERT_TRUE(pasted.Serialize(load));
  EXPECT_EQ(pasted.GetImagePath(), "");
  EXPECT_EQ(pasted.GetWorkFilePath(), "");
  EXPECT_EQ(pasted.GetImage()->GetWidth(), 452);
}

TEST(PictureItemSerializeTest, APictureWhoseWorkingCopyIsGoneCannotBeCopied) {
  CInsertImageFrameItem frame;
  ASSERT_EQ(frame.LoadImageFile(WriteJpeg("gone.jpg", 200, 200)), 0);
  // The picture is still loaded in memory, but the record and the copy need the working file.
  // Serialize must notice this before writing its first byte, and CopyFrom reports it with null.
  ASSERT_TRUE(DeleteFileForce(frame.GetWorkFilePath()));
  CArchive store;
  EXPECT_FALSE(frame.Serialize(store));
  EXPECT_TRUE(store.GetBytes().empty());
  CInsertImageFrameItem copy;
  EXPECT_EQ(copy.CopyFrom(frame), nullptr);
}

}  // namespace
