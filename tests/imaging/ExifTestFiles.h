#pragma once
// Camera-style JPEG files with an Exif preview, built byte by byte from the TIFF/Exif layout:
// SOI, APP1 "Exif" with a TIFF header, IFD0 (with the Exif sub-directory pointer), the Exif
// sub-directory, IFD1 describing the preview, the preview itself, then a main picture.
#include <cstdint>
#include <vector>

#include "tests/imaging/JpegFileTestSupport.h"

namespace exiftest {

using Bytes = std::vector<std::uint8_t>;

// A value that is filled in once the layout is known.
enum class Ref { kRaw, kPayload, kDirectory };

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 4;
  std::uint32_t count = 1;
  std::uint32_t value = 0;  // kRaw: the value; kDirectory: the directory's index
  Ref ref = Ref::kRaw;
};

struct Directory {
  std::vector<Entry> entries;
  int next = -1;                  // index of the next directory, -1 for none
  std::uint32_t rawNext = 0;      // used when next is -1
};

struct TiffLayout {
  bool bigEndian = false;
  std::uint16_t magic = 42;
  std::vector<Directory> directories;  // directories[0] is IFD0
  Bytes payload;                       // the preview, after the directories
};

class Writer {
 public:
  explicit Writer(bool big) : big_(big) {}
  void U16(std::uint32_t v) {
    if (big_) {
      b.push_back(std::uint8_t(v >> 8));
      b.push_back(std::uint8_t(v));
    } else {
      b.push_back(std::uint8_t(v));
      b.push_back(std::uint8_t(v >> 8));
    }
  }
  void U32(std::uint32_t v) {
    if (big_) {
      U16(v >> 16);
      U16(v & 0xFFFF);
    } else {
      U16(v & 0xFFFF);
      U16(v >> 16);
    }
  }
  Bytes b;

 private:
  bool big_;
};

inline Bytes BuildTiff(const TiffLayout& t) {
  std::vector<std::uint32_t> offsets;
  std::uint32_t at = 8;
  for (const Directory& d : t.directories) {
    offsets.push_back(at);
    at += 2 + 12 * static_cast<std::uint32_t>(d.entries.size()) + 4;
  }
  const std::uint32_t payloadOffset = at;
  Writer w(t.bigEndian);
  w.b.push_back(t.bigEndian ? 'M' : 'I');
  w.b.push_back(t.bigEndian ? 'M' : 'I');
  w.U16(t.magic);
  w.U32(8);
  for (const Directory& d : t.directories) {
    w.U16(static_cast<std::uint32_t>(d.entries.size()));
    for (const Entry& e : d.entries) {
      w.U16(e.tag);
      w.U16(e.type);
      w.U32(e.count);
      std::uint32_t v = e.value;
      if (e.ref == Ref::kPayload) v = payloadOffset + e.value;
      if (e.ref == Ref::kDirectory) v = offsets[e.value];
      if (e.type == 3 && e.count <= 2 && e.ref == Ref::kRaw) {
        w.U16(v);  // a SHORT stands left-justified in the value field
        w.U16(0);
      } else {
        w.U32(v);
      }
    }
    w.U32(d.next >= 0 ? offsets[static_cast<std::size_t>(d.next)] : d.rawNext);
  }
  w.b.insert(w.b.end(), t.payload.begin(), t.payload.end());
  return w.b;
}

// SOI, the APP1 segment (length from the data unless given), then a small main picture.
inline Bytes CameraFile(const Bytes& tiff, int app1Length = -1) {
  Bytes f = {0xFF, 0xD8, 0xFF, 0xE1};
  const int length = app1Length >= 0 ? app1Length : static_cast<int>(tiff.size()) + 8;
  f.push_back(std::uint8_t(length >> 8));
  f.push_back(std::uint8_t(length));
  for (char c : {'E', 'x', 'i', 'f', '\0', '\0'}) f.push_back(static_cast<std::uint8_t>(c));
  f.insert(f.end(), tiff.begin(), tiff.end());
  const Bytes main = jpegtest::LibEncode(jpegfiletest::Solid(64, 48, 90, 90, 90), 64, 48, 80, 2, 2, 0);
  f.insert(f.end(), main.begin() + 2, main.end());  // without its own SOI
  return f;
}

// IFD0 with a camera-make text and the Exif pointer, an Exif sub-directory with its version,
// and IFD1 with the given preview entries; the preview bytes follow the directories.
inline TiffLayout StandardLayout(bool big, std::vector<Entry> previewEntries, const Bytes& preview) {
  TiffLayout t;
  t.bigEndian = big;
  Directory ifd0;
  ifd0.entries.push_back({0x010F, 2, 4, 0x006D6143, Ref::kRaw});  // "Cam\0" inline
  ifd0.entries.push_back({34665, 4, 1, 1, Ref::kDirectory});
  ifd0.next = 2;
  Directory exif;
  exif.entries.push_back({0x9000, 7, 4, 0x30333230, Ref::kRaw});  // ExifVersion
  Directory ifd1;
  ifd1.entries = std::move(previewEntries);
  t.directories = {ifd0, exif, ifd1};
  t.payload = preview;
  return t;
}

inline std::vector<Entry> JpegPreviewEntries(std::uint32_t length) {
  return {{259, 3, 1, 6, Ref::kRaw}, {513, 4, 1, 0, Ref::kPayload}, {514, 4, 1, length, Ref::kRaw}};
}

inline std::vector<Entry> RgbPreviewEntries(std::uint32_t width, std::uint32_t rows,
                                            std::uint32_t bytes) {
  return {{256, 3, 1, width, Ref::kRaw},
          {259, 3, 1, 1, Ref::kRaw},
          {273, 4, 1, 0, Ref::kPayload},
          {278, 4, 1, rows, Ref::kRaw},
          {279, 4, 1, bytes, Ref::kRaw}};
}

// A 40 x 24 preview with a red top-left quarter, coded by libjpeg without restart markers.
inline Bytes PreviewRgb() {
  Bytes rgb = jpegfiletest::Solid(40, 24, 20, 200, 40);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 40 + x) * 3];
      p[0] = 230;
      p[1] = 10;
      p[2] = 10;
    }
  return rgb;
}

inline Bytes PreviewJpeg() { return jpegtest::LibEncode(PreviewRgb(), 40, 24, 90, 2, 1, 0); }

}  // namespace exiftest
