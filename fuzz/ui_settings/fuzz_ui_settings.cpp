// Feeds arbitrary bytes to the program's start-up reading of the "UISetting" section of
// "Localize.ini" (CZUFEditorApp::LoadUISettings) and checks each switch against the file as the
// profile rules read it (ProfileRules.h) and the integer rules of a profile value restated
// here: a missing or empty value keeps the switch's default, "DefaultUnit" outside 0 to 2 is 1.
// The settings loaded next (none stored) must take their defaults from the switches that give
// them: "ShowOpeningOnStartUp" from "ShowOpeningFirst", "Unit" from "DefaultUnit".
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/ZUFEditorApp.h"
#include "fuzz/ProfileRules.h"
#include "fuzz/ScratchFolder.h"
#include "platform/Fs.h"

namespace {

struct Switch {
  const char* key;
  int def;
  int (CZUFEditorApp::*get)() const;
};

constexpr Switch kSwitches[] = {
    {"ShowOpeningFirst", 1, &CZUFEditorApp::GetShowOpeningFirst},
    {"ShowAutoCutter", 0, &CZUFEditorApp::GetShowAutoCutter},
    {"EnableMemoryCardDrive", 0, &CZUFEditorApp::GetEnableMemoryCardDrive},
    {"DefaultUnit", 1, &CZUFEditorApp::GetDefaultUnit},
    {"EditableFrameType", 0, &CZUFEditorApp::GetEditableFrameType},
    {"EnableRegisterTo", 7, &CZUFEditorApp::GetEnableRegisterTo},
};

// A profile value as an integer: blanks, a sign, then decimal digits, or after "0x", "0o" or
// "0b" (either case) digits of that base, up to the first character that is none; the number
// is a 32-bit word (longer ones wrap), negated after a minus. Nothing read gives 0.
int ProfileNumber(const std::string& v) {
  std::size_t i = 0;
  while (i < v.size() && profilerules::IsBlank(v[i])) ++i;
  bool minus = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) minus = v[i++] == '-';
  unsigned base = 10;
  if (i + 1 < v.size() && v[i] == '0') {
    const char p = static_cast<char>(v[i + 1] | 0x20);
    base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  std::uint32_t n = 0;
  for (; i < v.size(); ++i) {
    const char c = static_cast<char>(v[i] >= 'A' && v[i] <= 'Z' ? v[i] | 0x20 : v[i]);
    const unsigned d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
    if (d >= base) break;
    n = n * base + d;  // modulo 2^32
  }
  return static_cast<int>(minus ? 0u - n : n);
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_ui_settings: %s\n", what.c_str());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzscratch::PointUserFoldersAt(fuzzscratch::Folder("fuzz_ui_settings"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string native = fuzzscratch::Folder("fuzz_ui_settings") + "/Localize.ini";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!fs::WriteFileBytes(fs::FromNativePath(native), bytes)) std::abort();
  CZUFEditorApp app;
  app.LoadUISettings(fs::FromNativePath(native));
  const profilerules::FileText file(bytes);
  int want[std::size(kSwitches)];
  for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
    const Switch& s = kSwitches[i];
    const std::optional<std::string> value = file.Find("UISetting", s.key);
    want[i] = value && !value->empty() ? ProfileNumber(*value) : s.def;
    if (std::string(s.key) == "DefaultUnit" && (want[i] < 0 || want[i] > 2)) want[i] = 1;
    const int got = (app.*s.get)();
    if (got != want[i]) {
      Fail(std::string(s.key) + " is " + std::to_string(got) + ", the file gives " + std::to_string(want[i]) +
           (value ? " from '" + *value + "'" : std::string(" (not there)")));
    }
  }
  // Nothing stored: the two settings whose defaults the switches give.
  app.LoadSettings();
  if (app.GetShowOpeningOnStartUp() != want[0]) Fail("ShowOpeningOnStartUp does not default to ShowOpeningFirst");
  if (app.GetUnit() != want[3]) Fail("Unit does not default to DefaultUnit");
  return 0;
}
