// The single-frame script and the layout: reading a script's entries into items, and writing
// the items as the header and entries of a script. The printing program knows only pictures,
// horizontal and vertical lines and the photo-information texts of photo frames, so text items
// travel as pictures and a camera page as at most two pictures.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Script/UDLScript.h"
#include "app/DrawStringFontKey.h"
#include "app/ExportedPictureList.h"
#include "app/HeapEntryBlock.h"
#include "app/ScriptConversionSteps.h"
#include "app/ScriptCoordinates.h"
#include "app/ScriptEntryValues.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Check.h"
#include "foundation/Folders.h"
#include "foundation/MemoryBlock.h"
#include "foundation/MessageFormat.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"

namespace {

using namespace scriptconversion;
using scriptentry::ColorOf;
using scriptentry::PictureName;
using scriptentry::SplitColor;

// Turns script entries into layout items and layout items back into script entries, for a single
// frame and for a camera page. Reading takes the entries from back to front and places each new
// item at index 0, so the last entry ends up in front. The single-frame writer walks the layout
// from index 0 and fills its entry block from the end, which keeps the same order. The adding
// methods report failure by their result, while an entry skipped without failure shows only in an
// unchanged item count. Writers may renumber frames for a while, so the layout's frame numbers are
// shared state until they return.
constexpr int kMinLineWidth = 1;
// Both limits are inclusive: widths 1 and 1280 are drawn, 0 and 1281 are not.
constexpr int kMaxLineWidth = 1280;

// A plain, case-sensitive substring search, so "%f" and "%F" are different codes and a code is
// found anywhere in the text.
bool Has(const char* text, const char* code) { return std::strstr(text, code) != nullptr; }

using EntryBlock = HeapEntryBlock<UDLScriptEntry>;

// The frame numbers a script is written with. A frame that is not printed must not leave a gap,
// so while any frame is invisible the visible frames are numbered 1, 2, ... in the order of
// their numbers (frames sharing a number share the new one). Every frame gets its number and
// name back when the writer ends, however it ends.
class WrittenFrameNumbers {
 public:
  explicit WrittenFrameNumbers(CLayoutManager* layout) : m_layout(layout) {}
  // Runs on a normal return and when an exception unwinds the writer. If no gap was closed,
  // m_saved is empty and nothing is touched. The name is built again from the number, so only the
  // number has to be kept.
  ~WrittenFrameNumbers() {
    for (const auto& [frame, number] : m_saved) {
      frame->SetFrameNumber(number);
      frame->m_name = FormatLocalizedText(m_layout->GetFrameNameFormat(), {number});
    }
  }
  // A copy would carry the same saved numbers and give them back as soon as it ended, while the
  // writer still needs the new ones.
  WrittenFrameNumbers(const WrittenFrameNumbers&) = delete;
  WrittenFrameNumbers& operator=(const WrittenFrameNumbers&) = delete;

  // Must run before any frame number is read for an entry. Visible frames numbered 2, 5, 5 and 7
  // become 1, 2, 2 and 3. Invisible frames keep their numbers, as they get no entry of their own.
  void CloseGapsOfInvisibleFrames() {
    std::vector<CInsertImageFrameItem*> visible;
    bool anyInvisible = false;
    for (int i = 0; CLayoutItem* item = m_layout->GetItemAt(i); ++i) {
      auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
      if (!frame) continue;
      if (frame->IsVisible()) {
        visible.push_back(frame);
      } else {
        anyInvisible = true;
      }
    }
    // With every frame visible the numbers are written as they are, even if they have gaps of
    // their own.
    if (!anyInvisible) return;
    // All old numbers are saved before the first one is changed, so a failure halfway through the
    // renumbering can still be undone.
    for (int i = 0; CLayoutItem* item = m_layout->GetItemAt(i); ++i) {
      if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item)) {
        m_saved.emplace_back(frame, frame->GetFrameNumber());
      }
    }
    std::vector<int> numbers;
    for (CInsertImageFrameItem* frame : visible) numbers.push_back(frame->GetFrameNumber());
    // lower_bound below needs a sorted list, and removing the duplicates makes a position in it
    // the new number less one. From 2, 5, 5, 7 the list is 2, 5, 7, so 5 is at position 1 and
    // becomes 2.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (CInsertImageFrameItem* frame : visible) {
      const auto at = std::lower_bound(numbers.begin(), numbers.end(), frame->GetFrameNumber());
      const int renumbered = static_cast<int>(at - numbers.begin()) + 1;
      frame->SetFrameNumber(renumbered);
      frame->m_name = FormatLocalizedText(m_layout->GetFrameNameFormat(), {renumbered});
    }
  }

 private:
  CLayoutManager* m_layout;
  std::vector<std::pair<CInsertImageFrameItem*, int>> m_saved;
};

// A photo-information text whose frame has a photo to describe.
bool HasFramePhoto(const CMacroStringItem& text) {
  // A text without a linked frame counts as having no photo.
  const CInsertImageFrameItem* frame = text.GetLinkedFrame();
  return frame && !frame->GetImagePath().empty();
}

// The items a single-frame script holds: every visible one; for printing not the frames
// without a photo and not the texts that have no photo to describe.
bool IsWritten(CLayoutItem& item, BOOL forPrint) {
  // Visibility is tested first, so a hidden item is left out both of a saved script and of a
  // printed one. The writer asks this once to count and once to fill, and both answers must agree.
  if (!item.IsVisible()) return false;
  if (!forPrint) return true;
  if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(&item)) {
    return !frame->GetImagePath().empty();
  }
  if (auto* text = dynamic_cast<CMacroStringItem*>(&item)) return HasFramePhoto(*text);
  return true;
}

}  // namespace

// ---- reading ------------------------------------------------------------------------------

int CZUFEditorDoc::BuildLayoutFromSingleFrame(CUDLScript* script) {
  return ReadingResult([&] {
    // Starts from what was already left out and only ever turns true, so the user gets one message
    // however many entries were changed.
    bool adjusted = m_bPicturesLeftOut;
    CLayoutManager* layout = TakeScriptTexts(this, script, &adjusted);
    // The paper has to be set before the entries are read: the direction and printable area taken
    // next belong to it, and every position is checked against them.
    Require(SetPaper(script->GetPaperSize(), script->GetDirection(), script->GetMarginType(),
                     script->GetRollPaperLength(), FALSE));
    const int direction = layout->GetOrientation();
    const RECT printable = layout->GetPrintableRect();

    int lineNumber = 1;
    int lines = 0;
    int pictures = 0;
    CInsertImageFrameItem* lastFrame = nullptr;
    const int count = script->GetEntryCount();
    for (int index = 0; index < count; ++index) {
      const UDLScriptEntry* entry = script->GetEntry(static_cast<WORD>(index));
      NullCheck(entry, 0, __FILE__, __LINE__);
      // Compared with the count after the entry, this tells whether an item was really added,
      // since a skipped entry is not reported as a failure.
      const int before = layout->CountItems(-1, -1, nullptr);
      switch (entry->type) {
        case kEntryPicture: {
          // The corrections below are made on a copy, so the script's own record stays as it was
          // read.
          UDLPictureRecord picture = entry->picture;
          if (SquareMissingBottom(&picture, direction, printable)) adjusted = true;
          if (FixPictureCode(&picture)) adjusted = true;
          // A frame may not have placement 2, and a background may have no placement but 0. For
          // example, frame 3 with placement 2 and a background with placement 1 are both set to 0
          // and noted as adjusted.
          if ((picture.frameNumber != 0 && picture.placement == 2) ||
              (picture.frameNumber == 0 && picture.placement != 0)) {
            picture.placement = 0;
            adjusted = true;
          }
          // A background's automatic rotation is replaced by a fixed one when it is added, so the
          // page no longer matches the file exactly. A frame with the same value is not counted as
          // changed here.
          if (picture.frameNumber == 0 && picture.rotation == kAutoRotation) adjusted = true;
          RequireAdded(AddSingleFramePicture(picture));
          // New items go to index 0, so the item just added is found there. If nothing was added,
          // index 0 holds an older item, which is why the count is compared as well before the
          // frame is taken as the one texts may follow.
          auto* frame = dynamic_cast<CInsertImageFrameItem*>(layout->GetItemAt(0));
          if (layout->CountItems(-1, -1, nullptr) == before + 1 && frame) {
            lastFrame = frame;
            // A photo that cannot be read is told by name, after the page is built.
            if (picture.file[0] != '\0' && frame->GetImagePath().empty() &&
                !WasUnreadable(std::string(picture.file)))
              adjusted = true;
          } else {
            lastFrame = nullptr;
          }
          // Counts picture entries, including those that added no item; exactly kMaxPictures are
          // allowed.
          Require(++pictures <= kMaxPictures);
          break;
        }
        case kEntryLine:
          // The number goes up for each line entry, also for one dropped for its width, so the
          // lines that follow keep the number of their place in the file.
          Require(AddSingleFrameLine(entry->line, lineNumber++));
          // A line ends the run of texts of the frame before it: a text entry that comes after it
          // is dropped.
          lastFrame = nullptr;
          Require(++lines <= kMaxLines);
          break;
        case kEntryStrings: {
          // A text belongs only to the frame read just before it, with nothing but that frame's
          // texts between. A mismatch also clears lastFrame, so the following texts are dropped
          // until the next frame is read.
          if (!lastFrame || entry->strings.frameNumber != lastFrame->GetFrameNumber()) {
            adjusted = true;
            lastFrame = nullptr;
            break;
          }
          Require(AddSingleFrameText(entry->strings, lastFrame));
          lastFrame = FrameAfterText(layout, before, lastFrame);
          break;
        }
        default:
          // An entry of an unknown type fails the whole reading instead of being skipped.
          Require(false);
      }
      // Catches each entry skipped without an error, such as a background whose file is missing, a
      // line of undrawable width or a text of a kind the frame already has.
      if (layout->CountItems(-1, -1, nullptr) == before) adjusted = true;
    }

    ShowReadLayout(this, layout);
    if (adjusted) ShowMessage(kAdjustedText);
    if (IsPaperNotOffered(*layout)) TellPaperNotOffered();
  });
}

// Returns 0 when the entry is dealt with, which includes a background whose file does not exist
// and which adds nothing. It returns 1 for a rectangle out of range or outside the printable area,
// 2 for a picture that fails to load and 3 for one that is not available.
int CZUFEditorDoc::AddSingleFramePicture(const UDLPictureRecord& entry) {
  return AddingResult([&] {
    CLayoutManager* layout = GetLayoutManager();
    NullCheck(layout, 0, __FILE__, __LINE__);
    const int direction = layout->GetOrientation();
    const RECT printable = layout->GetPrintableRect();
    const RECT read{entry.left, entry.top, entry.right, entry.bottom};
    if (!IsScriptRectInRange(read)) return 1;
    const RECT rect = ItemRectOf(layout, read);
    const std::string file = entry.file;
    std::unique_ptr<CImageFrameItem> item;
    // Frame number 0 marks a background, which needs its picture file; any other number makes a
    // photo frame, which may stay empty.
    if (entry.frameNumber == 0) {
      if (!FileExists(file)) return 0;
      auto background = std::make_unique<CBackgroundImageFrameItem>();
      background->m_name = GetFileNamePart(file, TRUE);
      background->SetRect(&rect);
      // The check uses the rectangle as the item gives it back, not the one from the file, so it
      // tests what will be on the page.
      if (!IsPlacedInPrintable(background->GetRect(FALSE), printable)) return 1;
      const int loaded = LoadItemPicture(background.get(), file);
      if (loaded == CImageFrameItem::kLoadNotAvailable) return 3;
      // Without its working copy, or unread, the background would be lost at the next save.
      if (loaded == CImageFrameItem::kLoadNoWorkCopy) throw background->GetWorkCopyFailure();
      if (loaded == CImageFrameItem::kLoadUnreadable) throw PictureOpenFailure{loaded, file};
      if (loaded != CImageFrameItem::kLoadOk) return 2;
      background->SetPictureCode(entry.pictureCode);
      background->SetPlacement(entry.placement);
      // Automatic rotation can be resolved only after loading, because it compares the picture's
      // width and height with those of the rectangle. That result already takes the page direction
      // into account, so the extra quarter turn for landscape belongs to the other branch alone.
      if (entry.rotation == kAutoRotation) {
        CImage* image = background->GetImage();
        background->SetRotation(ResolveLoadedRotation(direction, rect.right - rect.left,
                                                      rect.bottom - rect.top, image->GetWidth(),
                                                      image->GetHeight()));
      } else {
        background->SetRotation(entry.rotation);
        if (direction == kLandscape) background->Rotate90(FALSE);
      }
      item = std::move(background);
    } else {
      auto frame = std::make_unique<CInsertImageFrameItem>();
      frame->m_name = FormatLocalizedText(layout->GetFrameNameFormat(), {entry.frameNumber});
      frame->SetFrameNumber(entry.frameNumber);
      frame->SetRect(&rect);
      if (!IsPlacedInPrintable(frame->GetRect(FALSE), printable)) return 1;
      // A photo that does not load, or finds no room for its working copy, leaves the frame
      // without one: a single frame never keeps its photos but to print them.
      if (FileExists(file)) LoadItemPicture(frame.get(), file);
      TakePictureSettings(frame.get(), entry, direction);
      const RECT whole{0, 0, 0, 0};
      frame->SetUsedRange(&whole);
      item = std::move(frame);
    }
    // The layout takes over the item here. Every return or exception above this point destroys the
    // item and leaves the layout unchanged.
    PlaceInLayout(layout, 0, std::move(item));
    return 0;
  });
}

// Returns FALSE for a line that must fail the reading, and TRUE without adding anything for one
// that is merely dropped. Exceptions do not leave this method.
BOOL CZUFEditorDoc::AddSingleFrameLine(const UDLLineRecord& entry, int number) {
  try {
    CLayoutManager* layout = GetLayoutManager();
    NullCheck(layout, 0, __FILE__, __LINE__);
    // The printing program draws only horizontal and vertical lines.
    Require(entry.left == entry.right || entry.top == entry.bottom);
    const int direction = layout->GetOrientation();
    const LONG h = ScriptTurnHeight(layout->GetPaperDimensions(), layout->GetMargins());
    const RECT read{entry.left, entry.top, entry.right, entry.bottom};
    // The width is checked along with the rectangle because the conversion to item coordinates
    // uses it too.
    Require(IsScriptRectInRange(read) && IsScriptValueInRange(entry.width));
    auto line = std::make_unique<CLineItem>();
    line->m_name = FormatLocalizedText(layout->GetLineNameFormat(), {number});
    const RECT rect = ScriptToItemLine(read, entry.width, direction, h);
    line->SetRect(&rect);
    // This comes before the width limits, so a line outside the printable area fails the reading
    // even if its width would have dropped it anyway.
    Require(IsLinePlacedInPrintable(line->GetRect(FALSE), entry.width,
                                    layout->GetPrintableRect()));
    // A width the editor cannot draw drops the line; the caller notes the adjustment.
    if (entry.width < kMinLineWidth || entry.width > kMaxLineWidth) return TRUE;
    line->SetWidth(entry.width);
    line->SetColor(ColorOf(entry.red, entry.green, entry.blue));
    line->SetNumber(static_cast<SHORT>(number));
    PlaceInLayout(layout, 0, std::move(line));
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

BOOL CZUFEditorDoc::AddSingleFrameText(const UDLStringsRecord& entry,
                                       CInsertImageFrameItem* frame) {
  // Not an error: the text is skipped and the caller sees that no item was added.
  if (!frame || entry.frameNumber == 0 || entry.frameNumber != frame->GetFrameNumber()) {
    return TRUE;
  }
  try {
    CLayoutManager* layout = GetLayoutManager();
    NullCheck(layout, 0, __FILE__, __LINE__);
    const char* macro = entry.macroText;
    // Taken before the new text is linked. The font choice at the end relies on these pointers
    // showing which texts the frame had earlier.
    CMacroStringItem* const fileName = frame->GetFileNameItem();
    CMacroStringItem* const exposure = frame->GetExposureItem();
    CMacroStringItem* const date = frame->GetDateItem();
    // A frame's texts come in the order file name, exposure, date (the writer's back to
    // front); a text out of that order, or of a kind the frame has, is not taken.
    int kind = -1;
    // The kinds are tried in order, so a first text with both "%f" and "%E" is a file name. Once
    // the frame has an exposure text, "%f" is refused, because a file name may not come after it.
    if (!fileName && !exposure && !date && (Has(macro, "%f") || Has(macro, "%F"))) {
      kind = CMacroStringItem::kFileName;
    } else if (!exposure && !date &&
               (Has(macro, "%E") || Has(macro, "%U") || Has(macro, "%I") || Has(macro, "%C") ||
                Has(macro, "%A"))) {
      kind = CMacroStringItem::kExposure;
    } else if (!date && Has(macro, "%Y.%L.%D  %H:%M:%S")) {
      kind = CMacroStringItem::kDateTime;
    } else {
      return TRUE;
    }
    // A font the localization file does not know is no text of this frame.
    const std::string fontKey = DrawStringFontKey(entry.fontName);
    if (fontKey.empty()) return TRUE;

    const int direction = layout->GetOrientation();
    const RECT read{entry.left, entry.top, entry.right, entry.bottom};
    Require(IsScriptRectInRange(read));
    auto text = std::make_unique<CMacroStringItem>();
    const RECT rect = ItemRectOf(layout, read);
    text->SetRect(&rect);
    Require(IsPlacedInPrintable(text->GetRect(FALSE), layout->GetPrintableRect()));
    text->SetKind(kind);
    text->SetLinkedFrame(frame);
    text->SetDirection(entry.direction);
    if (direction == kLandscape) text->Rotate90(FALSE);
    // The layout owns the text from here on, and the frame is given only the returned pointer.
    // Nothing is linked before this, so a text that fails its checks leaves the frame as it was.
    CMacroStringItem* added = PlaceInLayout(layout, 0, std::move(text));

    bool takeFont = false;
    switch (kind) {
      case CMacroStringItem::kFileName:
        frame->SetFileNameItem(added);
        // "%f" stands for the name alone and "%F" for the full path; if both appear, "%f" wins.
        frame->SetFullPathFileName(Has(macro, "%f") ? FALSE : TRUE);
        takeFont = true;
        break;
      case CMacroStringItem::kExposure:
        frame->SetExposureItem(added);
        frame->SetShowExposureTime(Has(macro, "%E"));
        frame->SetShowFNumber(Has(macro, "%U"));
        frame->SetShowIsoSpeed(Has(macro, "%I"));
        frame->SetShowCameraName(Has(macro, "%C"));
        frame->SetShowFlash(Has(macro, "%A"));
        // True when no file name text came before. With an exposure text followed by a date, the
        // exposure sets the font and the date leaves it alone.
        takeFont = !fileName;
        break;
      default:
        frame->SetDateItem(added);
        takeFont = !fileName && !exposure;
        break;
    }
    // The frame's text font is the one of its first text in the file.
    if (takeFont) {
      frame->SelectFont(fontKey);
      frame->SetFontColor(ColorOf(entry.red, entry.green, entry.blue));
      frame->SetFontSize(entry.fontSize);
    }
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

// ---- writing ------------------------------------------------------------------------------

BOOL CZUFEditorDoc::FillSingleFrameScript(CUDLScript* script, const std::string& path,
                                          const ExportedPictureList* list, BOOL forPrint) {
  // The list must hold one file for each background with a picture, each rendered text and, when
  // printing, each photo, in layout order from index 0. Files are matched to items by position
  // alone.
  return WritingResult(this, script, [&](CLayoutManager* layout) {
    WrittenFrameNumbers numbers(layout);
    const WrittenFolders at = StartWriting(this, script, path);
    // The entry block has a fixed size, so the items are counted first with the same test the
    // filling loop uses.
    int count = 0;
    for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
      if (IsWritten(*item, forPrint)) ++count;
    }
    // Only a saved script needs this, because a printed one writes 0 as the frame number of every
    // picture and text.
    if (!forPrint) numbers.CloseGapsOfInvisibleFrames();
    EntryBlock entries(count);
    FillScriptHeader(script, this, *layout, layout->m_nPaperSize, layout->m_nPaperMargin);

    const int direction = layout->GetOrientation();
    const LONG h = ScriptTurnHeight(layout->GetPaperDimensions(), layout->GetMargins());
    // Without a list the size is 0, so the first item that needs a file fails before the list is
    // used.
    const int listSize = list ? list->GetSize() : 0;
    int e = 0;
    // The name the next list file takes: the back-most picture is Image000.
    auto nextName = [&](const char* extension) {
      // With three files, e = 0, 1 and 2 give the numbers 2, 1 and 0. This only looks at the next
      // name and does not use it up, so a text can name the photo that its frame takes later.
      Require(e < listSize);
      return PictureName(at.companion, listSize - 1 - e, extension);
    };
    // Moves the list's file to its new name and steps on only after that has succeeded.
    auto takeNext = [&](const char* extension) {
      const std::string name = nextName(extension);
      fs::RequireWritten(name, [&] { return list->MoveTo(e, name) != FALSE; });
      ++e;
      return name;
    };

    int j = count;
    for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
      if (!IsWritten(*item, forPrint)) continue;
      Require(j > 0);
      // Fills from the back: with three entries, the item at index 0 goes to entries[2] and the
      // last written item to entries[0].
      UDLScriptEntry& out = entries[--j];
      if (auto* picture = dynamic_cast<CImageFrameItem*>(item)) {
        auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
        std::string file;
        if (!frame && !picture->GetImagePath().empty()) {
          const std::string name = takeNext(".eff");
          // On a save the item follows its file to the new place; for printing it keeps the path
          // it had.
          if (!forPrint) picture->SetImagePath(name);
          file = RelativeTo(at.folder, name);
        } else if (frame && forPrint && !frame->GetImagePath().empty()) {
          file = RelativeTo(at.folder, takeNext(".jpg"));
        } else if (frame && !forPrint && frame->GetImagePath().empty() &&
                   !frame->GetUnreadPicture().empty()) {
          // A photo the open could not read keeps its place: the frame names it as before,
          // by its path in the frame's own folder, else where it is.
          file = MakeRelativePath(at.folder, frame->GetUnreadPicture());
          if (file.empty()) file = frame->GetUnreadPicture();
        }
        UDLPictureRecord& p = out.picture;
        out.type = kEntryPicture;
        PutField(p.file, kScriptPathBytes, file);
        // For printing, a photo frame is written as a background, with number 0 and the photo as
        // its file.
        p.frameNumber = frame && !forPrint ? frame->GetFrameNumber() : 0;
        PutRect(&p, ItemToScriptRect(item->GetRect(FALSE), direction, h));
        p.rotation = WrittenTurn(direction, picture->GetRotation());
        // Placement 2 is written as 0, in line with the reader, which does not accept 2 and would
        // report an adjustment.
        p.placement = picture->GetPlacement() == 2 ? 0 : picture->GetPlacement();
        p.pictureCode = picture->GetPictureCode();
      } else if (auto* line = dynamic_cast<CLineItem*>(item)) {
        out.type = kEntryLine;
        FillLineRecord(&out.line, *line, direction, h);
      } else if (auto* info = dynamic_cast<CMacroStringItem*>(item)) {
        UDLStringsRecord& s = out.strings;
        out.type = kEntryStrings;
        const CInsertImageFrameItem* frame = info->GetLinkedFrame();
        if (forPrint) {
          // The photo the text describes is the next picture behind it: its frame's.
          PutField(s.file, kScriptPathBytes, RelativeTo(at.folder, nextName(".jpg")));
          s.frameNumber = 0;
          PutField(s.macroText, kScriptMacroTextBytes, info->GetPlaceholderText());
        } else {
          s.frameNumber = frame ? frame->GetFrameNumber() : 0;
          PutField(s.macroText, kScriptMacroTextBytes, info->GetMacroCode());
        }
        FillStringsLook(&s, *info, frame, direction, h);
      } else if (dynamic_cast<CStringItem*>(item)) {
        // A text goes as the picture the export rendered of it.
        UDLPictureRecord& p = out.picture;
        out.type = kEntryPicture;
        PutField(p.file, kScriptPathBytes, RelativeTo(at.folder, takeNext(".eff")));
        p.frameNumber = 0;
        PutRect(&p, ItemToScriptRect(item->GetRect(FALSE), direction, h));
        // An upright picture on a landscape page is written with one quarter turn, since script
        // coordinates are turned against the page there.
        p.rotation = direction == kLandscape ? 1 : 0;
        p.placement = 0;
        p.pictureCode = kPictureCode;
      } else {
        Require(false);
      }
    }
    // Shows that both passes chose the same number of items, so no entry at the front of the block
    // was left unfilled.
    Require(j == 0);
    HandOverEntries(script, count, entries);
  });
}

BOOL CZUFEditorDoc::FillCameraFrameScript(CUDLScript* script, const std::string& path,
                                          const ExportedPictureList* list, BOOL forPrint) {
  return WritingResult(this, script, [&](CLayoutManager* layout) {
    WrittenFrameNumbers numbers(layout);
    const WrittenFolders at = StartWriting(this, script, path);
    // A camera page is its photo frame (the page's back-most item) and one composite picture
    // of everything else that shows.
    CInsertImageFrameItem* frame = nullptr;
    bool composite = false;
    for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
      if (!item->IsVisible()) continue;
      auto* photoFrame = dynamic_cast<CInsertImageFrameItem*>(item);
      // When printing, a frame without a photo is passed over completely: it is not the page's
      // photo and does not call for a composite either.
      if (photoFrame && forPrint && photoFrame->GetImagePath().empty()) continue;
      // The first frame met is the photo frame. Any further visible frame counts as part of the
      // composite.
      if (photoFrame && !frame) {
        frame = photoFrame;
      } else {
        composite = true;
      }
    }
    const int count = (frame ? 1 : 0) + (composite ? 1 : 0);
    if (!forPrint) numbers.CloseGapsOfInvisibleFrames();
    EntryBlock entries(count);

    // The paper the printing program cuts the page from.
    int paper = 17;
    int margin = 2;
    if (forPrint) {
      struct PaperOfMode {
        int paper;
        int margin;
      };
      static constexpr PaperOfMode kPaperOfMode[10] = {
          {17, 2}, {17, 2}, {17, 2}, {17, 0}, {0, 2}, {0, 0}, {16, 2}, {16, 0}, {18, 2}, {18, 0}};
      const int mode = GetPrintAreaMode();
      // The mode is the index into the table, so it is checked first. Mode 5, for example, gives
      // paper 0 and margin 0.
      if (mode >= 0 && mode <= 9) {
        paper = kPaperOfMode[mode].paper;
        margin = kPaperOfMode[mode].margin;
      }
    }
    FillScriptHeader(script, this, *layout, paper, margin);

    const int direction = layout->GetOrientation();
    // The sizes come from the paper chosen above, not from the layout's own, as the two can differ
    // when printing. Photo and composite both fill the printable area of that paper.
    const PaperDimensions dimensions =
        CLayoutManager::LookupPaperDimensions(paper, direction, layout->m_nRollPaperLength);
    const PaperMargins margins = CLayoutManager::LookupMargins(margin, direction);
    const RECT page = ItemToScriptRect(
        CLayoutManager::CalcPrintableRect(dimensions, direction, margins), direction,
        ScriptTurnHeight(dimensions, margins));
    const int listSize = list ? list->GetSize() : 0;

    if (frame) {
      UDLPictureRecord& p = entries[0].picture;
      entries[0].type = kEntryPicture;
      if (forPrint) {
        const std::string name = PictureName(at.companion, listSize, ".jpg");
        // Also covers a missing list, whose size is 0, before MoveTo is called on it.
        Require(listSize > 0);
        fs::RequireWritten(name, [&] { return list->MoveTo(0, name) != FALSE; });
        PutField(p.file, kScriptPathBytes, RelativeTo(at.folder, name));
        p.frameNumber = 0;
      } else {
        // A saved camera script gives its photo frame the number 1, whatever number the layout
        // has, and names no photo file.
        p.frameNumber = 1;
      }
      PutRect(&p, page);
      p.rotation = WrittenTurn(direction, frame->GetRotation());
      p.placement = frame->GetPlacement() == 2 ? 0 : frame->GetPlacement();
      p.pictureCode = frame->GetPictureCode();
    }
    if (composite) {
      // The composite comes last and so lies in front of the photo. Without a photo frame count is
      // 1, and this is entries[0].
      UDLScriptEntry& last = entries[count - 1];
      UDLPictureRecord& p = last.picture;
      last.type = kEntryPicture;
      std::string name;
      if (forPrint) {
        // Shares its number with the photo's file name; only the extension keeps the two apart.
        name = PictureName(at.companion, listSize, ".eff");
        CWaitCursor wait;
        int quality = 90;
        // The composite is rendered straight into its final file, and a negative result fails the
        // writing.
        Require(layout->SavePreviewImage(name, std::string(), 0, &quality, FALSE) >= 0);
      } else {
        // Written by the camera frame-set saver.
        name = at.companion + "\\" + GetSetBaseName() + ".eff";
      }
      PutField(p.file, kScriptPathBytes, RelativeTo(at.folder, name));
      p.frameNumber = 0;
      PutRect(&p, page);
      p.rotation = direction == kLandscape ? 1 : 0;
      p.placement = 0;
      p.pictureCode = kPictureCode;
    }
    // The script gets its entries only after all of them are filled; an exception before this
    // hands over none.
    HandOverEntries(script, count, entries);
  });
}
