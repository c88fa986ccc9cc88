// Every frame the editor writes, it opens again with what its format keeps: random pages built
// through the layout model (every paper and margin kind, both orientations, roll lengths, camera
// sets in both orientations and every print area, photo frames with and without pictures, used
// ranges, rotations, fixed aspects, photo-information texts, texts in every face the program
// offers with colours, shadows and characters that need escapes, lines of every width, invisible
// items) are saved in each format that can hold them, reopened and compared item by item.
//
// What a format does not keep by design is one row of kFormats below; Expected() applies it. A
// failing page prints its seed: FRAME_ROUND_TRIP_SEED=<seed> runs that page alone, and
// FRAME_ROUND_TRIP_PAGES=<n> tries n pages per format instead of the row's count (every save
// syncs its files to the disk, so a loaded machine is slow here).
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
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

// ---- what each format keeps ------------------------------------------------------------------

enum class Kind { kDocument, kSingleFrame, kPackage, kFrameSet, kHandOff };

struct FormatRules {
  Kind kind;
  const char* name;
  const char* file;           // the file every page of the format is saved as, over the last one
  const char* cameraFile;     // the same for camera pages, which take camera names
  bool single;                // holds single frames
  bool camera;                // holds camera sets
  bool keepsInvisible;        // invisible items (else they are not written)
  bool keepsFramePictures;    // the photo of an inserted-photo frame and its used range
  bool keepsTexts;            // text items as texts (else as pictures of themselves)
  bool keepsPhotoInfo;        // photo-information texts
  bool keepsAuthor;
  bool keepsItems;            // the camera page's items (else a frame and one composite picture)
  bool adjustsOnOpen;         // may say it adjusted the file (text 169) when it opens
  int pages;                  // how many pages are tried (the slower formats fewer)
};

// Across every format: the fixed aspect of a frame is no field of any file, a line's number is
// given anew in file order, a picture's file lives in the frame's companion folder, the
// print-area mode is a setting of the session, a shadow without offset is no shadow.
const FormatRules kFormats[] = {
    // kind, name, file, camera file, single, camera, invisible, frame pictures, texts, photo info,
    // author, camera items, adjusts
    {Kind::kDocument, "document script", "往復%\"題.zuk", "カメラ%\"題.zuk", true, true, true, true, true, true,
     true, true, false, 120},
    {Kind::kSingleFrame, "single frame", "ROUNDTRP.usd", "", true, false, false, false, false, true, true, false,
     false, 120},
    {Kind::kPackage, "packaged frame", "ROUNDTRP.fdp", "ROUNDT_P.fdp", true, true, false, false, false, true, true,
     false, false, 60},
    {Kind::kFrameSet, "camera frame set", "", "ROUNDT_5.usm", false, true, false, false, false, false, true, false,
     false, 40},
    {Kind::kHandOff, "print hand-off", "zuftemp.usd", "zuftemp.usd", true, true, false, false, false, false, true,
     false, true, 120},
};

// ---- a page as the comparison sees it ---------------------------------------------------------

struct ItemShot {
  std::string kind;  // frame, background, line, text, info
  RECT rect{};
  bool visible = true;
  // pictures
  int frameNumber = 0, rotation = 0, placement = 0, pictureCode = 0, aspect = -1;
  bool picture = false;
  bool sizeKnown = true;  // a picture made by the save (a text's, a composite) has its own size
  SIZE imageSize{};
  RECT range{};
  // the frame's photo-information font and flags
  std::string fontName, fontFace;
  int fontSize = 0;
  COLORREF fontColor = 0;
  int flags = 0;
  // lines
  int width = 0;
  COLORREF color = 0;
  // photo-information texts
  int infoKind = -1, linkedFrame = 0, direction = 0;
  // texts
  std::string text, face;
  LONG height = 0, weight = 0;
  int italic = 0, charSet = 0;
  COLORREF textColor = 0, shadowColor = 0, backColor = 0;
  bool shadow = false, background = false, vertical = false;
  POINT shadowOffset{};
};

struct PageShot {
  bool camera = false;
  int paper = 0, margin = 0, orientation = 0, roll = 0;
  std::string title, author, comment;
  std::vector<ItemShot> items;  // front to back
};

std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Every property, in one line per item, so a difference shows where it is.
std::string Describe(const ItemShot& s) {
  std::ostringstream o;
  o << s.kind << " rect " << RectText(s.rect) << (s.visible ? "" : " invisible");
  if (s.kind == "frame" || s.kind == "background") {
    o << " number " << s.frameNumber << " rotation " << s.rotation << " placement " << s.placement << " code "
      << s.pictureCode << " aspect " << s.aspect;
    if (s.picture) {
      o << " picture";
      if (s.sizeKnown) o << " " << s.imageSize.cx << "x" << s.imageSize.cy;
      o << " range " << RectText(s.range);
    }
  }
  if (s.kind == "frame") {
    o << " font '" << s.fontName << "'/'" << s.fontFace << "' size " << s.fontSize << " colour " << s.fontColor
      << " flags " << s.flags;
  }
  if (s.kind == "line") o << " width " << s.width << " colour " << s.color;
  if (s.kind == "info") o << " kind " << s.infoKind << " of frame " << s.linkedFrame << " direction " << s.direction;
  if (s.kind == "text") {
    o << " '" << s.text << "' face '" << s.face << "' height " << s.height << " weight " << s.weight << " italic "
      << s.italic << " charset " << s.charSet << " colours " << s.textColor << "/" << s.shadowColor << "/"
      << s.backColor << (s.shadow ? " shadow " : " no shadow ") << s.shadowOffset.x << "," << s.shadowOffset.y
      << (s.background ? " background" : "") << (s.vertical ? " vertical" : "") << " direction " << s.direction;
  }
  return o.str();
}

std::vector<std::string> Describe(const PageShot& p) {
  std::vector<std::string> lines;
  lines.push_back(std::string(p.camera ? "camera" : "single") + " paper " + std::to_string(p.paper) + " margin " +
                  std::to_string(p.margin) + " orientation " + std::to_string(p.orientation) + " roll " +
                  std::to_string(p.roll));
  lines.push_back("title '" + p.title + "' author '" + p.author + "' comment '" + p.comment + "'");
  for (const ItemShot& s : p.items) lines.push_back(Describe(s));
  return lines;
}

int FlagsOf(const CInsertImageFrameItem& f) {
  return (f.GetShowExposureTime() ? 1 : 0) | (f.GetShowFNumber() ? 2 : 0) | (f.GetShowIsoSpeed() ? 4 : 0) |
         (f.GetShowCameraName() ? 8 : 0) | (f.GetShowFlash() ? 16 : 0) | (f.GetFullPathFileName() ? 32 : 0);
}

PageShot Shoot(CZUFEditorDoc* doc) {
  CLayoutManager* layout = doc->GetLayoutManager();
  PageShot p;
  p.camera = doc->IsDSCFrame() != FALSE;
  p.paper = layout->m_nPaperSize;
  p.margin = layout->m_nPaperMargin;
  p.orientation = layout->GetOrientation();
  p.roll = layout->m_nRollPaperLength;
  p.title = doc->GetLayoutTitle();
  p.author = doc->GetLayoutAuthor();
  p.comment = doc->GetLayoutComment();
  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    ItemShot s;
    s.rect = item->GetRect(FALSE);
    s.visible = item->IsVisible() != FALSE;
    if (auto* picture = dynamic_cast<CImageFrameItem*>(item)) {
      auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
      s.kind = frame ? "frame" : "background";
      s.rotation = picture->GetRotation();
      s.placement = picture->GetPlacement();
      s.pictureCode = picture->GetPictureCode();
      s.picture = !picture->GetImagePath().empty();
      if (s.picture) {
        s.imageSize = picture->GetImageSize();
        s.range = picture->GetUsedRange();
      }
      if (frame) {
        s.frameNumber = frame->GetFrameNumber();
        s.aspect = frame->GetAspectRatio();
        s.fontName = frame->GetFontName();
        s.fontFace = frame->GetFontFace();
        s.fontSize = frame->GetFontSize();
        s.fontColor = frame->GetFontColor();
        s.flags = FlagsOf(*frame);
      }
    } else if (auto* line = dynamic_cast<CLineItem*>(item)) {
      s.kind = "line";
      s.width = line->GetWidth(FALSE);
      s.color = line->GetColor();
    } else if (auto* info = dynamic_cast<CMacroStringItem*>(item)) {
      s.kind = "info";
      s.infoKind = info->GetKind();
      s.linkedFrame = info->GetLinkedFrame() ? info->GetLinkedFrame()->GetFrameNumber() : -1;
      s.direction = info->GetDirection();
    } else if (auto* text = dynamic_cast<CStringItem*>(item)) {
      s.kind = "text";
      LOGFONT lf;
      text->GetLogFont(&lf);
      s.text = text->GetText();
      s.face = lf.lfFaceName;
      s.height = lf.lfHeight;
      s.weight = lf.lfWeight;
      s.italic = lf.lfItalic;
      s.charSet = lf.lfCharSet;
      s.textColor = text->GetTextColor();
      s.shadowColor = text->GetShadowColor();
      s.backColor = text->GetBackColor();
      s.shadow = text->HasShadow() != FALSE;
      s.shadowOffset = text->GetShadowOffset();
      s.background = text->HasBackground() != FALSE;
      s.vertical = text->IsVerticalWriting() != FALSE;
      s.direction = text->GetDirection();
    } else {
      s.kind = "unknown";
    }
    p.items.push_back(s);
  }
  return p;
}

// The keys of the localization file's face list the program offers for photo-information texts,
// with their faces: a frame may hold either as its font name, and files carry the key.
struct FaceKey {
  const char* key;
  const char* face;
};
const FaceKey kPhotoInfoFonts[] = {{"Courier", "IPAGothic"},
                                   {"Gothic", "IPAPGothic"},
                                   {"Mincho", "IPAPMincho"},
                                   {"Helvetica", "IPAPGothic"},
                                   {"Roman", "IPAMincho"}};
std::string KeyOfName(const std::string& name) {
  for (const FaceKey& f : kPhotoInfoFonts) {
    if (name == f.key) return name;
  }
  for (const FaceKey& f : kPhotoInfoFonts) {
    if (name == f.face) return f.key;
  }
  return name;
}
std::string FaceOfKey(const std::string& key) {
  for (const FaceKey& f : kPhotoInfoFonts) {
    if (key == f.key) return f.face;
  }
  return key;
}

// The page a format gives back for the page saved.
PageShot Expected(const PageShot& saved, const FormatRules& format, const RECT& printable, bool frameHadPicture) {
  PageShot p = saved;
  if (!format.keepsAuthor) p.author.clear();
  std::vector<ItemShot> items;
  if (saved.camera && !format.keepsItems) {
    // A camera page: the decoration drawn into one picture in front, the frame behind it.
    bool decoration = false;
    const ItemShot* frame = nullptr;
    for (const ItemShot& s : saved.items) {
      if (s.kind == "frame") frame = &s;
      else if (s.visible && s.kind != "info") decoration = true;
    }
    if (format.kind == Kind::kHandOff) p.camera = false;  // the print area's single frame
    if (decoration) {
      ItemShot composite;
      composite.kind = "background";
      composite.rect = printable;
      composite.pictureCode = 4;
      composite.picture = true;
      composite.sizeKnown = format.kind != Kind::kHandOff;
      composite.imageSize = saved.orientation == 1 ? SIZE{1024, 704} : SIZE{704, 1024};
      items.push_back(composite);
    }
    if (frame && format.kind == Kind::kHandOff) {
      if (frameHadPicture) {
        ItemShot photo;
        photo.kind = "background";
        photo.rect = printable;
        photo.rotation = frame->rotation;
        photo.pictureCode = 4;
        photo.picture = true;
        photo.sizeKnown = false;
        items.push_back(photo);
      }
    } else if (frame) {
      ItemShot f = *frame;
      f.picture = false;
      f.range = RECT{};
      f.imageSize = SIZE{};
      f.aspect = -1;
      items.push_back(f);
    }
    p.items = items;
    return p;
  }

  // Frame numbers close their gaps over the visible frames when any frame is invisible.
  std::vector<int> visibleNumbers;
  bool anyInvisibleFrame = false;
  for (const ItemShot& s : saved.items) {
    if (s.kind != "frame") continue;
    if (s.visible) visibleNumbers.push_back(s.frameNumber);
    else anyInvisibleFrame = true;
  }
  std::sort(visibleNumbers.begin(), visibleNumbers.end());
  auto renumbered = [&](int n) {
    if (format.keepsInvisible || !anyInvisibleFrame) return n;
    return static_cast<int>(std::lower_bound(visibleNumbers.begin(), visibleNumbers.end(), n) -
                            visibleNumbers.begin()) +
           1;
  };
  for (ItemShot s : saved.items) {
    if (!format.keepsInvisible && !s.visible) continue;
    if (s.kind == "frame") {
      s.aspect = -1;
      s.fontName = KeyOfName(s.fontName);
      s.fontFace = s.fontName.empty() ? s.fontFace : FaceOfKey(s.fontName);
      if (format.kind == Kind::kHandOff) {
        if (!s.picture) continue;
        // Printed, a frame's photo is a picture of its own.
        ItemShot photo;
        photo.kind = "background";
        photo.rect = s.rect;
        photo.rotation = s.rotation;
        photo.pictureCode = 4;
        photo.picture = true;
        photo.sizeKnown = false;
        s = photo;
      } else {
        s.frameNumber = renumbered(s.frameNumber);
        if (!format.keepsFramePictures) {
          s.picture = false;
          s.range = RECT{};
          s.imageSize = SIZE{};
        }
      }
    } else if (s.kind == "info") {
      if (!format.keepsPhotoInfo) continue;
      s.linkedFrame = renumbered(s.linkedFrame);
    } else if (s.kind == "text") {
      if (!s.shadow || (s.shadowOffset.x == 0 && s.shadowOffset.y == 0)) {
        s.shadow = false;
        s.shadowOffset = POINT{0, 0};
      }
      if (!format.keepsTexts) {
        ItemShot picture;
        picture.kind = "background";
        picture.rect = s.rect;
        picture.visible = true;
        picture.pictureCode = 4;
        picture.picture = true;
        picture.sizeKnown = false;
        s = picture;
      }
    } else if (s.kind == "background") {
      if (format.kind == Kind::kHandOff) s.sizeKnown = false;
    }
    if (!format.keepsInvisible) s.visible = true;
    items.push_back(s);
  }
  p.items = items;
  // The frame's font of a hand-off and the used range of a picture of its own are not compared.
  for (ItemShot& s : p.items) {
    if (!s.sizeKnown) s.range = RECT{};
  }
  return p;
}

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
