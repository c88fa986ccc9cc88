#pragma once
// The shooting data a photo file holds, read from its Exif structure by this target alone, as
// the reference the metadata reader is compared with. Only plain files are given: a TIFF file,
// or a JPEG file whose first segment is its Exif block and that holds no other block the reader
// treats specially (JFIF, a colour profile, the maker's blocks); every directory and every
// value whole inside the block; each value of one kind only, of its usual type; no
// print-correction tag and no value the reader would take from a fallback tag. Anything else is
// nothing, and the reader is then only checked for sound fields. A plain file's whole record is
// given (the fields of sdk/ImageMetadata.h), with the result the reader must answer; the
// print-correction record keeps its defaults, since a plain file holds none.
#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "sdk/ImageMetadata.h"
#include "sdk/ReadImageMetadata.h"

namespace exifreference {

struct Values {
  std::map<std::string, std::string> texts;  // by field name, only those the file holds
  std::set<std::string> unsure;               // fields the reader may give in a form of its own
  std::optional<int> flash;
  // The pixel size, when only one directory gives it (or none: 0 by 0).
  std::optional<std::pair<int, int>> pixels;
  // The rest of the record: the numbers and settings (texts are filled from texts above).
  ImageMetadata record;
  int result = kMetadataPlain;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::optional<Values> Read() {
    if (size_ >= 8 && (Starts("II*\0") || Starts("MM\0*"))) return FromTiff(0, size_);
    if (size_ < 4 || data_[0] != 0xFF || data_[1] != 0xD8 || data_[2] != 0xFF || data_[3] != 0xE1) return std::nullopt;
    if (size_ < 20) return std::nullopt;
    const std::size_t length = std::size_t{data_[4]} << 8 | data_[5];
    if (length < 16 || 4 + length > size_ || std::string(reinterpret_cast<const char*>(data_) + 6, 6) != std::string("Exif\0\0", 6)) {
      return std::nullopt;
    }
    // The segments that follow, as far as the reader walks them: none it treats specially.
    for (std::size_t at = 4 + length; at + 4 <= size_;) {
      if (data_[at] != 0xFF || data_[at + 1] < 0xE0 || data_[at + 1] > 0xEF) break;
      if (data_[at + 1] != 0xE1) return std::nullopt;
      at += 2 + (std::size_t{data_[at + 2]} << 8 | data_[at + 3]);
    }
    return FromTiff(12, 4 + length);
  }

 private:
  bool Starts(const char* four) const { return std::string(reinterpret_cast<const char*>(data_), 4) == std::string(four, 4); }

  std::uint32_t U(std::size_t at, int bytes) const {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      const std::uint8_t b = data_[at + (little_ ? bytes - 1 - i : i)];
      v = v << 8 | b;
    }
    return v;
  }

  struct Entry {
    int type = 0;
    std::uint32_t count = 0;
    std::size_t at = 0;  // where the value lies in the data
  };

  // A directory's entries by tag; nothing when it is not whole, holds a tag twice or a value
  // outside the block, or an entry of a type outside 1 to 12.
  std::optional<std::map<int, Entry>> Directory(std::size_t offset, std::uint32_t* next) const {
    static const int kTypeBytes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    if (offset < 8 || tiff_ + offset + 2 > end_) return std::nullopt;
    const std::size_t count = U(tiff_ + offset, 2);
    const std::size_t first = tiff_ + offset + 2;
    if (first + 12 * count + 4 > end_) return std::nullopt;
    std::map<int, Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t e = first + 12 * i;
      Entry entry;
      const int tag = static_cast<int>(U(e, 2));
      entry.type = static_cast<int>(U(e + 2, 2));
      entry.count = U(e + 4, 4);
      if (entry.type < 1 || entry.type > 12) return std::nullopt;
      const std::uint64_t bytes = std::uint64_t{entry.count} * kTypeBytes[entry.type];
      if (bytes <= 4) {
        entry.at = e + 8;
      } else {
        const std::uint64_t from = tiff_ + std::uint64_t{U(e + 8, 4)};
        if (from + bytes > end_) return std::nullopt;
        entry.at = static_cast<std::size_t>(from);
      }
      if (!entries.emplace(tag, entry).second) return std::nullopt;
    }
    *next = U(first + 12 * count, 4);
    return entries;
  }

  // A text of printable ASCII up to its first zero, cut to most characters; nothing for any
  // other byte.
  std::optional<std::string> Ascii(const Entry& e, std::size_t most) const {
    if (e.type != 2) return std::nullopt;
    std::string s;
    for (std::uint32_t i = 0; i < e.count && data_[e.at + i] != 0; ++i) {
      const std::uint8_t c = data_[e.at + i];
      if (c < 0x20 || c >= 0x7F) return std::nullopt;
      s += static_cast<char>(c);
    }
    if (s.size() > most) s.resize(most);
    return s;
  }

  std::optional<Values> FromTiff(std::size_t tiff, std::size_t end) {
    tiff_ = tiff;
    end_ = end;
    if (tiff + 8 > end) return std::nullopt;
    little_ = data_[tiff] == 'I';
    if (data_[tiff] != data_[tiff + 1] || (data_[tiff] != 'I' && data_[tiff] != 'M') || U(tiff + 2, 2) != 42) {
      return std::nullopt;
    }
    std::uint32_t next = 0;
    const auto ifd0 = Directory(U(tiff + 4, 4), &next);
    if (!ifd0) return std::nullopt;
    Values v;
    ImageMetadata& m = v.record;
    m.fileSizeKB = static_cast<int>((size_ + 1023) / 1024);
    if (next != 0) {
      std::uint32_t after = 0;
      const auto ifd1 = Directory(next, &after);
      if (!ifd1 || after != 0) return std::nullopt;
      // The thumbnail's place, made absolute, and its length.
      if (ifd1->count(513)) {
        const std::optional<std::uint32_t> offset = Unsigned(*ifd1, 513);
        const std::optional<std::uint32_t> length = ifd1->count(514) ? Unsigned(*ifd1, 514) : 0u;
        if (!offset || !length || tiff + std::uint64_t{*offset} > INT32_MAX || *length > INT32_MAX) return std::nullopt;
        m.thumbnailOffset = static_cast<int>(tiff + *offset);
        m.thumbnailLength = static_cast<int>(*length);
        m.found = 1;
      }
    }
    // Tags that lead the reader to the maker's data, which it reads in ways of its own.
    if (ifd0->count(0xC4A5) || ifd0->count(0x8825)) return std::nullopt;
    // A picture whose colours a print cannot use, and a colour profile, decide the result.
    if (ifd0->count(262)) {
      const std::optional<std::uint32_t> photometric = Unsigned(*ifd0, 262);
      if (!photometric) return std::nullopt;
      if (*photometric != 0 && *photometric != 1 && *photometric != 2 && *photometric != 3 && *photometric != 6) {
        v.result = kMetadataUnusableImage;
      }
    }
    const bool icc = ifd0->count(34675) != 0;
    for (const int tag : {256, 257, 271, 272, 306}) {
      if (ifd0->count(tag)) m.found = 1;
    }
    const auto text = [&](const std::map<int, Entry>& d, int tag, const char* field, std::size_t most) -> bool {
      const auto e = d.find(tag);
      if (e == d.end()) return true;
      std::optional<std::string> s = Ascii(e->second, most);
      if (!s) return false;
      // Names come without the blanks a camera pads them with.
      s->erase(s->find_last_not_of(' ') + 1);
      v.texts[field] = *s;
      return true;
    };
    if (!text(*ifd0, 271, "maker", 127) || !text(*ifd0, 272, "model", 127)) return std::nullopt;
    if (!Date(*ifd0, 306, "dateFile", &v)) return std::nullopt;
    const auto exifPointer = ifd0->find(34665);
    if (exifPointer == ifd0->end()) {
      SetPixels(*ifd0, nullptr, &v);
      return Finished(std::move(v), icc);
    }
    if (exifPointer->second.type != 4 || exifPointer->second.count != 1) return std::nullopt;
    std::uint32_t none = 0;
    const auto exif = Directory(U(exifPointer->second.at, 4), &none);
    // The shutter speed and aperture values stand in for an exposure time and F-number only
    // when those are missing.
    if (!exif || exif->count(0xA005) || exif->count(0x927C) || exif->count(0xC4A5) ||
        (exif->count(0x9201) && !exif->count(0x829A)) || (exif->count(0x9202) && !exif->count(0x829D))) {
      return std::nullopt;
    }
    // The settings, each a whole number as stored with the flag that it was there.
    MetadataSettings& settings = m.settings;
    const std::pair<int, MetadataSetting*> kSettings[] = {
        {0x9207, &settings.meteringMode}, {0xA401, &settings.customRendered}, {0xA402, &settings.exposureMode},
        {0xA403, &settings.whiteBalance}, {0xA406, &settings.sceneCaptureType}, {0xA407, &settings.gainControl},
        {0xA408, &settings.contrast},     {0xA409, &settings.saturation},       {0xA40A, &settings.sharpness},
        {0xA40C, &settings.subjectDistanceRange}, {0x9209, &settings.flash},   {0x8827, &settings.iso}};
    for (const auto& [tag, setting] : kSettings) {
      if (!exif->count(tag)) continue;
      const std::optional<std::uint32_t> value = Unsigned(*exif, tag);
      if (!value) return std::nullopt;
      *setting = MetadataSetting{*value, 1};
      m.found = 1;
    }
    if (exif->count(0x9208)) {
      const std::optional<std::uint32_t> light = Unsigned(*exif, 0x9208);
      if (!light) return std::nullopt;
      m.lightSource = static_cast<SHORT>(*light);
      m.found = 1;
    }
    for (const int tag : {0x9204, 0xA404}) {
      const auto e = exif->find(tag);
      if (e == exif->end()) continue;
      if ((e->second.type != 5 && e->second.type != 10) || e->second.count != 1) return std::nullopt;
      const bool signedRatio = e->second.type == 10;
      const auto word = [&](std::size_t at) -> std::int64_t {
        const std::uint32_t u = U(at, 4);
        return signedRatio ? std::int64_t{static_cast<std::int32_t>(u)} : std::int64_t{u};
      };
      const std::int64_t n = word(e->second.at), d = word(e->second.at + 4);
      if (d == 0) continue;
      m.found = 1;
      if (tag == 0x9204) {
        m.exposureBias = static_cast<double>(n) / static_cast<double>(d);
      } else {
        // The zoom ratio times 100, as a whole number.
        if (n < 0 || d < 0) return std::nullopt;
        settings.digitalZoom = MetadataSetting{static_cast<DWORD>(std::min<std::int64_t>(n * 100 / d, 0xFFFFFFFF)), 1};
      }
    }
    for (const int tag : {0x9003, 0x9004, 0x9000, 0x829D}) {
      if (exif->count(tag)) m.found = 1;
    }
    for (const int tag : {0xA002, 0xA003}) {
      if (Whole(*exif, tag)) m.found = 1;
    }
    SetPixels(*ifd0, &*exif, &v);
    if (!Date(*exif, 0x9003, "dateOriginal", &v) || !Date(*exif, 0x9004, "dateDigitized", &v)) return std::nullopt;
    if (const auto e = exif->find(0x829A); e != exif->end()) {
      if (e->second.type != 5 || e->second.count != 1) return std::nullopt;
      const std::uint32_t n = U(e->second.at, 4), d = U(e->second.at + 4, 4);
      if (d == 0) return std::nullopt;
      v.texts["exposureTime"] = n == 0 ? "0s" : n < d ? "1/" + std::to_string(d / n) + "s" : std::to_string(n / d) + "s";
      m.settings.exposureNumerator = MetadataSetting{n, 1};
      m.settings.exposureDenominator = MetadataSetting{d, 1};
      m.found = 1;
    }
    if (const auto e = exif->find(0x829D); e != exif->end()) {
      if (e->second.type != 5 || e->second.count != 1) return std::nullopt;
      const std::uint32_t n = U(e->second.at, 4), d = U(e->second.at + 4, 4);
      if (d == 0) return std::nullopt;
      // Beyond any lens the reader caps the number; past that it is its own to write.
      if (static_cast<double>(n) / d > 999999.0) {
        v.unsure.insert("fNumber");
      } else {
        char f[64];
        std::snprintf(f, sizeof f, "F%2.1f", static_cast<double>(n) / d);
        v.texts["fNumber"] = f;
      }
    }
    if (const auto e = exif->find(0x8827); e != exif->end()) {
      if (e->second.type != 3 || e->second.count != 1) return std::nullopt;
      v.texts["iso"] = "ISO" + std::to_string(U(e->second.at, 2));
    }
    if (const auto e = exif->find(0x9209); e != exif->end()) {
      if (e->second.type != 3 || e->second.count != 1) return std::nullopt;
      v.flash = static_cast<int>(U(e->second.at, 2) & 1) + 1;
    }
    if (const auto e = exif->find(0x9000); e != exif->end()) {
      if (e->second.type != 7 || e->second.count != 4) return std::nullopt;
      std::string version;
      for (int i = 0; i < 4; ++i) {
        const std::uint8_t c = data_[e->second.at + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return std::nullopt;
        version += static_cast<char>(c);
      }
      v.texts["exifVersion"] = version;
    }
    return Finished(std::move(v), icc);
  }

  // The result a plain file gives, the texts in the record.
  static Values Finished(Values v, bool icc) {
    ImageMetadata& m = v.record;
    const auto put = [&v](const char* field, char* to, std::size_t capacity) {
      const auto text = v.texts.find(field);
      if (text != v.texts.end()) std::snprintf(to, capacity, "%s", text->second.c_str());
    };
    put("maker", m.maker, sizeof m.maker);
    put("model", m.model, sizeof m.model);
    put("dateFile", m.dateFile, sizeof m.dateFile);
    put("dateOriginal", m.dateOriginal, sizeof m.dateOriginal);
    put("dateDigitized", m.dateDigitized, sizeof m.dateDigitized);
    put("exposureTime", m.exposureTime, sizeof m.exposureTime);
    put("fNumber", m.fNumber, sizeof m.fNumber);
    put("iso", m.iso, sizeof m.iso);
    put("exifVersion", m.exifVersion, sizeof m.exifVersion);
    if (v.pixels) {
      m.pixelWidth = v.pixels->first;
      m.pixelHeight = v.pixels->second;
    } else {
      v.unsure.insert("pixelWidth");
      v.unsure.insert("pixelHeight");
    }
    m.flash = v.flash.value_or(ImageMetadata::kFlashNone);
    if (v.result != kMetadataUnusableImage) {
      const std::string version = m.exifVersion;
      v.result = !icc && version.size() == 4 && version >= "0220" ? kMetadataExif220 : kMetadataPlain;
    }
    return v;
  }

  // A whole number of type 3 or 4 and count 1, as stored; nothing for any other entry.
  std::optional<std::uint32_t> Unsigned(const std::map<int, Entry>& d, int tag) const {
    const auto e = d.find(tag);
    if (e == d.end() || e->second.count != 1) return std::nullopt;
    if (e->second.type == 3) return U(e->second.at, 2);
    if (e->second.type == 4) return U(e->second.at, 4);
    return std::nullopt;
  }

  // A whole number of type 3 or 4 and count 1; nothing for any other entry.
  std::optional<int> Whole(const std::map<int, Entry>& d, int tag) const {
    const auto e = d.find(tag);
    if (e == d.end() || e->second.count != 1) return std::nullopt;
    if (e->second.type == 3) return static_cast<int>(U(e->second.at, 2));
    if (e->second.type == 4 && U(e->second.at, 4) <= INT32_MAX) return static_cast<int>(U(e->second.at, 4));
    return std::nullopt;
  }

  // The size one directory gives by its width and height tags: none when it has neither,
  // nothing when it has them in another form.
  std::optional<std::optional<std::pair<int, int>>> Size(const std::map<int, Entry>& d, int w, int h) const {
    if (!d.count(w) && !d.count(h)) return std::optional<std::pair<int, int>>();
    const std::optional<int> width = Whole(d, w), height = Whole(d, h);
    if (!width || !height) return std::nullopt;
    return std::optional<std::pair<int, int>>(std::pair<int, int>(*width, *height));
  }

  void SetPixels(const std::map<int, Entry>& ifd0, const std::map<int, Entry>* exif, Values* v) const {
    const auto first = Size(ifd0, 256, 257);
    const auto second = exif ? Size(*exif, 0xA002, 0xA003) : std::optional<std::optional<std::pair<int, int>>>(std::optional<std::pair<int, int>>());
    if (!first || !second || (*first && *second)) return;  // unsure which the reader takes
    v->pixels = *first ? **first : *second ? **second : std::pair<int, int>(0, 0);
  }

  // A date of 19 characters and its terminator, as stored.
  bool Date(const std::map<int, Entry>& d, int tag, const char* field, Values* v) const {
    const auto e = d.find(tag);
    if (e == d.end()) return true;
    if (e->second.type != 2 || e->second.count != 20 || data_[e->second.at + 19] != 0) return false;
    const std::optional<std::string> s = Ascii(e->second, 19);
    if (!s || s->size() != 19) return false;
    // A text of another form than a date is the reader's to keep or drop.
    for (std::size_t i = 0; i < 19; ++i) {
      const char c = (*s)[i];
      const char separator = i == 4 || i == 7 ? ':' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : 0;
      if (separator ? c != separator : (c < '0' || c > '9')) {
        v->unsure.insert(field);
        return true;
      }
    }
    v->texts[field] = *s;
    return true;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t tiff_ = 0, end_ = 0;
  bool little_ = true;
};

inline std::optional<Values> Read(const std::uint8_t* data, std::size_t size) { return Reader(data, size).Read(); }

}  // namespace exifreference
