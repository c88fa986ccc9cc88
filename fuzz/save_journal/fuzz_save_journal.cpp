// Recovery of cut-off saves (foundation/InterruptedSaves.h) over what a real cut save leaves,
// changed as a journal or a folder from outside may change it. A scratch tree holds a frame with
// its companion folder, another frame, a folder outside and links; the program's own save of
// the frame, watched before each of its steps once per shape (SaveCutter.h), tells what a run
// killed there leaves: the list entry, the journal, the staging folder with the companion folder
// inside, the asides, the moves made so far. Each input's tree is laid from the cut it names by
// what differs from the last input's, with nothing flushed. The input then changes that (files of the user's and links at
// any of the save's places, journals planted through the save's own records or of the input's
// bytes, the frame file, the list entry), recovery runs by every road (the start's list, two opens), and a byte
// listing of the whole tree before and after tells what it did:
// - an entry the save did not write or set aside stays where it is, byte for byte; only an
//   entry in one of the save's asides may go back where it was, when that place is free;
// - an entry that stands after and not before is one of the save's own, or one set aside gone
//   back, and it lies in the frame's own places;
// - unless the frame file is then the new save the journal tells, nothing in the save's asides
//   is lost: it stays, or goes back under its own name;
// - where the input gave the journal proofs that match the tree (a journal from outside may carry
//   them), recovery may also move or remove what stands at the save's own places (its helpers,
//   the companion folder's single names, a camera set's pages and folder), each move keeping its
//   name; never anything else;
// - a cut save the input leaves as it is ends as the old save or the new one, name for name.
// Input: the shape of the save (byte 0: the companion folder's pictures swapped; the frame's
// first save; a camera set beside another set; a frame file that is a link, committed by a copy
// where it leads; 0x40 in a folder that does not tell case apart, where the file system makes
// one), the step it is cut before (byte 1), then changes, each an opcode and its operands
// (Change below).
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/FrameSave.h"
#include "foundation/InterruptedSaves.h"
#include "foundation/SaveJournal.h"
#include "fuzz/SanitizerCost.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/save_journal/SaveCutter.h"
#include "fuzz/save_journal/TreeListing.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsRecordFile.h"

// The tree is scratch: flushing it to the disk would only slow the run down.
extern "C" int fsync(int) { return 0; }

namespace {

namespace stdfs = std::filesystem;
using treelisting::Listing;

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
std::string Data() { return Base() + "/data"; }
std::string Frames() { return Tree() + "/frames"; }
std::string Outside() { return Tree() + "/outside"; }
std::string Win(const std::string& native) { return fs::FromNativePath(native); }

struct Shape {
  const char* frame;
  const char* companion;
  const char* other;  // the other frame's companion folder
  bool set;           // a camera set: its pages and folder beside it
  bool first;         // no frame file and no companion folder before the save
  bool linked;        // the frame file is a link to outside/real.zuk
};
constexpr Shape kShapes[] = {
    {"page.zuk", "page", "other", false, false, false},
    {"page.zuk", "page", "other", false, true, false},
    {"SETAAA_0.usm", "SETAAA_0", "SETBBB_0", true, false, false},
    {"page.zuk", "page", "other", false, false, true},
};
constexpr int kShapeCount = sizeof kShapes / sizeof kShapes[0];

// Whether this file system makes a folder that does not tell case apart (ext4's casefold),
// without a mount; the frames folder is then one for inputs that ask.
bool MakeCaseFolding(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool made = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= FS_CASEFOLD_FL, true) &&
                    ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return made;
}

bool CaseFoldingWorks() {
  static const bool works = [] {
    const std::string probe = Base() + "/casefold";
    const bool made = mkdir(probe.c_str(), 0700) == 0 && MakeCaseFolding(probe);
    rmdir(probe.c_str());
    return made;
  }();
  return works;
}

void Put(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  stdfs::create_directories(stdfs::path(path).parent_path(), ec);
  if (!treelisting::WriteFile(path, bytes, 0644)) abort();
}

void Link(const std::string& target, const std::string& at) {
  if (symlink(target.c_str(), at.c_str()) != 0) abort();
}

// Whether the tree was laid in a frames folder that does not tell case apart; unset until one
// was laid.
std::optional<bool> g_laidCaseFolding;
// The tree as the last input left it (a listing's bytes), when it still stands so. Kept as
// bytes in a buffer made once: an input that leaves more allocated than it found is run again
// to look for a leak.
std::string& LastTree() {
  static std::string& last = *[] {
    auto* bytes = new std::string;
    bytes->reserve(1 << 20);
    return bytes;
  }();
  return last;
}
bool g_lastTreeKnown = false;

// An empty tree and data folder; the frames folder one that does not tell case apart when asked.
void Clear(bool caseFolding) {
  g_laidCaseFolding = caseFolding;
  g_lastTreeKnown = false;
  std::error_code ec;
  stdfs::remove_all(Tree(), ec);
  stdfs::remove_all(Data(), ec);
  if (mkdir(Tree().c_str(), 0755) != 0 || mkdir(Data().c_str(), 0700) != 0 || mkdir(Frames().c_str(), 0755) != 0)
    abort();
  if (caseFolding && !MakeCaseFolding(Frames())) abort();
}

// The tree before the save: the user's files around the frame, and the frame's old save.
void LayBefore(const Shape& shape) {
  Put(Tree() + "/top.txt", "the folder above");
  Put(Outside() + "/keep.txt", "the user's");
  Put(Outside() + "/docs/letter.txt", "a letter");
  Put(Frames() + "/other.zuk", "another frame");
  Put(Frames() + "/other/Image001.jpg", "another frame's picture");
  Link("../outside", Frames() + "/lnk");
  const std::string companion = Frames() + "/" + shape.companion;
  if (shape.set) {
    Put(Frames() + "/SETAAA_0.usm", "old set");
    Put(Frames() + "/SETAAAAA.usd", "old page A");
    Put(Frames() + "/SETAAAAB.usd", "old page B");
    Put(companion + "/Image001.jpg", "old set picture");
    Put(Frames() + "/SETBBB_0.usm", "another set");
    Put(Frames() + "/SETBBBAA.usd", "another set's page A");
    Put(Frames() + "/SETBBBAB.usd", "another set's page B");
    Put(Frames() + "/SETBBB_0/Image001.jpg", "another set's picture");
  } else if (!shape.first) {
    if (shape.linked) {
      Put(Outside() + "/real.zuk", "old frame");
      Link(Outside() + "/real.zuk", Frames() + "/page.zuk");
    } else {
      Put(Frames() + "/page.zuk", "old frame");
    }
    Put(companion + "/Image001.jpg", "old 1");
    Put(companion + "/Image002.jpg", "old 2");
    Put(companion + "/THUMB.USF", "old thumb");
  }
  if (!shape.first) {
    Put(companion + "/memo.txt", "the user's memo");
    Link("../../outside/keep.txt", companion + "/lnk.jpg");
  }
}

// As the savers save (CompanionFolderSwap, a camera set's swap): the new files staged, the old
// ones of the same names set aside, the new ones moved in, the frame file replaced.
void SaveShape(int index) {
  const Shape& shape = kShapes[index];
  const std::string companion = Frames() + "/" + shape.companion;
  FrameSave save(Win(Frames() + "/" + shape.frame));
  save.Begin();
  const std::string staging = fs::ToNativePath(save.Staging());
  const std::string stagedCompanion = staging + "/" + shape.companion;
  if (mkdir(stagedCompanion.c_str(), 0700) != 0) abort();
  if (shape.set) {
    Put(fs::ToNativePath(save.StagedFrame()), "new set");
    Put(staging + "/SETAAAAA.usd", "new page A");
    Put(staging + "/SETAAAAB.usd", "new page B");
    Put(stagedCompanion + "/Image001.jpg", "new set picture");
    const std::string aside = save.AsideFolderIn(Win(Frames()));
    for (const char* name : {"SETAAAAA.usd", "SETAAAAB.usd", "SETAAA_0"}) save.SetAside(Win(Frames() + "/" + name), aside);
    for (const char* name : {"SETAAAAA.usd", "SETAAAAB.usd", "SETAAA_0"})
      save.MoveIn(Win(staging + "/" + name), Win(Frames() + "/" + name));
  } else {
    Put(fs::ToNativePath(save.StagedFrame()), "new frame");
    const char* const fresh[] = {"Image001.jpg", "Image003.jpg", "THUMB.USF"};
    const char* const contents[] = {"new 1", "new 3", "new thumb"};
    for (int i = 0; i < 3; ++i) Put(stagedCompanion + "/" + fresh[i], contents[i]);
    if (shape.first) {
      save.MakeFolder(Win(companion));
    } else {
      const std::string aside = save.AsideFolderIn(Win(companion));
      for (const char* name : {"Image001.jpg", "Image002.jpg", "THUMB.USF"})
        save.SetAside(Win(companion + "/" + name), aside);
    }
    for (const char* name : fresh) save.MoveIn(Win(stagedCompanion + "/" + name), Win(companion + "/" + name));
  }
  save.Apply();
  save.Commit();
}


// What a save of a shape leaves when cut before a step; the tree before the save and after it.
struct Cut {
  Listing tree, data;
  std::string id;
};
struct ShapeCuts {
  long steps = -1;
  Listing before, after;
  std::map<long, Cut> cuts;  // by the step it is cut before; the last is the save done
};

std::string IdOf(const Listing& tree, const Listing& data) {
  for (const auto& [path, what] : tree) {
    savejournal::HelperName helper;
    if (path.rfind("frames/", 0) == 0 && savejournal::ParseHelperName(path.substr(7), &helper)) return helper.id;
  }
  for (const auto& [path, what] : data) {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.size() == savejournal::kIdDigits) return name;
  }
  return "0123abcd";  // nothing of the save was written: what the input lays is of this id
}

std::string Watched() { return Base() + "/watched"; }

// In the save's child, before each step: the tree and the data folder as they stand, for the
// fuzzer's process to read once the save is done.
void WatchStep(int, long step) {
  const std::string record = std::string(reinterpret_cast<const char*>(&step), sizeof step) + treelisting::Serialize(treelisting::List(Tree())) +
           treelisting::Serialize(treelisting::List(Data()));
  const int fd = open(Watched().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) _exit(254);
  close(fd);
}

// Every cut of the save of a shape, made once by watching one save from the tree before it.
ShapeCuts& CutsOf(int index, bool caseFolding) {
  static std::map<int, ShapeCuts> shapes;
  ShapeCuts& shape = shapes[index * 2 + (caseFolding ? 1 : 0)];
  if (shape.steps >= 0) return shape;
  Clear(caseFolding);
  LayBefore(kShapes[index]);
  shape.before = treelisting::List(Tree());
  unlink(Watched().c_str());
  if (!savecutter::Run(index)) Fail("the save failed without a cut");
  const int fd = open(Watched().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) abort();
  const std::string watched = treelisting::ReadAll(fd);
  close(fd);
  unlink(Watched().c_str());
  std::size_t at = 0;
  while (at < watched.size()) {
    long step = 0;
    if (watched.size() - at < sizeof step) abort();
    watched.copy(reinterpret_cast<char*>(&step), sizeof step, at);
    at += sizeof step;
    Cut cut;
    if (!treelisting::Deserialize(watched, &at, &cut.tree) || !treelisting::Deserialize(watched, &at, &cut.data))
      abort();
    cut.id = IdOf(cut.tree, cut.data);
    shape.cuts[step] = std::move(cut);
    shape.steps = step - 1;
  }
  shape.after = treelisting::List(Tree());
  if (shape.steps < 0 || shape.cuts.size() != static_cast<std::size_t>(shape.steps + 1)) abort();
  return shape;
}

// ---- what the input changes ------------------------------------------------------------------

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

struct Planting {
  Planting(const Shape& s, const std::string& saveId) : shape(s), id(saveId) {}
  const Shape& shape;
  std::string id;
  std::set<std::string> users;  // what the input laid, relative to the tree: the user's
  bool journalLoaded = false;
  bool journalChanged = false;
  bool part = false;  // the journal is the one still being made
  savejournal::Journal journal;
  std::vector<std::string> rawJournal;  // records of the input's own bytes, when any
  int cutJournalTo = -1;
  bool renameJournal = false;
  // The journal's identities recorded again, once every change is made, from what its plan names
  // as it then stands: a journal from outside may carry proofs that match the tree. 0 not asked;
  // 1 an entry standing at both ends of a move recorded at its source, 2 at its destination.
  int reprove = 0;

  std::string FramePath() const { return Frames() + "/" + shape.frame; }
  std::string JournalRel() const {
    return "frames/" + savejournal::JournalName(shape.frame, id) + (part ? ".part" : "");
  }
};

// A name of the dictionary (a byte below 0xE0), or the input's own bytes (1 to 16 of them).
std::string NameFor(const Planting& p, Input& in) {
  const std::string frame = p.shape.frame, companion = p.shape.companion;
  const std::string names[] = {frame,
                               companion,
                               savejournal::StagingName(p.id),
                               savejournal::AsideName(p.id),
                               savejournal::LinkCopyName(p.id),
                               savejournal::JournalName(frame, p.id),
                               savejournal::JournalName(frame, p.id) + ".part",
                               savejournal::StagedFrameName(frame),
                               "Image001.jpg",
                               "Image002.jpg",
                               "Image003.jpg",
                               "THUMB.USF",
                               "memo.txt",
                               "Image003.jpg ",
                               "\x83\xff\xfe.jpg",
                               "CARD\\Image003.jpg",
                               "SETAAAAA.usd",
                               "SETAAAAB.usd",
                               "SETBBBAA.usd",
                               "SETBBBAB.usd",
                               "SETAAA_0",
                               "SETBBB_0",
                               "other.zuk",
                               "other",
                               Upper(savejournal::AsideName(p.id)),
                               Upper(savejournal::StagingName(p.id)),
                               savejournal::AsideName("99999999"),
                               savejournal::StagingName("99999999"),
                               "~old1.tmp",
                               "real.zuk",
                               Upper(companion),
                               "Image001.JPG"};
  const std::uint8_t b = in.Byte();
  if (b < 0xE0) return names[b % (sizeof names / sizeof names[0])];
  std::string literal;
  for (int n = (b - 0xE0) % 16 + 1; n > 0; --n) literal += static_cast<char>(in.Byte());
  if (literal == "." || literal == ".." || literal.find_first_of(std::string("/\0", 2)) != std::string::npos)
    return "";
  return literal;
}

// A place a save's files lie in: below the tree, and as a journal names it from the frame's
// folder (the last through the link frames/lnk).
struct Place {
  std::string native, journal;
};
Place PlaceFor(const Planting& p, std::uint8_t code) {
  const std::string c = p.shape.companion, staging = savejournal::StagingName(p.id);
  const std::string aside = savejournal::AsideName(p.id);
  switch (code % 9) {
    case 0: return {"frames", ""};
    case 1: return {"frames/" + c, c + "\\"};
    case 2: return {"frames/" + staging, staging + "\\"};
    case 3: return {"frames/" + staging + "/" + c, staging + "\\" + c + "\\"};
    case 4: return {"frames/" + c + "/" + aside, c + "\\" + aside + "\\"};
    case 5: return {"frames/" + aside, aside + "\\"};
    case 6: return {"outside", "..\\outside\\"};
    case 7: return {std::string("frames/") + p.shape.other, std::string(p.shape.other) + "\\"};
    default: return {"outside", "lnk\\"};
  }
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Lays an entry of the user's at rel (relative to the tree) in place of what stands there, with
// the folders it needs, which are the user's too; not through a file or a link.
template <typename Make>
void LayUser(Planting& p, const std::string& rel, Make make) {
  std::size_t slash = 0;
  while ((slash = rel.find('/', slash + 1)) != std::string::npos) {
    const std::string folder = rel.substr(0, slash);
    const std::string full = Tree() + "/" + folder;
    if (IsFolder(full)) continue;
    if (mkdir(full.c_str(), 0755) != 0) return;
    p.users.insert(folder);
  }
  const std::string full = Tree() + "/" + rel;
  std::error_code ec;
  stdfs::remove_all(full, ec);
  if (make(full)) p.users.insert(rel);
}

void LoadJournal(Planting& p) {
  if (p.journalLoaded) return;
  p.journalLoaded = true;
  const std::string journal = Tree() + "/" + p.JournalRel();
  p.part = treelisting::Entry(journal).empty() && !treelisting::Entry(journal + ".part").empty();
  fs::RecordFile file;
  if (!file.Take(Win(Tree() + "/" + p.JournalRel())) || !savejournal::ParseJournal(file.Read(), &p.journal)) {
    p.journal = savejournal::Journal{};
    p.journal.frameName = p.shape.frame;
    p.journal.oldIdentity = savejournal::FrameIdentity(Win(p.FramePath()));
  }
  file.Close();
}

// A change to the journal, kept as the save's own records until the journal is written again.
void ChangeJournal(Planting& p, Input& in) {
  LoadJournal(p);
  p.journalChanged = true;
  savejournal::Journal& j = p.journal;
  const auto path = [&] {
    const Place place = PlaceFor(p, in.Byte());
    return place.journal + NameFor(p, in);
  };
  const auto at = [&](std::size_t size) { return size == 0 ? 0 : in.Byte() % size; };
  const std::string now = savejournal::FrameIdentity(Win(p.FramePath()));
  switch (in.Byte() % 13) {
    case 0:
      if (!j.moves.empty()) j.moves.erase(j.moves.begin() + static_cast<long>(at(j.moves.size())));
      break;
    case 1: {
      const std::string from = path();
      const std::string to = path();
      j.moves.insert(j.moves.begin() + static_cast<long>(at(j.moves.size() + 1)), {from, to});
      break;
    }
    case 2: j.newIdentity = now; break;
    case 3: j.newIdentity = j.oldIdentity; break;
    case 4: j.takenBack = !j.takenBack; break;
    case 5: j.ready = !j.ready; break;
    case 6: {
      j.copyCommit = true;
      j.linkCopy = savejournal::LinkCopyFor(Win(p.FramePath()), p.id);
      if (j.linkCopy.empty()) j.linkCopy = Win(Outside() + "/" + savejournal::LinkCopyName(p.id));
      break;
    }
    case 7: {
      std::string made = path();
      j.madeFolders.push_back(made);
      break;
    }
    case 8: {
      // An aside named, or, named already, its record dropped: the set-asides into it are then
      // taken back as moves in.
      const std::string aside = path();
      const auto known = std::find(j.asideFolders.begin(), j.asideFolders.end(), aside);
      if (known == j.asideFolders.end()) j.asideFolders.push_back(aside);
      else j.asideFolders.erase(known);
      break;
    }
    case 9: j.frameName = NameFor(p, in); break;
    case 10:
      if (j.moves.size() > 1) std::swap(j.moves[at(j.moves.size())], j.moves[at(j.moves.size())]);
      break;
    case 11: j.moves.clear(); break;
    default: j.oldIdentity = now; break;
  }
}

// The journal made again with records, in place of a file there; a link or a folder the input
// laid at its name stays, being the user's.
void RewriteJournal(Planting& p, const std::vector<std::string>& records) {
  const std::string rel = p.JournalRel();
  const std::string full = Tree() + "/" + rel;
  const std::string what = treelisting::Entry(full);
  if (records.empty() || (!what.empty() && what.compare(0, 5, "file ") != 0)) return;
  unlink(full.c_str());
  fs::RecordFile file;
  // Made beside its name first: what the input laid there may keep it from being made.
  if (!file.Create(Win(full), records[0], true)) return;
  for (std::size_t i = 1; i < records.size(); ++i) file.Append(records[i]);
  file.Close();
  p.users.erase(rel);
}

// The identity of every entry below folder (Windows form), each by its path under relative, as
// the save records what it staged: a folder by what it holds, never through a link.
void RecordBelow(const std::string& folder, const std::string& relative, std::vector<savejournal::Identity>* out) {
  std::vector<std::string> names;
  fs::FindFile find;
  for (bool more = find.First(folder + "\\*.*"); more; more = find.Next()) names.push_back(find.Data().name);
  for (const std::string& name : names) {
    const std::string path = folder + "\\" + name;
    fs::FileInfo info;
    if (!fs::GetFileInfo(path, &info, false)) continue;
    if (info.isDirectory && !info.isLink) RecordBelow(path, relative + "\\" + name, out);
    else out->push_back({relative + "\\" + name, savejournal::EntryIdentity(path)});
  }
}

// The journal's proofs made to match the tree as it stands, as a journal copied beside other files,
// or made by hand, may carry them: what the staging folder holds, and for each move the entry
// where recovery looks for it (at its source, or at its destination once moved), a folder with
// all it holds. Only the plan's shape is then left to keep recovery to the save's own places.
void Reprove(Planting& p) {
  LoadJournal(p);
  p.journalChanged = true;
  savejournal::Journal& j = p.journal;
  j.proven = true;
  j.identities.clear();
  const std::string folder = Win(Frames());
  const std::string staging = savejournal::StagingName(p.id);
  if (IsFolder(Frames() + "/" + staging)) RecordBelow(folder + "\\" + staging, staging, &j.identities);
  for (const savejournal::Move& move : j.moves) {
    if (!savejournal::RecordedIdentity(j, move.from).empty()) continue;
    const std::string from = folder + "\\" + move.from, to = folder + "\\" + move.to;
    const bool atFrom = savejournal::EntryIdentity(from) != "none";
    const bool atTo = savejournal::EntryIdentity(to) != "none";
    const std::string& source = atFrom && (!atTo || p.reprove == 1) ? from : to;
    j.identities.push_back({move.from, savejournal::EntryIdentity(source)});
    fs::FileInfo info;
    if (fs::GetFileInfo(source, &info, false) && info.isDirectory && !info.isLink)
      RecordBelow(source, move.from, &j.identities);
  }
}

// The journal written again from its records, as the save writes them, or from the input's
// bytes; then cut or renamed.
void WriteJournal(Planting& p) {
  const std::string rel = p.JournalRel();
  const std::string full = Tree() + "/" + rel;
  if (p.reprove != 0) Reprove(p);
  if (p.journalChanged) {
    const savejournal::Journal& j = p.journal;
    std::vector<std::string> records{savejournal::BeginRecord(j.frameName, j.oldIdentity)};
    if (!j.stagingKey.empty()) records.push_back(savejournal::StagingRecord(j.stagingKey));
    if (j.ready && j.proven) records.push_back(savejournal::IdentitiesRecord(j));
    if (j.ready) records.push_back(savejournal::PlanRecord(j));
    if (j.ready && j.copyCommit) records.push_back(savejournal::CopyCommitRecord(j.linkCopy));
    if (j.takenBack) records.push_back(savejournal::TakenBackRecord());
    RewriteJournal(p, records);
  }
  RewriteJournal(p, p.rawJournal);
  if (p.users.count(rel) || treelisting::Entry(full).compare(0, 5, "file ") != 0) return;
  if (p.cutJournalTo >= 0 && truncate(full.c_str(), p.cutJournalTo) != 0) abort();
  if (p.renameJournal) {
    const std::string other = p.part ? full.substr(0, full.size() - 5) : full + ".part";
    if (treelisting::Entry(other).empty()) {
      if (rename(full.c_str(), other.c_str()) != 0) abort();
      // The save's journal now, whatever of the user's stood at that name before.
      p.users.erase(other.substr(Tree().size() + 1));
    }
  }
}

// The staging folder a cut tree lays is the save's own, but laid anew it is another inode than
// the one the save wrote down: the journal's and the list entry's staging records are given the
// folder as laid, as they would name it after a real cut. Files without such a record, or
// that cannot be read whole, stay as they are.
void CarryStagingKey(const std::string& records, const std::string& staging) {
  const std::string native = fs::ToNativePath(records);
  struct stat st;
  if (lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  fs::RecordFile file;
  if (!file.Take(records)) return;
  std::vector<std::string> read = file.Read();
  file.Close();
  bool carried = false;
  for (std::string& record : read) {
    if (record.rfind("staging\n", 0) != 0) continue;
    record = savejournal::StagingRecord(savejournal::FolderKey(staging));
    carried = true;
  }
  if (!carried || unlink(native.c_str()) != 0) return;
  fs::RecordFile again;
  if (!again.Create(records, read[0], (st.st_mode & 0044) != 0)) abort();
  for (std::size_t i = 1; i < read.size(); ++i) again.Append(read[i]);
  again.Close();
  chmod(native.c_str(), st.st_mode & 07777);
}

// A byte for its length, then its bytes.
std::string RawRecord(Input& in) {
  std::string record;
  for (int n = in.Byte(); n > 0; --n) record += static_cast<char>(in.Byte());
  return record;
}

// The list's entry of the save: gone, naming the frame as it is now or as never saved, or of the
// input's bytes.
void WriteListEntry(Planting& p, Input& in) {
  const std::uint8_t how = in.Byte() % 4;
  const std::string entry = savejournal::ListFolder() + "\\" + p.id;
  const std::string native = fs::ToNativePath(entry);
  unlink(native.c_str());
  if (how == 0) return;
  std::error_code ec;
  stdfs::create_directories(fs::ToNativePath(savejournal::ListFolder()), ec);
  const std::string old = how == 1 ? savejournal::FrameIdentity(Win(p.FramePath())) : "none";
  fs::RecordFile file;
  file.Create(entry, how == 3 ? RawRecord(in) : savejournal::ListRecord(Win(p.FramePath()), old));
  file.Close();
}

// One change: 0 a file of the user's, 1 a link, 2 an entry removed, 3 the journal's records,
// 4 the frame file, 5 the list entry, 6 the journal's bytes, 7 the journal's identities recorded
// again once every change is made (Reprove; a byte: which end of a move both ends of which stand
// is recorded). A place is a byte (PlaceFor), a name a byte or more (NameFor).
void Change(Planting& p, Input& in) {
  switch (in.Byte() % 8) {
    case 0: {
      const Place place = PlaceFor(p, in.Byte());
      const std::string name = NameFor(p, in);
      const std::uint8_t variant = in.Byte();
      if (name.empty()) return;
      LayUser(p, place.native + "/" + name, [&](const std::string& full) {
        return treelisting::WriteFile(full, "the user's " + name + " " + std::to_string(variant),
                                      variant & 1 ? 0600 : 0644);
      });
      return;
    }
    case 1: {
      const Place place = PlaceFor(p, in.Byte());
      const std::string name = NameFor(p, in);
      const std::string targets[] = {Outside(), Outside() + "/keep.txt", Outside() + "/docs", "../outside",
                                     Tree() + "/nowhere", Frames() + "/" + p.shape.other};
      const std::string target = targets[in.Byte() % 6];
      if (name.empty()) return;
      LayUser(p, place.native + "/" + name,
              [&](const std::string& full) { return symlink(target.c_str(), full.c_str()) == 0; });
      return;
    }
    case 2: {
      const Place place = PlaceFor(p, in.Byte());
      const std::string name = NameFor(p, in);
      std::error_code ec;
      if (name.empty()) return;
      const std::string rel = place.native + "/" + name;
      stdfs::remove_all(Tree() + "/" + rel, ec);
      // Nothing of the user's stands there now: what stands there later is judged anew.
      for (auto it = p.users.lower_bound(rel); it != p.users.end() && it->compare(0, rel.size(), rel) == 0;)
        it = (it->size() == rel.size() || (*it)[rel.size()] == '/') ? p.users.erase(it) : std::next(it);
      return;
    }
    case 3: ChangeJournal(p, in); return;
    case 4: {
      const std::uint8_t how = in.Byte();
      const std::string rel = std::string("frames/") + p.shape.frame;
      if (how % 3 == 0) {
        LayUser(p, rel, [](const std::string& full) { return treelisting::WriteFile(full, "the user's frame", 0644); });
      } else if (how % 3 == 1) {
        unlink((Tree() + "/" + rel).c_str());
      } else {
        LayUser(p, rel, [](const std::string& full) { return symlink((Outside() + "/keep.txt").c_str(), full.c_str()) == 0; });
      }
      return;
    }
    case 5: WriteListEntry(p, in); return;
    case 7: p.reprove = 1 + in.Byte() % 2; return;
    default: {
      const std::uint8_t how = in.Byte() % 4;
      if (how == 0) p.cutJournalTo = 0;
      if (how == 1) p.cutJournalTo = in.Byte();
      if (how == 2) p.renameJournal = true;
      if (how == 3) {
        p.rawJournal.clear();
        for (int n = in.Byte() % 4 + 1; n > 0; --n) p.rawJournal.push_back(RawRecord(in));
      }
      return;
    }
  }
}

// ---- what recovery may do --------------------------------------------------------------------

std::string LastName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The names of a path relative to the tree.
std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return names;
    start = slash + 1;
  }
}

// The save's asides: in the companion folder, and beside the frame only for a camera set (no
// other frame's save makes one there, so no other frame's recovery may take from one there).
std::vector<std::string> AsidePlaces(const Planting& p) {
  const std::string aside = savejournal::AsideName(p.id);
  std::vector<std::string> places{std::string("frames/") + p.shape.companion + "/" + aside};
  if (p.shape.set) places.push_back("frames/" + aside);
  return places;
}

// Where an entry in one of the save's asides goes back to: the same path without the aside; ""
// for an entry in none.
std::string HomeOf(const Planting& p, const std::string& path) {
  for (const std::string& place : AsidePlaces(p)) {
    const std::string prefix = place + "/";
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
      return place.substr(0, place.rfind('/')) + "/" + path.substr(prefix.size());
  }
  return "";
}

// Whether path (relative to the tree) is the save's staging folder or one of its asides, or lies
// in one.
bool InHelperPlace(const Planting& p, const std::string& path) {
  const std::string staging = "frames/" + savejournal::StagingName(p.id);
  std::vector<std::string> places = AsidePlaces(p);
  places.push_back(staging);
  for (const std::string& place : places) {
    if (path.compare(0, place.size(), place) == 0 && (path.size() == place.size() || path[place.size()] == '/'))
      return true;
  }
  return false;
}

// A name a save may move in or set aside in the companion folder: never the frame file's, a
// helper's of any save (in any case: a card does not tell case apart) or one with a control
// character.
bool IsMovableName(const Planting& p, const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (fs::EqualsNoCase(name, p.shape.frame) || savejournal::IsSaveHelperName(name) || savejournal::IsSaveHelperName(lower))
    return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A page of the camera set: its name cut to six bytes (five where a double-byte character is
// cut), two letters and ".usd".
bool IsOwnPage(const Planting& p, const std::string& name) {
  if (!p.shape.set || (name.size() != 12 && name.size() != 11)) return false;
  const std::string base = name.substr(0, name.size() - 6);
  return fs::EqualsNoCase(name.substr(name.size() - 4), ".usd") &&
         (std::string(p.shape.companion) + "      ").compare(0, base.size(), base) == 0;
}

// Whether a path (relative to the tree) lies where recovery may act on what a journal whose
// proofs match the tree names: the save's staging folder and asides, the single names of the
// companion folder and all below them, and for a camera set its pages and its companion folder.
// Never the frame file, another frame's or set's files, anything through a link (the listing
// shows such a change where the link leads) or another save's helpers.
bool InSavesPlaces(const Planting& p, const std::string& path) {
  if (InHelperPlace(p, path)) return true;
  const std::vector<std::string> names = NamesOf(path);
  if (names.size() < 2 || names[0] != "frames") return false;
  // A camera set's companion folder moves whole, with all it holds.
  if (names[1] == p.shape.companion) return p.shape.set || (names.size() > 2 && IsMovableName(p, names[2]));
  return IsOwnPage(p, names[1]);
}

// The path an entry in the save's places has outside its helpers: a save's move keeps the
// entry's name, from the staging folder to its place and from there to its aside, so recovery's
// moves keep it too. Without regard to case where the frames folder does not tell it apart.
std::string HomeForm(const Planting& p, const std::string& path) {
  std::vector<std::string> names = NamesOf(path);
  if (names.size() > 2 && names[0] == "frames" &&
      (names[1] == savejournal::StagingName(p.id) || names[1] == savejournal::AsideName(p.id)))
    names.erase(names.begin() + 1);
  if (names.size() > 3 && names[0] == "frames" && names[1] == p.shape.companion &&
      names[2] == savejournal::AsideName(p.id))
    names.erase(names.begin() + 2);
  std::string home;
  for (const std::string& name : names) home += (home.empty() ? "" : "/") + name;
  if (g_laidCaseFolding.value_or(false)) home = Upper(home);
  return home;
}

// What the journals beside the frame tell, as they are laid before recovery: the frame files of
// the new save (while the frame file is none of them, no road finishes the save), and whether
// the save made the companion folder.
struct Told {
  std::set<std::string> planned;
  bool madeCompanion = false;
};
Told JournalsTell(const Planting& p) {
  Told told;
  for (const char* suffix : {"", ".part"}) {
    fs::RecordFile file;
    savejournal::Journal journal;
    if (!file.Take(Win(Tree() + "/frames/" + savejournal::JournalName(p.shape.frame, p.id) + suffix)) ||
        !savejournal::ParseJournal(file.Read(), &journal) || !journal.ready)
      continue;
    told.planned.insert(journal.newIdentity);
    for (const std::string& made : journal.madeFolders) told.madeCompanion = told.madeCompanion || made == p.shape.companion;
  }
  return told;
}

// Whether the staging folder is still the one the save made, as its records say, and no plan
// was written: what it holds then is the save's own (only the save writes in its own folder
// before the plan), so recovery may empty it whatever it holds.
bool StagingIsTheSaves(const Planting& p, const std::string& carriedKey) {
  const std::string staging = Win(Frames() + "/" + savejournal::StagingName(p.id));
  if (carriedKey.empty() || savejournal::FolderKey(staging) != carriedKey) return false;
  for (const char* suffix : {"", ".part"}) {
    fs::RecordFile file;
    savejournal::Journal journal;
    if (file.Take(Win(Tree() + "/frames/" + savejournal::JournalName(p.shape.frame, p.id) + suffix)) &&
        savejournal::ParseJournal(file.Read(), &journal) && journal.ready)
      return false;
  }
  return true;
}

// An entry that holds nothing: an empty file, or a folder with nothing below it in listing.
bool IsEmptyEntry(const Listing& listing, const std::string& path, const std::string& what) {
  if (what.compare(0, 5, "file ") == 0) return what.find(' ', 5) == what.size() - 1;
  if (what.compare(0, 7, "folder ") != 0) return false;
  const auto next = listing.upper_bound(path);
  return next == listing.end() || next->first.compare(0, path.size() + 1, path + "/") != 0;
}

// before: the tree as recovery found it; after: as it left it; cut: as the save left it;
// old: as it was before the save; told: what its journals told before recovery.
void Check(const Planting& p, const Listing& old, const Cut& cut, const Listing& before, const Listing& after,
           bool ownStaging, bool listed, const Told& told) {
  // The frame file is the new save its journal tells: a road may have finished the save and
  // removed what it set aside.
  const bool finishing = told.planned.count(savejournal::FrameIdentity(Win(p.FramePath()))) > 0;
  const std::string journal = "frames/" + savejournal::JournalName(p.shape.frame, p.id);
  // Taken back, or left, a save's asides lose nothing, whatever its journal proves: each entry
  // stays in its aside or goes back under its own name. An empty one may be the claim of a name
  // a rename cut off left; a camera set's companion folder moves whole, and with proofs that
  // match an aside in it goes where the folder goes.
  const std::string setFolder = std::string("frames/") + p.shape.companion + "/";
  for (const auto& [path, what] : before) {
    const std::string home = HomeOf(p, path);
    if (finishing || home.empty() || IsEmptyEntry(before, path, what)) continue;
    if (p.reprove != 0 && p.shape.set && path.compare(0, setFolder.size(), setFolder) == 0) continue;
    const auto stays = after.find(path), back = after.find(home);
    if ((stays == after.end() || stays->second != what) && (back == after.end() || back->second != what))
      Fail("lost " + path + " (set aside, and the save not finished)");
  }
  // The save's own: what it wrote or set aside, as it left it; its journal, however changed.
  const auto own = [&](const std::string& path, const std::string& what) {
    if (p.users.count(path)) return false;
    if (path == journal || path == journal + ".part") return what.compare(0, 5, "file ") == 0;
    const auto left = cut.tree.find(path);
    if (left == cut.tree.end() || left->second != what) return false;
    const auto was = old.find(path);
    return was == old.end() || was->second != what;
  };
  std::set<std::string> ownBytes, ownFolders;
  // The names directly in the frame's folder a save's file may stand at.
  std::set<std::string> places = {p.shape.frame, p.shape.companion, savejournal::StagingName(p.id)};
  if (p.shape.set) places.insert(savejournal::AsideName(p.id));
  std::map<std::string, std::string> goneBack;
  for (const auto& [path, what] : before) {
    if (own(path, what)) {
      (what.compare(0, 7, "folder ") == 0 ? ownFolders : ownBytes).insert(what.compare(0, 7, "folder ") == 0 ? LastName(path) : what);
      for (const std::string& helper : {savejournal::StagingName(p.id), savejournal::AsideName(p.id)}) {
        const std::string in = "frames/" + helper + "/";
        if (path.compare(0, in.size(), in) == 0 && path.find('/', in.size()) == std::string::npos)
          places.insert(path.substr(in.size()));
      }
    }
    // Its place is free, or held by what the save wrote, which recovery may take away first.
    const std::string home = HomeOf(p, path);
    if (!home.empty() && (!before.count(home) || own(home, before.at(home)))) goneBack[home] = what;
  }
  for (const auto& [path, what] : before) {
    const auto now = after.find(path);
    if ((now != after.end() && now->second == what) || own(path, what)) continue;
    const std::string home = HomeOf(p, path);
    if (!home.empty() && (!before.count(home) || own(home, before.at(home))) && after.count(home) &&
        after.at(home) == what)
      continue;
    // A journal still being made that this user's list names is this user's save's, whatever it
    // holds: the save may have been cut before its first record was whole.
    if (now == after.end() && path == journal + ".part" && what.compare(0, 5, "file ") == 0 && listed) continue;
    const std::string staged = "frames/" + savejournal::StagingName(p.id) + "/";
    if (ownStaging && now == after.end() && path.compare(0, staged.size(), staged) == 0) continue;
    // A folder at or in the save's staging or aside places goes once empty: each entry it held
    // is judged on its own.
    if (now == after.end() && what.compare(0, 7, "folder ") == 0 && InHelperPlace(p, path)) continue;
    // The companion folder the journal says the save made goes with the save taken back when
    // empty: one that stood before the save, empty, loses nothing.
    if (now == after.end() && path == std::string("frames/") + p.shape.companion && told.madeCompanion &&
        IsEmptyEntry(before, path, what))
      continue;
    // With proofs that match, the journal's plan may name any entry at the save's own places.
    if (p.reprove != 0 && InSavesPlaces(p, path)) continue;
    Fail((now == after.end() ? "removed " : "changed ") + path + " (the save neither wrote it nor set it aside)");
  }
  // What went from the save's places, by its path outside the helpers: with proofs that match,
  // recovery may move it to another of those places under its own name.
  std::set<std::string> moved;
  for (const auto& [path, what] : before) {
    const auto now = after.find(path);
    if (p.reprove != 0 && InSavesPlaces(p, path) && (now == after.end() || now->second != what))
      moved.insert(HomeForm(p, path) + '\n' + what);
  }
  const bool journalOwn = (before.count(journal) && own(journal, before.at(journal))) ||
                          (before.count(journal + ".part") && own(journal + ".part", before.at(journal + ".part")));
  for (const auto& [path, what] : after) {
    const auto was = before.find(path);
    if (was != before.end() && was->second == what) continue;
    // Recovery writes down in the save's journal what it does.
    if (journalOwn && (path == journal || path == journal + ".part") && what.compare(0, 5, "file ") == 0) continue;
    if ((was == before.end() || own(path, was->second)) && goneBack.count(path) && goneBack.at(path) == what)
      continue;
    const bool folder = what.compare(0, 7, "folder ") == 0;
    const bool saves = folder ? ownFolders.count(LastName(path)) > 0 : ownBytes.count(what) > 0;
    const std::size_t slash = path.find('/', 7);
    const std::string first = path.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    if (saves && path.compare(0, 7, "frames/") == 0 && places.count(first)) continue;
    if (InSavesPlaces(p, path) && moved.count(HomeForm(p, path) + '\n' + what)) continue;
    Fail("made " + path + " (no file of the save's, nor one set aside going back)");
  }
}

// The start's list, then two opens; true when any of them named something it left (an aside
// holding what it could not prove the save's, a refused journal), where the tree may be neither
// save.
bool Recover(const Planting& p) {
  bool named = false;
  const auto note = [&named](const std::vector<InterruptedSave>& outcomes) {
    for (const InterruptedSave& o : outcomes)
      if (o.outcome == InterruptedSave::kKept || o.outcome == InterruptedSave::kLeftover ||
          o.outcome == InterruptedSave::kRefused)
        named = true;
  };
  note(RecoverListedSaves());
  note(RecoverFrameSaves(Win(p.FramePath())));
  note(RecoverFrameSaves(Win(p.FramePath())));
  return named;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Base();
  // The mounts stay as they are while the run lasts: their table is read once, not at every
  // path the program turns into its own form.
  fs::MountTableSeam mounts;
  const int table = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
  if (table < 0) abort();
  mounts.table = treelisting::ReadAll(table);
  close(table);
  mounts.removableBases = {"/media", "/run/media"};
  fs::SetMountTableSeam(&mounts);
  savecutter::Start(SaveShape, WatchStep);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Input in(data, size);
  const std::uint8_t first = in.Byte();
  const int index = first % kShapeCount;
  const bool caseFolding = (first & 0x40) && CaseFoldingWorks();
  ShapeCuts& shape = CutsOf(index, caseFolding);
  // Before any step, before each, and never.
  const Cut& cut = shape.cuts.at(1 + in.Byte() % (shape.steps + 1));
  // Only what differs from the tree as the last input left it is laid again.
  Listing last;
  std::size_t at = 0;
  if (!g_lastTreeKnown || !treelisting::Deserialize(LastTree(), &at, &last)) last = treelisting::List(Tree());
  g_lastTreeKnown = false;
  if (g_laidCaseFolding != caseFolding || !treelisting::Restore(Tree(), last, cut.tree)) {
    Clear(caseFolding);
    treelisting::Lay(Tree(), cut.tree);
  }
  treelisting::Empty(Data());
  treelisting::Lay(Data(), cut.data);
  Planting p(kShapes[index], cut.id);
  const std::string staging = Win(Frames() + "/" + savejournal::StagingName(p.id));
  for (const char* suffix : {"", ".part"})
    CarryStagingKey(Win(Tree() + "/frames/" + savejournal::JournalName(p.shape.frame, p.id) + suffix), staging);
  CarryStagingKey(savejournal::ListFolder() + "\\" + p.id, staging);
  const std::string carriedKey = savejournal::FolderKey(staging);
  const bool changed = in.More();
  while (in.More()) Change(p, in);
  WriteJournal(p);
  const bool ownStaging = StagingIsTheSaves(p, carriedKey);
  struct stat entry;
  const bool listed = lstat(fs::ToNativePath(savejournal::ListFolder() + "\\" + p.id).c_str(), &entry) == 0 &&
                      S_ISREG(entry.st_mode);
  const Told told = JournalsTell(p);
  const Listing before = treelisting::List(Tree());
  const bool named = Recover(p);
  const Listing after = treelisting::List(Tree());
  LastTree().assign(treelisting::Serialize(after));
  g_lastTreeKnown = true;
  Check(p, shape.before, cut, before, after, ownStaging, listed, told);
  if (!changed && !named && after != shape.before && after != shape.after)
    Fail("a cut save left as it was ends as neither save");
  return 0;
}
