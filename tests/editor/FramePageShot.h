#pragma once
// A page as the frame round-trip checks see it (every property of every item, one line per item
// when described) and what each frame format keeps of it: the page a format gives back for the
// page saved. Shared by the round-trip property test and the page-script fuzz target.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"

namespace framepage {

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
  std::string path;  // the picture's file, when the shot was asked for it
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

inline std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Every property, in one line per item, so a difference shows where it is.
inline std::string Describe(const ItemShot& s) {
  std::ostringstream o;
  o << s.kind << " rect " << RectText(s.rect) << (s.visible ? "" : " invisible");
  if (s.kind == "frame" || s.kind == "background") {
    o << " number " << s.frameNumber << " rotation " << s.rotation << " placement " << s.placement << " code "
      << s.pictureCode << " aspect " << s.aspect;
    if (s.picture) {
      o << " picture";
      // A picture the save made (of a text, of the decoration) has a size and a file of its own.
      if (s.sizeKnown) {
        if (!s.path.empty()) o << " '" << s.path << "'";
        o << " " << s.imageSize.cx << "x" << s.imageSize.cy;
      }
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

inline std::vector<std::string> Describe(const PageShot& p) {
  std::vector<std::string> lines;
  lines.push_back(std::string(p.camera ? "camera" : "single") + " paper " + std::to_string(p.paper) + " margin " +
                  std::to_string(p.margin) + " orientation " + std::to_string(p.orientation) + " roll " +
                  std::to_string(p.roll));
  lines.push_back("title '" + p.title + "' author '" + p.author + "' comment '" + p.comment + "'");
  for (const ItemShot& s : p.items) lines.push_back(Describe(s));
  return lines;
}

inline int FlagsOf(const CInsertImageFrameItem& f) {
  return (f.GetShowExposureTime() ? 1 : 0) | (f.GetShowFNumber() ? 2 : 0) | (f.GetShowIsoSpeed() ? 4 : 0) |
         (f.GetShowCameraName() ? 8 : 0) | (f.GetShowFlash() ? 16 : 0) | (f.GetFullPathFileName() ? 32 : 0);
}

// withPaths: the pictures' files too (a page built in a test names them where the test made them).
inline PageShot Shoot(CZUFEditorDoc* doc, bool withPaths = false) {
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
        if (withPaths) s.path = picture->GetImagePath();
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
inline std::string KeyOfName(const std::string& name) {
  for (const FaceKey& f : kPhotoInfoFonts) {
    if (name == f.key) return name;
  }
  for (const FaceKey& f : kPhotoInfoFonts) {
    if (name == f.face) return f.key;
  }
  return name;
}
inline std::string FaceOfKey(const std::string& key) {
  for (const FaceKey& f : kPhotoInfoFonts) {
    if (key == f.key) return f.face;
  }
  return key;
}

// The page a format gives back for the page saved.
inline PageShot Expected(const PageShot& saved, const FormatRules& format, const RECT& printable, bool frameHadPicture) {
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
      f.path.clear();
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
          s.path.clear();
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

}  // namespace framepage
