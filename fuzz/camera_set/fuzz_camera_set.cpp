// Opens arbitrary bytes as a camera set (".usm" with its page files) the way File > Open does,
// saves it again through the document, and opens what it saved. The set file and its pages are
// read by readings of the target's own (fuzz/SetText.h, fuzz/script/ScriptText.h):
// - a set that is refused says so; a malformed set file never opens, and a well-formed one is
//   taken by the set reader the open goes through;
// - a set that opens lists only pages that are there, and the page built has the set's title and
//   comment and the pictures its first page file holds (CheckFirstPage);
// - an opened set saves; the saved set file is well formed and lists the eight pages of the
//   camera's print areas, each beside it, each the first page's header and draw lines on its
//   own paper and margins with every picture in the area's rectangle (CheckEveryPage), each
//   header key against the layout's own value (CheckPageHeader); the saved
//   set opens again without a word (the paper the editor does not offer aside), giving the page
//   the saved set file and its first page file hold.
//
// Input: a set file and its pages (fuzz/SetInput.h); the set's companion folder holds a
// background picture (".\ABCDEF_0\ABCDEF.eff").
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ImageProcessing/EFFFile.h"
#include "Script/USMFile.h"
#include "app/ZUFEditorDoc.h"
#include "fuzz/EditorWorld.h"
#include "fuzz/Refusal.h"
#include "fuzz/SanitizerCost.h"
#include "fuzz/SetInput.h"
#include "fuzz/SetText.h"
#include "fuzz/page_script/PageAgainstFile.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"

// The folder is scratch: flushing every saved file to the disk would only slow the run down.
extern "C" int fsync(int) { return 0; }

namespace {

namespace stdfs = std::filesystem;

constexpr int kAdjustedText = 169;
constexpr int kPaperNotOfferedText = 240;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_camera_set: %s\n", what.c_str());
  __builtin_trap();
}

editorworld::World& TheWorld() { return editorworld::TheWorld("fuzz_camera_set"); }
std::vector<int> Boxes() { return editorworld::BoxIds(TheWorld()); }

std::string Native(const std::string& path) { return fs::ToNativePath(path); }

std::optional<std::string> FileBytes(const std::string& native) {
  std::string bytes;
  if (!fs::ReadFileBytes(fs::FromNativePath(native), &bytes)) return std::nullopt;
  return bytes;
}

// The page a set's document shows against the set file and its first page file, which lies in
// folder: the set's title and comment; the page's author (a short one: longer ones are the
// header reader's to cut); the one photo frame the first picture of the page makes; and the
// background picture the second makes, when the page has one, with its file and, unless the
// open said it adjusted the file (text 169), its code, placement and, on an upright page, its
// turn.
void CheckFirstPage(const settext::SetText& set, const std::string& folder, CZUFEditorDoc* doc, bool adjusted,
                    const char* when) {
  const std::string where = std::string(when) + ": ";
  const std::optional<std::string> bytes = FileBytes(folder + "/" + set.names.front());
  if (!bytes) Fail(where + "the first page is not there: " + set.names.front());
  if (doc->GetLayoutTitle() != set.title || doc->GetLayoutComment() != set.comment) {
    Fail(where + "the title or comment is not the set file's");
  }
  const std::optional<scripttext::Text> page = scripttext::Read(*bytes, "[PAGE]");
  if (!page || !page->drawLinesSplit) return;  // not text the rules read
  if (!page->sections.empty() && page->sections.front().onlyKeys) {
    for (const auto& [key, value] : page->sections.front().keys) {
      if (key != "HdAuthor") continue;
      const std::optional<std::string> author = scripttext::Unquoted(value);
      if (author && author->size() < 32 && doc->GetLayoutAuthor() != *author) Fail(where + "the author is not the page's");
      break;
    }
  }
  std::vector<const scripttext::DrawLine*> pictures;
  for (const scripttext::DrawLine& d : page->page) {
    if (d.name == "DrawPicture") pictures.push_back(&d);
  }
  int frames = 0;
  const CBackgroundImageFrameItem* background = nullptr;
  CLayoutManager* layout = doc->GetLayoutManager();
  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item)) {
      ++frames;
      if (frame->GetFrameNumber() != 1) Fail(where + "a camera frame of another number than 1");
    } else if (auto* picture = dynamic_cast<CBackgroundImageFrameItem*>(item)) {
      if (background) Fail(where + "two background pictures");
      background = picture;
    } else {
      Fail(where + "an item a camera page does not hold");
    }
  }
  if (frames != 1 || pictures.empty() || pagefile::Num(*pictures[0], 1) != 1) {
    Fail(where + "the photo frame is not the page's first picture");
  }
  if (!background) return;  // a picture the open passed over is no fault of this check's
  if (pictures.size() < 2) Fail(where + "a background picture the page does not hold");
  const scripttext::DrawLine& d = *pictures[1];
  const std::optional<std::string> file = d.args.empty() ? std::nullopt : scripttext::Unquoted(d.args[0]);
  const std::string name = file ? file->substr(file->find_last_of('\\') + 1) : std::string();
  if (!file || !fs::EqualsNoCase(stdfs::path(Native(background->GetImagePath())).filename().string(), name)) {
    Fail(where + "the background picture is not the page's file " + (file ? *file : std::string()));
  }
  if (adjusted) return;  // the open said it adjusted what the file gives
  if (pagefile::Num(d, 8) != background->GetPictureCode() || pagefile::Num(d, 7) != background->GetPlacement() ||
      (layout->GetOrientation() == 0 && pagefile::Num(d, 6) != background->GetRotation())) {
    Fail(where + "the background picture's code, placement or turn (" + std::to_string(background->GetPictureCode()) +
         ", " + std::to_string(background->GetPlacement()) + ", " + std::to_string(background->GetRotation()) +
         ") is not the page's");
  }
}

// The eight print areas a camera set is saved for, in page order: the page's name after the
// set's six characters, its paper's key and its margin kind's text, and the rectangle every
// entry of the page takes (none for the first, which keeps the layout's entries): the paper
// less its margins, whole when borderless, 3 dots inside with a border.
struct Area {
  const char* suffix;
  const char* paper;
  const char* margins;
  std::optional<RECT> rect;
};

const std::vector<Area>& Areas() {
  static const std::vector<Area> areas = [] {
    const auto borderless = [](LONG w, LONG h) { return RECT{0, 0, w + 72, h + 114}; };
    const auto bordered = [](LONG w, LONG h) { return RECT{3, 3, w - 84 - 7, h - 84 - 7}; };
    const char* kBorderless = "-42,-72,-36,-36";
    const char* kBordered = "42,42,42,42";
    return std::vector<Area>{{"00", "3.5x5", kBorderless, std::nullopt},
                             {"01", "3.5x5", kBordered, bordered(1260, 1800)},
                             {"11", "4x6NP", kBordered, bordered(1440, 2160)},
                             {"10", "4x6NP", kBorderless, borderless(1440, 2160)},
                             {"21", "100x150", kBordered, bordered(1417, 2125)},
                             {"20", "100x150", kBorderless, borderless(1417, 2125)},
                             {"31", "HAGAKI", kBordered, bordered(1417, 2097)},
                             {"30", "HAGAKI", kBorderless, borderless(1417, 2097)}};
  }();
  return areas;
}

// What the saved pages' headers take from the layout itself, as the document gave it before
// the save, in the files' code page.
struct LayoutFacts {
  std::string author, title, comment;
  bool landscape = false;
};

std::string Cp932(const std::string& utf8) {
  std::string bytes;
  if (!cp932::FromUtf8(utf8, &bytes)) Fail("a layout text without a code-page form saved");
  return bytes;
}

std::uint64_t FileLength(const std::string& native) {
  std::error_code ec;
  const std::uintmax_t n = stdfs::file_size(native, ec);
  return ec ? 0 : n;
}

// One saved page's header, key by key in the order a single-frame script writes them, against
// the layout's own values: the writer's revision; the layout's author, title, comment and
// direction; the area's paper and margins; the set's thumbnail in its companion folder; a new
// script's defaults for the rest; and a capacity that counts the page file itself, the set's
// background picture and its thumbnail.
void CheckPageHeader(const scripttext::Text& page, const Area& area, const LayoutFacts& layout,
                     const std::string& folder, const std::string& name) {
  const std::string where = "saved page " + name + ": ";
  const auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
  const std::string companion = "ROUNDT_5";
  const std::uint64_t capacity = FileLength(folder + "/" + name) + FileLength(folder + "/" + companion + "/ROUNDT.eff") +
                                 FileLength(folder + "/" + companion + "/THUMB.USF");
  const std::pair<const char*, std::string> want[] = {
      {"HdRevision", "02.10"},
      {"HdAuthor", quoted(layout.author)},
      {"HdCopyright", quoted("")},
      {"HdCopyFlag", "Possible"},
      {"HdChangeFlag", "Possible"},
      {"HdKeyWord", quoted("")},
      {"HdTitle", quoted(layout.title)},
      {"HdComment", quoted(layout.comment)},
      {"HdDirection", layout.landscape ? "Horizontal" : "Vertical"},
      {"HdSound", quoted("")},
      {"HdCapacity", std::to_string(capacity)},
      {"HdThumbnail", quoted(".\\" + companion + "\\THUMB.USF")},
      {"HdPhysicalPaperSize", area.paper},
      {"HdMargines", area.margins},
      {"HdApplication", quoted("")},
  };
  const auto& keys = page.sections.front().keys;
  if (keys.size() != std::size(want)) {
    Fail(where + "its header has " + std::to_string(keys.size()) + " keys, " + std::to_string(std::size(want)) + " expected");
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (keys[k].first != want[k].first) Fail(where + "header key " + keys[k].first + " where " + want[k].first + " was expected");
    if (keys[k].second != want[k].second) Fail(where + keys[k].first + "=" + keys[k].second + ", " + want[k].second + " expected");
  }
}

// A saved set's every page against its first: eight pages named for their areas, in order; each
// with the first page's header but its own paper and margins (and capacity), and the first
// page's draw lines, each picture's rectangle being the area's.
void CheckEveryPage(const settext::SetText& set, const std::string& folder, const LayoutFacts& layout) {
  if (set.count != 8 || set.names.size() != 8) {
    Fail("the saved set lists " + std::to_string(set.names.size()) + " pages and counts " + std::to_string(set.count) +
         ", 8 expected");
  }
  std::vector<scripttext::Text> pages;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string want = std::string("ROUNDT") + Areas()[i].suffix + ".usd";
    if (!fs::EqualsNoCase(set.names[i], want)) Fail("saved page " + std::to_string(i + 1) + " is " + set.names[i] + ", " + want + " expected");
    const std::optional<std::string> bytes = FileBytes(folder + "/" + set.names[i]);
    if (!bytes) Fail("the saved set lists a page that is not there: " + set.names[i]);
    std::optional<scripttext::Text> page = scripttext::Read(*bytes, "[PAGE]");
    if (!page || !page->hasPage || !page->drawLinesSplit || page->sections.empty()) {
      Fail("saved page " + set.names[i] + " does not read as a page");
    }
    pages.push_back(std::move(*page));
  }
  const scripttext::Text& first = pages[0];
  for (std::size_t i = 0; i < 8; ++i) {
    const Area& area = Areas()[i];
    const scripttext::Text& page = pages[i];
    const std::string where = "saved page " + set.names[i] + ": ";
    CheckPageHeader(page, area, layout, folder, set.names[i]);
    const auto& keys = page.sections.front().keys;
    const auto& firstKeys = first.sections.front().keys;
    if (keys.size() != firstKeys.size()) Fail(where + "its header has other keys than the first page's");
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const auto& [name, value] = keys[k];
      if (name != firstKeys[k].first) Fail(where + "header key " + name + " where the first page has " + firstKeys[k].first);
      if (name == "HdCapacity") continue;
      const std::string want = name == "HdPhysicalPaperSize" ? area.paper
                               : name == "HdMargines"        ? area.margins
                                                             : firstKeys[k].second;
      if (value != want) Fail(where + name + "=" + value + ", " + want + " expected");
    }
    if (page.page.size() != first.page.size()) {
      Fail(where + std::to_string(page.page.size()) + " draw lines, the first page has " +
           std::to_string(first.page.size()));
    }
    for (std::size_t d = 0; d < page.page.size(); ++d) {
      const scripttext::DrawLine& a = first.page[d];
      const scripttext::DrawLine& b = page.page[d];
      if (a.name != b.name || a.args.size() != b.args.size()) Fail(where + "draw line " + std::to_string(d + 1) + " is not the first page's");
      for (std::size_t k = 0; k < a.args.size(); ++k) {
        const bool placed = a.name == "DrawPicture" && k >= 2 && k <= 5 && area.rect;
        if (!placed) {
          if (a.args[k] != b.args[k]) {
            Fail(where + "draw line " + std::to_string(d + 1) + " argument " + std::to_string(k + 1) + " is " + b.args[k] +
                 ", " + a.args[k] + " on the first page");
          }
          continue;
        }
        const LONG sides[4] = {area.rect->left, area.rect->top, area.rect->right, area.rect->bottom};
        if (pagefile::Num(b, k) != sides[k - 2]) {
          Fail(where + "picture " + std::to_string(d + 1) + " side " + std::to_string(k - 1) + " is " + b.args[k] + ", " +
               std::to_string(sides[k - 2]) + " expected");
        }
      }
    }
  }
}

}  // namespace

// The font library keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The set's companion folder holds a camera-size background picture, ".\ABCDEF_0\ABCDEF.eff".
  const std::string companion = TheWorld().frames + "\\ABCDEF_0";
  if (!fs::CreateDirectory(companion, 0700)) abort();
  std::vector<BYTE> pixels(704 * 1024 * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 5 + i / 2816);
  if (CEFFFile().SaveRaw(companion + "\\ABCDEF.eff", pixels.data(), nullptr, 704, 1024) != IMG_OK) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  editorworld::World& world = TheWorld();
  const std::string frames = Native(world.frames), saved = Native(world.saved);
  const std::vector<std::string_view> parts = setinput::Split(data, size);
  const std::string setFile = setinput::Write(frames, parts);

  world.modal->boxes.clear();
  auto first = std::make_unique<CZUFEditorDoc>();
  if (!first->OnOpenDocument(fs::FromNativePath(setFile))) {
    if (world.modal->boxes.empty()) Fail("a refused set said nothing");
    // The set file's part of a refusal: the set reader the open goes through takes every set
    // file its own reading finds well formed (what the pages refuse is the page readers' part,
    // judged by fuzz_script and fuzz_page_script).
    CUSMFile reader;
    if (settext::SetText{std::string(parts[0])}.verdict() == settext::SetText::Verdict::kWellFormed &&
        !reader.Read(fs::FromNativePath(setFile))) {
      fuzzrefusal::Refused("fuzz_camera_set", "the set reader of the open", "Read gave FALSE");
    }
    return 0;
  }
  const std::vector<int> opened = Boxes();
  const settext::SetText set{std::string(parts[0])};
  if (set.verdict() == settext::SetText::Verdict::kMalformed) Fail("a malformed set opened");
  if (set.verdict() == settext::SetText::Verdict::kWellFormed) {
    for (const std::string& name : set.names) {
      if (!FileBytes(frames + "/" + name)) Fail("an opened set lists a page that is not there: " + name);
    }
    CheckFirstPage(set, frames, first.get(), editorworld::Shown(opened, kAdjustedText), "opened");
  }

  // Saved into an empty folder, so the set file it wrote is the only one there.
  std::error_code ec;
  stdfs::remove_all(saved, ec);
  stdfs::create_directory(saved, ec);
  world.modal->boxes.clear();
  if (!first->OnSaveDocument(world.saved + "\\ROUNDT_5.usm")) {
    Fail("an opened set did not save, messages" + editorworld::Ids(Boxes()));
  }
  const LayoutFacts layout{Cp932(first->GetLayoutAuthor()), Cp932(first->GetLayoutTitle()),
                           Cp932(first->GetLayoutComment()), first->GetLayoutManager()->GetOrientation() == 1};
  first.reset();
  std::string savedSet;
  for (const stdfs::directory_entry& e : stdfs::directory_iterator(saved, ec)) {
    if (e.path().extension() == ".usm") savedSet = e.path().string();
  }
  if (savedSet.empty()) Fail("the save wrote no set file");
  const std::optional<std::string> savedBytes = FileBytes(savedSet);
  const settext::SetText written{savedBytes.value_or(std::string())};
  if (written.verdict() != settext::SetText::Verdict::kWellFormed) Fail("the saved set file is not well formed");
  CheckEveryPage(written, saved, layout);

  world.modal->boxes.clear();
  auto second = std::make_unique<CZUFEditorDoc>();
  if (!second->OnOpenDocument(fs::FromNativePath(savedSet))) {
    Fail("the saved set did not open, messages" + editorworld::Ids(Boxes()));
  }
  const std::vector<int> reopened = Boxes();
  for (int id : reopened) {
    if (id == kPaperNotOfferedText && editorworld::Shown(opened, kPaperNotOfferedText)) continue;
    Fail("the saved set opened with message " + std::to_string(id));
  }
  CheckFirstPage(written, saved, second.get(), false, "reopened");
  return 0;
}
