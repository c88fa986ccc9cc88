#pragma once
// The steps the document-script and the single-frame conversions share, each in one place:
// the checks and adjustments of an entry as it is read, the layout's finish after reading, and
// the header, places and records of what is written. The two script kinds lay out their header
// texts and their picture, line and strings records alike, so a step takes either.
//
// A step that fails throws, as the checks do; the conversions' guards below turn that into
// their answer. A picture that read but found no room for its working copy throws the
// temporary folder's failure (fs::WriteFailure), which the guards let through to the open's
// boundary: the page cannot be built without losing it.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Script/LayoutScriptHeader.h"
#include "Script/ScriptField.h"
#include "app/DrawStringFontKey.h"
#include "app/HeaderTextForm.h"
#include "app/PictureOpenFailure.h"
#include "app/ScriptCoordinates.h"
#include "app/ScriptEntryValues.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Check.h"
#include "foundation/Paths.h"
#include "foundation/UnholdableText.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "platform/FsWriteFailure.h"

namespace scriptconversion {

constexpr int kMaxPictures = 20;
constexpr int kMaxLines = 20;
constexpr int kAdjustedText = 169;
constexpr int kPaperNotOfferedText = 240;
constexpr int kPictureCode = 4;
constexpr int kAutoRotation = 4;

// Fails the conversion unless the condition holds.
void Require(bool condition);

// A text with a character code page 932 cannot hold fails the save as a write of that
// character, so that the save's message names it.
template <std::size_t N>
void PutField(char (&field)[N], int maxBytes, const std::string& text) {
  if (SetScriptField(field, maxBytes, text)) return;
  std::string character = FirstUnholdableCharacter(text);
  if (!character.empty()) throw fs::WriteFailure{EILSEQ, std::string(), std::move(character)};
  Require(false);
}

// ---- reading ----------------------------------------------------------------------------------

// Runs a reading: 0 when it ends, else the code it failed with (1 for a failure without one);
// the temporary folder's failure passes on.
template <typename Steps>
int ReadingResult(Steps&& steps) {
  try {
    steps();
    return 0;
  } catch (const fs::WriteFailure&) {
    throw;
  } catch (const PictureOpenFailure&) {
    throw;
  } catch (int code) {
    return code == 0 ? 1 : code;
  } catch (...) {
    return 1;
  }
}

// The layout the script is read into, which must be there, with the script's author, title and
// comment in the form the page can save (HeaderTextForm); adjusted is set when one changed.
template <typename Script>
CLayoutManager* TakeScriptTexts(CZUFEditorDoc* doc, Script* script, bool* adjusted) {
  NullCheck(script, 0, __FILE__, __LINE__);
  CLayoutManager* layout = doc->GetLayoutManager();
  NullCheck(layout, 0, __FILE__, __LINE__);
  Require(doc->SetLayoutAuthor(HeaderTextForm(script->GetAuthor(), adjusted)));
  Require(doc->SetLayoutTitle(HeaderTextForm(script->GetTitle(), adjusted)));
  Require(doc->SetLayoutComment(HeaderTextForm(script->GetComment(), adjusted)));
  return layout;
}

// A picture entry without a bottom (-1) becomes a square, cut at the printable area's far edge;
// true when it did. (Values beyond any page stay as read; adding the picture refuses them.)
template <typename Picture>
bool SquareMissingBottom(Picture* p, int direction, const RECT& printable) {
  if (p->bottom != -1 || !IsScriptRectInRange(RECT{p->left, p->top, p->right, 0})) return false;
  const std::int64_t square = std::int64_t{p->right} + p->top - p->left;
  const LONG limit = direction == kLandscape ? printable.right : printable.bottom;
  // The reader keeps right at or beyond left, so the square is never above top.
  p->bottom = static_cast<INT>(std::min<std::int64_t>(square, limit));
  if (p->top >= p->bottom) p->top = p->bottom - 1;
  return true;
}

// The one picture code the editor draws; true when the entry had another.
template <typename Picture>
bool FixPictureCode(Picture* p) {
  if (p->pictureCode == kPictureCode) return false;
  p->pictureCode = kPictureCode;
  return true;
}

// What adding a picture entry answered: 3 (the picture cannot be had here) ends the reading
// with 4; anything else but 0 fails it.
void RequireAdded(int added);

// The frame that still takes photo-information texts after one was read for it (the layout
// had before items then): null once its date text, the last of a frame's texts, is in.
CInsertImageFrameItem* FrameAfterText(CLayoutManager* layout, int before,
                                      CInsertImageFrameItem* frame);

// Runs the adding of a picture entry: its answer, or the code it failed with (-1 for a
// failure without one); the temporary folder's failure passes on.
template <typename Steps>
int AddingResult(Steps&& steps) {
  try {
    return steps();
  } catch (const fs::WriteFailure&) {
    throw;
  } catch (const PictureOpenFailure&) {
    throw;
  } catch (int code) {
    return code == 0 ? -1 : code;
  } catch (...) {
    return -1;
  }
}

// A new item, not hidden, into the layout at position; the layout owns it from then on.
template <typename Item>
Item* PlaceInLayout(CLayoutManager* layout, int position, std::unique_ptr<Item> item) {
  item->SetHidden(FALSE);
  Require(layout->AddItem(position, item.get()));
  return item.release();
}

// The item rectangle of an entry's script rectangle on the layout's page.
RECT ItemRectOf(CLayoutManager* layout, const RECT& read);

// A picture's code, placement and turn from its entry; on a landscape page turned with it.
template <typename Picture>
void TakePictureSettings(CImageFrameItem* item, const Picture& entry, int direction) {
  item->SetPictureCode(entry.pictureCode);
  item->SetPlacement(entry.placement);
  item->SetRotation(entry.rotation);
  if (direction == kLandscape) item->Rotate90(FALSE);
}

// After reading: every item takes the layout's thumbnail placement; the views show the layout.
void ShowReadLayout(CZUFEditorDoc* doc, CLayoutManager* layout);
// The paper, or its margin with it, is one the editor does not offer.
bool IsPaperNotOffered(const CLayoutManager& layout);
// Tells so over the active view.
void TellPaperNotOffered();

// ---- writing ----------------------------------------------------------------------------------

// Runs a writing into the script with the document's layout: FALSE without either; on a
// failure the script is left empty and FALSE, except that a file the save's folders refused
// (fs::WriteFailure) goes on to the save's boundary.
template <typename Script, typename Steps>
BOOL WritingResult(CZUFEditorDoc* doc, Script* script, Steps&& steps) {
  if (!script) return FALSE;
  CLayoutManager* layout = doc->GetLayoutManager();
  if (!layout) return FALSE;
  try {
    steps(layout);
    return TRUE;
  } catch (const fs::WriteFailure&) {
    script->Clear();
    throw;
  } catch (...) {
    script->Clear();
    return FALSE;
  }
}

// Where a script written to a path keeps its pictures (the companion folder) and the folder
// its names are relative to. The script is emptied for the writing.
struct WrittenFolders {
  std::string companion;
  std::string folder;
};
template <typename Script>
WrittenFolders StartWriting(CZUFEditorDoc* doc, Script* script, const std::string& path) {
  WrittenFolders at{doc->GetCompanionFolder(path), GetFolderPart(path)};
  script->Clear();
  return at;
}

// The header a written script holds for either kind of document; paper and margin come from
// the caller.
template <typename Script>
void FillScriptHeader(Script* script, CZUFEditorDoc* doc, const CLayoutManager& layout, int paper,
                      int margin) {
  Require(script->SetPaperSize(paper));
  Require(script->SetDirection(layout.GetOrientation()));
  Require(script->SetMarginType(margin));
  Require(script->SetAuthor(doc->GetLayoutAuthor()));
  Require(script->SetTitle(doc->GetLayoutTitle()));
  Require(script->SetComment(doc->GetLayoutComment()));
  Require(script->SetRollPaperLength(layout.m_nRollPaperLength));
}

// The written entries, handed over to the script.
template <typename Script, typename Entries>
void HandOverEntries(Script* script, int count, Entries& entries) {
  script->SetEntryCount(count);
  script->SetEntries(entries.Release());
}

// A name relative to the script's folder.
std::string RelativeTo(const std::string& folder, const std::string& name);

template <typename Record>
void PutRect(Record* e, const RECT& r) {
  e->left = r.left;
  e->top = r.top;
  e->right = r.right;
  e->bottom = r.bottom;
}

// A rotation or direction as written: a quarter turn forward on a landscape page.
inline int WrittenTurn(int direction, int value) {
  return direction == kLandscape ? scriptentry::TurnedForward(value) : value;
}

// A line's place, width and colour.
template <typename Line>
void FillLineRecord(Line* l, const CLineItem& line, int direction, LONG h) {
  const int width = line.GetWidth(FALSE);
  PutRect(l, ItemToScriptLine(line.GetRect(FALSE), width, direction, h));
  l->width = width;
  scriptentry::SplitColor(line.GetColor(), &l->red, &l->green, &l->blue);
}

// A photo-information text's place and direction, and the font of its frame (without a frame
// the font fields stay as they are).
template <typename Strings>
void FillStringsLook(Strings* s, const CMacroStringItem& text, const CInsertImageFrameItem* frame,
                     int direction, LONG h) {
  PutRect(s, ItemToScriptRect(text.GetRect(FALSE), direction, h));
  s->direction = WrittenTurn(direction, text.GetDirection());
  if (frame) {
    PutField(s->fontName, kScriptFontNameBytes, WrittenFontName(*frame));
    s->fontSize = frame->GetFontSize();
    scriptentry::SplitColor(frame->GetFontColor(), &s->red, &s->green, &s->blue);
  }
}

}  // namespace scriptconversion
