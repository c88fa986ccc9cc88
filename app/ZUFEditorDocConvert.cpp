// The document script and the layout: every item is written, visible or not, plain texts with
// their font and colours, the used range of photos and a camera page with its one frame, so a
// document reopens as it was saved.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "Script/LocalizeScript.h"
#include "Script/ZUFScript.h"
#include "app/ExportedPictureList.h"
#include "app/HeapEntryBlock.h"
#include "app/ScriptConversionSteps.h"
#include "app/ScriptCoordinates.h"
#include "app/ScriptEntryValues.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Check.h"
#include "foundation/Folders.h"
#include "foundation/FontCallbacks.h"
#include "foundation/MemoryBlock.h"
#include "foundation/MessageFormat.h"
#include "foundation/Paths.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"

namespace {

using namespace scriptconversion;
using scriptentry::ColorOf;
using scriptentry::PictureName;
using scriptentry::SplitColor;

constexpr int kFontSubstitutedText = 208;
constexpr int kCameraFrameNameText = 54;
// Written for the photo frame of a camera page whatever its real rotation, and put back at reading
// when an entry holds another value, which then counts as an adjustment.
constexpr int kCameraRotation = 1;
// Upper limit for a text's size at reading; a larger one is cut down to it and reported as an
// adjustment.
constexpr int kMaxFontPoints = 999;
constexpr int kBoldWeight = 700;

// a * b / c rounded half away from zero, as the screen's point sizes are computed.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is formed in 64 bits, so two large int arguments cannot overflow before the
  // division.
  const std::int64_t p = std::int64_t{a} * b;
  const bool negative = (p < 0) != (c < 0);
  // Works on magnitudes and puts the sign back afterwards, so halves move away from zero on both
  // sides: -14 * 72 / 96 is -10.5, computed as (1008 + 48) / 96 = 11, and returned as -11.
  const std::int64_t q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
  return static_cast<int>(negative ? -q : q);
}

std::string CaptionText(int textId) {
  std::string text;
  CLocalizeScript localize;
  if (!localize.GetCaption(textId, &text)) text.clear();
  return text;
}

// Reads at most the field's own length, so a field filled to its last byte without a terminator
// still gives a correct string.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A face into a font record; FALSE when it does not fit.
BOOL SetFace(LOGFONT* lf, const std::string& face) {
  // The comparison is >= because one byte must stay for the terminating zero. A face that is too
  // long leaves the record as it was, which the vertical lookup in AddDocumentString relies on to
  // keep the horizontal face.
  if (face.size() >= sizeof lf->lfFaceName) return FALSE;
  std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
  std::memcpy(lf->lfFaceName, face.data(), face.size());
  return TRUE;
}

using EntryBlock = HeapEntryBlock<ZUFScriptEntry>;

// The screen's context for the font lookups, released on every way out.
class ScreenDC {
 public:
  ScreenDC() : m_dc(GetDC(nullptr)) {}
  ~ScreenDC() {
    if (m_dc) ReleaseDC(nullptr, m_dc);
  }
  // A copy would release the same context a second time, so the object cannot be copied.
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC Get() const { return m_dc; }

 private:
  HDC m_dc;
};

// The callback receives the address of found through its LPARAM. When no font matches the face and
// character set in lf, it is not called and the answer stays FALSE.
BOOL FontFound(HDC dc, const LOGFONT& lf, FONTENUMPROC proc) {
  BOOL found = FALSE;
  EnumFontFamiliesEx(dc, &lf, proc, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// Lets a background entry go through the single-frame adder. The used range and the visibility are
// not carried over; AddDocumentPicture sets the visibility on the item afterwards.
UDLPictureRecord AsSingleFrame(const ZUFPictureRecord& p) {
  UDLPictureRecord out{};
  static_assert(sizeof out.file == sizeof p.file, "both records hold the same paths");
  std::memcpy(out.file, p.file, sizeof out.file);
  out.frameNumber = p.frameNumber;
  out.left = p.left;
  out.top = p.top;
  out.right = p.right;
  out.bottom = p.bottom;
  out.rotation = p.rotation;
  out.placement = p.placement;
  out.pictureCode = p.pictureCode;
  return out;
}

// Filled by position, so the order of the fields in UDLLineRecord matters: a reordered record
// would still compile and mix up coordinates and colours.
UDLLineRecord AsSingleFrame(const ZUFLineRecord& l) {
  return UDLLineRecord{l.left, l.top, l.right, l.bottom, l.width, l.red, l.green, l.blue};
}

// The copy lengths come from the destination, so each text field of the document record must be at
// least as long as its counterpart. The visibility is left out and applied by AddDocumentText.
UDLStringsRecord AsSingleFrame(const ZUFStringsRecord& s) {
  UDLStringsRecord out{};
  std::memcpy(out.file, s.file, sizeof out.file);
  out.frameNumber = s.frameNumber;
  std::memcpy(out.macroText, s.macroText, sizeof out.macroText);
  out.left = s.left;
  out.top = s.top;
  out.right = s.right;
  out.bottom = s.bottom;
  out.direction = s.direction;
  std::memcpy(out.fontName, s.fontName, sizeof out.fontName);
  out.fontSize = s.fontSize;
  out.red = s.red;
  out.green = s.green;
  out.blue = s.blue;
  return out;
}

// The printable rectangle in script coordinates, as a camera frame entry gives it.
RECT ScriptPrintable(const RECT& p, int direction) {
  // Landscape exchanges the axes: {10, 20, 110, 220} becomes {20, 10, 220, 110}. The comparison
  // and the repair of camera frame entries both use this form, while items are placed with the
  // unswapped rectangle.
  if (direction != kLandscape) return p;
  return RECT{p.top, p.left, p.bottom, p.right};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The item an entry just added (the layout had before items) takes the entry's visibility.
void SetAddedVisible(CLayoutManager* layout, int before, bool visible) {
  // The count must have been taken before the add. If nothing was added, item 0 is an older item
  // whose visibility must not change; if one was, it is expected at the front, index 0.
  if (layout->CountItems(-1, -1, nullptr) == before + 1) {
    layout->GetItemAt(0)->SetVisible(visible ? TRUE : FALSE);
  }
}

}  // namespace

// ---- writing ------------------------------------------------------------------------------

BOOL CZUFEditorDoc::FillDocumentScript(CZUFScript* script, const std::string& path,
                                       const ExportedPictureList* list) {
  return WritingResult(this, script, [&](CLayoutManager* layout) {
    const WrittenFolders at = StartWriting(this, script, path);
    script->SetDSC(IsDSCFrame());
    const int n = layout->CountItems(-1, -1, nullptr);
    EntryBlock entries(n);
    FillScriptHeader(script, this, *layout, layout->m_nPaperSize, layout->m_nPaperMargin);

    const int direction = layout->GetOrientation();
    const LONG h = ScriptTurnHeight(layout->GetPaperDimensions(), layout->GetMargins());
    const int listSize = list ? list->GetSize() : 0;
    const BOOL camera = IsDSCFrame();
    int k = 0;
    for (int j = 0; j < n; ++j) {
      // Entries run from the back of the page to the front: with three items, item 2 becomes entry
      // 0 and item 0 becomes entry 2. Reading inserts at index 0, so the last entry ends up in
      // front again and the order is kept.
      CLayoutItem* item = layout->GetItemAt(n - 1 - j);
      NullCheck(item, 0, __FILE__, __LINE__);
      ZUFScriptEntry& out = entries[j];
      const RECT rect = ItemToScriptRect(item->GetRect(FALSE), direction, h);
      const INT visible = item->IsVisible() ? 1 : 0;
      if (auto* picture = dynamic_cast<CImageFrameItem*>(item)) {
        auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
        ZUFPictureRecord& p = out.picture;
        out.type = kEntryPicture;
        if (!picture->GetImagePath().empty()) {
          const char* extension = frame ? ".jpg" : ".eff";
          const std::string name = PictureName(at.companion, k, extension);
          // The export lists its files front to back while this loop runs back to front, so the
          // list is taken from its end: with three files, k = 0 takes number 2 and k = 2 takes
          // number 0. A null list has size 0, so this check also stops the first picture before
          // the list is used.
          Require(k < listSize);
          fs::RequireWritten(name, [&] { return list->MoveTo(listSize - 1 - k, name) != FALSE; });
          // From here on the item itself names the file beside the document; the script gets the
          // same file as a path relative to the document's folder.
          picture->SetImagePath(name);
          PutField(p.file, kScriptPathBytes, RelativeTo(at.folder, name));
          ++k;
        }
        // Only a photo frame writes a number and a used range. The reader takes a nonzero number
        // as the sign that a picture entry is a frame and not a background.
        if (frame) {
          p.frameNumber = frame->GetFrameNumber();
          const RECT range = frame->GetUsedRange();
          p.rangeLeft = range.left;
          p.rangeTop = range.top;
          p.rangeRight = range.right;
          p.rangeBottom = range.bottom;
        }
        PutRect(&p, rect);
        if (camera && frame) {
          p.rotation = kCameraRotation;
        } else {
          p.rotation = WrittenTurn(direction, picture->GetRotation());
        }
        p.placement = picture->GetPlacement();
        p.pictureCode = picture->GetPictureCode();
        p.visible = visible;
      } else if (auto* line = dynamic_cast<CLineItem*>(item)) {
        ZUFLineRecord& l = out.line;
        out.type = kEntryLine;
        FillLineRecord(&l, *line, direction, h);
        l.visible = static_cast<BYTE>(visible);
      } else if (auto* info = dynamic_cast<CMacroStringItem*>(item)) {
        ZUFStringsRecord& s = out.strings;
        out.type = kEntryStrings;
        const CInsertImageFrameItem* linked = info->GetLinkedFrame();
        // The number ties the text to its frame. At reading the text is accepted only while the
        // frame with this number is the current one, so the texts of a frame have to follow it in
        // the script.
        s.frameNumber = linked ? linked->GetFrameNumber() : 0;
        PutField(s.macroText, kScriptMacroTextBytes, info->GetMacroCode());
        FillStringsLook(&s, *info, linked, direction, h);
        s.visible = static_cast<BYTE>(visible);
      } else if (auto* text = dynamic_cast<CStringItem*>(item)) {
        ZUFCharRecord& c = out.chars;
        out.type = kEntryChar;
        LOGFONT lf;
        Require(text->GetLogFont(&lf));
        std::string face = FieldText(lf.lfFaceName);
        // A leading '@' selects the vertical form of a face. It is dropped here because the
        // vertical flag already records it, and AddDocumentString puts it back when such a font is
        // installed: "@Gothic" is stored as "Gothic".
        if (!face.empty() && face[0] == '@') face.erase(0, 1);
        PutField(c.fontFace, kScriptFontNameBytes, face);
        // A text longer than the field fails the save rather than losing its end.
        PutField(c.text, kScriptCharTextBytes, text->GetText());
        PutRect(&c, rect);
        c.direction = WrittenTurn(direction, text->GetDirection());
        c.reserved = 3;
        SplitColor(text->GetTextColor(), &c.textRed, &c.textGreen, &c.textBlue);
        SplitColor(text->GetShadowColor(), &c.shadowRed, &c.shadowGreen, &c.shadowBlue);
        SplitColor(text->GetBackColor(), &c.backRed, &c.backGreen, &c.backBlue);
        c.transparent = text->HasBackground() ? 0 : 1;
        // There is no separate shadow flag in the entry: the reader turns the shadow on when
        // either offset is nonzero, so the offset is written only for a text that has one.
        if (text->HasShadow()) {
          const POINT offset = text->GetShadowOffset();
          c.shadowX = offset.x;
          c.shadowY = offset.y;
        }
        c.fontHeight = lf.lfHeight;
        // Bit 0 is bold and bit 1 italic, so a bold italic text gives 3. Only a weight of exactly
        // 700 counts as bold; any other weight reopens as 400.
        c.style = (lf.lfWeight == kBoldWeight ? 1 : 0) + (lf.lfItalic ? 2 : 0);
        c.vertical = text->IsVerticalWriting() ? 1 : 0;
        c.charSet = lf.lfCharSet;
        c.visible = static_cast<BYTE>(visible);
      } else {
        // An item of an unknown kind fails the save, since an entry left unfilled would lose it
        // without notice.
        Require(false);
      }
    }
    HandOverEntries(script, n, entries);
  });
}

// ---- reading ------------------------------------------------------------------------------

int CZUFEditorDoc::BuildLayoutFromDocument(CZUFScript* script) {
  return ReadingResult([&] {
    bool adjusted = false;
    CLayoutManager* layout = TakeScriptTexts(this, script, &adjusted);
    const BOOL camera = script->IsDSC();
    if (camera) {
      SetDSCFrame(TRUE);
      Require(layout->SetupDSCPaper(script->GetDirection(), FALSE));
    } else {
      SetDSCFrame(FALSE);
      SetPaper(script->GetPaperSize(), script->GetDirection(), script->GetMarginType(),
               script->GetRollPaperLength(), FALSE);
    }
    // Direction and printable rectangle are valid only after the paper has been set up above, and
    // every entry below is checked or placed against them.
    const int direction = layout->GetOrientation();
    const RECT printable = layout->GetPrintableRect();
    const RECT printableScript = ScriptPrintable(printable, direction);

    int lineNumber = 1;
    int frames = 0;
    int lines = 0;
    int pictures = 0;
    // The frame that following text entries belong to. Backgrounds, lines and plain texts end its
    // run, and null means that a text entry has no frame and is dropped.
    CInsertImageFrameItem* lastFrame = nullptr;
    bool fontSubstituted = false;
    // Set when a camera page has an item ahead of its frame in the script. The frame is put at the
    // back in any case, so the stacking then differs from the script and the user is told.
    bool early = false;
    const int count = script->GetEntryCount();
    for (int index = 0; index < count; ++index) {
      const ZUFScriptEntry* entry = script->GetEntry(static_cast<WORD>(index));
      NullCheck(entry, 0, __FILE__, __LINE__);
      const int before = layout->CountItems(-1, -1, nullptr);
      bool expectAdd = true;
      switch (entry->type) {
        case kEntryPicture: {
          ZUFPictureRecord picture = entry->picture;
          const bool isFrame = picture.frameNumber != 0;
          // A bottom of -1 means that the entry gives none. A camera frame then takes the whole
          // printable area; other pictures are left to SquareMissingBottom.
          if (picture.bottom == -1 && isFrame && camera) {
            picture.left = printableScript.left;
            picture.top = printableScript.top;
            picture.right = printableScript.right;
            picture.bottom = printableScript.bottom;
            adjusted = true;
          } else if (SquareMissingBottom(&picture, direction, printable)) {
            adjusted = true;
          }
          if (isFrame) {
            // A camera frame allows only placement 0, and an ordinary frame refuses only 2. A
            // background, in the branch below, again allows only 0.
            if ((camera && picture.placement != 0) || (!camera && picture.placement == 2)) {
              picture.placement = 0;
              adjusted = true;
            }
          } else if (picture.placement != 0) {
            picture.placement = 0;
            adjusted = true;
          }
          if (FixPictureCode(&picture)) adjusted = true;
          if (isFrame && camera) {
            if (picture.rotation != kCameraRotation) {
              picture.rotation = kCameraRotation;
              adjusted = true;
            }
            // The difference is only noted, because AddDocumentPicture ignores the entry's
            // rectangle for a camera frame and uses the printable area.
            if (!SameRect(RECT{picture.left, picture.top, picture.right, picture.bottom},
                          printableScript)) {
              adjusted = true;
            }
            // A camera page keeps its first frame. A later one is skipped, and expectAdd is
            // cleared because the unchanged item count is intended.
            if (frames > 0) {
              adjusted = true;
              expectAdd = false;
              lastFrame = nullptr;
              break;
            }
            // The frame of a camera page is shown even if its entry says hidden, and this change
            // is not reported.
            picture.visible = 1;
          }
          if (!isFrame && picture.rotation == kAutoRotation) adjusted = true;
          RequireAdded(AddDocumentPicture(picture));
          if (layout->CountItems(-1, -1, nullptr) == before + 1) {
            if (camera) {
              if (isFrame) {
                // AddDocumentPicture appends a camera frame, so its index is the old item count:
                // with two items before, the new frame is number 2. On other pages the new item is
                // at 0.
                auto* frame = dynamic_cast<CInsertImageFrameItem*>(layout->GetItemAt(before));
                // A photo that cannot be read is told by name, after the page is built.
                if (picture.file[0] != '\0' && frame && frame->GetImagePath().empty() &&
                    !WasUnreadable(FieldText(picture.file))) {
                  adjusted = true;
                }
                ++frames;
              } else if (frames == 0) {
                early = true;
              }
            } else {
              auto* frame = dynamic_cast<CInsertImageFrameItem*>(layout->GetItemAt(0));
              // The cast gives null for a background, so adding one ends the run of texts of the
              // frame before it.
              lastFrame = frame;
              if (frame && picture.file[0] != '\0' && frame->GetImagePath().empty() &&
                  !WasUnreadable(FieldText(picture.file))) {
                adjusted = true;
              }
            }
            // Plain texts count towards this same limit. Going over it fails the open instead of
            // leaving out the surplus items.
            Require(++pictures <= kMaxPictures);
          }
          break;
        }
        case kEntryLine:
          Require(AddDocumentLine(entry->line, lineNumber++));
          lastFrame = nullptr;
          if (layout->CountItems(-1, -1, nullptr) == before + 1) {
            Require(++lines <= kMaxLines);
            if (camera && frames == 0) early = true;
          }
          break;
        case kEntryStrings: {
          if (camera || !lastFrame) {
            adjusted = true;
            expectAdd = false;
            break;
          }
          // A wrong number also ends the run: after frame 2, a text for frame 3 is dropped, and so
          // is a text for frame 2 that follows it, until another frame is read.
          if (entry->strings.frameNumber != lastFrame->GetFrameNumber()) {
            adjusted = true;
            expectAdd = false;
            lastFrame = nullptr;
            break;
          }
          Require(AddDocumentText(entry->strings, lastFrame));
          lastFrame = FrameAfterText(layout, before, lastFrame);
          break;
        }
        case kEntryChar: {
          ZUFCharRecord chars = entry->chars;
          int dpi = 0;
          {
            ScreenDC screen;
            dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
          }
          // Character heights are negative, hence the minus signs. At 96 dpi a height of -1400 is
          // 1050 points, over the limit, and becomes -1332, which is 999 points. A positive height
          // never exceeds the limit, and without a resolution the check is skipped.
          if (dpi > 0 && -MulDiv(chars.fontHeight, 72, dpi) > kMaxFontPoints) {
            chars.fontHeight = -MulDiv(kMaxFontPoints, dpi, 72);
            adjusted = true;
          }
          Require(AddDocumentString(chars));
          if (layout->CountItems(-1, -1, nullptr) == before + 1) {
            Require(++pictures <= kMaxPictures);
            if (camera && frames == 0) early = true;
            auto* text = dynamic_cast<CStringItem*>(layout->GetItemAt(0));
            NullCheck(text, 0, __FILE__, __LINE__);
            LOGFONT lf;
            Require(text->GetLogFont(&lf));
            const std::string face = FieldText(lf.lfFaceName);
            const std::string wanted = FieldText(chars.fontFace);
            // A vertical text may have come back with or without the '@', so a missing vertical
            // form alone is not reported as a substituted font.
            const bool same = (chars.vertical == 1 && face == "@" + wanted) || face == wanted;
            if (!same) fontSubstituted = true;
          }
          lastFrame = nullptr;
          break;
        }
        default:
          expectAdd = false;
          lastFrame = nullptr;
          break;
      }
      // An adder can succeed without adding, as AddDocumentString does for an empty text. An
      // unchanged count where an item was expected therefore counts as an adjustment.
      if (expectAdd && layout->CountItems(-1, -1, nullptr) == before) adjusted = true;
    }

    if (camera) {
      // A camera page must have a frame, so one is supplied when the script brought none. The
      // order of the other items is then not reported.
      if (frames == 0) {
        Require(AddDefaultInsertFrame());
      } else if (early) {
        adjusted = true;
      }
    }
    ShowReadLayout(this, layout);
    const bool paperNote = !camera && IsPaperNotOffered(*layout);
    // The flags are collected over all entries, so each message appears at most once per document,
    // and only after the layout has been shown.
    if (adjusted) ShowMessage(kAdjustedText);
    if (fontSubstituted) ShowMessage(kFontSubstitutedText);
    if (paperNote) TellPaperNotOffered();
  });
}

// Returns 0 when the picture was added, 1 when a frame's rectangle is out of range or off the
// printable area and the layout stays as it was, and -1 without a layout.
int CZUFEditorDoc::AddDocumentPicture(const ZUFPictureRecord& entry) {
  CLayoutManager* layout = GetLayoutManager();
  if (!layout) return -1;
  if (entry.frameNumber == 0) {
    const int before = layout->CountItems(-1, -1, nullptr);
    const int added = AddSingleFramePicture(AsSingleFrame(entry));
    if (added == 0) SetAddedVisible(layout, before, entry.visible != 0);
    return added;
  }
  return AddingResult([&] {
    const int direction = layout->GetOrientation();
    const BOOL camera = IsDSCFrame();
    auto frame = std::make_unique<CInsertImageFrameItem>();
    RECT rect;
    if (camera) {
      frame->SetFrameNumber(1);
      frame->m_name = CaptionText(kCameraFrameNameText);
      rect = layout->GetPrintableRect();
    } else {
      const RECT read{entry.left, entry.top, entry.right, entry.bottom};
      if (!IsScriptRectInRange(read)) return 1;
      frame->SetFrameNumber(entry.frameNumber);
      frame->m_name = FormatLocalizedText(layout->GetFrameNameFormat(), {entry.frameNumber});
      rect = ItemRectOf(layout, read);
    }
    frame->SetRect(&rect);
    if (!IsPlacedInPrintable(frame->GetRect(FALSE), layout->GetPrintableRect())) return 1;
    const std::string file = FieldText(entry.file);
    // A photo that is gone or does not load leaves the frame without one; the caller tells. One
    // that read but found no room for its working copy is not the file's fault: the frame would
    // lose its photo at the next save, so the open ends.
    if (!file.empty() && FileExists(file) &&
        LoadItemPicture(frame.get(), file) == CImageFrameItem::kLoadNoWorkCopy)
      throw frame->GetWorkCopyFailure();
    TakePictureSettings(frame.get(), entry, direction);
    if (frame->GetImagePath().empty()) {
      // Without its photo the range has nothing to lie in.
      const RECT whole{0, 0, 0, 0};
      frame->SetUsedRange(&whole);
    } else {
      const RECT range{entry.rangeLeft, entry.rangeTop, entry.rangeRight, entry.rangeBottom};
      frame->SetUsedRange(&range);
      // The range is read back from the frame and both corners must lie in the image, edges
      // included: for a photo 4000 wide, x = 4000 passes and 4001 fails.
      const RECT used = frame->GetUsedRange();
      const SIZE full = frame->GetImageSize();
      auto inside = [&](LONG x, LONG y) { return x >= 0 && x <= full.cx && y >= 0 && y <= full.cy; };
      Require(inside(used.left, used.top) && inside(used.right, used.bottom));
    }
    frame->SetVisible(entry.visible ? TRUE : FALSE);
    // A camera frame goes behind everything already placed; any other frame goes to the front, as
    // the back-to-front order of the entries requires.
    const int position = camera ? layout->CountItems(-1, -1, nullptr) : 0;
    PlaceInLayout(layout, position, std::move(frame));
    return 0;
  });
}

BOOL CZUFEditorDoc::AddDocumentLine(const ZUFLineRecord& entry, int number) {
  CLayoutManager* layout = GetLayoutManager();
  if (!layout) return FALSE;
  const int before = layout->CountItems(-1, -1, nullptr);
  if (!AddSingleFrameLine(AsSingleFrame(entry), number)) return FALSE;
  SetAddedVisible(layout, before, entry.visible != 0);
  return TRUE;
}

BOOL CZUFEditorDoc::AddDocumentText(const ZUFStringsRecord& entry, CInsertImageFrameItem* frame) {
  CLayoutManager* layout = GetLayoutManager();
  if (!layout) return FALSE;
  const int before = layout->CountItems(-1, -1, nullptr);
  if (!AddSingleFrameText(AsSingleFrame(entry), frame)) return FALSE;
  SetAddedVisible(layout, before, entry.visible != 0);
  return TRUE;
}

// Every failure inside ends as FALSE, and the item joins the layout only in the last step, so a
// failed text leaves no half-built item there. Unlike a frame, a text off the printable area is a
// failure and not a skipped entry.
BOOL CZUFEditorDoc::AddDocumentString(const ZUFCharRecord& entry) {
  try {
    CLayoutManager* layout = GetLayoutManager();
    NullCheck(layout, 0, __FILE__, __LINE__);
    const int direction = layout->GetOrientation();
    const RECT read{entry.left, entry.top, entry.right, entry.bottom};
    Require(IsScriptRectInRange(read));
    auto item = std::make_unique<CStringItem>();
    const std::string text = FieldText(entry.text);
    item->m_name = text;
    const RECT rect = ItemRectOf(layout, read);
    item->SetRect(&rect);
    Require(IsPlacedInPrintable(item->GetRect(FALSE), layout->GetPrintableRect()));
    // An empty text counts as success but adds nothing. The caller notices this by the item count.
    if (text.empty()) return TRUE;
    item->SetText(text);

    LOGFONT lf{};
    lf.lfHeight = entry.fontHeight;
    lf.lfWeight = (entry.style & 1) ? kBoldWeight : 400;
    lf.lfItalic = (entry.style & 2) ? 1 : 0;
    lf.lfCharSet = entry.charSet;
    lf.lfQuality = 2;
    Require(SetFace(&lf, FieldText(entry.fontFace)));

    EnsureFontSystem();
    ScreenDC screen;
    HDC dc = screen.Get();
    // The face is replaced in steps: the wanted one, then that of the default GUI font, then the
    // first TrueType face listed. Height, weight, italic and character set stay those of the
    // entry, and if no face is listed the last one tried remains.
    if (!FontFound(dc, lf, TrueTypeFontExistsProc)) {
      LOGFONT gui;
      if (GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui) > 0) {
        Require(SetFace(&lf, FieldText(gui.lfFaceName)));
      }
      if (!FontFound(dc, lf, TrueTypeFontExistsProc)) {
        LOGFONT all{};
        all.lfCharSet = DEFAULT_CHARSET;
        std::list<std::string> names;
        EnumFontFamiliesEx(dc, &all, CollectTrueTypeFontsProc, reinterpret_cast<LPARAM>(&names), 0);
        if (!names.empty()) Require(SetFace(&lf, names.front()));
      }
    }
    // Tried after the substitution, so the '@' form belongs to the face really used. If that form
    // is too long or not installed, the plain face stays, and vertical writing is still switched
    // on below.
    if (entry.vertical == 1) {
      LOGFONT vertical = lf;
      if (SetFace(&vertical, "@" + FieldText(lf.lfFaceName)) &&
          FontFound(dc, vertical, FontExistsProc)) {
        lf = vertical;
      }
    }
    Require(item->SetLogFont(&lf));
    item->SetTextColor(ColorOf(entry.textRed, entry.textGreen, entry.textBlue));
    item->SetShadowColor(ColorOf(entry.shadowRed, entry.shadowGreen, entry.shadowBlue));
    item->SetShadow(entry.shadowX != 0 || entry.shadowY != 0 ? TRUE : FALSE);
    item->SetBackground(entry.transparent == 0 ? TRUE : FALSE);
    item->SetBackColor(ColorOf(entry.backRed, entry.backGreen, entry.backBlue));
    item->SetShadowOffset(POINT{entry.shadowX, entry.shadowY});
    item->SetDirection(entry.direction);
    // The stored direction is that of the script's own axes. A landscape layout needs a further
    // quarter turn, made after SetDirection so that the stored value does not replace it.
    if (direction == kLandscape) item->Rotate90(FALSE);
    item->SetVerticalWriting(entry.vertical == 1 ? TRUE : FALSE);
    item->SetVisible(entry.visible ? TRUE : FALSE);
    PlaceInLayout(layout, 0, std::move(item));
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
