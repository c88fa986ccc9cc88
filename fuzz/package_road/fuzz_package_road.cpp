// Feeds arbitrary bytes to the editor's open of a packaged frame (".fdp"), end to end: the
// document's open of the file, which unpacks it into the decode folder of the program's own
// temporary folder and opens the frame it holds, pictures and working copies included. The run
// has a folder of its own for everything (the package's folder, the temporary folder, the
// settings, the working folder), and after each open:
// - nothing outside the temporary folder changed, but the settings file (the recent files);
//   inside it, only the decode folder and the working copies' folder gained anything;
// - a refused package leaves nothing: no file in the decode folder, no working copy the
//   document does not hold;
// - a package that opens lists only pictures inside the decode folder (the package's folder),
//   and every working copy is one a picture of the page holds;
// - a package that opens was unpacked whole: every file it lists lies in the decode folder with
//   the package's bytes, and every picture of the page inside it is the package's file of
//   that name; the package's bytes are read from the container's own layout
//   (PackageContainer.h), not through the index reader under test.
// A picture the editor reads lies outside all of them, as "Z:\proc\self\fd\250\outside.jpg"
// (the folder held open under that descriptor), for frames that name a picture elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "ImageProcessing/JpegFile.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "foundation/FoundationServices.h"
#include "foundation/ModalServices.h"
#include "foundation/TempFolders.h"
#include "fuzz/PackageContainer.h"
#include "fuzz/PackageFiles.h"
#include "fuzz/SanitizerCost.h"
#include "fuzz/ScratchFolder.h"
#include "layout/ImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"

// The folder is scratch: flushing every unpacked file and the settings to the disk would only
// slow the run down.
extern "C" int fsync(int) { return 0; }

namespace {

namespace stdfs = std::filesystem;

constexpr int kOutsideFolderDescriptor = 250;

[[noreturn]] void Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "fuzz_package_road: %s: %s\n", what, path.c_str());
  __builtin_trap();
}

// The shell's answers: the program's own localization file.
class Shell : public FoundationServices {
 public:
  std::string GetLocalizeFilePath() override {
    return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini");
  }
};

// A desktop whose user closes every box at once; the boxes shown are kept.
class Desktop : public ModalServices {
 public:
  int MessageBox(Window*, int textId, const std::string&, const std::string&, UINT) override {
    boxes.push_back(textId);
    return IDOK;
  }
  bool ChooseFile(const FileChooserRequest&, FileChooserAnswer*) override { return false; }
  bool ChooseColor(Window*, COLORREF, COLORREF*) override { return false; }
  bool ChooseFolder(Window*, const std::string&, const std::string&, const FolderCheck&, std::string*) override {
    return false;
  }
  std::vector<DriveRoot> GetDriveRoots() override { return {}; }
  RECT GetWorkArea() override { return RECT{0, 0, 1280, 1024}; }
  SIZE GetScreenResolution() override { return SIZE{96, 96}; }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}

  std::vector<int> boxes;
};

struct World {
  std::string root;  // native
  std::unique_ptr<Shell> shell;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<ArtworkResourceProvider> artwork;
  std::unique_ptr<CZUFEditorApp> app;
  std::unique_ptr<CZUFEditorDoc> doc;

  std::string Native(const char* name) const { return root + "/" + name; }
};

// Never destroyed: the document lives as long as the program's does.
World& TheWorld() {
  static World& world = *new World;
  return world;
}

// A 200 x 160 picture the editor reads.
void WritePicture(const std::string& native) {
  constexpr int w = 200, h = 160;
  std::vector<BYTE> pixels(static_cast<std::size_t>(w) * h * 4, 0x80);
  CJpegFile file;
  if (file.SaveRaw(fs::FromNativePath(native), pixels.data(), nullptr, w, h) != IMG_OK) abort();
}

// What a folder tree holds: each entry's kind and, for a file, its bytes' digest.
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const std::string& folder) {
  Tree tree;
  std::error_code ec;
  for (auto it = stdfs::recursive_directory_iterator(folder, ec); !ec && it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    const stdfs::path& p = it->path();
    std::string kind;
    if (it->is_symlink()) {
      kind = "link";
    } else if (it->is_directory()) {
      kind = "folder";
    } else {
      std::string bytes;
      fs::ReadFileBytes(fs::FromNativePath(p.string()), &bytes);
      kind = "file " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>()(bytes));
    }
    tree[p.string()] = kind;
  }
  return tree;
}

// A native path inside a folder: below it, no component climbing out.
bool Inside(const std::string& path, const std::string& folder) {
  if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 || path[folder.size()] != '/') {
    return false;
  }
  for (const stdfs::path& part : stdfs::path(path.substr(folder.size() + 1))) {
    if (part == "..") return false;
  }
  return true;
}

bool InsideAny(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (path == folder || Inside(path, folder)) return true;
  }
  return false;
}

std::string NativeFolder(BOOL (*getter)(std::string*, BOOL)) {
  std::string folder;
  if (!getter(&folder, FALSE)) return std::string();
  std::string native = fs::ToNativePath(folder);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

// What the open unpacked and shows against the package itself.
// The bytes the container holds under a name, read from its own layout (PackageContainer.h), not
// through the index reader the open used; nothing when it holds no such name in the file.
std::optional<std::string> ContainerBytes(const fuzzcontainer::Container& container, const std::uint8_t* data,
                                          std::size_t size, const std::string& utf8Name) {
  std::string name;
  if (!cp932::FromUtf8(utf8Name, &name)) return std::nullopt;
  const fuzzcontainer::Entry* entry = fuzzcontainer::Find(container, name);
  if (!entry || std::uint64_t{entry->offset} + entry->size > size) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(data) + entry->offset, entry->size);
}

void CheckOpenedAgainstThePackage(const std::string& package, const std::string& decodeFolder,
                                  const std::vector<std::string>& pictures, const std::uint8_t* data,
                                  std::size_t size) {
  const fuzzcontainer::Container container = fuzzcontainer::Read(data, size);
  if (!container.whole) Fail("a package whose index the file does not hold opened", package);
  const std::string refusal = fuzzcontainer::Refusal(container, size);
  if (!refusal.empty()) Fail("a package opened whose container has", refusal);
  PathBuffer path;
  if (!path.Set(fs::FromNativePath(package))) abort();
  PZUFUnpackAnalize analysis;
  if (analysis.Open(path) != SDKERR_OK) Fail("an opened package does not read", package);
  for (const PackageFileEntry& entry : fuzzpackage::Listed(analysis)) {
    const std::optional<std::string> placed = fuzzpackage::PlacedPath(entry, decodeFolder);
    std::string bytes;
    if (!placed || !fs::ReadFileBytes(*placed, &bytes)) Fail("an opened package left out a listed file", entry.name);
    if (bytes != ContainerBytes(container, data, size, entry.name)) {
      Fail("an unpacked file is not the package's", entry.name);
    }
  }
  for (const std::string& picture : pictures) {
    const std::string name = stdfs::path(fs::ToNativePath(picture)).filename().string();
    const std::optional<std::string> packed = ContainerBytes(container, data, size, name);
    std::string bytes;
    if (!packed || !fs::ReadFileBytes(picture, &bytes) || bytes != *packed) {
      Fail("a picture of the page is not the package's file", picture);
    }
  }
}

}  // namespace

// Leaks inside the system font library, outside our code.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  World& w = TheWorld();
  w.root = fuzzscratch::Folder("fuzz_package_road");
  for (const char* folder : {"pkg", "tmp", "home", "config", "cache", "data", "etc-xdg", "outside"}) {
    if (mkdir(w.Native(folder).c_str(), 0700) != 0) abort();
  }
  if (mkdir(w.Native("runtime").c_str(), 0700) != 0) abort();
  setenv("TMPDIR", w.Native("tmp").c_str(), 1);
  setenv("HOME", w.Native("home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", w.Native("config").c_str(), 1);
  setenv("XDG_CACHE_HOME", w.Native("cache").c_str(), 1);
  setenv("XDG_DATA_HOME", w.Native("data").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", w.Native("etc-xdg").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", w.Native("runtime").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  WritePicture(w.Native("outside") + "/outside.jpg");
  const int outside = open(w.Native("outside").c_str(), O_RDONLY | O_DIRECTORY);
  if (outside < 0 || dup2(outside, kOutsideFolderDescriptor) != kOutsideFolderDescriptor) abort();
  close(outside);

  new QApplication(*argc, *argv);
  w.shell = std::make_unique<Shell>();
  SetFoundationServices(w.shell.get());
  w.desktop = std::make_unique<Desktop>();
  SetModalServices(w.desktop.get());
  w.artwork = std::make_unique<ArtworkResourceProvider>(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"));
  SetResourceProvider(w.artwork.get());
  w.app = std::make_unique<CZUFEditorApp>();
  SetZUFEditorApp(w.app.get());
  w.app->LoadUISettings(w.shell->GetLocalizeFilePath());
  w.doc = std::make_unique<CZUFEditorDoc>();
  w.doc->NewDefaultFrame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  const std::string package = w.Native("pkg") + "/input.fdp";
  if (!fs::OverwriteFile(fs::FromNativePath(package), data, size)) abort();
  const Tree before = Snapshot(w.root);
  w.desktop->boxes.clear();

  const BOOL opened = w.doc->OnOpenDocument(fs::FromNativePath(package));

  const std::string decode = fs::ToNativePath(w.doc->GetDecodeFolder());
  const std::string images = NativeFolder(GetTempImageFolder);
  if (decode.empty() || images.empty()) Fail("no work folders", "");
  // The settings and the runtime folder are the program's own; the temporary folder is checked
  // below.
  const std::vector<std::string> own = {w.Native("tmp"), w.Native("config"), w.Native("runtime"), w.Native("cache")};
  const Tree after = Snapshot(w.root);
  for (const auto& [path, kind] : after) {
    if (InsideAny(path, own)) continue;
    const auto was = before.find(path);
    if (was == before.end()) Fail("a file appeared outside the temporary folder", path);
    if (was->second != kind) Fail("a file changed outside the temporary folder", path);
  }
  for (const auto& [path, kind] : before) {
    if (!InsideAny(path, own) && !after.count(path)) Fail("a file went outside the temporary folder", path);
  }
  // In the temporary folder only the decode folder and the working copies gain anything; the
  // folders that lead to them may be made.
  const std::string temp = w.Native("tmp");
  for (const auto& [path, kind] : after) {
    if (!Inside(path, temp) || before.count(path) || InsideAny(path, {decode, images})) continue;
    if (kind == "folder" && (Inside(decode, path) || Inside(images, path))) continue;
    Fail("a file appeared in the temporary folder outside the decode folder", path);
  }

  // The page's pictures and the working copies they hold.
  std::set<std::string> held;
  std::vector<std::string> pictures;  // the page's pictures in the decode folder
  CLayoutManager* layout = w.doc->GetLayoutManager();
  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    const auto* picture = dynamic_cast<const CImageFrameItem*>(item);
    if (!picture) continue;
    if (!picture->GetWorkFilePath().empty()) held.insert(fs::ToNativePath(picture->GetWorkFilePath()));
    const std::string image = picture->GetImagePath();
    if (opened && !image.empty() && !Inside(fs::ToNativePath(image), decode)) {
      Fail("an opened package names a picture outside its folder", image);
    }
    if (opened && !image.empty()) pictures.push_back(image);
  }
  for (const auto& [path, kind] : after) {
    if (Inside(path, images) && kind != "folder" && !held.count(path)) Fail("a working copy nothing holds", path);
  }
  if (opened) CheckOpenedAgainstThePackage(package, w.doc->GetDecodeFolder(), pictures, data, size);
  if (!opened) {
    // The open's other reasons (the scripts, the frame) have no reading here; the index's has.
    if (fuzzcontainer::Refusal(fuzzcontainer::Read(data, size), size).empty()) {
      PathBuffer path;
      if (!path.Set(fs::FromNativePath(package))) abort();
      PZUFPackageInfo index;
      const int rc = index.Open(&path);
      if (rc != SDKERR_OK) Fail("the index of a package the container's layout takes was refused", std::to_string(rc));
    }
    for (const auto& [path, kind] : after) {
      if (Inside(path, decode) && kind != "folder") Fail("a refused package left a file", path);
    }
    if (w.desktop->boxes.empty()) Fail("a package refused without a word", package);
  }
  return 0;
}
