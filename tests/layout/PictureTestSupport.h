#pragma once
// Picture files made at test time in the test's own folder, and a look inside picture items.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/JpegFile.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/SamplePictures.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

extern "C" char** environ;

namespace picturetest {

// Files in the temporary image folder (working copies).
inline int WorkFileCount() {
  std::string folder;
  if (!GetTempImageFolder(&folder, FALSE)) return 0;
  int n = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fs::ToNativePath(folder), error)) {
    (void)entry;
    ++n;
  }
  return n;
}

// The Windows form of a file name in the test's folder.
inline std::string TestPath(const std::string& name) {
  return fs::FromNativePath(zuftest::TempFolder() + "/" + name);
}

// 32-bit bottom-up pixels; colour of (x, y) counted from the top: blue = x & 255,
// green = x >> 8, red = y & 255, alpha byte given.
inline std::vector<BYTE> Pixels(int w, int h, BYTE alpha = 0) {
  std::vector<BYTE> p(static_cast<size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;
    for (int x = 0; x < w; ++x) {
      BYTE* q = &p[(static_cast<size_t>(row) * w + x) * 4];
      q[0] = static_cast<BYTE>(x & 255);
      q[1] = static_cast<BYTE>(x >> 8);
      q[2] = static_cast<BYTE>(y & 255);
      q[3] = alpha;
    }
  }
  return p;
}

inline std::string WriteBmp(const std::string& name, int w, int h) {
  const std::string path = TestPath(name);
  const std::vector<BYTE> p = Pixels(w, h);
  CBMPFile file;
  EXPECT_EQ(file.SaveRaw(path, p.data(), nullptr, w, h), IMG_OK);
  return path;
}

inline std::string WriteJpeg(const std::string& name, int w, int h) {
  const std::string path = TestPath(name);
  const std::vector<BYTE> p = Pixels(w, h);
  CJpegFile file;
  EXPECT_EQ(file.SaveRaw(path, p.data(), nullptr, w, h), IMG_OK);
  return path;
}

// An EFF file of Pixels(w, h); transparent: a mask whose value runs from 0 (opaque) at the top
// left through every value, with a fully transparent block in the middle.
inline std::string WriteEff(const std::string& name, int w, int h, bool transparent) {
  const std::string path = TestPath(name);
  const std::vector<BYTE> p = Pixels(w, h);
  std::vector<BYTE> mask(static_cast<size_t>(w) * h);
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;
    for (int x = 0; x < w; ++x) {
      const bool middle = x > w / 3 && x < 2 * w / 3 && y > h / 3 && y < 2 * h / 3;
      mask[static_cast<size_t>(row) * w + x] = middle ? 255 : static_cast<BYTE>((x + 3 * y) & 255);
    }
  }
  CEFFFile file;
  EXPECT_EQ(file.SaveRawQuality(path, p.data(), transparent ? mask.data() : nullptr, w, h, 0, 90),
            IMG_OK);
  return path;
}

// A uniform 16 x 16 JPEG whose frame header claims w x h: readers that test the size first
// refuse it without decoding (or allocating) anything.
inline std::string WriteClaimedJpeg(const std::string& name, int w, int h) {
  const std::string path = WriteJpeg(name, 16, 16);
  std::string bytes = zuftest::ReadNativeFile(fs::ToNativePath(path));
  const std::size_t sof = bytes.find("\xFF\xC0");
  EXPECT_NE(sof, std::string::npos);
  if (sof == std::string::npos) return path;
  bytes[sof + 5] = static_cast<char>(h >> 8);
  bytes[sof + 6] = static_cast<char>(h & 255);
  bytes[sof + 7] = static_cast<char>(w >> 8);
  bytes[sof + 8] = static_cast<char>(w & 255);
  zuftest::WriteNativeFile(fs::ToNativePath(path), bytes);
  return path;
}

inline std::string FileBytes(const std::string& path) {
  return zuftest::ReadNativeFile(fs::ToNativePath(path));
}

// Runs a program found on PATH with the arguments (no shell); its exit status, or -1 when it
// could not be started.
inline int RunTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The sample pictures of the source tree, installed for the test's lifetime.
class SamplePictures {
 public:
  SamplePictures() : provider_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/pictures")) {
    previous_ = GetResourceProvider();
    SetResourceProvider(&provider_);
  }
  ~SamplePictures() { SetResourceProvider(previous_); }
  SamplePictureProvider& Provider() { return provider_; }

 private:
  SamplePictureProvider provider_;
  ResourceProvider* previous_ = nullptr;
};

// A photo frame that shows its protected parts and can be told to fail its working copy.
class OpenFrame : public CInsertImageFrameItem {
 public:
  using CImageFrameItem::EffectiveRotation;
  using CImageFrameItem::m_previewScale;
  using CImageFrameItem::m_imageSize;
  bool failWorkFile = false;
  BOOL CreateWorkFile(const std::string& source, const BYTE* pixels, int width,
                      int height) override {
    if (failWorkFile) {
      m_workFilePath.clear();
      return FALSE;
    }
    return CInsertImageFrameItem::CreateWorkFile(source, pixels, width, height);
  }
};

}  // namespace picturetest
