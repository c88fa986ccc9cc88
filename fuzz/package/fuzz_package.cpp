// Feeds arbitrary bytes to the package reader as a package file, then reads every entry it
// accepted and places every accepted name below a scratch folder the way unpacking would.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "package/PZUFPackageInfo.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "platform/Fs.h"

namespace {

// Never destroyed: the exit handler that removes the folder still needs its name.
const std::string& Scratch() {
  static const std::string& folder = *new std::string([] {
    const char* tmp = getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string pattern = base + "/fuzz_package-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    atexit([] {
      unlink((Scratch() + "/input.fdp").c_str());
      rmdir(Scratch().c_str());
    });
    return pattern;
  }());
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string package = fs::FromNativePath(Scratch() + "/input.fdp");
  if (!fs::OverwriteFile(package, data, size)) abort();
  PathBuffer path;
  if (!path.Set(package)) abort();

  PZUFPackageInfo info;
  if (info.Open(&path) != SDKERR_OK) return 0;
  const std::string target = fs::FromNativePath(Scratch());
  for (int g = 0; g < 5; ++g) {
    for (int i = 0; i < info.GetFileCount(g); ++i) {
      char name[PackageFileEntry::kTextCapacity];
      if (info.GetEntryName(g, i, name, sizeof name) != SDKERR_OK) abort();
      DWORD offset = 0, length = 0;
      if (info.FindFile(name, &offset, &length) != SDKERR_OK) abort();
      // Open accepted the entry, so its bytes are in the file.
      std::vector<char> bytes(length > 0 ? length : 1);
      if (length > 0 && info.ReadFile(name, bytes.data(), length) != SDKERR_OK) abort();
      // Every accepted name must stay a plain name inside the target folder; nothing is created.
      PathBuffer out;
      if (MakeTargetPath("", name, target.c_str(), &out, nullptr) != SDKERR_OK) abort();
      const std::string placed(out.View());
      if (placed.compare(0, target.size() + 1, target + "\\") != 0) abort();
      if (placed.find('\\', target.size() + 1) != std::string::npos) abort();
    }
  }
  return 0;
}
