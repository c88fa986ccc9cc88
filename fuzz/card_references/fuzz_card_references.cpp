// A memory card's camera reference files: the input, cut at NUL bytes, gives up to six "*.ust"
// files in two folders below the card's "DCIM" (beside a file of another kind, a folder named
// like a reference file and a file directly in "DCIM", none of which counts). The names the
// document finds on the card (CZUFEditorDoc::GetMemoryCardFrameNames) must be, after whatever
// the list held, exactly one per reference file: the card's root, "MVUDL\" and the file's
// [HEADER] "Hdusm" value as the profile rules read it (ProfileRules.h, at most 128 bytes), all
// in lower case.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "fuzz/EditorWorld.h"
#include "fuzz/ProfileRules.h"
#include "fuzz/SanitizerCost.h"
#include "platform/Fs.h"

// The folder is scratch: flushing every file written to it to the disk would only slow the run.
extern "C" int fsync(int) { return 0; }

namespace {

constexpr const char* kFolders[2] = {"100CAMERA", "Misc"};
constexpr const char* kNames[6] = {"first.ust", "SECOND.ust", "3rd.ust", "a b.ust", "e.ust", "f.ust"};

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

void Put(const std::string& native, std::string_view bytes) {
  if (!fs::OverwriteFile(fs::FromNativePath(native), bytes.data(), bytes.size())) std::abort();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_card_references: %s\n", what.c_str());
  __builtin_trap();
}

}  // namespace

// Leaks inside the system font library, outside our code.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  editorworld::World& w = editorworld::TheWorld("fuzz_card_references");
  const std::string card = w.root + "/card";
  static const bool made = [&] {
    for (const std::string& dir : {card, card + "/DCIM", card + "/DCIM/" + kFolders[0], card + "/DCIM/" + kFolders[1],
                                   card + "/DCIM/" + kFolders[1] + "/folder.ust"}) {
      fs::CreateDirectory(fs::FromNativePath(dir), 0700);
    }
    Put(card + "/DCIM/top.ust", "[HEADER]\nHdusm=top\n");
    Put(card + "/DCIM/" + kFolders[0] + "/page.usd", "[HEADER]\nHdusm=not a reference\n");
    return true;
  }();
  (void)made;

  std::vector<std::string_view> parts;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0; parts.size() < 6 && from <= input.size();) {
    const std::size_t at = std::min(input.find('\0', from), input.size());
    parts.push_back(input.substr(from, at - from));
    from = at + 1;
  }
  std::vector<std::string> want;
  const std::string root = fs::FromNativePath(card);
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string path = card + "/DCIM/" + kFolders[i % 2] + "/" + kNames[i];
    if (i >= parts.size()) {
      unlink(path.c_str());
      continue;
    }
    Put(path, parts[i]);
    const std::string value = profilerules::FileText(std::string(parts[i])).Value("HEADER", "Hdusm", 129);
    want.push_back(Lower(root + "\\MVUDL\\" + value));
  }

  CZUFEditorDoc doc;
  std::list<std::string> got = {"kept"};
  // The root given with its backslash or without.
  doc.GetMemoryCardFrameNames((root + (size % 2 ? "\\" : "")).c_str(), got);
  if (got.empty() || got.front() != "kept") Fail("the names the list held are gone");
  got.pop_front();
  std::vector<std::string> found(got.begin(), got.end());
  std::sort(found.begin(), found.end());
  std::sort(want.begin(), want.end());
  if (found != want) {
    std::string text = "the card gives " + std::to_string(found.size()) + " names, " + std::to_string(want.size()) +
                       " expected; found / expected:";
    for (std::size_t i = 0; i < std::max(found.size(), want.size()); ++i) {
      text += "\n  '" + (i < found.size() ? found[i] : std::string()) + "' / '" +
              (i < want.size() ? want[i] : std::string()) + "'";
    }
    Fail(text);
  }
  return 0;
}
