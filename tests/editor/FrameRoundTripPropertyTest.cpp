// Every frame the editor writes, it opens again with what its format keeps: random pages built
// through the layout model (every paper and margin kind, both orientations, roll lengths, camera
// sets in both orientations and every print area, photo frames with and without pictures, used
// ranges, rotations, fixed aspects, photo-information texts, texts in every face the program
// offers with colours, shadows and characters that need escapes, lines of every width, invisible
// items) are saved in each format that can hold them, reopened and compared item by item.
//
// What a format does not keep by design is one row of kFormats (tests/editor/FramePageShot.h);
// Expected() applies it. A failing page prints its seed: FRAME_ROUND_TRIP_SEED=<seed> runs that
// page alone, and FRAME_ROUND_TRIP_PAGES=<n> tries n pages per format instead of the row's count
// (every save syncs its files to the disk, so a loaded machine is slow here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <iterator>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "foundation/FontCallbacks.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "tests/editor/FramePageShot.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

using namespace framepage;

// ---- random pages -----------------------------------------------------------------------------

// The margin kinds the editor offers for a paper that a single-frame script can also name.
std::vector<int> MarginsFor(int paper) {
  if (paper == 1) return {0, 1};
  if (paper == 2) return {1};
  if (paper >= 6 && paper <= 10) return {3, 4};
  if (paper == 22 || paper == 23) return {0, 6};
  if (paper == 4 || paper == 5) return {0, 1, 5};
  return {0, 1, 2};
}

struct PaperChoice {
  int paper, margin;
};
std::vector<PaperChoice> AllPapers() {
  std::vector<PaperChoice> all;
  for (int paper = 0; paper <= 24; ++paper) {
    if (paper == 11) continue;
    for (int margin : MarginsFor(paper)) all.push_back({paper, margin});
  }
  return all;
}

// Texts with double-byte characters (one with a trail byte that is a backslash), line breaks,
// percent signs, quotes and backslashes.
const char* const kTextPieces[] = {"表", "ソフト", "%", "%%", "\"", "%\"", "\\", "\\n", "\r\n", "abc", " ",
                                   "日本語", "100%", "①", "ｶﾅ", ";", ","};
// The faces the program offers for text items, as its font chooser lists them (the TrueType
// faces, by the names the platform gives them), that hold Japanese text.
std::vector<std::string> OfferedTextFaces() {
  std::vector<std::string> faces;
  HDC dc = GetDC(nullptr);
  LOGFONT all{};
  all.lfCharSet = DEFAULT_CHARSET;
  std::list<std::string> names;
  EnumFontFamiliesEx(dc, &all, CollectTrueTypeFontsProc, reinterpret_cast<LPARAM>(&names), 0);
  for (const std::string& name : names) {
    LOGFONT lf{};
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", name.c_str());
    BOOL found = FALSE;
    EnumFontFamiliesEx(dc, &lf, TrueTypeFontExistsProc, reinterpret_cast<LPARAM>(&found), 0);
    if (found) faces.push_back(name);
  }
  ReleaseDC(nullptr, dc);
  return faces;
}
const int kLineWidths[] = {1, 5, 10, 15, 20, 25, 30, 40};

class PageMaker {
 public:
  PageMaker(CZUFEditorDoc* doc, std::mt19937* random, const std::vector<std::string>* pictures,
            const std::vector<std::string>* faces)
      : m_doc(doc), m_layout(doc->GetLayoutManager()), m_random(*random), m_pictures(*pictures), m_faces(*faces) {}

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  // A rectangle inside the printable area, of at most the given share of it.
  RECT Inside(const RECT& p, int minSide, int maxPercent) {
    const int w = std::max<int>(minSide, (p.right - p.left) * maxPercent / 100);
    const int h = std::max<int>(minSide, (p.bottom - p.top) * maxPercent / 100);
    const int cw = Pick(minSide, std::min<int>(w, p.right - p.left));
    const int ch = Pick(minSide, std::min<int>(h, p.bottom - p.top));
    const int left = Pick(p.left, p.right - cw);
    const int top = Pick(p.top, p.bottom - ch);
    return RECT{left, top, left + cw, top + ch};
  }

  void Single(const PaperChoice& choice, int orientation) {
    int roll = 500;
    if (choice.paper >= 6 && choice.paper <= 10) roll = Chance(30) ? 500 : Pick(2200, 15840);
    ASSERT_TRUE(m_doc->SetPaper(choice.paper, orientation, choice.margin, static_cast<USHORT>(roll), FALSE));
    Texts();
    const RECT p = m_layout->GetPrintableRect();
    const int groups = Pick(0, 7);
    int number = 0;
    for (int g = 0; g < groups; ++g) {
      switch (Pick(0, 4)) {
        case 0:
        case 1: AddFrame(p, ++number, true); break;
        case 2: AddBackground(p); break;
        case 3: AddLine(p); break;
        default: AddText(p); break;
      }
    }
  }

  void Camera(int orientation, int printArea, bool framePicture) {
    ASSERT_TRUE(m_doc->NewDSCFrame(orientation));
    ASSERT_TRUE(m_doc->SetPrintAreaMode(printArea));
    Texts();
    const RECT p = m_layout->GetPrintableRect();
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(m_layout->GetItemAt(0));
    ASSERT_NE(frame, nullptr);
    if (framePicture) {
      ASSERT_EQ(frame->LoadImageFile(m_pictures[Pick(0, static_cast<int>(m_pictures.size()) - 1)]), 0);
      UsedRange(frame);
    }
    const int groups = Pick(0, 5);
    for (int g = 0; g < groups; ++g) {
      switch (Pick(0, 2)) {
        case 0: AddBackground(p); break;
        case 1: AddLine(p); break;
        default: AddText(p); break;
      }
    }
  }

 private:
  void Texts() {
    const std::string texts[] = {"", "表題", "a%\"b", "100% \\ ;c", "①ｶﾅ"};
    ASSERT_TRUE(m_doc->SetLayoutTitle(texts[Pick(0, 4)]));
    ASSERT_TRUE(m_doc->SetLayoutAuthor(texts[Pick(0, 4)]));
    ASSERT_TRUE(m_doc->SetLayoutComment(texts[Pick(0, 4)]));
  }

  int PictureCount() const {
    int n = 0;
    for (int i = 0; CLayoutItem* item = m_layout->GetItemAt(i); ++i) {
      if (dynamic_cast<CImageFrameItem*>(item) || (dynamic_cast<CStringItem*>(item) && !dynamic_cast<CMacroStringItem*>(item))) ++n;
    }
    return n;
  }

  void Add(CLayoutItem* item, bool visible) {
    item->SetVisible(visible ? TRUE : FALSE);
    item->SetHidden(FALSE);
    ASSERT_TRUE(m_layout->AddItem(0, item));
  }

  void UsedRange(CImageFrameItem* picture) {
    const SIZE size = picture->GetImageSize();
    if (Chance(50)) return;
    const int w = Pick(20, size.cx), h = Pick(20, size.cy);
    const int left = Pick(0, size.cx - w), top = Pick(0, size.cy - h);
    const RECT range{left, top, left + w, top + h};
    picture->SetUsedRange(&range);
  }

  void AddFrame(const RECT& p, int number, bool withTexts) {
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(number);
    RECT r = Inside(p, 200, 50);
    // Room below the frame for its texts.
    if (withTexts && r.bottom + 160 > p.bottom) OffsetRect(&r, 0, -std::min<LONG>(r.top - p.top, 160));
    frame->SetRect(&r);
    if (Chance(60)) {
      ASSERT_EQ(frame->LoadImageFile(m_pictures[Pick(0, static_cast<int>(m_pictures.size()) - 1)]), 0);
      UsedRange(frame.get());
    }
    frame->SetRotation(Pick(0, 3));
    frame->SetPlacement(Pick(0, 1));
    frame->SetPictureCode(4);
    if (Chance(40)) {
      frame->SetAspectRatio(Pick(0, 3));
      frame->ApplyAspectRatio();
    }
    const bool visible = Chance(85);
    CInsertImageFrameItem* raw = frame.get();
    Add(frame.release(), visible);
    if (!withTexts || !Chance(60)) return;

    const FaceKey& font = kPhotoInfoFonts[Pick(0, 4)];
    raw->SelectFont(Chance(50) ? font.key : font.face);
    raw->SetFontSize(Pick(0, 1));
    raw->SetFontColor(RGB(Pick(0, 255), Pick(0, 255), Pick(0, 255)));
    // Texts stand directly in front of their frame: file name, exposure, date from the back.
    const bool fileName = Chance(60), exposure = Chance(60), date = !fileName && !exposure ? true : Chance(60);
    LONG y = std::min<LONG>(raw->GetRect(FALSE).bottom + 1, p.bottom - 50);
    auto addInfo = [&](int kind) {
      auto text = std::make_unique<CMacroStringItem>();
      const LONG left = Pick(p.left, std::max<int>(p.left, p.right - 600));
      RECT tr{left, y, std::min<LONG>(left + Pick(100, 600), p.right), std::min<LONG>(y + Pick(20, 50), p.bottom)};
      if (tr.bottom <= tr.top) tr.top = tr.bottom - 1;
      y = std::min<LONG>(y + 50, p.bottom - 50);
      text->SetRect(&tr);
      text->SetKind(kind);
      text->SetLinkedFrame(raw);
      text->SetDirection(Pick(0, 3));
      CMacroStringItem* t = text.get();
      Add(text.release(), visible);
      if (kind == CMacroStringItem::kFileName) raw->SetFileNameItem(t);
      if (kind == CMacroStringItem::kExposure) raw->SetExposureItem(t);
      if (kind == CMacroStringItem::kDateTime) raw->SetDateItem(t);
    };
    if (fileName) {
      raw->SetFullPathFileName(Chance(50) ? TRUE : FALSE);
      addInfo(CMacroStringItem::kFileName);
    }
    if (exposure) {
      const int flags = Pick(1, 31);
      raw->SetShowExposureTime(flags & 1 ? TRUE : FALSE);
      raw->SetShowFNumber(flags & 2 ? TRUE : FALSE);
      raw->SetShowIsoSpeed(flags & 4 ? TRUE : FALSE);
      raw->SetShowCameraName(flags & 8 ? TRUE : FALSE);
      raw->SetShowFlash(flags & 16 ? TRUE : FALSE);
      addInfo(CMacroStringItem::kExposure);
    }
    if (date) addInfo(CMacroStringItem::kDateTime);
  }

  void AddBackground(const RECT& p) {
    if (PictureCount() >= 18) return;
    auto background = std::make_unique<CBackgroundImageFrameItem>();
    const RECT r = Inside(p, 100, 60);
    background->SetRect(&r);
    ASSERT_EQ(background->LoadImageFile(m_pictures[Pick(0, static_cast<int>(m_pictures.size()) - 1)]), 0);
    background->SetRotation(Pick(0, 3));
    background->SetPictureCode(4);
    background->SetPlacement(0);
    Add(background.release(), Chance(85));
  }

  void AddLine(const RECT& p) {
    auto line = std::make_unique<CLineItem>();
    const int width = Chance(80) ? kLineWidths[Pick(0, 7)] : Pick(1, 1280);
    const bool horizontal = Chance(50);
    const int room = horizontal ? p.bottom - p.top : p.right - p.left;
    if (width >= room) return;
    RECT r;
    if (horizontal) {
      const int y = Pick(p.top, p.bottom - width);
      const int left = Pick(p.left, p.right - 10);
      r = RECT{left, y, Pick(left + 1, p.right), y};
    } else {
      const int x = Pick(p.left, p.right - width);
      const int top = Pick(p.top, p.bottom - 10);
      r = RECT{x, top, x, Pick(top + 1, p.bottom)};
    }
    line->SetRect(&r);
    line->SetWidth(width);
    line->SetColor(RGB(Pick(0, 255), Pick(0, 255), Pick(0, 255)));
    Add(line.release(), Chance(85));
  }

  void AddText(const RECT& p) {
    if (PictureCount() >= 18) return;
    auto item = std::make_unique<CStringItem>();
    const RECT r = Inside(p, 160, 30);  // its picture needs 160 dots a side
    item->SetRect(&r);
    std::string text;
    const int pieces = Pick(1, 6);
    for (int i = 0; i < pieces; ++i) text += kTextPieces[Pick(0, static_cast<int>(std::size(kTextPieces)) - 1)];
    if (text == "\r\n" || text.find_first_not_of(" \r\n") == std::string::npos) text = "x" + text;
    item->SetText(text);
    LOGFONT lf;
    lf.lfHeight = -Pick(10, 200);
    lf.lfWeight = Chance(50) ? 700 : 400;
    lf.lfItalic = static_cast<BYTE>(Pick(0, 1));
    lf.lfCharSet = 128;
    lf.lfQuality = 2;
    const bool vertical = Chance(30);
    const std::string face = m_faces[Pick(0, static_cast<int>(m_faces.size()) - 1)];
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", (vertical ? "@" + face : face).c_str());
    ASSERT_TRUE(item->SetLogFont(&lf));
    item->SetVerticalWriting(vertical ? TRUE : FALSE);
    item->SetTextColor(RGB(Pick(0, 255), Pick(0, 255), Pick(0, 255)));
    item->SetShadowColor(RGB(Pick(0, 255), Pick(0, 255), Pick(0, 255)));
    item->SetBackColor(RGB(Pick(0, 255), Pick(0, 255), Pick(0, 255)));
    item->SetShadow(Chance(50) ? TRUE : FALSE);
    item->SetShadowOffset(POINT{Pick(-10, 10), Pick(-10, 10)});
    item->SetBackground(Chance(50) ? TRUE : FALSE);
    item->SetDirection(Pick(0, 3));
    Add(item.release(), Chance(85));
  }

  CZUFEditorDoc* m_doc;
  CLayoutManager* m_layout;
  std::mt19937& m_random;
  const std::vector<std::string>& m_pictures;
  const std::vector<std::string>& m_faces;
};

class FrameRoundTrip : public PictureDocumentFixture {
 protected:
  void SetUp() override {
    m_pictures = {WriteGradientJpeg("p1.jpg", 240, 180), WriteGradientJpeg("p2.jpg", 180, 240),
                  WriteGradientJpeg("p3.jpg", 300, 160)};
    m_faces = OfferedTextFaces();
    ASSERT_FALSE(m_faces.empty()) << "no TrueType face for Japanese texts";
  }

  // One page built from the seed, saved in the format and opened again; false after a failure.
  void RoundTrip(const FormatRules& format, std::uint32_t seed, bool camera) {
    SCOPED_TRACE(std::string(format.name) + ", seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Layout()->Clear();
    Doc()->SetDSCFrame(FALSE);
    PageMaker maker(Doc(), &random, &m_pictures, &m_faces);
    bool framePicture = false;
    if (camera) {
      const int orientation = maker.Pick(0, 1);
      // Printing a camera set needs one of the eight print areas; a file keeps none.
      const int area = format.kind == Kind::kHandOff ? maker.Pick(2, 9) : maker.Pick(0, 9);
      framePicture = maker.Chance(50);
      maker.Camera(orientation, area, framePicture);
    } else {
      static const std::vector<PaperChoice> papers = AllPapers();
      maker.Single(papers[seed % papers.size()], maker.Pick(0, 1));
    }
    if (HasFatalFailure()) return;
    const PageShot saved = Shoot(Doc());

    const std::string path = TestPath(camera ? format.cameraFile : format.file);
    ForgetBoxes();
    if (format.kind == Kind::kHandOff) {
      ASSERT_EQ(Doc()->SaveSingleFrameFile(path, TRUE), 0) << testing::PrintToString(BoxIds());
    } else {
      ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds()) << "\n"
                                                << testing::PrintToString(Describe(saved));
    }
    // The page as it was written: printing renders it in the print area's rectangle.
    const RECT printable = Layout()->GetPrintableRect();
    Layout()->Clear();
    ForgetBoxes();
    ASSERT_TRUE(Doc()->OnOpenDocument(path)) << testing::PrintToString(BoxIds());
    for (int id : BoxIds()) {
      if (!(format.adjustsOnOpen && id == 169)) ADD_FAILURE() << "message " << id << " on opening";
    }
    RECT expectedArea = printable;
    if (camera && format.kind == Kind::kHandOff) expectedArea = Layout()->GetPrintableRect();
    PageShot reopened = Shoot(Doc());
    PageShot expected = Expected(saved, format, expectedArea, framePicture);
    // A picture the save made itself (of a text, of the decoration) has a size of its own.
    for (std::size_t i = 0; i < reopened.items.size() && i < expected.items.size(); ++i) {
      if (!expected.items[i].sizeKnown) reopened.items[i].sizeKnown = false;
    }
    if (camera && format.kind == Kind::kHandOff) {
      // The print area's paper and margin kind make the page.
      expected.paper = reopened.paper;
      expected.margin = reopened.margin;
      expected.roll = reopened.roll;
    }
    EXPECT_EQ(Describe(reopened), Describe(expected));
  }

  // The row's number of pages from a fixed seed; one page alone when the seed is given.
  void RunFormat(const FormatRules& format) {
    const char* only = std::getenv("FRAME_ROUND_TRIP_SEED");
    const std::uint32_t first = 0x60u << 16;
    const char* more = std::getenv("FRAME_ROUND_TRIP_PAGES");
    const int pages = only ? 1 : more ? std::atoi(more) : format.pages;
    for (int i = 0; i < pages; ++i) {
      const std::uint32_t seed = only ? static_cast<std::uint32_t>(std::strtoul(only, nullptr, 0)) : first + i;
      const bool camera = format.camera && (!format.single || seed % 4 == 0);
      RoundTrip(format, seed, camera);
      if (HasFailure()) return;  // the first failing page says enough
    }
  }

  std::vector<std::string> m_pictures;
  std::vector<std::string> m_faces;
};

}  // namespace

TEST_F(FrameRoundTrip, DocumentScript) { RunFormat(kFormats[0]); }
TEST_F(FrameRoundTrip, SingleFrame) { RunFormat(kFormats[1]); }
TEST_F(FrameRoundTrip, PackagedFrame) { RunFormat(kFormats[2]); }
TEST_F(FrameRoundTrip, CameraFrameSet) { RunFormat(kFormats[3]); }
TEST_F(FrameRoundTrip, PrintHandOff) { RunFormat(kFormats[4]); }
