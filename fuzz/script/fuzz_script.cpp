// Feeds arbitrary bytes to the single-frame script reader as a file, and to the argument
// splitter. A script that reads must also write, read back and write again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Script/Script.h"
#include "Script/UDLScript.h"
#include "platform/fs.h"

namespace {

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_script-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    static std::string native = pattern;
    std::atexit([] {
      for (const char* name : {"/in.usd", "/first.usd", "/second.usd"}) unlink((native + name).c_str());
      rmdir(native.c_str());
    });
    return fs::FromNativePath(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::string argument;
  std::string rest = bytes;
  for (int guard = 0; guard < 64; ++guard) {
    const int next = CScript::SplitArgument(rest, &argument);
    if (next <= 0) break;
    if (static_cast<std::size_t>(next) > rest.size()) __builtin_trap();
    rest.erase(0, static_cast<std::size_t>(next));
  }

  const std::string input = WorkFolder() + "\\in.usd";
  const std::string first = WorkFolder() + "\\first.usd";
  const std::string second = WorkFolder() + "\\second.usd";
  if (!fs::WriteFileBytes(input, bytes)) std::abort();

  CUDLScript header;
  header.ReadHeader(input);

  CUDLScript script;
  if (!script.Read(input)) return 0;
  if (!script.Write(first)) return 0;  // texts the writer refuses to put on a line
  CUDLScript back;
  if (!back.Read(first)) __builtin_trap();
  if (!back.Write(second)) __builtin_trap();
  std::string a, b;
  if (!fs::ReadFileBytes(first, &a) || !fs::ReadFileBytes(second, &b) || a != b) __builtin_trap();
  return 0;
}
