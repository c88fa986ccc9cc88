// The package writer, both roads: packing layout scripts and packing a frame set. The input
// chooses a folder of files: up to three layouts, each with or without a thumbnail and a sound
// and with up to four pictures (named from a small pool, in a subfolder or not, written in
// another letter case, some missing, one name too long, an insert frame naming a file), and for
// a set its set file and camera thumbnail; the files' bytes come from the input. The answer is
// checked against the packing rules applied here: which files go to which group in which order,
// a file named twice packed once, a clash of names, a name too long, a missing file. When the
// pack succeeds, the package file is read back by its bytes (every header field, every field of
// every directory, every table entry and every file's bytes) and compared field by field with
// the package those rules give, and the program's index reader must take it as the container's
// layout does (PackageContainer.h); when it fails, no package file may be left.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/FieldList.h"
#include "fuzz/PackageContainer.h"
#include "fuzz/ScratchFolder.h"
#include "package/PZUFPackageInfo.h"
#include "package/PathBuffer.h"
#include "package/ResultCodes.h"
#include "platform/AsciiCase.h"
#include "platform/Fs.h"
#include "sdk/PackageZUF.h"

namespace {

namespace stdfs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_package_write: %s\n", what.c_str());
  __builtin_trap();
}

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  int Byte() { return at < size ? data[at++] : 0; }
  std::string Bytes(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(Byte());
    return out;
  }
};

// ---- the folder the input describes ---------------------------------------------------------

// A file on the disk, by its folder below the root ("" or "sub") and its name as stored.
struct DiskFile {
  std::string folder, name, bytes;
  bool present = true;
};

// The picture names the layouts draw from: two differ only in case, one is 12 characters
// long, one 13.
constexpr const char* kPictures[] = {"a.jpg", "A.JPG", "photo1.eff", "ABCDEFGH.JPG", "ABCDEFGHI.JPG", "Pic.bmp"};
constexpr const char* kThumbnails[] = {"thumb1.usf", "THUMB2.USF", "a.jpg"};
constexpr const char* kSounds[] = {"s1.wav", "S2.WAV", "photo1.eff"};

// A reference a script makes: the folder and name as written, and how it is written.
struct Reference {
  std::string folder;  // "" or "sub"
  std::string name;    // as written
  bool dotted = false; // written as ".\..."
  std::string Text() const { return std::string(dotted ? ".\\" : "") + (folder.empty() ? "" : folder + "\\") + name; }
};

struct Layout {
  std::string file;  // the script's name
  std::optional<Reference> thumbnail, sound;
  std::vector<Reference> pictures;
  int insertFrameNamed = -1;  // the index of a picture drawn as an insert frame, -1 for none
};

struct Folder {
  std::vector<DiskFile> files;
  std::vector<Layout> layouts;
  bool set = false;
  bool setRevisionTwo = false;
  std::optional<Reference> cameraThumbnail;
};

// A name in one of its spellings: as in the pool, all upper case, all lower case.
std::string Spelled(const std::string& name, int how) {
  return how == 1 ? ascii::Upper(name) : how == 2 ? ascii::Lower(name) : name;
}

Reference Choose(Input& in, const char* const* pool, int count) {
  Reference r;
  const int b = in.Byte();
  r.name = Spelled(pool[b % count], b / count % 4 == 3 ? 1 : b / count % 4 == 2 ? 2 : 0);
  r.folder = b & 0x40 ? "sub" : "";
  r.dotted = (b & 0x80) != 0;
  return r;
}

Folder Describe(Input& in) {
  Folder f;
  const int mode = in.Byte();
  f.set = mode & 1;
  f.setRevisionTwo = (mode & 0x0E) == 0x0E;
  if (f.set && mode & 0x10) f.cameraThumbnail = Choose(in, kThumbnails, 3);
  const int layouts = 1 + in.Byte() % 3;
  for (int l = 0; l < layouts; ++l) {
    Layout layout;
    layout.file = "LAYOUT" + std::to_string(l + 1) + ".USD";
    const int what = in.Byte();
    if (what & 1) layout.thumbnail = Choose(in, kThumbnails, 3);
    if (what & 2) layout.sound = Choose(in, kSounds, 3);
    const int pictures = what >> 2 & 3;
    for (int p = 0; p < pictures + (what & 0x10 ? 1 : 0); ++p) layout.pictures.push_back(Choose(in, kPictures, 6));
    if ((what & 0xE0) == 0xE0 && !layout.pictures.empty()) layout.insertFrameNamed = 0;
    f.layouts.push_back(std::move(layout));
  }
  // Every file a reference can name, once per folder by its name without regard to case, with
  // bytes from the input; one in sixteen left out.
  const auto add = [&](const Reference& r) {
    for (const DiskFile& d : f.files) {
      if (d.folder == r.folder && ascii::EqualsNoCase(d.name, r.name)) return;
    }
    const int b = in.Byte();
    f.files.push_back(DiskFile{r.folder, r.name, in.Bytes(static_cast<std::size_t>(b % 29)), b % 16 != 15});
  };
  if (f.cameraThumbnail) add(*f.cameraThumbnail);
  for (const Layout& layout : f.layouts) {
    if (layout.thumbnail) add(*layout.thumbnail);
    if (layout.sound) add(*layout.sound);
    for (const Reference& r : layout.pictures) add(r);
  }
  return f;
}

std::string Script(const Layout& layout, int revisionMajor) {
  std::string s = "[HEADER]\r\nHdRevision=" + std::to_string(revisionMajor) +
                  ".00\r\nHdDirection=Vertical\r\nHdMargines=0,0,0,0\r\nHdPhysicalPaperSize=A4\r\n";
  if (layout.thumbnail) s += "HdThumbnail=\"" + layout.thumbnail->Text() + "\"\r\n";
  if (layout.sound) s += "HdSound=\"" + layout.sound->Text() + "\"\r\n";
  s += "[PAGE]\r\n";
  for (std::size_t i = 0; i < layout.pictures.size(); ++i) {
    const int frame = static_cast<int>(i) == layout.insertFrameNamed ? 1 : 0;
    s += "DrawPicture(\"" + layout.pictures[i].Text() + "\"," + std::to_string(frame) + ",0,0,10,10,0,0,0)\r\n";
  }
  // An insert frame without a name is no file to pack.
  s += "DrawPicture(\"\",2,0,0,10,10,0,0,0)\r\n";
  return s;
}

std::string SetScript(const Folder& f) {
  std::string s = std::string("[HEADER]\r\nHdRevision=") + (f.setRevisionTwo ? "2.00" : "1.00") + "\r\n";
  s += "HdCapability=1\r\nHdClassification=1.0\r\nHdCount=" + std::to_string(f.layouts.size()) + "\r\n";
  for (const Layout& layout : f.layouts) s += "HdFilename=\"" + layout.file + "\"\r\n";
  if (f.cameraThumbnail) s += "HdDSCThumbnail=\"" + f.cameraThumbnail->Text() + "\"\r\n";
  return s;
}

// ---- the package the packing rules give -----------------------------------------------------

struct Packed {
  std::string path;  // the full path added, as resolved
  std::string name;  // the name part of it
  std::string bytes;
};

struct Expected {
  int rc = SDKERR_OK;
  std::vector<Packed> groups[5];
};

struct Refusal {
  int rc;
};

// The analysis by its rules: a file that is not there, a name of more than 12 characters, a
// name already packed from another path (without regard to case) refuse; the same path again
// adds nothing.
class Analysis {
 public:
  Analysis(const Folder& f, const std::string& root) : f_(f), root_(root) {}

  const DiskFile* Find(const Reference& r) const {
    for (const DiskFile& d : f_.files) {
      if (d.folder == r.folder && ascii::EqualsNoCase(d.name, r.name)) return d.present ? &d : nullptr;
    }
    return nullptr;
  }
  std::string PathOf(const Reference& r) const { return root_ + (r.folder.empty() ? "" : "\\" + r.folder) + "\\" + r.name; }

  void Add(int group, const std::string& path, const std::string& name, const std::string& bytes) {
    if (name.size() > 12) throw Refusal{PKGERR_NAME_TOO_LONG};
    for (const auto& g : e_.groups) {
      for (const Packed& p : g) {
        if (!ascii::EqualsNoCase(p.name, name)) continue;
        if (ascii::EqualsNoCase(p.path, path)) return;
        throw Refusal{PKGERR_NAME_CLASH};
      }
    }
    e_.groups[group].push_back(Packed{path, name, bytes});
  }
  void AddReference(int group, const Reference& r, int missing) {
    const DiskFile* d = Find(r);
    if (!d) throw Refusal{missing};
    Add(group, PathOf(r), r.name, d->bytes);
  }
  void AddLayout(const Layout& layout, const std::string& script) {
    Add(0, root_ + "\\" + layout.file, layout.file, script);
    if (layout.thumbnail) AddReference(2, *layout.thumbnail, PKGERR_REFERENCED_FILE_MISSING);
    if (layout.sound) AddReference(1, *layout.sound, PKGERR_REFERENCED_FILE_MISSING);
    for (std::size_t i = 0; i < layout.pictures.size(); ++i) {
      // An insert frame has no resolved path, so the file it names is never there.
      if (static_cast<int>(i) == layout.insertFrameNamed) throw Refusal{PKGERR_REFERENCED_FILE_MISSING};
      AddReference(3, layout.pictures[i], PKGERR_REFERENCED_FILE_MISSING);
    }
  }

  Expected Run(const std::vector<std::string>& scripts, const std::string& setScript) {
    try {
      if (f_.set) {
        if (f_.setRevisionTwo) throw Refusal{PKGERR_SET_REVISION};
        Add(1, root_ + "\\FRAMES.USM", "FRAMES.USM", setScript);
        if (f_.cameraThumbnail) AddReference(1, *f_.cameraThumbnail, PKGERR_SET_PAGE_MISSING);
      }
      for (std::size_t l = 0; l < f_.layouts.size(); ++l) AddLayout(f_.layouts[l], scripts[l]);
    } catch (const Refusal& r) {
      Expected refused;
      refused.rc = r.rc;
      return refused;
    }
    return e_;
  }

 private:
  const Folder& f_;
  std::string root_;
  Expected e_;
};

void Put32(std::string* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) *b += static_cast<char>(v >> (8 * i) & 0xFF);
}

void Put16(std::string* b, std::uint32_t v) {
  *b += static_cast<char>(v & 0xFF);
  *b += static_cast<char>(v >> 8 & 0xFF);
}

// The container's bytes for these groups: the header, each directory with its tables, then
// every file's bytes in group and table order.
std::string Container(const Expected& e) {
  std::string b = std::string("MVZUF", 5) + '\0' + '\1' + '\0';
  Put32(&b, 12);
  std::uint32_t data = 12;
  for (const auto& g : e.groups) data += static_cast<std::uint32_t>(66 + 21 * g.size());
  std::uint32_t directory = 12;
  for (std::uint32_t gi = 0; gi < 5; ++gi) {
    const auto& g = e.groups[gi];
    const std::uint32_t n = static_cast<std::uint32_t>(g.size());
    const std::uint32_t tables = directory + 66;
    const std::uint32_t next = gi == 4 ? 0 : directory + 66 + 21 * n;
    const std::uint32_t values[5] = {n, n ? tables : 0, n ? tables + 4 * n : 0, n ? tables + 8 * n : 0, next};
    const std::uint32_t tags[5] = {gi * 100 + 1, gi * 100 + 2, gi * 100 + 3, gi * 100 + 4, gi * 100 + 99};
    Put16(&b, 5);
    for (int k = 0; k < 5; ++k) {
      Put16(&b, tags[k]);
      Put16(&b, 4);
      Put32(&b, 1);
      Put32(&b, values[k]);
    }
    Put32(&b, next);
    for (const Packed& p : g) {
      Put32(&b, data);
      data += static_cast<std::uint32_t>(p.bytes.size());
    }
    for (const Packed& p : g) Put32(&b, static_cast<std::uint32_t>(p.bytes.size()));
    for (const Packed& p : g) b += p.name + std::string(13 - p.name.size(), '\0');
    directory = next;
  }
  for (const auto& g : e.groups) {
    for (const Packed& p : g) b += p.bytes;
  }
  return b;
}

// ---- a package file read by its bytes -------------------------------------------------------

struct Reader {
  const std::string& b;
  std::size_t at = 0;
  bool shortened = false;
  std::uint32_t U(int width) {
    if (at + width > b.size()) {
      shortened = true;
      at = b.size();
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= std::uint32_t{static_cast<unsigned char>(b[at + i])} << (8 * i);
    at += width;
    return v;
  }
};

// Every field of a package file by name: the header, each directory's entries and link, each
// file's table entries (its name up to the first zero, and the padding after it) and its bytes
// at the offset the table gives; what follows the last file.
fieldlist::Flat Fields(const std::string& bytes) {
  fieldlist::Flat out;
  Reader r{bytes};
  const auto add = [&](const std::string& name, std::uint64_t v) { out.emplace_back(name, std::to_string(v)); };
  out.emplace_back("header.mark", fieldlist::Quoted(bytes.substr(0, std::min<std::size_t>(6, bytes.size()))));
  r.at = 6;
  add("header.major", r.U(1));
  add("header.minor", r.U(1));
  add("header.length", r.U(4));
  std::size_t end = r.at;
  for (int g = 0; g < 5 && !r.shortened; ++g) {
    const std::string d = "group " + std::to_string(g);
    add(d + ".entries", r.U(2));
    std::uint32_t value[5] = {};
    for (int k = 0; k < 5; ++k) {
      const std::string e = d + ".entry " + std::to_string(k + 1);
      add(e + ".tag", r.U(2));
      add(e + ".type", r.U(2));
      add(e + ".count", r.U(4));
      add(e + ".value", value[k] = r.U(4));
    }
    add(d + ".next", r.U(4));
    const std::uint32_t n = value[0];
    if (n > bytes.size()) break;
    for (std::uint32_t i = 0; i < n && !r.shortened; ++i) {
      const std::string f = d + ".file " + std::to_string(i);
      Reader t{bytes};
      t.at = value[1] + 4 * i;
      const std::uint32_t offset = t.U(4);
      t.at = value[2] + 4 * i;
      const std::uint32_t size = t.U(4);
      add(f + ".offset", offset);
      add(f + ".size", size);
      const std::size_t record = value[3] + 13 * static_cast<std::size_t>(i);
      const std::string name = record + 13 <= bytes.size() ? bytes.substr(record, 13) : std::string();
      out.emplace_back(f + ".name", fieldlist::Quoted(name.substr(0, name.find('\0'))));
      out.emplace_back(f + ".padding", fieldlist::Quoted(name.find('\0') == std::string::npos ? name.substr(13) :
                                                              name.substr(name.find('\0'))));
      const bool inFile = std::uint64_t{offset} + size <= bytes.size();
      out.emplace_back(f + ".bytes", inFile ? fieldlist::Quoted(bytes.substr(offset, size)) : "past the end");
      if (inFile) end = std::max<std::size_t>(end, std::size_t{offset} + size);
    }
    r.at = std::max(r.at, static_cast<std::size_t>(value[3] + 13 * static_cast<std::uint64_t>(n)));
    end = std::max(end, r.at);
    if (g < 4) r.at = value[4];
  }
  add("length after the last file", bytes.size() >= end ? bytes.size() - end : 0);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const Folder f = Describe(in);

  const std::string& scratch = fuzzscratch::Folder("fuzz_package_write");
  const std::string root = scratch + "/in";
  std::error_code ec;
  stdfs::remove_all(root, ec);
  stdfs::remove(scratch + "/out.fdp", ec);
  if (!stdfs::create_directories(root + "/sub", ec)) abort();
  const std::string rootWin = fs::FromNativePath(root);
  for (const DiskFile& d : f.files) {
    if (!d.present) continue;
    const std::string path = root + (d.folder.empty() ? "" : "/" + d.folder) + "/" + d.name;
    if (!fs::OverwriteFile(fs::FromNativePath(path), d.bytes.data(), d.bytes.size())) abort();
  }
  std::vector<std::string> scripts;
  std::vector<PathBuffer> paths;
  for (const Layout& layout : f.layouts) {
    scripts.push_back(Script(layout, 2));
    const std::string path = fs::FromNativePath(root + "/" + layout.file);
    if (!fs::OverwriteFile(path, scripts.back().data(), scripts.back().size())) abort();
    paths.emplace_back();
    if (!paths.back().Set(path)) abort();
  }
  const std::string setScript = SetScript(f);
  PathBuffer setPath, packagePath;
  if (!setPath.Set(fs::FromNativePath(root + "/FRAMES.USM")) || !packagePath.Set(fs::FromNativePath(scratch + "/out.fdp"))) abort();
  if (f.set && !fs::OverwriteFile(setPath.path, setScript.data(), setScript.size())) abort();

  PackageZUF package;
  const int rc = f.set ? package.PackLayoutSet(setPath, packagePath)
                       : package.Pack(static_cast<int>(paths.size()), paths.data(), packagePath);
  const Expected want = Analysis(f, rootWin).Run(scripts, setScript);
  if (rc != want.rc) Fail("the pack answered " + std::to_string(rc) + ", the packing rules give " + std::to_string(want.rc));
  std::string written;
  const bool exists = fs::ReadFileBytes(packagePath.path, &written);
  if (rc != SDKERR_OK) {
    if (exists) Fail("a pack that failed left a package file");
    return 0;
  }
  if (!exists) Fail("a pack that succeeded wrote no package file");
  const std::string difference = fieldlist::Difference(Fields(written), Fields(Container(want)));
  if (!difference.empty()) Fail("the package written: " + difference);
  if (written != Container(want)) Fail("the package written differs from the rules' bytes outside every field");
  // What the writer makes, the program's own index reader takes, with every entry the container holds.
  PZUFPackageInfo index;
  fuzzcontainer::Compare("fuzz_package_write", index.Open(&packagePath), index,
                         reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
  if (!fuzzcontainer::Refusal(fuzzcontainer::Read(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()),
                              written.size())
           .empty()) {
    Fail("the package written is not one the container's layout takes");
  }
  return 0;
}
