// Feeds arbitrary bytes to the localization reader as "Localize.ini" and asks it for every entry
// the file holds: every text number, dialog, control, font, paper name, menu entry, drawing
// face, paper flag, roll length and resource. Each answer must be what the file holds under the
// reader's rules (the value as the profile rules read it, cut to the reader's buffer, split into
// its fields, numbers read as decimal), and a malformed entry must fail, never crash.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Script/LocalizeScript.h"
#include "fuzz/PathRules.h"
#include "fuzz/ProfileRules.h"
#include "fuzz/SanitizerCost.h"
#include "fuzz/ScratchFolder.h"
#include "foundation/Paths.h"
#include "platform/AsciiCase.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/Profile.h"

// The folder is scratch: flushing every file written to it to the disk would only slow the run.
extern "C" int fsync(int) { return 0; }

namespace {

constexpr DWORD kValueBuffer = 4096;
constexpr DWORD kFaceBuffer = 32;

[[noreturn]] void Fail(const char* what, const std::string& section, const std::string& key) {
  std::fprintf(stderr, "fuzz_localize: %s [%s] %s\n", what, section.c_str(), key.c_str());
  __builtin_trap();
}

// The number a key names when the reader would ask for it by that number ("7", "-3"; not "07").
std::optional<int> KeyNumber(const std::string& key) {
  int n = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
  if (ec != std::errc() || end != key.data() + key.size() || std::to_string(n) != key) return std::nullopt;
  return n;
}

// A decimal number as the C library reads one: blanks, a sign, digits up to the first other
// character, clamped to the int range.
int Decimal(const std::string& text) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Fields of a composite value: each but the last up to the first comma of what remains, the
// last the rest. Nothing when the value or a field is empty (the last may be when allowed).
std::optional<std::vector<std::string>> Fields(const std::string& value, int count, bool lastMayBeEmpty) {
  if (value.empty()) return std::nullopt;
  std::vector<std::string> fields;
  std::string rest = value;
  for (int i = 0; i + 1 < count; ++i) {
    const std::size_t comma = rest.find(',');
    if (comma == std::string::npos || comma == 0) return std::nullopt;
    fields.push_back(rest.substr(0, comma));
    rest = rest.substr(comma + 1);
  }
  if (rest.empty() && !lastMayBeEmpty) return std::nullopt;
  fields.push_back(rest);
  return fields;
}

void ReplaceEscape(std::string* text, char letter, char control) {
  for (std::size_t pos = 0; (pos = text->find('\\', pos)) != std::string::npos; ++pos) {
    if (pos + 1 < text->size() && (*text)[pos + 1] == letter) text->replace(pos, 2, 1, control);
  }
}

// A name that stays in the folder it is joined to.
bool StaysInFolder(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  return !pathrules::ClimbsOut(name);
}

// The file as the reader must see it (profilerules::FileText), values cut to its buffer.
class Holds : public profilerules::FileText {
 public:
  explicit Holds(const std::string& bytes) : FileText(bytes) {}
  std::string Value(const std::string& section, const std::string& key, DWORD size = kValueBuffer) const {
    return FileText::Value(section, key, size);
  }
};

void CheckCaptions(const Holds& file, CLocalizeScript& reader) {
  for (const std::string& key : file.Keys("Caption")) {
    const std::optional<int> id = KeyNumber(key);
    if (!id) continue;
    std::string want = file.Value("Caption", key);
    ReplaceEscape(&want, 'r', '\r');
    ReplaceEscape(&want, 'n', '\n');
    std::string got = "(untouched)";
    const int ok = reader.GetCaption(*id, &got);
    if (ok != (want.empty() ? 0 : 1)) Fail("caption read or refused wrongly", "Caption", key);
    if (ok && got != (want == "None" ? std::string() : want)) Fail("caption differs from the file", "Caption", key);
  }
}

void CheckDialogs(const Holds& file, CLocalizeScript& reader) {
  for (const std::string& section : file.Sections()) {
    const std::optional<int> dialog = KeyNumber(section);
    if (!dialog) continue;
    for (const std::string& key : file.Keys(section)) {
      const std::optional<int> control = KeyNumber(key);
      if (!control) continue;
      const std::string value = file.Value(section, key);
      if (*control == *dialog) {
        const auto f = Fields(value, 3, false);
        LocalizeDialogInfo info;
        if (reader.GetDialogInfo(*dialog, &info) != (f ? 1 : 0)) Fail("dialog read or refused wrongly", section, key);
        if (f && (info.captionId != Decimal((*f)[0]) || info.width != Decimal((*f)[1]) ||
                  info.height != Decimal((*f)[2]))) {
          Fail("dialog differs from the file", section, key);
        }
      }
      const auto f = Fields(value, 5, false);
      LocalizeControlInfo info;
      if (reader.GetControlInfo(*dialog, *control, &info) != (f ? 1 : 0)) Fail("control read or refused wrongly", section, key);
      if (f && (info.captionId != Decimal((*f)[0]) || info.x != Decimal((*f)[1]) || info.y != Decimal((*f)[2]) ||
                info.width != Decimal((*f)[3]) || info.height != Decimal((*f)[4]))) {
        Fail("control differs from the file", section, key);
      }
    }
  }
}

void CheckFonts(const Holds& file, CLocalizeScript& reader) {
  for (const std::string& key : file.Keys("Font")) {
    const std::optional<int> id = KeyNumber(key);
    if (!id) continue;
    auto f = Fields(file.Value("Font", key), 3, false);
    // A face that does not fit the face field, or holds a zero byte, is refused, never cut.
    if (f && !(cp932::ByteLength((*f)[1]) >= 0 && cp932::ByteLength((*f)[1]) < LF_FACESIZE &&
               (*f)[1].find('\0') == std::string::npos)) {
      f.reset();
    }
    LocalizeFont font;
    if (reader.GetFont(*id, &font) != (f ? 1 : 0)) Fail("font read or refused wrongly", "Font", key);
    if (f && (font.pointSize != Decimal((*f)[0]) || std::string(font.faceName) != (*f)[1] ||
              font.charSet != Decimal((*f)[2]))) {
      Fail("font differs from the file", "Font", key);
    }
  }
}

void CheckPaperNames(const Holds& file, CLocalizeScript& reader) {
  std::vector<std::pair<int, std::string>> want;
  bool ok = true;
  for (int key = 1;; ++key) {
    const std::string value = file.Value("PaperSizeString", std::to_string(key));
    if (value.empty()) break;
    const auto f = Fields(value, 2, false);
    if (!f) {
      ok = false;
      break;
    }
    want.emplace_back(Decimal((*f)[0]), (*f)[1]);
  }
  PaperSizeStringList list;
  list.push_back(std::make_unique<PaperSizeStringEntry>());  // a list is emptied first
  if (reader.GetPaperSizeStrings(&list) != (ok ? 1 : 0)) Fail("paper names read or refused wrongly", "PaperSizeString", "");
  if (!ok) want.clear();
  if (list.size() != want.size()) Fail("paper names differ in number", "PaperSizeString", "");
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (list[i]->paperId != want[i].first || list[i]->text != want[i].second) {
      Fail("paper name differs from the file", "PaperSizeString", std::to_string(i + 1));
    }
  }
}

void CheckMenus(const Holds& file, CLocalizeScript& reader) {
  for (const std::string& section : file.Sections()) {
    int menuId;
    if (section.rfind("Menu_", 0) == 0) {
      const std::optional<int> n = KeyNumber(section.substr(5));
      if (!n || *n < 0 || *n > 65535) continue;
      menuId = *n;
    } else if (section.rfind("PopupMenu_", 0) == 0) {
      const std::optional<int> n = KeyNumber(section.substr(10));
      if (!n || *n < 0 || *n > 65535) continue;
      menuId = *n | 0x10000;
    } else {
      continue;
    }
    for (const std::string& key : file.Keys(section)) {
      const std::optional<int> position = KeyNumber(key);
      if (!position) continue;
      auto f = Fields(file.Value(section, key), 2, true);
      if (f && Decimal((*f)[0]) != 0 && (*f)[1].empty()) f.reset();
      int command = 0;
      std::string text;
      if (reader.GetMenuItem(menuId, *position, &command, &text) != (f ? 1 : 0)) Fail("menu entry read or refused wrongly", section, key);
      if (f && (command != Decimal((*f)[0]) || text != (*f)[1])) Fail("menu entry differs from the file", section, key);
    }
  }
}

// The reader asks the profile calls by C strings: a name with a NUL cannot be asked for.
bool Askable(const std::string& key) { return key.find('\0') == std::string::npos; }

void CheckValues(const Holds& file, CLocalizeScript& reader) {
  for (const std::string& key : file.Keys("DrawStringFont")) {
    if (!Askable(key)) continue;
    const std::string want = file.Value("DrawStringFont", key, kFaceBuffer);
    std::string face;
    const int ok = reader.GetDrawStringFont(key, &face);
    if (ok != (want.empty() ? 0 : 1) || (ok && face != want)) Fail("drawing face differs from the file", "DrawStringFont", key);
  }
  for (const std::string& key : file.Keys("DSCPaperFlag")) {
    if (!Askable(key)) continue;
    const int value = Decimal(file.Value("DSCPaperFlag", key));
    if (reader.GetDSCPaperFlag(key.c_str()) != (value > 0 ? value : -1)) Fail("paper flag differs from the file", "DSCPaperFlag", key);
  }
  const char* rolls[] = {"R89", "R100", "RA4", "RA3N", "R5IN"};
  for (int paper = 5; paper <= 11; ++paper) {
    const bool known = paper >= 6 && paper <= 10;
    const std::string value = known ? file.Value("DefaultRollPaperLength", rolls[paper - 6]) : "";
    int length = -12345;
    const int ok = reader.GetDefaultRollPaperLength(paper, &length);
    if (ok != (value.empty() ? 0 : 1) || (ok && length != Decimal(value))) {
      Fail("roll length differs from the file", "DefaultRollPaperLength", std::to_string(paper));
    }
  }
  std::string folder;
  const bool haveFolder = GetModuleFolder(&folder);
  for (const std::string& key : file.Keys("Resources")) {
    if (!Askable(key)) continue;
    const std::string value = file.Value("Resources", key);
    const bool good = StaysInFolder(value);
    for (BOOL withFolder : {FALSE, TRUE}) {
      std::string out = "(untouched)";
      const int ok = reader.GetResourceFileName(key.c_str(), &out, withFolder);
      const bool want = good && (!withFolder || haveFolder);
      if (ok != (want ? 1 : 0)) Fail("resource read or refused wrongly", "Resources", key);
      if (ok ? out != (withFolder ? folder : "") + value : !out.empty()) Fail("resource differs from the file", "Resources", key);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string native = fuzzscratch::Folder("fuzz_localize") + "/Localize.ini";
  const std::string path = fs::FromNativePath(native);
  if (!fs::OverwriteFile(path, data, size)) abort();
  const Holds file(std::string(reinterpret_cast<const char*>(data), size));
  CLocalizeScript reader(path);
  CheckCaptions(file, reader);
  CheckDialogs(file, reader);
  CheckFonts(file, reader);
  CheckPaperNames(file, reader);
  CheckMenus(file, reader);
  CheckValues(file, reader);
  return 0;
}
