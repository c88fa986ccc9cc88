// Feeds arbitrary bytes as a photo file to the SDK's metadata reader. Whatever it reads must be
// terminated within its fields and the state must be one of the reader's answers; for a plain
// Exif or TIFF file, the answer and every field of the record (its field list) must be the
// file's, as this target reads the file itself (ExifReference.h), and the print-correction
// record, which such a file does not hold, its defaults.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/FieldList.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/metadata/ExifReference.h"
#include "sdk/ReadImageMetadata.h"

ZUF_RECORD_FIELDS(MetadataSetting, value, present);
ZUF_RECORD_FIELDS(MetadataSettings, meteringMode, customRendered, exposureMode, whiteBalance, digitalZoom,
                  sceneCaptureType, gainControl, contrast, saturation, sharpness, subjectDistanceRange,
                  exposureNumerator, exposureDenominator, flash, iso);
ZUF_RECORD_FIELDS(ImageMetadata, found, pixelWidth, pixelHeight, fileSizeKB, exposureBias, exposureTime, lightSource,
                  fNumber, iso, model, flash, textBlockTime, dateOriginal, dateDigitized, dateFile, thumbnailOffset,
                  thumbnailLength, maker, exifVersion, settings);
ZUF_RECORD_FIELDS(PrintCorrectionData, version, gamma, matrix, matrixUsable, settings, settingPresent, tables,
                  tableLengths, validity);

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

template <std::size_t N>
void Terminated(const char (&field)[N]) {
  Check(std::memchr(field, '\0', N) != nullptr);
}

void CompareWithFile(const std::uint8_t* data, std::size_t size, int result, const ImageMetadata& meta,
                     const PrintCorrectionData& correction) {
  const std::optional<exifreference::Values> file = exifreference::Read(data, size);
  if (!file) return;
  if (result != file->result) {
    std::fprintf(stderr, "fuzz_metadata: the result is %d, the file gives %d\n", result, file->result);
    __builtin_trap();
  }
  // A picture whose colours the reader cannot use is answered for before its values.
  if (result == kMetadataUnusableImage) return;
  fieldlist::Compare("fuzz_metadata", "the shooting data", meta, file->record, file->unsure);
  fieldlist::Compare("fuzz_metadata", "the print correction", correction, PrintCorrectionData());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  ImageMetadata meta;
  PrintCorrectionData correction;
  int state = -1;
  const int result = ReadImageMetadata(path.c_str(), &meta, &state, &correction);
  Check(result == kMetadataNotReadable || (result >= 0 && result <= 5 && state == result));
  Terminated(meta.exposureTime);
  Terminated(meta.fNumber);
  Terminated(meta.iso);
  Terminated(meta.model);
  Terminated(meta.maker);
  Terminated(meta.dateOriginal);
  Terminated(meta.dateDigitized);
  Terminated(meta.dateFile);
  Terminated(meta.exifVersion);
  Check(meta.flash >= 0 && meta.flash <= 2);
  Check(correction.validity == 0 || correction.validity == 3 || correction.validity == 5 || correction.validity == 7);
  CompareWithFile(data, size, result, meta, correction);
  return 0;
}
