#pragma once
// Builds TIFF structures and JPEG files byte by byte for the metadata tests, in either byte
// order: directories of entries whose long values go to a data area after the directory.
#include <cstdint>
#include <string>
#include <vector>

namespace exiftest {

class Tiff {
 public:
  explicit Tiff(bool bigEndian) : m_big(bigEndian) {}

  std::string U16(std::uint32_t v) const {
    const char a = static_cast<char>(v & 0xFF), b = static_cast<char>((v >> 8) & 0xFF);
    return m_big ? std::string{b, a} : std::string{a, b};
  }
  std::string U32(std::uint32_t v) const {
    return m_big ? U16(v >> 16) + U16(v & 0xFFFF) : U16(v & 0xFFFF) + U16(v >> 16);
  }
  std::string Rational(std::uint32_t n, std::uint32_t d) const { return U32(n) + U32(d); }

  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::string value;        // the value's bytes in the file's order
    int pointsTo = -1;        // directory index whose offset is the value (a LONG)
  };
  struct Directory {
    std::vector<Entry> entries;
    int next = -1;  // directory index of the next in the chain
  };

  // Adds a directory; returns its index. Directory 0 is IFD0.
  int Add(Directory d) {
    m_dirs.push_back(std::move(d));
    return static_cast<int>(m_dirs.size()) - 1;
  }
  Directory& At(int i) { return m_dirs[static_cast<std::size_t>(i)]; }

  // The header, then every directory followed by its data area.
  std::string Bytes() const {
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = 8;
    for (const Directory& d : m_dirs) {
      offsets.push_back(at);
      at += 2 + 12 * static_cast<std::uint32_t>(d.entries.size()) + 4;
      for (const Entry& e : d.entries) {
        if (e.value.size() > 4) at += static_cast<std::uint32_t>(e.value.size() + (e.value.size() & 1));
      }
    }
    std::string out = (m_big ? std::string("MM") : std::string("II")) + U16(42) + U32(offsets.empty() ? 0 : offsets[0]);
    for (std::size_t i = 0; i < m_dirs.size(); ++i) {
      const Directory& d = m_dirs[i];
      std::uint32_t data = offsets[i] + 2 + 12 * static_cast<std::uint32_t>(d.entries.size()) + 4;
      std::string table = U16(static_cast<std::uint32_t>(d.entries.size())), area;
      for (const Entry& e : d.entries) {
        table += U16(e.tag) + U16(e.type) + U32(e.count);
        std::string v = e.pointsTo >= 0 ? U32(offsets[static_cast<std::size_t>(e.pointsTo)]) : e.value;
        if (v.size() <= 4) {
          table += v + std::string(4 - v.size(), '\0');
        } else {
          table += U32(data + static_cast<std::uint32_t>(area.size()));
          area += v;
          if (v.size() & 1) area += '\0';
        }
      }
      table += U32(d.next >= 0 ? offsets[static_cast<std::size_t>(d.next)] : 0);
      out += table + area;
    }
    return out;
  }

  Entry Short(std::uint16_t tag, std::uint32_t v) const { return {tag, 3, 1, U16(v)}; }
  Entry Long(std::uint16_t tag, std::uint32_t v) const { return {tag, 4, 1, U32(v)}; }
  Entry Ratio(std::uint16_t tag, std::uint32_t n, std::uint32_t d, std::uint16_t type = 5) const {
    return {tag, type, 1, Rational(n, d)};
  }
  Entry Ascii(std::uint16_t tag, const std::string& text) const {
    return {tag, 2, static_cast<std::uint32_t>(text.size() + 1), text + '\0'};
  }
  Entry Pointer(std::uint16_t tag, int directory) const { return {tag, 4, 1, "", directory}; }

 private:
  bool m_big;
  std::vector<Directory> m_dirs;
};

// A camera as many write it: maker and model padded with blanks to 32 bytes before the zero; the
// Exif IFD with 1/180 s, F11, ISO 200 and the flash off.
inline Tiff PaddedNameCamera(bool bigEndian) {
  Tiff t(bigEndian);
  const int ifd0 = t.Add({});
  const int exif = t.Add({});
  const auto padded = [](const std::string& name) { return name + std::string(31 - name.size(), ' '); };
  t.At(ifd0).entries = {t.Ascii(271, padded("ABC Co")), t.Ascii(272, padded("ABC K10D")), t.Pointer(34665, exif)};
  t.At(exif).entries = {t.Ratio(0x829A, 1, 180), t.Ratio(0x829D, 110, 10), t.Short(0x8827, 200), t.Short(0x9209, 0)};
  return t;
}

// A JPEG segment: marker, big-endian length, payload.
inline std::string Segment(int marker, const std::string& payload) {
  const std::size_t n = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} + payload;
}

inline std::string Jfif() { return Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)); }
inline std::string ExifSegment(const std::string& tiff) { return Segment(0xE1, std::string("Exif\0\0", 6) + tiff); }
// SOI, the segments, then the start of the image data and EOI.
inline std::string Jpeg(const std::string& segments) {
  return std::string("\xFF\xD8", 2) + segments + std::string("\xFF\xDA\0\x02\xFF\xD9", 6);
}

}  // namespace exiftest
