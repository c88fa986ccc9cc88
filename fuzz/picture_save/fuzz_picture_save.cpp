// The picture writers, each road: the bitmap writer's 24-bit and 32-bit files from raw rows and
// from an image, the JPEG writer and the EFF writer from raw rows (with a mask plane or a mask
// picture) and from an image, at the sampling and quality the input gives. What was written is
// read back by readings that are not the program's: the bitmap by its bytes (every sample, the
// fourth byte the mask, exactly), JPEG and EFF files by libjpeg (LibjpegReference.h; the EFF
// file's header segment by its bytes as well, EffHeadReading.h): the stream's head exactly (the
// component ids, sampling factors and tables, the quantisation tables the quality gives, the
// restart interval of one MCU row), the samples within LossyTolerance of the picture given. The
// program's own reader of the kind must take what was written too.
//
// Input: the road, the width and height (1 to 64; 16 to 64 for the lossy roads), the sampling
// and the quality (50 to 100), then bytes for the picture. The bitmap roads take the bytes as
// the pixels and the mask as they come; the lossy roads blend a smooth picture between four
// corner colours from the bytes, which a writer at these qualities keeps within the tolerance,
// while a swapped channel, a lost row or a shifted picture does not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/EffHeadReading.h"
#include "fuzz/ImageCompare.h"
#include "fuzz/LibjpegReference.h"
#include "fuzz/PixelCompare.h"
#include "fuzz/Refusal.h"
#include "fuzz/ScratchFolder.h"
#include "platform/Fs.h"

namespace {

// The encoder and libjpeg's decoder round differently, chroma is quantised (its sampling down is
// in the picture compared, SampledColour below), and the transform is not exact: on the smooth pictures below a sample stays within 16 at quality
// 100 and within about twice that at 50 (measured: 6 and 27 at most, 16 between).
int LossyTolerance(int quality) { return 16 + (100 - quality) / 3; }

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_picture_save: %s\n", what.c_str());
  __builtin_trap();
}

enum Road {
  kBmpRaw,
  kBmpImage,
  kBmpRaw32,
  kBmpImageWithAlpha,
  kJpegRaw,
  kJpegImage,
  kJpegRawQuality,
  kJpegImageQuality,
  kEffRaw,
  kEffImage,
  kEffRawQuality,
  kEffRawMaskPixels,
  kEffImageQuality,
  kRoads
};

// The picture handed to a writer: width x height bottom-up rows of blue, green, red and a
// fourth byte, and the mask plane (bottom-up too).
struct Source {
  int width = 0, height = 0;
  std::vector<BYTE> pixels;
  std::vector<BYTE> mask;
  // Red, green, blue, and the mask as a fourth sample, top row first.
  fuzzpixels::Picture Expected(bool withMask) const {
    fuzzpixels::Picture p = fuzzpixels::FromBottomUpBgr(pixels.data(), withMask ? mask.data() : nullptr, width, height);
    return p;
  }
};

// The input's bytes, cycled.
Source Raw(int width, int height, const std::uint8_t* data, std::size_t size) {
  Source s;
  s.width = width;
  s.height = height;
  const std::size_t n = static_cast<std::size_t>(width) * height;
  s.pixels.resize(n * 4);
  s.mask.resize(n);
  for (std::size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = size ? data[i % size] : 0;
  for (std::size_t i = 0; i < n; ++i) s.mask[i] = size ? data[(s.pixels.size() + i) % size] : 0;
  return s;
}

// A picture blended between four corner colours and masks from the input's bytes (each sample
// from 64 to 191), so that no sample changes by more than 8 from a pixel to the next at the
// lossy roads' sizes (16 and more each way).
Source Smooth(int width, int height, const std::uint8_t* data, std::size_t size) {
  Source s;
  s.width = width;
  s.height = height;
  const auto corner = [&](int corner, int c) -> double {
    const std::size_t i = static_cast<std::size_t>(corner * 4 + c);
    return 64 + (size ? data[i % size] : 0) / 2;
  };
  const std::size_t n = static_cast<std::size_t>(width) * height;
  s.pixels.assign(n * 4, 0);
  s.mask.assign(n, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double tx = static_cast<double>(x) / (width - 1), ty = static_cast<double>(y) / (height - 1);
      BYTE sample[4];
      for (int c = 0; c < 4; ++c) {
        const double top = corner(0, c) * (1 - tx) + corner(1, c) * tx;
        const double bottom = corner(2, c) * (1 - tx) + corner(3, c) * tx;
        sample[c] = static_cast<BYTE>(top * (1 - ty) + bottom * ty + 0.5);
      }
      // Red, green, blue, mask in the samples; bottom-up blue, green, red in the rows.
      const std::size_t at = static_cast<std::size_t>(height - 1 - y) * width + x;
      s.pixels[at * 4 + 0] = sample[2];
      s.pixels[at * 4 + 1] = sample[1];
      s.pixels[at * 4 + 2] = sample[0];
      s.pixels[at * 4 + 3] = 0;
      s.mask[at] = sample[3];
    }
  }
  return s;
}

// The source as an image with its mask.
void MakeImage(const Source& s, CImage* image) {
  if (!image->Create(s.width, s.height) || image->GetBitsPerPixel() != 32 ||
      image->GetWidthBytes() != 4 * s.width) {
    Fail("no image of the picture's size");
  }
  std::memcpy(image->GetBits(), s.pixels.data(), s.pixels.size());
  if (!image->CreateMask() || !image->SetMaskPlane(s.mask.data())) Fail("no mask for the image");
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
         static_cast<unsigned char>(b[at + 2]) << 16 | std::uint32_t{static_cast<unsigned char>(b[at + 3])} << 24;
}

// A bitmap file by its bytes: the file and info headers, then bottom-up rows of 24 or 32 bits
// padded to four bytes. Red, green, blue and, for 32 bits, the fourth byte; top row first.
fuzzpixels::Picture BitmapOf(const std::string& b, int bits) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Le32(b, 2) != b.size() || Le32(b, 14) != 40) {
    Fail("the bitmap file's headers are not whole");
  }
  const int width = static_cast<int>(Le32(b, 18)), height = static_cast<int>(Le32(b, 22));
  const int planes = static_cast<unsigned char>(b[26]) | static_cast<unsigned char>(b[27]) << 8;
  const int depth = static_cast<unsigned char>(b[28]) | static_cast<unsigned char>(b[29]) << 8;
  if (planes != 1 || depth != bits || Le32(b, 30) != 0 || width <= 0 || height <= 0) {
    Fail("the bitmap file is not an uncompressed " + std::to_string(bits) + "-bit picture");
  }
  const std::size_t stride = (static_cast<std::size_t>(width) * bits / 8 + 3) / 4 * 4;
  const std::size_t offset = Le32(b, 10);
  if (offset < 54 || offset + stride * height != b.size()) Fail("the bitmap file's rows are not where it says");
  fuzzpixels::Picture p(width, height, bits / 8);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = offset + stride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::size_t px = row + static_cast<std::size_t>(x) * (bits / 8);
      p.At(x, y, 0) = static_cast<std::uint8_t>(b[px + 2]);
      p.At(x, y, 1) = static_cast<std::uint8_t>(b[px + 1]);
      p.At(x, y, 2) = static_cast<std::uint8_t>(b[px]);
      if (bits == 32) p.At(x, y, 3) = static_cast<std::uint8_t>(b[px + 3]);
    }
  }
  return p;
}

// The picture as the writers' halving of the colour leaves it: at sampling 1 each pair of pixels
// side by side, at 2 each 2 x 2 group, takes the colour (Cb and Cr) of its top-left pixel, as
// the writers' rules fix it (no averaging); every pixel keeps its own luminance and mask.
fuzzpixels::Picture SampledColour(fuzzpixels::Picture p, int sampling) {
  if (sampling == 0) return p;
  const fuzzpixels::Picture source = p;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int gx = x & ~1, gy = sampling == 2 ? y & ~1 : y;
      const auto sample = [&](int px, int py, int c) { return static_cast<double>(source.At(px, py, c)); };
      const double luma = 0.299 * sample(x, y, 0) + 0.587 * sample(x, y, 1) + 0.114 * sample(x, y, 2);
      const double cb = -0.168736 * sample(gx, gy, 0) - 0.331264 * sample(gx, gy, 1) + 0.5 * sample(gx, gy, 2);
      const double cr = 0.5 * sample(gx, gy, 0) - 0.418688 * sample(gx, gy, 1) - 0.081312 * sample(gx, gy, 2);
      const double rgb[3] = {luma + 1.402 * cr, luma - 0.344136 * cb - 0.714136 * cr, luma + 1.772 * cb};
      for (int c = 0; c < 3; ++c) {
        p.At(x, y, c) = static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, rgb[c] + 0.5)));
      }
    }
  }
  return p;
}

// An EFF file's inks and mask from libjpeg as colours and the mask.
fuzzpixels::Picture EffColours(fuzzpixels::Picture inks) {
  for (std::size_t i = 0; i < inks.samples.size(); ++i) {
    if (i % 4 != 3) inks.samples[i] = static_cast<std::uint8_t>(255 - inks.samples[i]);
  }
  return inks;
}

// The head the writer's rules give: components 0, 1, 2 (and the mask 3); the luminance and the
// mask at the sampling's factors, the chrominance at one by one; luminance and mask with the
// luminance tables, chrominance with the chrominance tables, scaled to the quality; the mask's
// table all ones; a restart after every MCU row.
void CheckHead(const std::string& what, const std::uint8_t* written, std::size_t size, int components,
               int width, int sampling, int quality) {
  const std::optional<fuzzlibjpeg::StreamHead> head = fuzzlibjpeg::HeadOf(written, size);
  if (!head) Fail(what + " wrote a head libjpeg does not read");
  if (head->components != components) {
    Fail(what + " wrote " + std::to_string(head->components) + " components, not " + std::to_string(components));
  }
  static constexpr int kFactors[3] = {0x11, 0x21, 0x22};
  static constexpr int kTableOf[4] = {0, 1, 1, 2};
  for (int c = 0; c < components; ++c) {
    const int factors = c == 1 || c == 2 ? 0x11 : kFactors[sampling];
    if (head->ids[c] != c || head->factors[c] != factors || head->tableOf[c] != kTableOf[c]) {
      Fail(what + ": component " + std::to_string(c) + " has id " + std::to_string(head->ids[c]) + ", factors " +
           std::to_string(head->factors[c]) + ", table " + std::to_string(head->tableOf[c]) + "; sampling " +
           std::to_string(sampling) + " gives factors " + std::to_string(factors));
    }
  }
  const fuzzlibjpeg::QualityTables want = fuzzlibjpeg::TablesAt(quality);
  for (int t = 0; t < (components == 4 ? 3 : 2); ++t) {
    if (!head->defined[t]) Fail(what + " wrote no quantisation table " + std::to_string(t));
    for (int i = 0; i < DCTSIZE2; ++i) {
      const int expected = t == 0 ? want.luminance[i] : t == 1 ? want.chrominance[i] : 1;
      if (head->tables[t][i] != expected) {
        Fail(what + ": quantisation table " + std::to_string(t) + " has " + std::to_string(head->tables[t][i]) +
             " at " + std::to_string(i) + ", quality " + std::to_string(quality) + " gives " + std::to_string(expected));
      }
    }
  }
  const unsigned row = static_cast<unsigned>((width + (sampling == 0 ? 7 : 15)) / (sampling == 0 ? 8 : 16));
  if (head->restartInterval != row) {
    Fail(what + ": restart interval " + std::to_string(head->restartInterval) + ", a row holds " +
         std::to_string(row) + " MCUs");
  }
}

// What a writer made, the program's own reader of that kind takes: the bitmap reader the 24-bit
// files, the work-file reader the 32-bit ones, the JPEG and EFF readers theirs.
void TakenBack(int road, const std::string& path) {
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  int read = IMG_FAILED;
  if (road == kBmpRaw32 || road == kBmpImageWithAlpha) {
    read = CBMPFile().ReadRaw32(path, &pixels, dims);
  } else if (road < kJpegRaw) {
    read = CBMPFile().ReadRaw(path, &pixels, &plane, dims, nullptr);
  } else if (road < kEffRaw) {
    read = CJpegFile().ReadRaw(path, &pixels, &plane, dims, nullptr);
  } else {
    read = CEFFFile().ReadRaw(path, &pixels, &plane, dims, nullptr);
  }
  if (read != IMG_OK) fuzzrefusal::RefusedPicture("fuzz_picture_save", "the reader of road " + std::to_string(road), read);
  FreeVirtualMemory(pixels);
  FreeVirtualMemory(plane);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const int road = data[0] % kRoads;
  const bool lossy = road >= kJpegRaw;
  const int least = lossy ? 16 : 1;
  const int width = least + data[1] % (65 - least), height = least + data[2] % (65 - least);
  const int sampling = data[3] % 3, quality = 50 + data[4] % 51;
  data += 5;
  size -= 5;
  const Source source = lossy ? Smooth(width, height, data, size) : Raw(width, height, data, size);
  CImage image;
  MakeImage(source, &image);

  static const std::string folder = fuzzscratch::Folder("fuzz_picture_save");
  const std::string path = fs::FromNativePath(folder + (road >= kEffRaw ? "/out.eff" : road >= kJpegRaw ? "/out.jpg" : "/out.bmp"));
  fs::DeleteFile(path);
  const BYTE* pixels = source.pixels.data();
  const BYTE* mask = source.mask.data();
  int saved = -1;
  switch (road) {
    case kBmpRaw: saved = CBMPFile().SaveRaw(path, pixels, mask, width, height); break;
    case kBmpImage: saved = CBMPFile().Save(path, &image); break;
    case kBmpRaw32: saved = CBMPFile().WriteRaw32(path, pixels, width, height); break;
    case kBmpImageWithAlpha: saved = CBMPFile().SaveWithAlpha(path, &image); break;
    case kJpegRaw: saved = CJpegFile().SaveRaw(path, pixels, mask, width, height); break;
    case kJpegImage: saved = CJpegFile().Save(path, &image); break;
    case kJpegRawQuality: saved = CJpegFile().SaveRawQuality(path, pixels, mask, width, height, sampling, quality); break;
    case kJpegImageQuality: saved = CJpegFile().SaveQuality(path, &image, sampling, quality); break;
    case kEffRaw: saved = CEFFFile().SaveRaw(path, pixels, mask, width, height); break;
    case kEffImage: saved = CEFFFile().Save(path, &image); break;
    case kEffRawQuality: saved = CEFFFile().SaveRawQuality(path, pixels, mask, width, height, sampling, quality); break;
    case kEffRawMaskPixels: {
      // The mask as a 32-bit mask picture: byte 2 of each pixel.
      std::vector<BYTE> maskPixels(source.mask.size() * 4, 0);
      for (std::size_t i = 0; i < source.mask.size(); ++i) maskPixels[i * 4 + 2] = source.mask[i];
      saved = CEFFFile().SaveRawMaskPixels(path, pixels, maskPixels.data(), width, height, sampling, quality);
      break;
    }
    case kEffImageQuality: saved = CEFFFile().SaveQuality(path, &image, sampling, quality); break;
  }
  if (saved != IMG_OK) Fail("road " + std::to_string(road) + " refused a picture of " + std::to_string(width) + "x" +
                            std::to_string(height) + ": " + std::to_string(saved));
  std::string bytes;
  if (!fs::ReadFileBytes(path, &bytes)) Fail("nothing was written");
  TakenBack(road, path);
  const auto* written = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::string what = "road " + std::to_string(road);

  if (!lossy) {
    // 24 bits without the mask; 32 bits with the mask in the fourth byte (the raw rows' own
    // fourth byte for WriteRaw32).
    const bool wide = road == kBmpRaw32 || road == kBmpImageWithAlpha;
    fuzzpixels::Picture want = source.Expected(wide);
    if (road == kBmpRaw32) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) want.At(x, y, 3) = pixels[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4 + 3];
      }
    }
    fuzzpixels::Compare("fuzz_picture_save", what.c_str(), BitmapOf(bytes, wide ? 32 : 24), want, 0);
    return 0;
  }
  // The roads without a quality write JPEG files at 100 and EFF files at 90, sampled 1 by 1.
  const bool chosen = road == kJpegRawQuality || road == kJpegImageQuality || road == kEffRawQuality ||
                      road == kEffRawMaskPixels || road == kEffImageQuality;
  const int wroteSampling = chosen ? sampling : 0;
  const int wroteQuality = chosen ? quality : road < kEffRaw ? 100 : 90;
  CheckHead(what, written, bytes.size(), road < kEffRaw ? 3 : 4, width, wroteSampling, wroteQuality);
  const int tolerance = LossyTolerance(wroteQuality);
  if (road < kEffRaw) {
    // Read with the colour repeated over each group (the stream decoder's way), so that the
    // picture compared can be the halving's own (SampledColour).
    const std::optional<fuzzpixels::Picture> read =
        fuzzlibjpeg::Decode(written, bytes.size(), fuzzlibjpeg::Colours::kStreamDecoder);
    if (!read) Fail(what + " wrote a JPEG stream libjpeg does not read");
    fuzzpixels::Compare("fuzz_picture_save", what.c_str(), *read, SampledColour(source.Expected(false), wroteSampling),
                        tolerance);
    return 0;
  }
  // A header segment right after the start, naming the main picture.
  const std::optional<EffHeader> header = effhead::HeaderOf(written, bytes.size());
  if (!header || header->mainImage == 0) Fail(what + " wrote no whole header segment naming its picture");
  const std::optional<fuzzpixels::Picture> inks =
      fuzzlibjpeg::Decode(written, bytes.size(), fuzzlibjpeg::Colours::kStreamDecoder);
  if (!inks || inks->channels != 4) Fail(what + " wrote an EFF stream libjpeg does not read as four components");
  fuzzpixels::Compare("fuzz_picture_save", what.c_str(), EffColours(*inks), SampledColour(source.Expected(true), wroteSampling),
                      tolerance);
  return 0;
}
