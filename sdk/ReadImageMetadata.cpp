/*
 * Tells JPEG from TIFF by the first bytes, locates the TIFF structure and walks its first
 * directory, the Exif directory and the thumbnail directory in that order. One MetadataReader
 * handles one file and writes straight into the caller's two records. What decides the result code
 * travels separately in TiffFindings, and State ranks it once all reading is done.
 * ReadImageMetadata opens the file, prepares the records and turns a failure or an exception into
 * kMetadataNotReadable.
 */
#include "sdk/ReadImageMetadata.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/DiagTextBlock.h"
#include "sdk/MetadataSource.h"
#include "sdk/MetadataText.h"
#include "sdk/PrintCorrectionBlock.h"
#include "sdk/TiffIfd.h"

namespace {

namespace mt = metadatatext;

// Tags of several directories share this list; which of them count depends on the method walking
// the directory. kPrintCorrection is looked for in IFD0, the Exif directory and the APP6
// directory.
enum Tag : std::uint16_t {
  kImageWidth = 256, kImageHeight = 257, kPhotometric = 262, kMake = 271, kModel = 272, kDateTime = 306,
  kThumbnailOffset = 513, kThumbnailLength = 514,
  kExposureTime = 0x829A, kFNumber = 0x829D, kExifPointer = 34665, kIccProfile = 34675, kIsoSpeed = 0x8827,
  kExifVersion = 0x9000, kDateOriginal = 0x9003, kDateDigitized = 0x9004, kShutterSpeed = 0x9201,
  kAperture = 0x9202, kExposureBias = 0x9204, kMeteringMode = 0x9207, kLightSource = 0x9208, kFlash = 0x9209,
  kMakerNote = 0x927C, kPixelWidth = 0xA002, kPixelHeight = 0xA003, kCustomRendered = 0xA401,
  kExposureMode = 0xA402, kWhiteBalance = 0xA403, kDigitalZoom = 0xA404, kSceneCapture = 0xA406,
  kGainControl = 0xA407, kContrast = 0xA408, kSaturation = 0xA409, kSharpness = 0xA40A,
  kSubjectDistanceRange = 0xA40C, kPrintCorrection = 0xC4A5,
};

// The maker note's own tag for the offset of a print-correction block.
constexpr std::uint16_t kMakerNoteCorrection = 0x0E00;
// Bounds the scan of a file that consists of a very long run of tiny segments.
constexpr std::size_t kMaxSegments = 1024;

// One APPn segment; marker is the second marker byte, 0xE1 for APP1, and length leaves out the two
// length bytes.
struct Segment {
  int marker = 0;
  std::uint64_t data = 0;  // after the length field
  std::uint64_t length = 0;
};

// Fits unsigned file values into the int fields: 0xFFFFFFFF becomes 2147483647 instead of a
// negative number.
int ClampInt(std::uint64_t v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v); }

template <std::size_t N>
void SetText(const std::string& text, int maxBytes, char (&field)[N]) {
  sdktext::CopyTo(text, static_cast<std::size_t>(maxBytes), field);
}

// What the walk of one TIFF structure found besides the shooting data.
struct TiffFindings {
  // An entry type that ended a walk; the remaining directories are skipped and State clears the
  // shooting data.
  bool badType = false;
  bool icc = false;
  bool unusablePhotometric = false;
  int correctionState = -1;  // kMetadataCorrectionInExif or ...InMakerNote when found
};

// Borrows the three pointers, so the source and both records must outlive the reader.
class MetadataReader {
 public:
  MetadataReader(MetadataSource* source, ImageMetadata* meta, PrintCorrectionData* correction)
      : m_source(source), m_meta(meta), m_correction(correction) {}

  int Run();

 private:
  int ReadJpeg();
  bool ScanJpegMarkers(std::vector<Segment>* segments);
  bool SegmentStarts(const Segment& s, const char* id, std::size_t idBytes) const;
  // Reads a TIFF structure whose header is at base; thumbnail offsets are made absolute with it.
  void ReadTiff(std::uint64_t base, std::uint64_t length, TiffFindings* found);
  void ReadIfd0(TiffIfd* ifd, std::uint32_t offset, TiffFindings* found, std::uint32_t* exif, std::uint32_t* next);
  void ReadExifIfd(TiffIfd* ifd, std::uint32_t offset, TiffFindings* found);
  void ReadIfd1(TiffIfd* ifd, std::uint32_t offset, std::uint64_t base, TiffFindings* found);
  bool ReadMakerNoteCorrection(const TiffIfd& ifd, const IfdEntry& note);
  bool ReadApp6(const Segment& s);
  void ReadTextBlock(const Segment& s);
  int State(const TiffFindings& found, bool app6, bool icc) const;

  MetadataSource* m_source;
  ImageMetadata* m_meta;
  PrintCorrectionData* m_correction;
};

int MetadataReader::Run() {
  unsigned char head[4] = {};
  // Two bytes are enough to recognise a JPEG; the four-byte TIFF signature is read only when they
  // do not match.
  if (!m_source->ReadAt(0, head, 2)) return kMetadataNotReadable;
  if (head[0] == 0xFF && head[1] == 0xD8) return ReadJpeg();
  if (!m_source->ReadAt(0, head, 4)) return kMetadataNotReadable;
  // The number 42 follows in the byte order that the letters announce: low byte first for II, high
  // byte first for MM.
  const bool ii = head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0;
  const bool mm = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42;
  if (!ii && !mm) return kMetadataNotReadable;
  TiffFindings found;
  // The structure starts at byte 0 here, so its thumbnail offsets are already file offsets.
  ReadTiff(0, m_source->Size(), &found);
  return State(found, false, false);
}

// Collects the unbroken run of APP0 to APP15 segments behind the two-byte start marker. The first
// other marker ends it, so an APPn segment after that point is not seen. False when there is no
// segment at all.
bool MetadataReader::ScanJpegMarkers(std::vector<Segment>* segments) {
  std::uint64_t pos = 2;
  while (segments->size() < kMaxSegments) {
    unsigned char m[4];
    if (!m_source->ReadAt(pos, m, 4) || m[0] != 0xFF || m[1] < 0xE0 || m[1] > 0xEF) break;
    const std::uint64_t length = static_cast<std::uint64_t>(m[2]) << 8 | m[3];
    // The stored length counts its own two bytes; anything smaller would make length - 2 wrap.
    if (length < 2) break;
    Segment s;
    s.marker = m[1];
    s.data = pos + 4;
    // A segment cut by the end of the file keeps what is there.
    s.length = std::min<std::uint64_t>(length - 2, m_source->Size() - std::min(m_source->Size(), s.data));
    segments->push_back(s);
    // Steps by the stored length plus the two marker bytes: a length of 16 leaves 14 data bytes
    // and puts the next marker 18 bytes on.
    pos += 2 + length;
  }
  return !segments->empty();
}

// Compares idBytes raw bytes, because the identifiers contain zero bytes that a string compare
// would stop at. An identifier longer than the 16-byte buffer never matches.
bool MetadataReader::SegmentStarts(const Segment& s, const char* id, std::size_t idBytes) const {
  // Callers rely on this test when they subtract the identifier's 6 bytes from the length, which
  // would otherwise wrap.
  if (s.length < idBytes) return false;
  char buf[16];
  return idBytes <= sizeof buf && m_source->ReadAt(s.data, buf, idBytes) && std::memcmp(buf, id, idBytes) == 0;
}

int MetadataReader::ReadJpeg() {
  std::vector<Segment> segments;
  // The scan's result is tested first, so segments[0] exists in the comparisons and below.
  if (!ScanJpegMarkers(&segments) || (segments[0].marker != 0xE0 && segments[0].marker != 0xE1)) {
    return kMetadataNotReadable;
  }
  // Both point into segments, which must not grow from here on.
  const Segment* exif = nullptr;
  const Segment* app6 = nullptr;
  bool icc = false;
  for (const Segment& s : segments) {
    // The first Exif and the first APP6 segment win; for a profile, one match anywhere is enough.
    if (!exif && s.marker == 0xE1 && SegmentStarts(s, "Exif\0\0", 6)) exif = &s;
    if (!app6 && s.marker == 0xE6 && SegmentStarts(s, "MVQOR\0", 6)) app6 = &s;
    if (s.marker == 0xE2 && SegmentStarts(s, "ICC_PROFILE\0", 12)) icc = true;
  }
  TiffFindings found;
  if (exif) {
    // The TIFF header follows the six identifier bytes, and offsets inside the structure count
    // from that header.
    ReadTiff(exif->data + 6, exif->length - 6, &found);
  } else if (segments[0].marker == 0xE0 && !SegmentStarts(segments[0], "JFIF\0", 5)) {
    // Older cameras: their own APP0, perhaps a second APP0, then the text block in APP12.
    std::size_t i = 1;
    // Marker runs E0, EC and E0, E0, EC both reach the text block; any other segment in between
    // leaves it unread.
    if (i < segments.size() && segments[i].marker == 0xE0) ++i;
    if (i < segments.size() && segments[i].marker == 0xEC) ReadTextBlock(segments[i]);
  }
  const bool app6Read = app6 && ReadApp6(*app6);
  return State(found, app6Read, icc);
}

// Picks the result by rank: unusable photometric value, ICC profile, APP6 correction, correction
// in Exif or maker note, then the Exif version. The order of the tests is the rule, so moving one
// changes the result for files with several findings.
int MetadataReader::State(const TiffFindings& found, bool app6, bool icc) const {
  if (found.badType) {
    // The size comes from the file itself, not from the broken structure, so it survives the
    // clearing.
    const int size = m_meta->fileSizeKB;
    *m_meta = ImageMetadata();
    m_meta->fileSizeKB = size;
  }
  if (found.unusablePhotometric) return kMetadataUnusableImage;
  if (icc || found.icc) return kMetadataPlain;
  if (app6) return kMetadataCorrectionInApp6;
  if (found.correctionState >= 0) return found.correctionState;
  const std::string version = m_meta->exifVersion;
  // Digits of equal length compare as text like numbers: "0230" passes and "0210" does not.
  // Without the length test a short "03" would pass too.
  return version.size() == 4 && version >= "0220" ? kMetadataExif220 : kMetadataPlain;
}

// Leaves found and the records as they are when the header is not valid. Offsets of 0 mean that
// there is no such directory.
void MetadataReader::ReadTiff(std::uint64_t base, std::uint64_t length, TiffFindings* found) {
  MetadataWindow window(m_source, base, length, false);
  std::uint32_t first = 0;
  if (!TiffIfd::ReadHeader(&window, &first)) return;
  TiffIfd ifd(window);
  std::uint32_t exif = 0, next = 0;
  ReadIfd0(&ifd, first, found, &exif, &next);
  // A bad entry type in one directory stops the ones after it.
  if (!found->badType && exif) ReadExifIfd(&ifd, exif, found);
  if (!found->badType && next) ReadIfd1(&ifd, next, base, found);
}

void MetadataReader::ReadIfd0(TiffIfd* ifd, std::uint32_t offset, TiffFindings* found, std::uint32_t* exif,
                              std::uint32_t* next) {
  ImageMetadata& m = *m_meta;
  std::uint32_t width = 0, height = 0;
  const TiffIfd::Walk walk = ifd->ReadDirectory(offset, [&](const IfdEntry& e) {
    std::uint32_t v = 0;
    // A case that breaks reaches the line after the switch and marks shooting data as found; one
    // that returns does not.
    switch (e.tag) {
      case kImageWidth: if (ifd->UInt(e, 0, &v)) width = v; break;
      case kImageHeight: if (ifd->UInt(e, 0, &v)) height = v; break;
      case kPhotometric:
        if (ifd->UInt(e, 0, &v) && v != 0 && v != 1 && v != 2 && v != 3 && v != 6) found->unusablePhotometric = true;
        return;
      case kMake: SetText(mt::NameText(ifd->Bytes(e, 4096), ImageMetadata::kNameBytes), ImageMetadata::kNameBytes, m.maker); break;
      case kModel: SetText(mt::NameText(ifd->Bytes(e, 4096), ImageMetadata::kNameBytes), ImageMetadata::kNameBytes, m.model); break;
      case kDateTime: SetText(mt::StoredText(ifd->Bytes(e, ImageMetadata::kDateBytes), ImageMetadata::kDateBytes), ImageMetadata::kDateBytes, m.dateFile); break;
      case kExifPointer: if (ifd->UInt(e, 0, &v)) *exif = v; return;
      case kIccProfile: found->icc = true; return;
      case kPrintCorrection:
        // correctionState is tested first because ReadPrintCorrectionBlock resets the record at
        // its start, so a second entry would wipe a block already read.
        if (found->correctionState < 0 && ReadPrintCorrectionBlock(ifd->Window(), e.valueOffset, m_correction)) {
          found->correctionState = kMetadataCorrectionInExif;
        }
        return;
      default: return;
    }
    m.found = 1;
  }, next);
  if (walk == TiffIfd::Walk::kBadType) found->badType = true;
  // ReadExifIfd runs later and overwrites these with the Exif pixel size where it is given.
  if (width && !m.pixelWidth) m.pixelWidth = ClampInt(width);
  if (height && !m.pixelHeight) m.pixelHeight = ClampInt(height);
}

// Fills the shooting data in one walk, but holds back the shutter speed, the aperture and the
// maker note until it ends. Each is only a fallback for another tag, and whether that tag is there
// is known only after the last entry.
void MetadataReader::ReadExifIfd(TiffIfd* ifd, std::uint32_t offset, TiffFindings* found) {
  ImageMetadata& m = *m_meta;
  MetadataSettings& s = m.settings;
  std::string shutter, aperture;
  IfdEntry makerNote;
  bool hasMakerNote = false;
  // Sets value and present together; an unreadable entry leaves both untouched and returns false.
  auto setting = [&](MetadataSetting* out, const IfdEntry& e) {
    std::uint32_t v = 0;
    if (!ifd->UInt(e, 0, &v)) return false;
    out->value = v;
    out->present = 1;
    return true;
  };
  const TiffIfd::Walk walk = ifd->ReadDirectory(offset, [&](const IfdEntry& e) {
    std::uint32_t v = 0;
    std::int64_t n = 0, d = 0;
    bool took = true;
    switch (e.tag) {
      case kExposureTime:
        took = ifd->Rational(e, &n, &d) && d != 0;
        if (took) {
          SetText(mt::ExposureTime(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(d)),
                  ImageMetadata::kExposureBytes, m.exposureTime);
          // The second member is the present mark.
          s.exposureNumerator = {static_cast<DWORD>(n), 1};
          s.exposureDenominator = {static_cast<DWORD>(d), 1};
        }
        break;
      case kFNumber:
        took = ifd->Rational(e, &n, &d) && d != 0;
        if (took) SetText(mt::FNumber(n, d), ImageMetadata::kShortTextBytes, m.fNumber);
        break;
      case kShutterSpeed: took = ifd->Rational(e, &n, &d) && d != 0; if (took) shutter = mt::ShutterSpeed(n, d); break;
      case kAperture: took = ifd->Rational(e, &n, &d) && d != 0; if (took) aperture = mt::ApertureValue(n, d); break;
      case kIsoSpeed:
        took = setting(&s.iso, e);
        if (took) SetText(mt::Iso(s.iso.value), ImageMetadata::kShortTextBytes, m.iso);
        break;
      case kFlash:
        took = setting(&s.flash, e);
        // Bit 0 says whether the flash fired: 1 means it did not and 2 that it did, so 0x19 gives
        // 2 and 0x10 gives 1.
        if (took) m.flash = static_cast<int>(s.flash.value & 1) + 1;
        break;
      case kExposureBias:
        took = ifd->Rational(e, &n, &d) && d != 0;
        if (took) m.exposureBias = static_cast<double>(n) / static_cast<double>(d);
        break;
      case kLightSource: took = ifd->UInt(e, 0, &v); if (took) m.lightSource = static_cast<SHORT>(v); break;
      case kExifVersion: {
        const std::string version = ifd->Bytes(e, 4);
        // State compares the version as four characters, so a shorter one is not taken.
        took = version.size() == 4;
        if (took) SetText(mt::StoredText(version, 4), 4, m.exifVersion);
        break;
      }
      case kDateOriginal: SetText(mt::StoredText(ifd->Bytes(e, ImageMetadata::kDateBytes), ImageMetadata::kDateBytes), ImageMetadata::kDateBytes, m.dateOriginal); break;
      case kDateDigitized: SetText(mt::StoredText(ifd->Bytes(e, ImageMetadata::kDateBytes), ImageMetadata::kDateBytes), ImageMetadata::kDateBytes, m.dateDigitized); break;
      case kPixelWidth: took = ifd->UInt(e, 0, &v); if (took) m.pixelWidth = ClampInt(v); break;
      case kPixelHeight: took = ifd->UInt(e, 0, &v); if (took) m.pixelHeight = ClampInt(v); break;
      case kMeteringMode: took = setting(&s.meteringMode, e); break;
      case kCustomRendered: took = setting(&s.customRendered, e); break;
      case kExposureMode: took = setting(&s.exposureMode, e); break;
      case kWhiteBalance: took = setting(&s.whiteBalance, e); break;
      case kDigitalZoom:
        took = ifd->Rational(e, &n, &d) && d != 0;
        // Kept in hundredths and cut to a whole number: 3/2 gives 150 and 1/3 gives 33. The cap
        // keeps a huge ratio from wrapping in the DWORD.
        if (took) s.digitalZoom = {static_cast<DWORD>(std::min<std::int64_t>(n * 100 / d, 0xFFFFFFFF)), 1};
        break;
      case kSceneCapture: took = setting(&s.sceneCaptureType, e); break;
      case kGainControl: took = setting(&s.gainControl, e); break;
      case kContrast: took = setting(&s.contrast, e); break;
      case kSaturation: took = setting(&s.saturation, e); break;
      case kSharpness: took = setting(&s.sharpness, e); break;
      case kSubjectDistanceRange: took = setting(&s.subjectDistanceRange, e); break;
      // Only remembered here, since a kPrintCorrection entry may still follow and goes first.
      case kMakerNote: makerNote = e; hasMakerNote = true; return;
      case kPrintCorrection:
        if (found->correctionState < 0 && ReadPrintCorrectionBlock(ifd->Window(), e.valueOffset, m_correction)) {
          found->correctionState = kMetadataCorrectionInExif;
        }
        return;
      default: return;
    }
    // A value that could not be read, or a ratio with denominator 0, does not count as shooting
    // data.
    if (took) m.found = 1;
  });
  if (walk == TiffIfd::Walk::kBadType) {
    found->badType = true;
    return;
  }
  // The shutter speed and aperture values step in only where exposure time or F-number left the
  // field empty.
  if (!m.exposureTime[0] && !shutter.empty()) SetText(shutter, ImageMetadata::kExposureBytes, m.exposureTime);
  if (!m.fNumber[0] && !aperture.empty()) SetText(aperture, ImageMetadata::kShortTextBytes, m.fNumber);
  if (found->correctionState < 0 && hasMakerNote && ReadMakerNoteCorrection(*ifd, makerNote)) {
    found->correctionState = kMetadataCorrectionInMakerNote;
  }
}

// Takes the thumbnail's place from the second directory; a length without an offset is ignored.
void MetadataReader::ReadIfd1(TiffIfd* ifd, std::uint32_t offset, std::uint64_t base, TiffFindings* found) {
  std::uint32_t thumbOffset = 0, thumbLength = 0;
  bool hasOffset = false;
  const TiffIfd::Walk walk = ifd->ReadDirectory(offset, [&](const IfdEntry& e) {
    if (e.tag == kThumbnailOffset) hasOffset = ifd->UInt(e, 0, &thumbOffset);
    if (e.tag == kThumbnailLength) ifd->UInt(e, 0, &thumbLength);
  });
  if (walk == TiffIfd::Walk::kBadType) {
    found->badType = true;
    return;
  }
  if (hasOffset) {
    // Makes the offset count from the start of the file. With the Exif segment right behind the
    // JPEG start marker, base is 12, so a stored 500 becomes 512.
    m_meta->thumbnailOffset = ClampInt(base + thumbOffset);
    m_meta->thumbnailLength = ClampInt(thumbLength);
    m_meta->found = 1;
  }
}

// Tries the note's own directory first, then the bytes just behind the note, and stops at the
// first block that parses.
bool MetadataReader::ReadMakerNoteCorrection(const TiffIfd& ifd, const IfdEntry& note) {
  const MetadataWindow& w = ifd.Window();
  const std::uint64_t start = note.valueOffset, length = note.byteLength;
  if (!w.Contains(start, length) || length < 2) return false;
  // Either an identifying text of up to 19 characters and its terminator, or the table at once.
  std::uint64_t table = start;
  char id[20] = {};
  const std::size_t idBytes = static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof id));
  if (w.Read(start, id, idBytes)) {
    std::size_t i = 0;
    while (i < idBytes && id[i] >= 0x20 && id[i] < 0x7F) ++i;
    // "ABC" and its zero byte put the table 4 bytes in. With no text, or no terminator within 20
    // bytes, the table stays at the start.
    if (i > 0 && i < idBytes && id[i] == '\0') table = start + i + 1;
  }
  std::uint16_t count = 0;
  // The count and all 12-byte entries must fit in the note: 10 entries behind a 4-byte text need 4
  // + 2 + 120 = 126 bytes.
  if (w.U16(table, &count) && (table - start) + 2 + count * 12ull <= length) {
    // Runs from the last entry to the first. Entries are expected in ascending tag order, so the
    // first tag below 0x0E00 ends the search.
    for (std::uint32_t k = count; k-- > 0;) {
      const std::uint64_t entry = table + 2 + k * 12ull;
      std::uint16_t tag = 0;
      std::uint32_t value = 0;
      if (!w.U16(entry, &tag) || tag < kMakerNoteCorrection) break;
      // The value field lies 8 bytes into an entry, after tag, type and count.
      if (tag != kMakerNoteCorrection || !w.U32(entry + 8, &value)) continue;
      // The stored offset may count from the TIFF header or from the note's start, so both are
      // tried in that order.
      if (ReadPrintCorrectionBlock(w, value, m_correction)) return true;
      if (ReadPrintCorrectionBlock(w, start + value, m_correction)) return true;
      break;
    }
  }
  // Some cameras put the block straight after the maker note, aligned to 2 or 4 bytes.
  const std::uint64_t end = start + length;
  // An end of 101 gives 101, 102 and 104. An end that is already aligned repeats the same place,
  // which costs only another failed try.
  for (const std::uint64_t at : {end, (end + 1) & ~std::uint64_t{1}, (end + 3) & ~std::uint64_t{3}}) {
    if (ReadPrintCorrectionBlock(w, at, m_correction)) return true;
  }
  return false;
}

// The header's first offset may lead straight to the block, or to a directory whose
// kPrintCorrection entry points to it; both are tried.
bool MetadataReader::ReadApp6(const Segment& s) {
  // Skips the six bytes "MVQOR" and zero that SegmentStarts has matched, so offsets count from the
  // header behind them.
  MetadataWindow window(m_source, s.data + 6, s.length - 6, false);
  std::uint32_t first = 0;
  if (!TiffIfd::ReadHeader(&window, &first)) return false;
  if (ReadPrintCorrectionBlock(window, first, m_correction)) return true;
  TiffIfd ifd(window);
  bool read = false;
  ifd.ReadDirectory(first, [&](const IfdEntry& e) {
    // Once a block is read, further entries are passed over, because another call would reset the
    // record.
    if (!read && e.tag == kPrintCorrection) read = ReadPrintCorrectionBlock(window, e.valueOffset, m_correction);
  });
  return read;
}

// Loads the whole segment, at most 65533 bytes given its 16-bit length. An empty segment skips the
// read and goes on as an empty text.
void MetadataReader::ReadTextBlock(const Segment& s) {
  std::string block(static_cast<std::size_t>(s.length), '\0');
  if (!block.empty() && !m_source->ReadAt(s.data, block.data(), block.size())) return;
  if (ReadDiagTextBlock(block, m_meta)) m_meta->found = 1;
}

}  // namespace

// Writes state only when the file was readable. When Open returns false, neither record is
// touched.
int ReadImageMetadata(const char* path, ImageMetadata* meta, int* state, PrintCorrectionData* correction) {
  if (!path || !meta || !state || !correction) return kMetadataBadArgument;
  try {
    MetadataFileSource source;
    if (!source.Open(path)) return kMetadataNotReadable;
    *meta = ImageMetadata();
    *correction = PrintCorrectionData();
    // Rounds up to whole kilobytes: 1 byte gives 1, 1024 give 1 and 1025 give 2.
    meta->fileSizeKB = ClampInt((source.Size() + 1023) / 1024);
    MetadataReader reader(&source, meta, correction);
    const int result = reader.Run();
    // Run may have filled part of the records before it gave up, so both are cleared again.
    if (result == kMetadataNotReadable) {
      *meta = ImageMetadata();
      *correction = PrintCorrectionData();
      return result;
    }
    *state = result;
    return result;
  } catch (...) {
    *meta = ImageMetadata();
    *correction = PrintCorrectionData();
    return kMetadataNotReadable;
  }
}
