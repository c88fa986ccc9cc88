// Packing and unpacking a frame set of 8 pages with 40 MB of pictures, against plain copies of
// the same files in the same run. The pack writes one new file and syncs it to the disk before it
// takes its name; its reference copies the same files into one new file the same way. The unpack
// writes the files one by one without syncing; its reference copies them one by one through one
// buffer without syncing. The platform's file copy (which syncs every file) is shown as well.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/BenchRatio.h"
#include "package/PathBuffer.h"
#include "platform/Fs.h"
#include "platform/FsStream.h"
#include "sdk/PackageZUF.h"

namespace {

constexpr int kPages = 8;
constexpr std::size_t kPictureBytes = 5u << 20;  // 8 x 5 MiB = 40 MiB of pictures

std::string Page(int n) {
  return "[HEADER]\r\nHdRevision=02.10\r\nHdTitle=\"Page " + std::to_string(n) +
         "\"\r\nHdDirection=Vertical\r\nHdMargines=42,42,42,42\r\nHdPhysicalPaperSize=A4\r\n"
         "HdThumbnail=\".\\SET_0\\THUMB.USF\"\r\n[PAGE]\r\nDrawPicture(\".\\SET_0\\PIC" + std::to_string(n) +
         ".eff\",0,0,0,2000,3000,0,0,4)\r\nDrawPicture(\"\",1,100,100,1900,2900,0,0,4)\r\n";
}

struct Fixture {
  std::string root;                // native
  std::vector<std::string> files;  // the set's files, relative to root/set
  std::uint64_t bytes = 0;         // their total size
};

void Write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const Fixture& Set() {
  static const Fixture& fixture = *new Fixture([] {
    Fixture f;
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_package-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    f.root = pattern;
    std::string set = "[HEADER]\r\nHdRevision=01.00\r\nHdTitle=\"Bench\"\r\nHdCapability=0\r\n"
                      "HdClassification=00.01\r\nHdCount=8\r\n";
    for (int n = 0; n < kPages; ++n) set += "HdFilename=\"PAGE" + std::to_string(n) + ".usd\"\r\n";
    set += "HdDSCThumbnail=\".\\SET_0\\SET_0.ctf\"\r\n";
    auto add = [&](const std::string& name, const std::string& bytes) {
      Write(f.root + "/set/" + name, bytes);
      f.files.push_back(name);
      f.bytes += bytes.size();
    };
    add("SET_0.usm", set);
    for (int n = 0; n < kPages; ++n) add("PAGE" + std::to_string(n) + ".usd", Page(n));
    add("SET_0/SET_0.ctf", std::string(40000, 'c'));
    add("SET_0/THUMB.USF", std::string(30000, 't'));
    for (int n = 0; n < kPages; ++n) {
      std::string picture(kPictureBytes, '\0');
      for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 131 + n) >> 3);
      add("SET_0/PIC" + std::to_string(n) + ".eff", picture);
    }
    std::atexit([] { std::filesystem::remove_all(Set().root); });
    return f;
  }());
  return fixture;
}

PathBuffer Win(const std::string& native) {
  PathBuffer p;
  if (!p.Set(fs::FromNativePath(native))) std::abort();
  return p;
}

void Report(benchmark::State& state, std::chrono::steady_clock::duration total) {
  const double seconds = std::chrono::duration<double>(total).count();
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(Set().bytes) * static_cast<double>(state.iterations()) /
                                              1e6 / seconds);
}

// Timing covers the operation only; the files of the last round are removed outside it.
template <typename Body>
void Timed(benchmark::State& state, const std::string& product, Body body) {
  std::chrono::steady_clock::duration total{};
  for (auto _ : state) {
    std::filesystem::remove_all(product);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = body();
    const auto spent = std::chrono::steady_clock::now() - start;
    total += spent;
    state.SetIterationTime(std::chrono::duration<double>(spent).count());
    if (!ok) {
      state.SkipWithError("operation failed");
      return;
    }
  }
  std::filesystem::remove_all(product);
  Report(state, total);
}

void BM_Pack(benchmark::State& state) {
  const Fixture& f = Set();
  const std::string package = f.root + "/out.fdp";
  Timed(state, package, [&] { return PackageZUF().PackLayoutSet(Win(f.root + "/set/SET_0.usm"), Win(package)) == 0; });
}
BENCHMARK(BM_Pack)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Unpack(benchmark::State& state) {
  const Fixture& f = Set();
  const std::string package = f.root + "/in.fdp";
  std::filesystem::remove(package);
  if (PackageZUF().PackLayoutSet(Win(f.root + "/set/SET_0.usm"), Win(package)) != 0) std::abort();
  const std::string target = f.root + "/unpacked";
  Timed(state, target, [&] {
    std::filesystem::create_directory(target);
    return PackageZUF().Unpack(Win(package), Win(target), nullptr) == 0;
  });
}
BENCHMARK(BM_Unpack)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same files copied one by one with the platform's copy.
void BM_PlatformCopy(benchmark::State& state) {
  const Fixture& f = Set();
  const std::string target = f.root + "/copy";
  Timed(state, target, [&] {
    std::filesystem::create_directories(target + "/SET_0");
    for (const std::string& name : f.files) {
      if (!fs::CopyFile(fs::FromNativePath(f.root + "/set/" + name), fs::FromNativePath(target + "/" + name), true)) {
        return false;
      }
    }
    return true;
  });
}
BENCHMARK(BM_PlatformCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

// Copies one source file through the buffer to write.
template <typename Write>
bool CopyThrough(const std::string& native, std::vector<char>* buffer, Write write) {
  fs::File in;
  if (!in.Open(fs::FromNativePath(native), fs::File::kRead)) return false;
  for (;;) {
    std::size_t got = 0;
    if (!in.Read(buffer->data(), buffer->size(), &got)) return false;
    if (got == 0) return true;
    if (!write(buffer->data(), got)) return false;
  }
}

// The same files one after the other into one new file, synced before it takes its name.
void BM_CopyIntoOneFile(benchmark::State& state) {
  const Fixture& f = Set();
  const std::string target = f.root + "/copy.bin";
  std::vector<char> buffer(1 << 20);
  Timed(state, target, [&] {
    fs::AtomicReplace out;
    if (!out.Open(fs::FromNativePath(target))) return false;
    for (const std::string& name : f.files) {
      if (!CopyThrough(f.root + "/set/" + name, &buffer, [&](const char* d, std::size_t n) { return out.Write(d, n); })) {
        return false;
      }
    }
    return out.CommitNew();
  });
}
BENCHMARK(BM_CopyIntoOneFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same files one by one into new files through one buffer, not synced.
void BM_CopyFiles(benchmark::State& state) {
  const Fixture& f = Set();
  const std::string target = f.root + "/copy";
  std::vector<char> buffer(1 << 20);
  Timed(state, target, [&] {
    std::filesystem::create_directories(target + "/SET_0");
    for (const std::string& name : f.files) {
      fs::File out;
      if (!out.Open(fs::FromNativePath(target + "/" + name), fs::File::kCreateNew) ||
          !CopyThrough(f.root + "/set/" + name, &buffer, [&](const char* d, std::size_t n) { return out.Write(d, n); }) ||
          !out.Close()) {
        return false;
      }
    }
    return true;
  });
}
BENCHMARK(BM_CopyFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::Main(
      argc, argv,
      {{"pack, against the copy into one synced file", "BM_Pack/manual_time", "BM_CopyIntoOneFile/manual_time", 0.8},
       {"unpack, against the copy of the files", "BM_Unpack/manual_time", "BM_CopyFiles/manual_time", 0.8},
       {"pack, against the platform's file copy", "BM_Pack/manual_time", "BM_PlatformCopy/manual_time", 0.8},
       {"unpack, against the platform's file copy", "BM_Unpack/manual_time", "BM_PlatformCopy/manual_time", 0.8}});
}
