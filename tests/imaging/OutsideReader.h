#pragma once
// An outside program's reading of a picture file, to check ours against: djpeg writes a PPM,
// which is read back here. Programs are started with an argument vector, never a shell.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"

namespace outsidereader {

// True when the program ran and exited with 0; false also when it is not installed.
inline bool Run(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // R, G, B, top row first
  bool ok = false;
  const std::uint8_t* At(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

// A binary PPM ("P6", maximum 255).
inline Rgb ParsePpm(const std::string& file) {
  Rgb r;
  std::size_t pos = 0;
  auto number = [&]() {
    while (pos < file.size()) {
      if (file[pos] == '#') {
        while (pos < file.size() && file[pos] != '\n') ++pos;
      } else if (file[pos] == ' ' || file[pos] == '\n' || file[pos] == '\r' || file[pos] == '\t') {
        ++pos;
      } else {
        break;
      }
    }
    long v = -1;
    if (pos < file.size() && file[pos] >= '0' && file[pos] <= '9') {
      v = 0;
      while (pos < file.size() && file[pos] >= '0' && file[pos] <= '9') v = v * 10 + (file[pos++] - '0');
    }
    return v;
  };
  if (file.compare(0, 2, "P6") != 0) return r;
  pos = 2;
  const long w = number(), h = number(), max = number();
  if (w <= 0 || h <= 0 || max != 255 || pos >= file.size()) return r;
  ++pos;  // the one blank after the maximum
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 3;
  if (file.size() - pos < bytes) return r;
  r.width = static_cast<int>(w);
  r.height = static_cast<int>(h);
  r.pixels.assign(file.begin() + static_cast<std::ptrdiff_t>(pos),
                  file.begin() + static_cast<std::ptrdiff_t>(pos + bytes));
  r.ok = true;
  return r;
}

// djpeg's RGB reading of a JPEG file (native path); ok false when djpeg is not there or fails.
// noSmooth replicates subsampled components as our decoder does.
inline Rgb Djpeg(const std::string& native, bool noSmooth = false) {
  const std::string out = native + ".djpeg.ppm";
  std::vector<std::string> args = {"djpeg", "-pnm", "-dct", "int"};
  if (noSmooth) args.push_back("-nosmooth");
  args.insert(args.end(), {"-outfile", out, native});
  if (!Run(args)) return Rgb{};
  return ParsePpm(zuftest::ReadNativeFile(out));
}

}  // namespace outsidereader
