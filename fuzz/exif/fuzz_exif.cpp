// Camera files from outside: the Exif preview reader and its TIFF directory walk. A preview
// read must have the pixels of the preview the file holds, found by a walk of the target's own
// (Preview below): a JPEG preview as libjpeg decodes it (LibjpegReference.h) within
// kJpegTolerance, uncompressed rows exactly. The tag reader's answers over the input as TIFF data
// must be those of a search by the Exif rules (CompareTagSearches).
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/TiffTagReader.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/LibjpegReference.h"
#include "fuzz/OwnDecoderLimits.h"
#include "fuzz/PixelCompare.h"
#include "fuzz/Refusal.h"

namespace {

// The reader decodes a JPEG preview with the program's own streaming decoder; its inverse
// transform and rounding differ from libjpeg's by at most this much (3 was the most seen over
// the picture targets' seeds and their mutations).
constexpr int kJpegTolerance = 8;

// The TIFF data of the first "Exif" APP1 segment among the application segments after SOI.
struct Tiff {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  bool big = false;

  bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
  std::uint32_t U16(std::size_t at) const {
    return big ? data[at] << 8 | data[at + 1] : data[at] | data[at + 1] << 8;
  }
  std::uint32_t U32(std::size_t at) const {
    return big ? U16(at) << 16 | U16(at + 2) : U16(at) | U16(at + 2) << 16;
  }
};

std::optional<Tiff> ExifTiff(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 2;
  for (int i = 0; i < 32 && at + 10 <= size && data[at] == 0xFF && data[at + 1] >= 0xE0 && data[at + 1] <= 0xEF; ++i) {
    const std::size_t length = data[at + 2] << 8 | data[at + 3];
    if (data[at + 1] == 0xE1 && std::memcmp(data + at + 4, "Exif", 4) == 0) {
      if (length < 8) return std::nullopt;
      Tiff tiff{data + at + 10, std::min(length - 8, size - (at + 10)), false};
      if (tiff.size < 8 || !(tiff.data[0] == tiff.data[1] && (tiff.data[0] == 'I' || tiff.data[0] == 'M'))) {
        return std::nullopt;
      }
      tiff.big = tiff.data[0] == 'M';
      return tiff;
    }
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

// The one-value short or long entries of a directory, by tag, and the offset of the next one.
struct Directory {
  std::map<std::uint32_t, std::uint32_t> numbers;
  std::map<std::uint32_t, bool> any;  // every tag, whatever its type
  std::map<std::uint32_t, std::uint32_t> last;  // every tag's last 4 bytes, whatever its type
  std::uint32_t next = 0;
};

std::optional<Directory> ReadDirectory(const Tiff& t, std::uint32_t offset) {
  if (!t.Has(offset, 2)) return std::nullopt;
  const std::uint32_t count = t.U16(offset);
  if (!t.Has(offset + 2, std::size_t{count} * 12 + 4)) return std::nullopt;
  Directory d;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t e = offset + 2 + std::size_t{i} * 12;
    const std::uint32_t tag = t.U16(e), type = t.U16(e + 2), n = t.U32(e + 4);
    if (d.any.count(tag)) return std::nullopt;  // a tag twice: which one counts is the reader's choice
    d.any[tag] = true;
    d.last[tag] = t.U32(e + 8);
    if (n == 1 && type == 3) d.numbers[tag] = t.U16(e + 8);
    if (n == 1 && type == 4) d.numbers[tag] = t.U32(e + 8);
  }
  d.next = t.U32(offset + 2 + std::size_t{count} * 12);
  return d;
}

constexpr std::uint32_t kPreviewTags[] = {256, 259, 273, 278, 279, 513, 514};

// The preview the file holds, red, green and blue, top row first: in the second directory, when
// neither the first nor its Exif directory holds any of the preview's tags (which would then be
// the ones a search finds first). Nothing when there is none, or no such plain one.
struct Expected {
  fuzzpixels::Picture picture;
  int tolerance = 0;
  // Whether the reader is to read it: the Exif segment among the first 32 application segments,
  // the TIFF header's 42, an Exif directory (when there is one) within the first 64 KiB, and a
  // JPEG preview of three components within its decoder's limits (OwnDecoderLimits.h).
  bool toRead = true;
};

std::optional<Expected> Preview(const std::uint8_t* data, std::size_t size) {
  const std::optional<Tiff> t = ExifTiff(data, size);
  if (!t) return std::nullopt;
  const std::optional<Directory> first = ReadDirectory(*t, t->U32(4));
  if (!first || first->next == 0) return std::nullopt;
  // The Exif pointer is the offset in its entry's last 4 bytes, whatever the entry's type and
  // count; one beyond 64 KiB, met before the preview's tags, ends the whole search.
  bool farPointer = false;
  std::optional<Directory> exif;
  if (first->last.count(0x8769)) {
    const std::uint32_t sub = first->last.at(0x8769);
    farPointer = sub > 0xFFFF;
    if (!farPointer && sub != 0) {
      exif = ReadDirectory(*t, sub);
      if (!exif) return std::nullopt;
      // The search goes on into the directories linked after it, and into one it points to:
      // this reading follows neither.
      if (exif->next != 0) return std::nullopt;
      if (exif->last.count(0x8769)) {
        if (exif->last.at(0x8769) > 0xFFFF) farPointer = true;
        else if (exif->last.at(0x8769) != 0) return std::nullopt;
      }
    }
  }
  for (std::uint32_t tag : kPreviewTags) {
    if (first->any.count(tag) || (exif && exif->any.count(tag))) return std::nullopt;
  }
  const std::optional<Directory> second = ReadDirectory(*t, first->next);
  if (!second) return std::nullopt;
  const bool plain = t->U16(2) == 42 && !farPointer;
  const auto number = [&](std::uint32_t tag) -> std::optional<std::uint32_t> {
    const auto it = second->numbers.find(tag);
    if (it == second->numbers.end()) return std::nullopt;
    return it->second;
  };
  const std::optional<std::uint32_t> compression = number(259);
  if (compression == 6u && number(513) && number(514) && t->Has(*number(513), *number(514))) {
    const std::optional<fuzzpixels::Picture> decoded =
        fuzzlibjpeg::Decode(t->data + *number(513), *number(514), fuzzlibjpeg::Colours::kStreamDecoder);
    if (!decoded) return std::nullopt;
    return Expected{*decoded, kJpegTolerance,
                    plain && decoded->channels == 3 && fuzzowndecoder::Takes(t->data + *number(513), *number(514))};
  }
  if (compression == 1u && number(256) && number(278) && number(273) && number(279)) {
    const std::uint64_t w = *number(256), h = *number(278);
    if (w == 0 || h == 0 || w * h > 4096 * 4096 || *number(279) != w * h * 3 || !t->Has(*number(273), w * h * 3)) {
      return std::nullopt;
    }
    fuzzpixels::Picture p(static_cast<int>(w), static_cast<int>(h), 3);
    std::memcpy(p.samples.data(), t->data + *number(273), p.samples.size());
    return Expected{p, 0, plain};  // the samples as stored
  }
  return std::nullopt;
}

void CompareWithThePreview(const std::optional<Expected>& preview, const CImage& image) {
  if (!preview || preview->picture.channels != 3) return;
  BYTE* pixels = image.GetBGRA();
  if (!pixels) {
    std::fprintf(stderr, "fuzz_exif: a preview read without its pixels\n");
    __builtin_trap();
  }
  const fuzzpixels::Picture rgba = fuzzpixels::FromBottomUpBgr(pixels, nullptr, image.GetWidth(), image.GetHeight());
  FreeVirtualMemory(pixels);
  fuzzpixels::Compare("fuzz_exif", "LoadExifThumbnail", rgba, preview->picture, preview->tolerance);
}

// ---- the tag search -------------------------------------------------------------------------------

// A tag search as the Exif rules give it, over TIFF data of exactly size bytes: the first
// directory's entries in order, entering the Exif sub-directory (tag 34665) where its entry
// stands, then each directory linked after; an Exif pointer or a link above 65535 ends the
// search. Where the rules say nothing (a directory or a value past the data's end below the
// first level, a directory met twice, more directories than Exif data holds) the answer is
// left open.
struct Found {
  bool sure = true;
  bool found = false;
  std::uint32_t type = 0, count = 0;
  std::size_t valueAt = 0;
};

struct TagSearch {
  const std::uint8_t* data;
  std::size_t size;
  bool big;
  std::uint32_t tag;
  std::vector<std::uint32_t> seen;
  bool ended = false;  // an offset above 65535: no more is searched

  std::uint32_t U16(std::size_t at) const { return big ? data[at] << 8 | data[at + 1] : data[at] | data[at + 1] << 8; }
  std::uint32_t U32(std::size_t at) const {
    return big ? U16(at) << 16 | U16(at + 2) : U16(at) | U16(at + 2) << 16;
  }
  static std::uint64_t TypeSize(std::uint32_t type) {
    if (type == 3 || type == 8) return 2;
    if (type == 4 || type == 9 || type == 11) return 4;
    if (type == 5 || type == 10 || type == 12) return 8;
    return 1;
  }

  // The directory at offset and those linked after it; depth 0 is the first level.
  Found From(std::uint64_t offset, int depth) {
    for (;;) {
      if (std::find(seen.begin(), seen.end(), offset) != seen.end() || seen.size() >= 64) return Found{false};
      seen.push_back(static_cast<std::uint32_t>(offset));
      if (offset + 2 > size) return depth == 0 ? Found{} : Found{false};
      const std::uint64_t n = U16(offset);
      if (offset + 2 + 12 * n > size) return depth == 0 ? Found{} : Found{false};
      for (std::uint64_t i = 0; i < n; ++i) {
        const std::size_t e = static_cast<std::size_t>(offset + 2 + 12 * i);
        if (U16(e) == tag) {
          Found f;
          f.type = U16(e + 2);
          f.count = U32(e + 4);
          const std::uint64_t bytes = TypeSize(f.type) * f.count;
          f.valueAt = e + 8;
          if (bytes > 4) {
            f.valueAt = U32(e + 8);
            if (f.valueAt + bytes > size) return Found{false};
          }
          f.found = true;
          return f;
        }
        if (U16(e) == 34665) {
          const std::uint32_t sub = U32(e + 8);
          if (sub > 65535) {
            ended = true;
            return Found{};
          }
          if (sub != 0) {
            const Found f = From(sub, depth + 1);
            if (!f.sure || f.found || ended) return f;
          }
        }
      }
      if (offset + 2 + 12 * n + 4 > size) return depth == 0 ? Found{} : Found{false};
      const std::uint32_t next = U32(static_cast<std::size_t>(offset + 2 + 12 * n));
      if (next > 65535 || next == 0) return Found{};
      offset = next;
    }
  }
};

Found SearchTag(const std::uint8_t* data, std::size_t size, std::uint32_t tag) {
  if (size < 8 || !((data[2] == 0x2A && data[3] == 0) || (data[2] == 0 && data[3] == 0x2A))) return Found{};
  TagSearch s{data, size, !(data[0] == 'I' && data[1] == 'I'), tag, {}};
  return s.From(s.U32(4), 0);
}

// The tag reader's answers for the preview's tags, the date's, and the tags of the first
// directory's entries, against the search above.
void CompareTagSearches(const std::uint8_t* data, std::size_t size) {
  std::vector<WORD> tags = {259, 513, 514, 0x9000, 34665, 0x0132};
  if (size >= 8) {
    TagSearch s{data, size, !(data[0] == 'I' && data[1] == 'I'), 0, {}};
    const std::uint64_t first = s.U32(4);
    if (first + 2 <= size) {
      for (std::uint64_t i = 0; i < std::min<std::uint64_t>(s.U16(first), 8); ++i) {
        if (first + 2 + 12 * i + 2 <= size) tags.push_back(static_cast<WORD>(s.U16(first + 2 + 12 * i)));
      }
    }
  }
  CTiffTagReader reader(data, static_cast<int>(size));
  for (const WORD tag : tags) {
    const Found want = SearchTag(data, size, tag);
    WORD type = 0;
    int count = 0;
    const BYTE* value = nullptr;
    const bool found = reader.FindTag(&type, &count, &value, tag) != FALSE;
    if (!want.sure) continue;
    if (found != want.found) {
      std::fprintf(stderr, "fuzz_exif: tag %u %s, the search %s it\n", tag, found ? "found" : "not found",
                   want.found ? "finds" : "does not find");
      __builtin_trap();
    }
    if (found && (type != want.type || static_cast<std::uint32_t>(count) != want.count ||
                  value != data + want.valueAt)) {
      std::fprintf(stderr, "fuzz_exif: tag %u: type %u, count %d, value at %td; %u, %u, %zu expected\n", tag, type,
                   count, value - data, want.type, want.count, want.valueAt);
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  CImage image;
  const std::optional<Expected> preview = Preview(data, size);
  const int read = CJpegFile().LoadExifThumbnail(path, &image);
  if (read == IMG_OK) {
    CompareWithThePreview(preview, image);
  } else if (preview && preview->picture.channels == 3 && preview->toRead) {
    fuzzrefusal::RefusedPicture("fuzz_exif", "LoadExifThumbnail", read);
  }
  // The tag reader over the file's Exif data, and straight over the input as TIFF data of
  // exactly its length.
  if (const std::optional<Tiff> tiff = ExifTiff(data, size)) CompareTagSearches(tiff->data, tiff->size);
  if (size <= 70000) CompareTagSearches(data, size);
  return 0;
}
