#pragma once
// The maker's print-correction data inside a TIFF structure: "Qoralex" and a zero byte, a version
// of four ASCII digits, then a directory of tagged entries (as a TIFF directory: a 16-bit count
// and 12-byte entries, offsets from the TIFF header).
#include <cstdint>

#include "sdk/ImageMetadata.h"
#include "sdk/TiffIfd.h"

// The tags of the single-byte settings, in the order of PrintCorrectionData::settings.
inline constexpr std::uint16_t kPrintCorrectionSettingTags[PrintCorrectionData::kSettingCount] = {
    2, 7, 8, 9, 10, 12, 13, 256, 257, 258, 259, 260, 261, 262, 263, 272};

// Whether the magic lies at offset of the window.
bool HasPrintCorrectionMagic(const MetadataWindow& window, std::uint64_t offset);

// Parses the block at offset. False, with data back at its defaults, when the magic, the version
// or the directory is not there whole.
bool ReadPrintCorrectionBlock(const MetadataWindow& window, std::uint64_t offset, PrintCorrectionData* data);
