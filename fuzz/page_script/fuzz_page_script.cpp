// Opens arbitrary bytes as a document script (.zuk) and as a single-frame script (.usd) the way
// File > Open does: the script is read, the page built from it (damaged frames refused, what
// does not fit the editor adjusted), then saved in the same format and opened again. A frame
// that is refused must say so. A page that opened must save; the save may change nothing but
// the pictures' files (now in the companion folder); what it wrote must open again without a
// word (the paper the editor does not offer aside) and give back the page saved, with what the
// format keeps of it: items, kinds, rectangles, texts, fonts, colours and picture files. The page
// first read must also hold the file's own values (PageAgainstFile.h).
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

#include <QApplication>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/JpegFile.h"
#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "fuzz/ScratchFolder.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "fuzz/page_script/PageAgainstFile.h"
#include "tests/editor/FramePageShot.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"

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

// A private folder below TMPDIR with the user's store, the temporary folder, the frames read and the frames saved; the
// program's localization file and artwork; an application with default settings; and the
// pictures the seeds name beside the frames: a photo and a background picture.
struct World {
  std::string root;    // native
  std::string frames;  // Windows form, the input's folder
  std::string saved;   // Windows form, where the page is saved
  std::unique_ptr<FakeFoundationServices> shell;
  std::unique_ptr<FakeModalServices> modal;
  std::unique_ptr<CZUFEditorApp> app;
  std::unique_ptr<ArtworkResourceProvider> artwork;

  World() {
    root = fuzzscratch::Folder("fuzz_page_script");
    for (const char* sub : {"/tmp", "/config", "/runtime", "/data", "/frames", "/saved"})
      fs::CreateDirectory(fs::FromNativePath(root + sub), 0700);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_page_script";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process

    frames = fs::FromNativePath(root + "/frames");
    saved = fs::FromNativePath(root + "/saved");
    shell = std::make_unique<FakeFoundationServices>(
        fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini"));
    modal = std::make_unique<FakeModalServices>();
    app = std::make_unique<CZUFEditorApp>();
    SetZUFEditorApp(app.get());
    artwork = std::make_unique<ArtworkResourceProvider>(fs::FromNativePath(ZUF_SOURCE_ROOT "/res"));
    SetResourceProvider(artwork.get());

    // The smallest pictures a frame takes are 160 x 160.
    std::vector<BYTE> pixels(240 * 200 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 7 + i / 960);
    CJpegFile photo;
    if (photo.SaveRaw(frames + "\\photo.jpg", pixels.data(), nullptr, 240, 180) != IMG_OK) std::abort();
    CBMPFile back;
    if (back.SaveRaw(frames + "\\back.bmp", pixels.data(), nullptr, 180, 240) != IMG_OK) std::abort();
  }
};

World& TheWorld() {
  static World world;
  return world;
}

std::vector<int> BoxIds() {
  std::vector<int> ids;
  for (const RecordedBox& box : TheWorld().modal->boxes) ids.push_back(box.textId);
  return ids;
}

bool Shown(const std::vector<int>& ids, int id) {
  for (int shown : ids)
    if (shown == id) return true;
  return false;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

std::string Ids(const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) text += " " + std::to_string(id);
  return text.empty() ? " none" : text;
}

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
  World& world = TheWorld();
  const std::string input = world.frames + "\\in" + extension;
  if (!fs::WriteFileBytes(input, bytes)) std::abort();

  world.modal->boxes.clear();
  auto first = std::make_unique<CZUFEditorDoc>();
  if (!first->OnOpenDocument(input)) {
    if (world.modal->boxes.empty()) Fail(std::string("a refused ") + extension + " said nothing");
    if (Tracing()) {
      CUDLScript single;
      CZUFScript document;
      std::fprintf(stderr, "%s refused, messages%s; reads as a single frame %d, as a document %d\n", extension,
                   Ids(BoxIds()).c_str(), single.Read(input), document.Read(input));
    }
    return;
  }
  const std::vector<int> opened = BoxIds();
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
