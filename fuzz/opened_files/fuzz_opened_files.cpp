// The two roads by which files reach the program from outside without a dialog: the arguments of
// a start (the file it opens) and a drop onto the main window (the files it opens), through the
// functions the start and the window use (app/OpenedFiles.h). What they give is checked against
// a reading of their own:
// - the command line names the first argument that is not an option ("-" before a "--"; the
//   first "--" ends the options), as the native path in Windows form (drive Z: the root, '\'
//   for '/', a relative path taken from the current folder), spelled as given: a name is the
//   entry of that spelling, never a twin that differs from it in case;
// - a drop gives its file addresses in its order, each percent-decoded and in Windows form, and
//   none of its other addresses.
// Input: the arguments, one a line, then a zero byte and the drop's address list. An argument
// starting with "@", and an address starting with "file://@", has the "@" replaced by the run's
// own folder, which holds a few files and
// folders with names in mixed case; the current folder is that folder too. Paths outside it,
// and forms whose reading is not plain (dot components, doubled slashes, names with a
// backslash, address forms past a plain file address), are passed over.
#include <unistd.h>

#include <QCoreApplication>
#include <QMimeData>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/OpenedFiles.h"
#include "fuzz/ScratchFolder.h"

namespace {

namespace stdfs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_opened_files: %s\n", what.c_str());
  __builtin_trap();
}

// The run's folder with its files: names that differ from what the fuzzer writes in case only,
// a name with a blank, one with a letter beyond ASCII, a folder where a file could be named.
const std::string& Root() {
  static const std::string root = [] {
    const std::string folder = fuzzscratch::Folder("fuzz_opened_files");
    std::error_code ec;
    stdfs::create_directories(folder + "/Sub/Only", ec);
    for (const char* name : {"Photo.JPG", "Sub/Frame.usd", "Sub/a b.eff", "T\xC3\xA4st.jpg", "readme"}) {
      FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
      if (!f) abort();
      std::fclose(f);
    }
    if (chdir(folder.c_str()) != 0) abort();
    return folder;
  }();
  return root;
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t cut = text.find(at, from);
    parts.push_back(text.substr(from, cut == std::string::npos ? std::string::npos : cut - from));
    if (cut == std::string::npos) return parts;
    from = cut + 1;
  }
}

std::string Expanded(const std::string& s) { return !s.empty() && s[0] == '@' ? Root() + s.substr(1) : s; }

// The native absolute path, or nothing when it is not a plain one (inside the run's folder when
// inside is set; never below the removable media's mount points, which get drives of their own).
std::optional<std::string> Plain(std::string path, bool inside) {
  // Whole UTF-8 characters, each in its shortest form and none a surrogate; no control
  // characters.
  if (path.empty()) return std::nullopt;
  for (std::size_t i = 0; i < path.size();) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    const int n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > path.size() || c < 0x20 || c == 0x7F) return std::nullopt;
    std::uint32_t code = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
      const unsigned char t = static_cast<unsigned char>(path[i + k]);
      if ((t >> 6) != 2) return std::nullopt;
      code = code << 6 | (t & 0x3F);
    }
    const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    i += static_cast<std::size_t>(n);
  }
  if (path[0] != '/') path = Root() + "/" + path;
  if (path.find('\\') != std::string::npos || path.back() == '/') return std::nullopt;
  for (const std::string& part : Split(path.substr(1), '/')) {
    if (part.empty() || part == "." || part == "..") return std::nullopt;
  }
  if (inside && path.compare(0, Root().size() + 1, Root() + "/") != 0) return std::nullopt;
  if (path.rfind("/media/", 0) == 0 || path.rfind("/run/", 0) == 0) return std::nullopt;
  return path;
}

std::string WindowsForm(const std::string& native) {
  std::string w = "Z:" + native;
  std::replace(w.begin(), w.end(), '/', '\\');
  return w;
}

void CheckCommandLine(const std::vector<std::string>& arguments) {
  // Before the first "--", the first argument that is neither empty nor an option; else the
  // first one after it that is not empty.
  const auto end = std::find(arguments.begin(), arguments.end(), std::string("--"));
  auto file = std::find_if(arguments.begin(), end, [](const std::string& a) { return !a.empty() && a[0] != '-'; });
  if (file == end && end != arguments.end()) {
    file = std::find_if(end + 1, arguments.end(), [](const std::string& a) { return !a.empty(); });
  }
  const std::optional<std::string> named =
      file == arguments.end() || file == end ? std::nullopt : std::optional<std::string>(*file);
  const std::string got = CommandLineFile(arguments);
  if (!named) {
    if (!got.empty()) Fail("a command line without a file named '" + got + "'");
    return;
  }
  const std::optional<std::string> native = Plain(*named, true);
  if (!native) return;
  // The run's folder holds names in mixed case: a name in another case is another file.
  const std::string want = WindowsForm(*native);
  if (got != want) Fail("the command line's file is '" + got + "', '" + want + "' expected");
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A file address "file:///path" (the path of letters, digits, "._-/~" and %XX escapes of a
// blank, those characters or bytes beyond ASCII), decoded; "no file" for "http://" and
// "https://" addresses of letters, digits and ".-/"; nothing for any other form.
enum class Address { kFile, kOther, kUnsure };

Address Read(const std::string& line, std::string* path) {
  const auto plain = [](char c, const char* more) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr(more, c);
  };
  for (const char* web : {"http://", "https://"}) {
    if (line.rfind(web, 0) != 0) continue;
    const std::string rest = line.substr(std::strlen(web));
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [&](char c) { return c && plain(c, ".-/"); })) {
      return Address::kUnsure;
    }
    return Address::kOther;
  }
  if (line.rfind("file:///", 0) != 0) return Address::kUnsure;
  path->clear();
  for (std::size_t i = 7; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '%') {
      if (i + 2 >= line.size() || Hex(line[i + 1]) < 0 || Hex(line[i + 2]) < 0) return Address::kUnsure;
      const char d = static_cast<char>(Hex(line[i + 1]) * 16 + Hex(line[i + 2]));
      if (!(static_cast<unsigned char>(d) >= 0x80 || d == ' ' || (d && plain(d, "._-~")))) return Address::kUnsure;
      *path += d;
      i += 2;
    } else if (c && plain(c, "._-/~")) {
      *path += c;
    } else {
      return Address::kUnsure;
    }
  }
  return Address::kFile;
}

void CheckDrop(const std::string& given) {
  std::vector<std::string> lines = Split(given, '\n');
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // the last line's end
  std::string list;
  for (std::string& line : lines) {
    if (line.rfind("file://@", 0) == 0) line = "file://" + Root() + line.substr(8);
    list += line + "\n";
  }
  QMimeData data;
  data.setData("text/uri-list", QByteArray(list.data(), static_cast<qsizetype>(list.size())));
  const std::vector<std::string> got = DroppedFiles(&data);
  std::vector<std::string> want;
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;  // how an empty line counts is the list reader's to say
    std::string path;
    switch (Read(line, &path)) {
      case Address::kUnsure: return;
      case Address::kOther: continue;
      case Address::kFile: {
        const std::optional<std::string> native = Plain(path, false);
        if (!native || *native != path) return;
        want.push_back(WindowsForm(path));
      }
    }
  }
  if (got != want) {
    std::string text;
    for (const std::string& g : got) text += " '" + g + "'";
    Fail("the drop opens" + text + "; " + std::to_string(want.size()) + " files expected, the first '" +
         (want.empty() ? std::string() : want[0]) + "'");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_opened_files";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  Root();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  std::vector<std::string> arguments;
  for (const std::string& a : Split(input.substr(0, zero), '\n')) arguments.push_back(Expanded(a));
  CheckCommandLine(arguments);
  if (zero != std::string::npos) CheckDrop(input.substr(zero + 1));
  return 0;
}
