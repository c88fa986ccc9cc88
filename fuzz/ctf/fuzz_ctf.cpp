// The camera thumbnail writer's output read back: the input gives a camera layout's facts (the
// page, the inserted-photo frame's rectangle, rotation, placement, aspect class and place in
// front, the quality); CCtfFile writes its file, and a reading of the .ctf format of its own
// takes it apart: SOI, the APP7 segment with its length, tag text, directory header, the nine
// entries with their types, counts and value offsets, the values of tags 64 to 69 against the
// geometry the format's rules give for the facts (restated below), the three embedded JPEG
// streams and the main picture after the segment, each decoded by libjpeg at its size, white in
// the window the rules place (the page, or the photo box) and black around it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "Script/CtfFile.h"
#include "fuzz/LibjpegReference.h"
#include "fuzz/ScratchFolder.h"
#include "platform/Fs.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_ctf: %s\n", what.c_str());
  __builtin_trap();
}

// What the format's rules give for the facts: the values of tags 64 to 69, and where the white
// window of the pictures lies in the 320 x 240 results (the page in the frame picture and its
// mask, the photo box in the photo-area picture and its mask).
struct Expected {
  std::string values;
  long picture[4];
  long box[4];
};

// Nothing when the writer must refuse the layout.
std::optional<Expected> Expect(const CameraLayoutFacts& f) {
  const long pw = f.page.cx, ph = f.page.cy;
  const RECT& fr = f.frameRect;
  if (!f.hasFrame || pw <= 0 || ph <= 0 || fr.right <= fr.left || fr.bottom <= fr.top) return std::nullopt;
  if (f.frameAspectClass < 0 || f.frameAspectClass > 2) return std::nullopt;
  const bool portrait = pw < ph;
  const double cw = portrait ? 240 : 320, ch = portrait ? 320 : 240;
  const double s = std::min(cw / pw, ch / ph);
  const long w = static_cast<long>(pw * s), h = static_cast<long>(ph * s);
  const long x = static_cast<long>(std::floor((cw - w) / 2)), y = static_cast<long>(std::floor((ch - h) / 2));
  long picture[4] = {x, y, x + w, y + h};
  long frame[4] = {static_cast<long>(std::floor(fr.left * s)) + x, static_cast<long>(std::floor(fr.top * s)) + y,
                   static_cast<long>(std::floor(fr.right * s)) + x, static_cast<long>(std::floor(fr.bottom * s)) + y};
  // Intersected with the picture; an empty side widened to a pixel, inward at the far edge.
  for (int axis = 0; axis < 2; ++axis) {
    long& lo = frame[axis];
    long& hi = frame[axis + 2];
    lo = std::max(lo, picture[axis]);
    hi = std::min(hi, picture[axis + 2]);
    if (lo >= picture[axis + 2]) lo = picture[axis + 2] - 1;
    if (hi <= lo) hi = lo + 1;
  }
  const auto turn = [&](long* r) {
    if (!portrait) return;
    const long l = r[0], t = r[1], rr = r[2], b = r[3];
    r[0] = t;
    r[1] = 240 - rr;
    r[2] = b;
    r[3] = 240 - l;
  };
  turn(picture);
  turn(frame);
  std::string v;
  const auto u16 = [&](long n) {
    v.push_back(static_cast<char>(n & 0xFF));
    v.push_back(static_cast<char>(n >> 8 & 0xFF));
  };
  v.push_back(portrait ? 1 : 0);
  for (int i = 0; i < 4; ++i) u16(picture[i] - (i >= 2 ? 1 : 0));
  v.append(3, '\0');
  for (int i = 0; i < 4; ++i) u16(frame[i] - (i >= 2 ? 1 : 0));
  v.push_back(f.frameInFront ? 1 : 0);
  v.push_back(static_cast<char>(f.frameRotation == 1 ? 1 : f.frameRotation == 3 ? 0 : portrait ? 0 : 1));
  v.push_back(static_cast<char>(f.frameAspectClass));
  Expected e;
  e.values = v;
  std::copy(picture, picture + 4, e.picture);
  // The photo box, by the frame's shape and aspect class, centred in its canvas.
  const long fw = fr.right - fr.left, fh = fr.bottom - fr.top;
  const bool wide = fw >= fh, turned = f.frameRotation == 1 || f.frameRotation == 3;
  const long aw = wide ? 320 : 240, ah = wide ? 240 : 320;
  long bw, bh;
  if (f.frameAspectClass == 0) {
    bw = wide ? 320 : 240;
    bh = wide ? 240 : 320;
  } else if (f.frameAspectClass == 1) {
    bw = wide ? 320 : 214;
    bh = wide ? 214 : 320;
  } else {
    const double r = static_cast<double>(fw) / fh;
    if (r >= 4.0 / 3.0) {
      bw = turned ? 240 : 320;
      bh = static_cast<long>(static_cast<double>(bw) / fw * fh);
    } else if (r > 0.75) {
      bw = turned ? 240 : static_cast<long>(240.0 / fh * fw);
      bh = turned ? static_cast<long>(240.0 / fw * fh) : 240;
    } else {
      bh = turned ? 320 : 240;
      bw = static_cast<long>(static_cast<double>(bh) / fh * fw);
    }
  }
  const long bx = static_cast<long>(std::floor((aw - bw) / 2.0)), by = static_cast<long>(std::floor((ah - bh) / 2.0));
  long box[4] = {bx, by, bx + bw, by + bh};
  if (!wide) {
    const long l = box[0], t = box[1], rr = box[2], b = box[3];
    box[0] = t;
    box[1] = 240 - rr;
    box[2] = b;
    box[3] = 240 - l;
  }
  std::copy(box, box + 4, e.box);
  return e;
}

std::uint32_t Le(const std::string& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// A stream as libjpeg decodes it: 320 x 240, white inside the window and black outside it (a
// layout without decoration draws nothing else), away from the window's edges by a block, where
// the coding blurs it.
void Decodes(const std::string& stream, const char* what, const long window[4]) {
  const auto picture = fuzzlibjpeg::Decode(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(),
                                           fuzzlibjpeg::Colours::kLibrary);
  if (!picture) Fail(std::string(what) + " is no JPEG libjpeg reads");
  if (picture->width != 320 || picture->height != 240) {
    Fail(std::string(what) + " is " + std::to_string(picture->width) + " x " + std::to_string(picture->height) +
         ", 320 x 240 expected");
  }
  constexpr long kEdge = 8;
  for (int y = 0; y < 240; y += 3) {
    for (int x = 0; x < 320; x += 3) {
      const bool inside = x >= window[0] + kEdge && x < window[2] - kEdge && y >= window[1] + kEdge &&
                          y < window[3] - kEdge;
      const bool outside = x < window[0] - kEdge || x >= window[2] + kEdge || y < window[1] - kEdge ||
                           y >= window[3] + kEdge;
      if (!inside && !outside) continue;
      for (int c = 0; c < 3; ++c) {
        const int v = picture->At(x, y, c);
        if (inside ? v < 160 : v > 95) {
          Fail(std::string(what) + ": pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(v) +
               (inside ? ", white" : ", black") + " expected (window " + std::to_string(window[0]) + "," +
               std::to_string(window[1]) + "," + std::to_string(window[2]) + "," + std::to_string(window[3]) + ")");
        }
      }
    }
  }
}

// The file against the format and the facts.
void Read(const std::string& b, const Expected& want) {
  const std::string& values = want.values;
  if (b.size() < 169 || b.compare(0, 4, "\xFF\xD8\xFF\xE7") != 0) Fail("no SOI and APP7 at the start");
  const std::size_t L = static_cast<unsigned char>(b[4]) << 8 | static_cast<unsigned char>(b[5]);
  if (L < 165 || 4 + L > b.size()) Fail("a segment length of " + std::to_string(L));
  if (b.compare(6, 18, std::string("DSC_ZUF_Thumbnail\0", 18)) != 0) Fail("no tag text");
  if (b.compare(24, 4, std::string("II\0\x01", 4)) != 0 || Le(b, 28, 4) != 8) Fail("no directory header");
  if (Le(b, 32, 2) != 9) Fail("not nine entries");
  const std::size_t total = L - 165;
  // The streams' lengths from the value offsets (from "II"), the last one's from L.
  const std::uint32_t tags[9] = {64, 65, 66, 67, 68, 69, 80, 81, 82};
  const std::uint32_t fixed[6] = {122, 123, 131, 134, 143, 144};
  std::uint32_t offsets[9];
  for (int i = 0; i < 9; ++i) {
    const std::size_t e = 34 + 12 * i;
    if (Le(b, e, 2) != tags[i] || Le(b, e + 2, 2) != 7 || Le(b, e + 4, 4) != 1) {
      Fail("entry " + std::to_string(i) + " is not tag " + std::to_string(tags[i]) + " of type 7, count 1");
    }
    offsets[i] = Le(b, e + 8, 4);
    if (i < 6 && offsets[i] != fixed[i]) Fail("tag " + std::to_string(tags[i]) + "'s value is not where the format has it");
  }
  if (Le(b, 142, 4) != 0) Fail("a directory follows");
  if (offsets[6] != 145 || offsets[7] < offsets[6] || offsets[8] < offsets[7] || offsets[8] > 145 + total) {
    Fail("the streams' offsets do not follow each other in the segment");
  }
  if (b.compare(146, 23, values) != 0) {
    std::string got, want;
    for (int i = 0; i < 23; ++i) {
      got += std::to_string(static_cast<unsigned char>(b[146 + i])) + " ";
      want += std::to_string(static_cast<unsigned char>(values[i])) + " ";
    }
    Fail("the values of tags 64 to 69 are " + got + "; " + want + "expected");
  }
  const std::size_t at80 = 24 + offsets[6], at81 = 24 + offsets[7], at82 = 24 + offsets[8], end = 4 + L;
  // A photo-area canvas higher than wide is turned to 320 x 240 as the frame picture is.
  Decodes(b.substr(at80, at81 - at80), "the frame picture's mask (tag 80)", want.picture);
  Decodes(b.substr(at81, at82 - at81), "the photo-area picture (tag 81)", want.box);
  Decodes(b.substr(at82, end - at82), "the photo-area mask (tag 82)", want.box);
  Decodes("\xFF\xD8" + b.substr(end), "the main picture", want.picture);
}

}  // namespace

// Input: page kind, frame rectangle (four 16-bit numbers), rotation, placement, aspect class,
// flags, quality.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 14) return 0;
  const auto s16 = [&](int at) { return static_cast<std::int16_t>(data[at] | data[at + 1] << 8); };
  CameraLayoutFacts f;
  switch (data[0] % 4) {
    case 0: f.page = SIZE{703, 1023}; break;
    case 1: f.page = SIZE{1023, 703}; break;
    default: f.page = SIZE{1 + (data[0] >> 2) * 37 % 4000, 1 + s16(12) % 4000}; break;
  }
  f.hasFrame = data[10] & 1 ? FALSE : TRUE;
  f.frameRect = RECT{s16(1), s16(3), s16(5), s16(7)};
  f.frameRotation = data[9] % 5;
  f.framePlacement = data[9] / 5 % 2;
  f.frameAspectClass = data[9] / 10 % 4;
  f.frameInFront = data[10] & 2 ? TRUE : FALSE;
  const int quality = 1 + data[11] % 100;
  const std::string& folder = fuzzscratch::Folder("fuzz_ctf");
  const std::string path = fs::FromNativePath(folder + "/out.ctf");
  CCtfFile ctf;
  if (!ctf.Setup(f, path, std::string(), quality)) Fail("the setup refused quality " + std::to_string(quality));
  const std::optional<Expected> values = Expect(f);
  fs::DeleteFile(path);
  const int written = ctf.Write();
  if (!values) {
    if (written == 1) Fail("a layout without a frame to show was written");
    return 0;
  }
  // The pictures of a frame without decoration are flat: they always fit.
  if (written != 1) Fail("the write failed with " + std::to_string(written));
  std::string bytes;
  if (!fs::ReadFileBytes(path, &bytes)) Fail("no file written");
  Read(bytes, *values);
  return 0;
}
