// Opens arbitrary bytes as a document script (.zuk) and as a single-frame script (.usd) the way
// File > Open does: the script is read, the page built from it (damaged frames refused, what
// does not fit the editor adjusted), then saved in the same format and opened again. A frame
// that is refused must say so. A page that opened must save; the save may change nothing but
// the pictures' files (now in the companion folder); what it wrote must open again without a
// word (the paper the editor does not offer aside) and give back the page saved, with what the
// format keeps of it: items, kinds, rectangles, texts, fonts, colours and picture files. The page
// first read must also hold the file's own values (PageAgainstFile.h), and header texts of 128
// bytes are taken, of 129 refused (HeaderTexts.h).
//
// The document is the editor's own, below its windows: its open and save roads need no view,
// and the message boxes they show are recorded. FUZZ_PAGE_TRACE set prints each page.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "app/ZUFEditorDoc.h"
#include "fuzz/EditorWorld.h"
#include "fuzz/Refusal.h"
#include "fuzz/SanitizerCost.h"
#include "fuzz/script/HeaderTexts.h"
#include "fuzz/script/ScriptRules.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "fuzz/page_script/PageAgainstFile.h"
#include "tests/editor/FramePageShot.h"

// The folder is scratch: flushing every saved file to the disk would only slow the run down.
extern "C" int fsync(int) { return 0; }

namespace {

using namespace framepage;

constexpr int kAdjustedText = 169;
constexpr int kPaperNotOfferedText = 240;
constexpr int kFontSubstitutedText = 208;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "page script: %s\n", what.c_str());
  std::abort();
}

using editorworld::Ids;
using editorworld::Lines;
using editorworld::Shown;

editorworld::World& TheWorld() { return editorworld::TheWorld("fuzz_page_script"); }
std::vector<int> BoxIds() { return editorworld::BoxIds(TheWorld()); }

bool Tracing() {
  static const bool trace = std::getenv("FUZZ_PAGE_TRACE") != nullptr;
  return trace;
}

void Trace(const std::string& what, const PageShot& page) {
  if (Tracing()) std::fprintf(stderr, "%s, messages%s\n%s", what.c_str(), Ids(BoxIds()).c_str(), Lines(Describe(page)).c_str());
}

// The page with its pictures' files left out.
PageShot WithoutPaths(PageShot page) {
  for (ItemShot& item : page.items) item.path.clear();
  return page;
}

void RoundTrip(const std::string& bytes, const char* extension, const FormatRules& format) {
  editorworld::World& world = TheWorld();
  const std::string input = world.frames + "\\in" + extension;
  if (!fs::WriteFileBytes(input, bytes)) std::abort();

  world.modal->boxes.clear();
  auto first = std::make_unique<CZUFEditorDoc>();
  if (!first->OnOpenDocument(input)) {
    if (world.modal->boxes.empty()) Fail(std::string("a refused ") + extension + " said nothing");
    // The refusal of the script's own read is judged by the format's rules (ScriptRules.h):
    // a page that fits behind a header the reader takes is one to open. (The page's build
    // refuses more, damaged frames among them, and has no such reading here.)
    const bool document = format.kind == Kind::kDocument;
    CUDLScript single, singleHeader;
    CZUFScript script, scriptHeader;
    const bool headerRead = document ? scriptHeader.ReadHeader(input) : singleHeader.ReadHeader(input);
    const bool read = document ? script.Read(input) : single.Read(input);
    if (headerRead && !read && scriptrules::ScriptPageFits(bytes, document, world.frames)) {
      fuzzrefusal::Refused("fuzz_page_script", std::string("the ") + extension + " reader", "Read gave FALSE");
    }
    // Header texts of 128 bytes are taken on every road (HeaderTexts.h): a frame refused opens
    // once they are emptied only when one of them was refused.
    if (const std::optional<std::string> emptied = headertexts::WithShortTextsEmptied(bytes)) {
      const std::string again = world.frames + "\\emptied" + extension;
      if (!fs::WriteFileBytes(again, *emptied)) std::abort();
      if (std::make_unique<CZUFEditorDoc>()->OnOpenDocument(again)) {
        fuzzrefusal::Refused("fuzz_page_script", std::string("the ") + extension + " open", "a header text of at most 128 bytes refused");
      }
    }
    if (Tracing()) {
      CUDLScript single;
      CZUFScript document;
      std::fprintf(stderr, "%s refused, messages%s; reads as a single frame %d, as a document %d\n", extension,
                   Ids(BoxIds()).c_str(), single.Read(input), document.Read(input));
    }
    return;
  }
  const std::vector<int> opened = BoxIds();
  for (const std::string& text : {first->GetLayoutAuthor(), first->GetLayoutTitle(), first->GetLayoutComment()}) {
    if (headertexts::TooLong(text)) Fail(std::string("a header text of more than 128 bytes was taken: ") + text);
  }
  const PageShot read = Shoot(first.get(), true);
  Trace(std::string(extension) + " read", read);
  if (const std::optional<std::string> wrong = pagefile::Compare(bytes, format.kind == Kind::kDocument, first.get(),
                                                                  Shown(opened, kAdjustedText), Shown(opened, kFontSubstitutedText))) {
    Fail(std::string("the ") + extension + " read is not the file: " + *wrong + "\n" + Lines(Describe(read)));
  }

  world.modal->boxes.clear();
  const std::string output = world.saved + "\\page" + extension;
  if (!first->OnSaveDocument(output))
    Fail(std::string("a page that opened did not save as ") + extension + ", messages" +
         Ids(BoxIds()) + "\n" + Lines(Describe(read)));
  const PageShot saved = Shoot(first.get(), true);
  if (Describe(WithoutPaths(saved)) != Describe(WithoutPaths(read)))
    Fail("the save changed the page:\n" + Lines(Describe(read)) + "became\n" +
         Lines(Describe(saved)));
  const RECT printable = first->GetLayoutManager()->GetPrintableRect();
  first.reset();

  world.modal->boxes.clear();
  auto second = std::make_unique<CZUFEditorDoc>();
  if (!second->OnOpenDocument(output))
    Fail(std::string("the saved ") + extension + " did not open, messages" + Ids(BoxIds()) + "\n" +
         Lines(Describe(saved)));
  for (int id : BoxIds()) {
    if (id == kPaperNotOfferedText && Shown(opened, kPaperNotOfferedText)) continue;
    Fail(std::string("the saved ") + extension + " opened with message " + std::to_string(id) +
         (id == kAdjustedText ? " (adjusted)" : "") + "\n" + Lines(Describe(saved)));
  }
  PageShot reopened = Shoot(second.get(), true);
  Trace(std::string(extension) + " reopened", reopened);
  const PageShot expected = Expected(saved, format, printable, false);
  for (std::size_t i = 0; i < reopened.items.size() && i < expected.items.size(); ++i)
    if (!expected.items[i].sizeKnown) reopened.items[i].sizeKnown = false;
  if (Describe(reopened) != Describe(expected))
    Fail(std::string("the saved ") + extension + " came back as\n" + Lines(Describe(reopened)) +
         "instead of\n" + Lines(Describe(expected)));
}

}  // namespace

// The font library keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RoundTrip(bytes, ".zuk", kFormats[0]);
  RoundTrip(bytes, ".usd", kFormats[1]);
  return 0;
}
