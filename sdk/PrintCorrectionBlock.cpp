/*
 * Parses one print-correction block: it checks the magic and the four version digits, then walks
 * the directory that starts 12 bytes after the magic. The walk's callback gathers gamma, matrix,
 * tables and settings in a local record, with ReadMatrix and ReadTable writing into that same
 * record. Data that cannot be reached fails the whole block, while a gamma or matrix out of range
 * only lowers the flags. The caller's record is reset first and filled only at the very end.
 */
#include "sdk/PrintCorrectionBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'Q', 'o', 'r', 'a', 'l', 'e', 'x', '\0'};
constexpr std::uint64_t kMagicBytes = 8, kVersionBytes = 4;
constexpr std::uint32_t kMinGamma = 6, kMaxGamma = 42;
// A colour-matrix ratio outside -2 .. 3 is no correction a printer would make.
constexpr double kMinRatio = -2.0, kMaxRatio = 3.0;

// kImplausible only clears matrixUsable; kMissing makes the whole block fail.
enum class MatrixRead { kUsable, kImplausible, kMissing };

MatrixRead ReadMatrix(const TiffIfd& ifd, const IfdEntry& e, PrintCorrectionData* d) {
  const MetadataWindow& w = ifd.Window();
  std::uint64_t at = e.valueOffset;
  // A single LONG is the offset of the nine ratios. Otherwise the entry itself must be nine or
  // more rationals, type 5 unsigned or type 10 signed; ratios behind a LONG are read as signed.
  if (e.type == 4 && e.count == 1) {
    std::uint32_t offset = 0;
    if (!ifd.UInt(e, 0, &offset)) return MatrixRead::kMissing;
    at = offset;
  } else if ((e.type != 10 && e.type != 5) || e.count < 9) {
    return MatrixRead::kMissing;
  }
  int m[9];
  for (int i = 0; i < 9; ++i) {
    std::uint32_t n = 0, den = 0;
    if (!w.U32(at + 8u * i, &n) || !w.U32(at + 8u * i + 4, &den)) return MatrixRead::kMissing;
    const double num = e.type == 5 ? n : static_cast<std::int32_t>(n);
    const double dv = e.type == 5 ? den : static_cast<std::int32_t>(den);
    // A zero denominator becomes 4, which the range test below refuses.
    const double r = dv == 0 ? kMaxRatio + 1 : num / dv;
    if (!(r >= kMinRatio && r <= kMaxRatio)) return MatrixRead::kImplausible;
    // Ratios are kept in ten-thousandths: 1.25 becomes 12500.
    m[i] = static_cast<int>(std::lround(r * 10000.0));
  }
  // Copied only after all nine pass, so a refused matrix leaves d->matrix as it was.
  std::copy(m, m + 9, d->matrix);
  return MatrixRead::kUsable;
}

// False when the table is not in the structure.
bool ReadTable(const TiffIfd& ifd, const IfdEntry& e, int which, PrintCorrectionData* d) {
  const MetadataWindow& w = ifd.Window();
  std::uint64_t at = e.valueOffset, length = e.byteLength;
  if (e.type == 4 && e.count == 1) {
    std::uint32_t offset = 0;
    if (!ifd.UInt(e, 0, &offset)) return false;
    at = offset;
    // A lone offset says nothing of the table's length, so the rest of the window counts, cut to
    // kTableBytes below.
    length = at < w.Length() ? w.Length() - at : 0;
  }
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, PrintCorrectionData::kTableBytes));
  if (n > 0 && !w.Read(at, d->tables[which], n)) return false;
  d->tableLengths[which] = static_cast<int>(n);
  return true;
}

}  // namespace

bool HasPrintCorrectionMagic(const MetadataWindow& window, std::uint64_t offset) {
  char magic[kMagicBytes];
  return window.Read(offset, magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof magic) == 0;
}

bool ReadPrintCorrectionBlock(const MetadataWindow& window, std::uint64_t offset, PrintCorrectionData* data) {
  *data = PrintCorrectionData();
  if (!HasPrintCorrectionMagic(window, offset)) return false;
  char version[kVersionBytes];
  if (!window.Read(offset + kMagicBytes, version, sizeof version)) return false;
  int v = 0;
  for (const char c : version) {
    if (c < '0' || c > '9') return false;
    // "0300" gives 300.
    v = v * 10 + (c - '0');
  }
  const std::uint64_t directory = offset + kMagicBytes + kVersionBytes;
  // ReadDirectory takes a 32-bit offset; a larger one would be cut to a wrong place.
  if (directory > 0xFFFFFFFFu) return false;

  PrintCorrectionData d;
  d.version = v;
  bool gammaGiven = false, gammaOk = true, matrixGiven = false, missing = false;
  TiffIfd ifd(window);
  const TiffIfd::Walk walk = ifd.ReadDirectory(static_cast<std::uint32_t>(directory), [&](const IfdEntry& e) {
    std::uint32_t value = 0;
    if (e.tag == 1) {
      gammaGiven = true;
      BYTE g[2] = {d.gamma[0], d.gamma[1]};
      for (std::uint32_t i = 0; i < 2; ++i) {
        // With a count of 1 the index stays 0, so one value serves both places.
        const bool ok = ifd.UInt(e, std::min(i, e.count - 1), &value) && value >= kMinGamma && value <= kMaxGamma;
        if (!ok) gammaOk = false;
        else g[i] = static_cast<BYTE>(value);
      }
      // Both gammas are replaced or neither.
      if (gammaOk) std::copy(g, g + 2, d.gamma);
    } else if (e.tag == 3) {
      matrixGiven = true;
      const MatrixRead m = ReadMatrix(ifd, e, &d);
      missing = missing || m == MatrixRead::kMissing;
      d.matrixUsable = m == MatrixRead::kUsable ? 1 : 0;
    } else if (e.tag == 11 || e.tag == 14) {
      if (!ReadTable(ifd, e, e.tag == 11 ? 0 : 1, &d)) missing = true;
    } else {
      const auto* tag = std::find(std::begin(kPrintCorrectionSettingTags), std::end(kPrintCorrectionSettingTags), e.tag);
      if (tag == std::end(kPrintCorrectionSettingTags) || !ifd.UInt(e, 0, &value) || value > 0xFF) return;
      // The later settings carry a marker bit; a byte without it was never set.
      if (e.tag >= 258 && !(value >= 0x80 && value < 134)) return;
      // The tag's place in the list is also its index in settings and settingPresent.
      const auto i = static_cast<std::size_t>(tag - std::begin(kPrintCorrectionSettingTags));
      d.settings[i] = static_cast<BYTE>(value);
      d.settingPresent[i] = 1;
    }
  });
  if (walk != TiffIfd::Walk::kOk || missing) return false;
  // No matrix entry counts as usable, but leaves the matrix bit of validity clear.
  if (!matrixGiven) d.matrixUsable = 1;
  const int gammaBit = gammaGiven && gammaOk ? 2 : 0;
  const int matrixBit = matrixGiven && d.matrixUsable ? 4 : 0;
  // Bit 0 is set when either part is valid: gamma alone gives 3, matrix alone 5, both 7, neither
  // 0.
  d.validity = gammaBit | matrixBit ? 1 | gammaBit | matrixBit : 0;
  *data = d;
  return true;
}
