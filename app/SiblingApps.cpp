/*
 * Answers questions about two other programs from outside them, using stored values, a version
 * file and named locks. Path, folder, caption and version all rest on ReadMachineValue, which
 * applies the length limit once for all of them. The version lookup chains furthest: stored path,
 * file beside it, translation pair, section name, then the number. A missing link ends the chain
 * with FALSE or -1.
 */
#include "app/SiblingApps.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <locale.h>

#include "foundation/Paths.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/NamedLock.h"
#include "platform/Profile.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kMachineCompany = "Morva";
constexpr const char* kVellomaticKey = "SOFTWARE\\MORVA\\MORVA Vellomatic3.0";
constexpr const char* kDorrimelObject = "Local\\MORVA Dorrimel-Dorrimel";
constexpr int kValueBuffer = 260;

// One word of the translation value: "0x" hexadecimal or decimal, nothing else.
bool ParseWord(std::string text, unsigned* out) {
  const std::size_t b = text.find_first_not_of(" \t");
  const std::size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  text = text.substr(b, e - b + 1);
  int base = 10;
  // A bare "0x" is too short for this branch and then fails as decimal at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text = text.substr(2);
  }
  unsigned long value = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    value = value * base + d;
    // Checked after each digit, so value never grows far enough to overflow and the result fits
    // the four hex digits of the section name.
    if (value > 0xFFFF) return false;
  }
  *out = static_cast<unsigned>(value);
  return true;
}

// atof as it reads in the "C" locale, whatever locale the process runs in.
double AtofC(const std::string& text) {
  // Made once and kept for the whole run. Under a locale with a decimal comma, plain atof would
  // read "3.40" as 3.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (!c) return 0.0;
  return strtod_l(text.c_str(), nullptr, c);
}

}  // namespace

BOOL ReadMachineValue(const std::string& keyPath, const std::string& valueName, std::string* out) {
  std::string value;
  if (!out || !settings::GetMachineString(kMachineCompany, keyPath, valueName, &value))
    return FALSE;
  const int bytes = cp932::ByteLength(value);
  // The length counts in CP932 bytes, not those of the string held here: 259 passes, 260 is
  // refused, and so is a negative length. The caller's string is untouched on refusal.
  if (bytes < 0 || bytes >= kValueBuffer) return FALSE;
  *out = std::move(value);
  return TRUE;
}

BOOL GetVellomaticPath(std::string& out) {
  // Other programs keep their paths in code page 932: in the stored form of their names.
  if (!ReadMachineValue(kVellomaticKey, "PATH", &out)) return FALSE;
  out = fs::FromStoredPath(out);
  return TRUE;
}

BOOL GetVellomaticFolder(std::string& out) {
  std::string path;
  if (!GetVellomaticPath(path)) return FALSE;
  out = GetFolderPart(path);
  return TRUE;
}

BOOL IsVellomaticRunning() {
  std::string caption;
  if (!ReadMachineValue(kVellomaticKey, "CAPTION", &caption) || caption.empty()) return FALSE;
  return namedlock::IsHeld(caption) ? TRUE : FALSE;
}

BOOL IsDorrimelRunning() { return namedlock::IsHeld(kDorrimelObject) ? TRUE : FALSE; }

float GetVellomaticVersion() {
  std::string path;
  // An empty path would otherwise look for a file named just ".version" in the current folder.
  if (!GetVellomaticPath(path) || path.empty()) return -1.0f;
  const std::string file = path + ".version";
  std::string bytes;
  if (!fs::ReadFileBytes(file, &bytes)) return -1.0f;
  const profile::ProfileText info(std::move(bytes));

  const std::optional<std::string> translation = info.Get("VarFileInfo", "Translation");
  if (!translation) return -1.0f;
  const std::size_t comma = translation->find(',');
  if (comma == std::string::npos) return -1.0f;
  const std::size_t next = translation->find(',', comma + 1);
  unsigned language = 0, codePage = 0;
  // With one comma, next is npos and the second word runs to the end; with more, it stops before
  // the second comma.
  if (!ParseWord(translation->substr(0, comma), &language) ||
      !ParseWord(translation->substr(comma + 1, next == std::string::npos ? next : next - comma - 1),
                 &codePage))
    return -1.0f;

  char section[32];
  // Rebuilt from the numbers, so spelling does not matter: "0x411" and "1041" both give 0411.
  std::snprintf(section, sizeof section, "StringFileInfo\\%04X%04X", language, codePage);
  const std::optional<std::string> version = info.Get(section, "FileVersion");
  if (!version) return -1.0f;
  return static_cast<float>(AtofC(*version));
}
