// Every road that saves over an existing file, under the faults a user meets: a file-size limit,
// a full file system, a line refused part-way. Afterwards the old file is byte-identical and no
// new file is left beside it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/LargeImage.h"
#include "Script/Script.h"
#include "Script/UDLScript.h"
#include "foundation/Folders.h"
#include "foundation/MemoryBlock.h"
#include "platform/Fs.h"
#include "platform/Profile.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/TempFolder.h"

namespace {

// At four channels the raw pixels come to 48 * 48 * 4 = 9216 bytes, far more than the old file
// holds.
constexpr int kSide = 48;
// 29 bytes, kept short because the size-limit test requires each road to write more than this.
// Check compares the whole file with it, so a truncated or extended old file counts as changed.
const std::string kOldBytes = "old bytes that must survive\r\n";

// Pixels with some detail, so the coded pictures are not trivially small.
std::vector<BYTE> Pixels(int channels) {
  std::vector<BYTE> pixels(static_cast<std::size_t>(kSide) * kSide * channels);
  // The pattern depends on the index alone, so a road gets the same pixels when it is measured and
  // when it is run under a fault. For i = 32 it gives 1184 ^ 1 = 1185, cut to the byte 161.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>((i * 37) ^ (i >> 5));
  return pixels;
}

bool MakeImage(CImage* image) {
  if (!image->Create(kSide, kSide)) return false;
  image->FillRect(0, 0, kSide / 2, kSide, RGB(200, 30, 10));
  image->FillRect(kSide / 2, 0, kSide / 2, kSide / 3, RGB(10, 90, 250));
  return true;
}

// The long text a profile or script write stores, well past the old file's length.
std::string LongText() { return std::string(300, 'v'); }

// The lambdas capture nothing, which is what lets them convert to a plain function pointer. Each
// road therefore builds its own objects, and they are destroyed before the folder is checked.
struct Road {
  const char* name;
  // Saves new content over path; true when the road reported success.
  bool (*save)(const std::string& path);
};

// Both fault tests run the whole table. A new road must write more than 29 bytes, take a path in
// the form fs::FromNativePath gives, and turn its own result code into a bool.
const Road kRoads[] = {
    {"BMP Save", [](const std::string& p) {
       CImage image;
       CBMPFile file;
       return MakeImage(&image) && file.Save(p, &image) == IMG_OK;
     }},
    {"BMP SaveRaw", [](const std::string& p) {
       CBMPFile file;
       // The temporary vector lives until the end of the full expression, so the pointer stays
       // valid throughout the call.
       return file.SaveRaw(p, Pixels(4).data(), nullptr, kSide, kSide) == IMG_OK;
     }},
    {"BMP WriteRaw32", [](const std::string& p) {
       CBMPFile file;
       return file.WriteRaw32(p, Pixels(4).data(), kSide, kSide) == IMG_OK;
     }},
    {"BMP SaveWithAlpha", [](const std::string& p) {
       CImage image;
       CBMPFile file;
       return MakeImage(&image) && file.SaveWithAlpha(p, &image) == IMG_OK;
     }},
    {"JPEG Save", [](const std::string& p) {
       CImage image;
       CJpegFile file;
       return MakeImage(&image) && file.Save(p, &image) == IMG_OK;
     }},
    {"JPEG SaveRaw", [](const std::string& p) {
       CJpegFile file;
       return file.SaveRaw(p, Pixels(4).data(), nullptr, kSide, kSide) == IMG_OK;
     }},
    {"EFF Save", [](const std::string& p) {
       CImage image;
       CEFFFile file;
       return MakeImage(&image) && file.Save(p, &image) == IMG_OK;
     }},
    {"EFF SaveRaw", [](const std::string& p) {
       CEFFFile file;
       return file.SaveRaw(p, Pixels(4).data(), Pixels(1).data(), kSide, kSide) == IMG_OK;
     }},
    {"canvas SaveEFF", [](const std::string& p) {
       CLargeImage canvas;
       // The canvas calls are compared with 1 and the save with IMG_OK, so a failed drawing step
       // also counts as a failed road.
       return canvas.Create(kSide, kSide) == 1 &&
              canvas.FillRect(0, 0, kSide / 2, kSide, RGB(0, 200, 0)) == 1 &&
              canvas.SaveEFF(p, nullptr, nullptr, 0, 90) == IMG_OK;
     }},
    {"WriteBufferToFile", [](const std::string& p) {
       const std::vector<BYTE> bytes = Pixels(3);
       return WriteBufferToFile(p, bytes.data(), static_cast<UINT>(bytes.size())) != FALSE;
     }},
    {"CopyFile onto a file", [](const std::string& p) {
       // The source is made outside the faulty folder, before any limit applies.
       const std::string source = zuftest::TempFolder() + "/copy-source.bin";
       // In the size-limit test NewLength runs this road in the parent first, so the source exists
       // before a child lowers its limit. Writing these 6912 bytes under the limit would test the
       // wrong file.
       if (!std::filesystem::exists(source)) {
         const std::vector<BYTE> bytes = Pixels(3);
         zuftest::WriteNativeFile(source, std::string(bytes.begin(), bytes.end()));
       }
       return fs::CopyFile(fs::FromNativePath(source), p, false);
     }},
    {"profile write", [](const std::string& p) {
       return WritePrivateProfileString("Section", "Key", LongText().c_str(), p.c_str()) != FALSE;
     }},
    {"CScript", [](const std::string& p) {
       CScript script;
       // Close is part of the result, so an error that shows only when the file is finished still
       // makes the road fail.
       return script.OpenWrite(p) && script.WriteSection("HEADER") &&
              script.WriteKeyValue("HdComment", LongText()) && script.Close();
     }},
    {"CUDLScript Write", [](const std::string& p) {
       CUDLScript script;
       return script.SetComment(std::string(100, 'c')) && script.Write(p);
     }},
};

// What a fault left behind, as the child's exit code: 0 when the road failed and the folder
// holds exactly the old file with its old bytes.
enum Verdict { kKept = 0, kReportedSuccess = 1, kOldFileChanged = 2, kFileLeftBehind = 3 };

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

// The first failing check decides the code: reported success, then changed bytes, then stray
// files. others names the files the test itself put beside the old one. Both lists are sorted
// because a directory iterator gives no fixed order; with "filler" and "target" expected, a third
// name yields kFileLeftBehind.
int Check(bool saved, const std::string& folder, const std::string& name,
          const std::vector<std::string>& others) {
  if (saved) return kReportedSuccess;
  if (zuftest::ReadNativeFile(folder + "/" + name) != kOldBytes) return kOldFileChanged;
  std::vector<std::string> expected = others;
  expected.push_back(name);
  std::vector<std::string> found = Entries(folder);
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  return found == expected ? kKept : kFileLeftBehind;
}

// Setup codes such as 100 and 101 fall to the default text; the number the failed expectation
// prints tells which step stopped.
const char* Describe(int code) {
  switch (code) {
    case kKept: return "kept";
    case kReportedSuccess: return "the failed save reported success";
    case kOldFileChanged: return "the old file changed";
    case kFileLeftBehind: return "a file was left in the folder";
    default: return "the child did not finish";
  }
}

// A fresh folder holding only the old file; answers the old file's native path.
std::string Prepare(const std::string& folder, const std::string& name) {
  // Emptying the folder first keeps a leftover of one road from being blamed on the next, since
  // Check compares the complete listing.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  zuftest::WriteNativeFile(folder + "/" + name, kOldBytes);
  return folder + "/" + name;
}

// The length of what the road writes when nothing goes wrong.
std::uintmax_t NewLength(const Road& road, const std::string& folder) {
  // Measures into an empty folder. A road that fails here answers 0, which the caller's length
  // assertion then rejects.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/fresh";
  if (!road.save(fs::FromNativePath(path))) return 0;
  return std::filesystem::file_size(path);
}

TEST(SaveRoads, AFileSizeLimitKeepsTheOldFile) {
  const std::string base = zuftest::TempFolder();
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    const std::uintmax_t length = NewLength(road, base + "/measure");
    // This also stops a length of 0, for which length - 1 would wrap round to a huge unsigned
    // limit.
    ASSERT_GT(length, kOldBytes.size()) << "the road must write more than the old file holds";
    // The limit cuts the new file at its first byte, half-way and just before its end.
    for (const std::uintmax_t cut : {std::uintmax_t{0}, length / 2, length - 1}) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      const std::string folder = base + "/limit";
      // The old file is written before the child starts, because a limit of 0 would refuse its
      // bytes too.
      const std::string target = Prepare(folder, "target");
      // The limit and the signal setting belong to the whole process, so they are confined to a
      // child that ends after one save.
      const int code = zuftest::RunInChild([&] {
        // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit
        // fails with an error the road can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(cut), static_cast<rlim_t>(cut)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
        return Check(road.save(fs::FromNativePath(target)), folder, "target", {});
      });
      EXPECT_EQ(code, kKept) << Describe(code);
    }
  }
}

// Enters a private mount namespace (with a user namespace when not root); 0 on success, else
// the step that the system refused.
int EnterPrivateMounts(std::string* refused) {
  if (geteuid() != 0) {
    const uid_t uid = geteuid();
    // Both ids are read before unshare, since inside a new user namespace they read as the
    // overflow id until the maps are written.
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return *refused = "unshare", 1;
    // The order matters: an unprivileged process may write gid_map only after setgroups is denied.
    // A map such as "0 1000 1" makes outside user 1000 appear as user 0 inside, for one id.
    const std::string maps[][2] = {{"/proc/self/setgroups", "deny"},
                                   {"/proc/self/uid_map", "0 " + std::to_string(uid) + " 1"},
                                   {"/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"}};
    for (const auto& [file, text] : maps) {
      const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
      // The kernel takes an id map in a single write, so a short write is a refusal and is not
      // continued.
      const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) close(fd);
      if (!ok) return *refused = file, 1;
    }
  } else if (unshare(CLONE_NEWNS) != 0) {
    return *refused = "unshare", 1;
  }
  // Without this, a mount made by root could spread back to the parent namespace where the tree is
  // shared.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return *refused = "private /", 1;
  return 0;
}

// Fills the file system holding folder until it refuses another byte.
bool Fill(const std::string& folder) {
  const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string block(4096, 'f');
  // Whole blocks take most of the space; the single bytes after them use up what is left of the
  // last block.
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, block.data(), 1) > 0) {
  }
  // errno is read before close, which may change it. Stopping for another reason than a full file
  // system makes the setup fail.
  const bool full = errno == ENOSPC;
  close(fd);
  return full;
}

// Both codes lie outside Verdict, so a refused setup cannot be mistaken for a result of Check.
constexpr int kNoPrivateMounts = 90;
constexpr int kNoTmpfs = 91;

TEST(SaveRoads, AFullFileSystemKeepsTheOldFile) {
  const std::string base = zuftest::TempFolder();
  const std::string mountPoint = base + "/small";
  std::filesystem::create_directories(mountPoint);
  // Tries the setup once in a child, whose mounts vanish with it, and leaves the skip to the
  // parent, where the test framework can record it.
  const int probe = zuftest::RunInChild([&] {
    std::string refused;
    if (EnterPrivateMounts(&refused) != 0) return kNoPrivateMounts;
    return mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0 ? 0 : kNoTmpfs;
  });
  if (probe == kNoPrivateMounts) GTEST_SKIP() << "no private mount namespace may be made here";
  if (probe == kNoTmpfs) GTEST_SKIP() << "no tmpfs may be mounted in a private namespace here";
  ASSERT_EQ(probe, 0);

  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    const int code = zuftest::RunInChild([&] {
      std::string refused;
      if (EnterPrivateMounts(&refused) != 0) return kNoPrivateMounts;
      if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) return kNoTmpfs;
      // The old file goes into a subfolder because Prepare removes its folder, and a mount point
      // cannot be removed. It must be written before Fill takes the remaining space.
      const std::string target = Prepare(mountPoint + "/d", "target");
      if (!Fill(mountPoint + "/d")) return 101;
      return Check(road.save(fs::FromNativePath(target)), mountPoint + "/d", "target", {"filler"});
    });
    EXPECT_EQ(code, kKept) << Describe(code);
  }
}

TEST(SaveRoads, ALineRefusedPartWayKeepsTheOldFile) {
  const std::string folder = zuftest::TempFolder() + "/refused";
  // save answers true for success and also when the steps before the refusal fail, so a case that
  // never reaches its refusal is reported as an error.
  struct Case {
    const char* why;
    bool (*save)(const std::string& path);
  } cases[] = {
      {"a line with a line break", [](const std::string& p) {
         CScript script;
         if (!script.OpenWrite(p) || !script.WriteSection("HEADER")) return true;  // not part-way
         // The script is destroyed without Close, so the old file must also survive a half-written
         // script being abandoned.
         return script.WriteLine("a\r\nK=injected") != FALSE;  // the writer gives up here
       }},
      {"a text with no CP932 form", [](const std::string& p) {
         CScript script;
         if (!script.OpenWrite(p) || !script.WriteSection("HEADER")) return true;
         // The bytes are the UTF-8 form of U+2603, which code page 932 lacks.
         return script.WriteKeyValue("K", "\xE2\x98\x83") != FALSE;
       }},
      {"a frame entry after written lines", [](const std::string& p) {
         CUDLScript script;
         UDLScriptEntry* e = static_cast<UDLScriptEntry*>(
             HeapAllocZero(2 * static_cast<int>(sizeof(UDLScriptEntry)), nullptr));
         e[0].type = kEntryLine;
         e[1].type = kEntryChar;  // belongs to the document script: refused
         script.SetEntryCount(2);
         script.SetEntries(e);
         return script.Write(p) != FALSE;
       }},
      {"a header text that would break its line", [](const std::string& p) {
         CUDLScript script;
         // Header texts stand in double quotes, so the inner quote would end the title after "a".
         script.SetTitle("a\";b");
         return script.Write(p) != FALSE;
       }},
  };
  // No child is needed here: the faults come from the input and leave the process unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string target = Prepare(folder, "frame.usd");
    const int code = Check(c.save(fs::FromNativePath(target)), folder, "frame.usd", {});
    EXPECT_EQ(code, kKept) << Describe(code);
  }
}

}  // namespace
