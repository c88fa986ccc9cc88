// A background picture's working copy, as the page makes it when a picture is put in: the
// picture file read by rows (JPEG, EFF) and the 32-bit bitmap written from the rows as they come
// (CBMPRaw32Rows, each run at its place from the bottom). It must be the file the whole road
// makes, the picture read whole and written at once (WriteRaw32), byte for byte, and the item
// must take or refuse the picture as that road does, and take it exactly when it is 160 to 4095
// pixels a side. The working copy read back (ReadRaw32) gives the picture's size.
//
// Input: the kind (bit 0 of the first byte: 0 a ".jpg", 1 an ".eff"), then the picture file.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ImageProcessing/BMPFile.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/ScratchFolder.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/PreparedPicture.h"
#include "platform/Fs.h"

// The folder is scratch: flushing every file written to it to the disk would only slow the run.
extern "C" int fsync(int) { return 0; }

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_work_copy: %s\n", what.c_str());
  __builtin_trap();
}

std::string Bytes(const std::string& path) {
  std::string bytes;
  if (!fs::ReadFileBytes(path, &bytes)) Fail("a working copy that cannot be read: " + path);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The working copies go to a folder of the run's own.
  const std::string& root = fuzzscratch::Folder("fuzz_work_copy");
  setenv("TMPDIR", root.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::string folder = fuzzscratch::Folder("fuzz_work_copy");
  const std::string path = fs::FromNativePath(folder + ((data[0] & 1) ? "/in.eff" : "/in.jpg"));
  if (!fs::OverwriteFile(path, data + 1, size - 1)) std::abort();

  CBackgroundImageFrameItem item;
  const int loaded = item.LoadImageFile(path);
  // The whole road: the picture read at once, its working copy written at once.
  PreparedPicture whole;
  if (!whole.MakeWorkFile()) std::abort();
  whole.ReadWithWorkCopy(path, item.GetPictureLimits(), &CBackgroundImageFrameItem::WriteWorkCopy, nullptr, nullptr);
  if (loaded != whole.Result()) {
    Fail("the picture put in by rows gives " + std::to_string(loaded) + ", read whole " + std::to_string(whole.Result()));
  }
  // The sizes a background takes, 160 to 4095 a side: a picture within them that reads without
  // limits is put in, and none beyond them.
  const auto within = [](SIZE s) { return s.cx >= 160 && s.cx <= 4095 && s.cy >= 160 && s.cy <= 4095; };
  const auto text = [](SIZE s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); };
  if (loaded != CImageFrameItem::kLoadOk) {
    PreparedPicture any;
    any.Read(path, PictureLimits{});
    const SIZE size{any.Width(), any.Height()};
    if (any.Result() == CImageFrameItem::kLoadOk && within(size)) {
      Fail("a picture of " + text(size) + " refused: " + std::to_string(loaded));
    }
    return 0;
  }
  if (!within(item.GetImageSize())) Fail("a picture of " + text(item.GetImageSize()) + " put in");
  const std::string copy = item.GetWorkFilePath();
  if (copy.empty() || !whole.HasWorkFile()) Fail("a picture put in without its working copy");
  if (Bytes(copy) != Bytes(whole.WorkFile())) Fail("the working copy written by rows is not the one written whole");
  BYTE* pixels = nullptr;
  int dims[2] = {0, 0};
  const int read = CBMPFile().ReadRaw32(copy, &pixels, dims);
  if (pixels) FreeVirtualMemory(pixels);
  const SIZE picture = item.GetImageSize();
  if (read != IMG_OK || dims[0] != picture.cx || dims[1] != picture.cy) {
    Fail("the working copy reads back as " + std::to_string(dims[0]) + "x" + std::to_string(dims[1]) + " (" +
         std::to_string(read) + "), the picture is " + std::to_string(picture.cx) + "x" + std::to_string(picture.cy));
  }
  return 0;
}
