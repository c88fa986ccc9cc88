// Recovery of cut-off saves (foundation/InterruptedSaves.h) over what it finds beside a frame:
// a journal, an entry of the per-user list of saves under way and names of a save's helpers'
// shape, all outside input. The run's folder holds a scratch tree: the frame page.zuk with its
// companion folder, another frame with its own, a folder beside them, files in the folder above
// and links leading out. After the start's list and two opens of the frame:
// - nothing outside the frame's own set (page.zuk, its companion folder, the save's helpers
//   beside it) changed, byte for byte: the folder above, the folder beside, the other frame and
//   its companion folder, the links, the names the input laid that are no helper's (the data
//   folder, which holds only the list and the record of what was told, may change);
// - a journal the program's own save wrote leaves the frame right: with the first byte's top
//   bit set, the save of a fixed page is cut before one of its steps (chosen by the next two
//   bytes) in a child process, and recovery leaves its old save or its new one, name for name and
//   byte for byte, with no helper left.
// Input otherwise: a flags byte, then fields split by zero bytes: the journal, the list entry,
// and the helper names, one a line, each after a letter that says where it is laid ('f' beside
// the frame, 'c' in the companion folder, 's' in the save's staging folder, 'a' in its aside in
// the companion folder, 'o' in an aside beside the frame).
// Flags: 1 the journal is still being made (".part"), 2 its bytes are the file as it stands,
// else records split by 0x1E; 4 a true beginning record comes first and the field is the plan's
// lines; 8 the list names the save with the field's text, 16 with a true record of the frame.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/FrameSave.h"
#include "foundation/InterruptedSaves.h"
#include "foundation/SaveJournal.h"
#include "fuzz/ScratchFolder.h"
#include "platform/Fs.h"
#include "platform/FsRecordFile.h"

// The tree is scratch: flushing it to the disk would only slow the run down.
extern "C" int fsync(int) { return 0; }

namespace {

namespace stdfs = std::filesystem;

constexpr const char* kId = "0123abcd";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_save_journal: %s\n", what.c_str());
  __builtin_trap();
}

const std::string& Base() {
  static const std::string base = [] {
    const std::string folder = fuzzscratch::Folder("fuzz_save_journal");
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    return folder;
  }();
  return base;
}

std::string Tree() { return Base() + "/tree"; }
std::string Frames() { return Tree() + "/frames"; }
std::string Win(const std::string& native) { return fs::FromNativePath(native); }

void Write(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  stdfs::create_directories(stdfs::path(path).parent_path(), ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry below folder: a file by its mode and bytes, a link by its target, a folder.
using Listing = std::map<std::string, std::string>;
Listing List(const std::string& folder) {
  Listing listing;
  std::error_code ec;
  for (auto it = stdfs::recursive_directory_iterator(folder, ec); !ec && it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().lexically_relative(folder).string();
    struct stat st;
    if (lstat(it->path().c_str(), &st) != 0) continue;
    std::string what;
    if (S_ISLNK(st.st_mode)) {
      what = "link " + stdfs::read_symlink(it->path(), ec).string();
    } else if (S_ISDIR(st.st_mode)) {
      what = "folder";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      what = "file " + std::to_string(st.st_mode & 07777) + " " +
             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    listing[name] = what;
  }
  return listing;
}

// Whether an entry of the tree is one recovery of page.zuk may change: the frame file, what its
// companion folder holds, the save's helpers beside it and what they hold, the list and the
// record of what was told.
bool FramesOwn(const std::string& name) {
  if (name == "frames/page.zuk" || name.rfind("frames/page/", 0) == 0) return true;
  if (name.rfind("frames/", 0) == 0) {
    const std::string first = name.substr(7, name.find('/', 7) - 7);
    return savejournal::IsSaveHelperName(first);
  }
  return name.rfind("data/", 0) == 0;
}

Listing Protected(const Listing& all) {
  Listing kept;
  for (const auto& [name, what] : all) {
    if (!FramesOwn(name)) kept[name] = what;
  }
  return kept;
}

void LayTree() {
  std::error_code ec;
  stdfs::remove_all(Tree(), ec);
  stdfs::remove_all(Base() + "/data", ec);
  Write(Tree() + "/top.txt", "the folder above");
  Write(Tree() + "/outside/keep.txt", "the user's");
  Write(Tree() + "/outside/docs/letter.txt", "a letter");
  Write(Tree() + "/outside/" + savejournal::AsideName(kId) + "/kept.jpg", "kept outside");
  Write(Frames() + "/page.zuk", "the frame");
  Write(Frames() + "/page/Image001.jpg", "a picture");
  Write(Frames() + "/page/THUMB.USF", "a thumbnail");
  Write(Frames() + "/other.zuk", "another frame");
  Write(Frames() + "/other/Image001.jpg", "another frame's picture");
  if (symlink("../outside", (Frames() + "/lnk").c_str()) != 0) abort();
  if (symlink("../../outside/keep.txt", (Frames() + "/page/lnk.jpg").c_str()) != 0) abort();
  stdfs::create_directories(fs::ToNativePath(savejournal::ListFolder()), ec);
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == at) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool PlainName(const std::string& name) {
  return !name.empty() && name.size() < 100 && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void LayInput(std::uint8_t flags, const std::vector<std::string>& fields) {
  const std::string journalField = fields.size() > 0 ? fields[0] : "";
  const std::string listField = fields.size() > 1 ? fields[1] : "";
  const std::string names = fields.size() > 2 ? fields[2] : "";
  const std::string staging = Frames() + "/" + savejournal::StagingName(kId);
  const std::string aside = Frames() + "/page/" + savejournal::AsideName(kId);
  for (const std::string& line : Split(names, '\n')) {
    if (line.size() < 2 || !PlainName(line.substr(1))) continue;
    const std::string name = line.substr(1);
    std::string where;
    switch (line[0]) {
      case 'f': where = Frames(); break;
      case 'c': where = Frames() + "/page"; break;
      case 's': where = staging; break;
      case 'a': where = aside; break;
      case 'o': where = Frames() + "/" + savejournal::AsideName(kId); break;
      default: continue;
    }
    std::error_code ec;
    stdfs::create_directories(where, ec);
    if (!stdfs::exists(stdfs::symlink_status(where + "/" + name))) Write(where + "/" + name, "laid " + name);
  }
  std::string journal = Frames() + "/" + savejournal::JournalName("page.zuk", kId);
  if (flags & 1) journal += ".part";
  if (flags & 2) {
    Write(journal, journalField);
  } else {
    std::vector<std::string> records = Split(journalField, '\x1e');
    if (flags & 4) {
      records = {savejournal::BeginRecord("page.zuk", savejournal::FrameIdentity(Win(Frames() + "/page.zuk"))),
                 "plan\n" + journalField};
    }
    fs::RecordFile file;
    if (!stdfs::exists(stdfs::symlink_status(journal)) && file.Create(Win(journal), records[0])) {
      for (std::size_t i = 1; i < records.size(); ++i) file.Append(records[i]);
    }
  }
  if (flags & 24) {
    const std::string record = (flags & 16) ? savejournal::ListRecord(Win(Frames() + "/page.zuk"), "none") : listField;
    fs::RecordFile entry;
    entry.Create(savejournal::ListFolder() + "\\" + kId, record);
  }
}

void Recover() {
  RecoverListedSaves();
  RecoverFrameSaves(Win(Frames() + "/page.zuk"));
  RecoverFrameSaves(Win(Frames() + "/page.zuk"));
}

// ---- the program's own save, cut ------------------------------------------------------------

const Listing kOld = {{"page.zuk", "file 420 old frame"},      {"page", "folder"},
                      {"page/Image001.jpg", "file 420 old 1"}, {"page/Image002.jpg", "file 420 old 2"},
                      {"page/THUMB.USF", "file 420 old thumb"}, {"other.zuk", "file 420 another frame"}};
const Listing kNew = {{"page.zuk", "file 420 new frame"},      {"page", "folder"},
                      {"page/Image001.jpg", "file 420 new 1"}, {"page/Image003.jpg", "file 420 new 3"},
                      {"page/THUMB.USF", "file 420 new thumb"}, {"other.zuk", "file 420 another frame"}};

void Lay(const std::string& folder, const Listing& tree) {
  std::error_code ec;
  stdfs::remove_all(folder, ec);
  stdfs::create_directories(folder, ec);
  for (const auto& [name, what] : tree) {
    if (what == "folder") {
      stdfs::create_directories(folder + "/" + name, ec);
    } else {
      Write(folder + "/" + name, what.substr(9));
      chmod((folder + "/" + name).c_str(), 0644);
    }
  }
}

long g_cutAt = 0;
long g_steps = 0;

// As the savers save: the pictures staged, the old ones set aside, the new ones moved in, the
// frame file replaced.
void SaveNew(const std::string& folder) {
  FrameSave save(Win(folder + "/page.zuk"));
  save.Begin();
  const std::string staging = fs::ToNativePath(save.Staging());
  Write(fs::ToNativePath(save.StagedFrame()), "new frame");
  fs::CreateDirectory(Win(staging + "/page"), 0700);
  for (const char* name : {"Image001.jpg", "Image003.jpg", "THUMB.USF"}) Write(staging + "/page/" + name, kNew.at(std::string("page/") + name).substr(9));
  const std::string aside = save.AsideFolderIn(Win(folder + "/page"));
  for (const char* name : {"Image001.jpg", "Image002.jpg", "THUMB.USF"}) save.SetAside(Win(folder + "/page/" + name), aside);
  for (const char* name : {"Image001.jpg", "Image003.jpg", "THUMB.USF"})
    save.MoveIn(Win(staging + "/page/" + name), Win(folder + "/page/" + name));
  save.Apply();
  save.Commit();
}

void CheckOwnSave(long cut) {
  const std::string folder = Frames();
  Lay(folder, kOld);
  std::error_code ec;
  stdfs::remove_all(Base() + "/data", ec);
  stdfs::create_directories(fs::ToNativePath(savejournal::ListFolder()), ec);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) abort();
  if (child == 0) {
    g_cutAt = cut;
    fs::SetStepSeam([](const char*, const char*) {
      if (++g_steps == g_cutAt) _exit(0);
    });
    try {
      SaveNew(folder);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the save failed without a cut");
  Recover();
  const Listing now = List(folder);
  if (now != kOld && now != kNew) Fail("a cut before step " + std::to_string(cut) + " left neither save");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Base();
  if (size == 0) return 0;
  if (data[0] & 0x80) {
    const long cut = size >= 3 ? 1 + ((data[1] << 8 | data[2]) % 96) : 1;
    CheckOwnSave(cut);
    return 0;
  }
  LayTree();
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  LayInput(data[0], Split(rest, '\0'));
  const Listing before = Protected(List(Tree()));
  Recover();
  const Listing after = Protected(List(Tree()));
  if (after != before) {
    for (const auto& [name, what] : before) {
      if (!after.count(name) || after.at(name) != what) Fail("changed or removed: " + name);
    }
    for (const auto& [name, what] : after) {
      if (!before.count(name)) Fail("made: " + name);
    }
  }
  return 0;
}
