// Feeds arbitrary bytes as a photo file to the SDK's metadata reader. Whatever it reads must be
// terminated within its fields and the state must be one of the reader's answers; for a plain
// Exif or TIFF file, every value it gives (maker, model, the three dates, exposure time,
// F-number, ISO, flash, Exif version, pixel size) must be the file's, as this target reads the file itself
// (ExifReference.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/FuzzInputFile.h"
#include "fuzz/metadata/ExifReference.h"
#include "sdk/ReadImageMetadata.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

template <std::size_t N>
void Terminated(const char (&field)[N]) {
  Check(std::memchr(field, '\0', N) != nullptr);
}

// The reader's field against the file's value: the same text, or empty when the file has none.
void Same(const exifreference::Values& file, const char* field, const char* read) {
  if (file.unsure.count(field)) return;
  const auto it = file.texts.find(field);
  const std::string want = it == file.texts.end() ? std::string() : it->second;
  if (want != read) {
    std::fprintf(stderr, "fuzz_metadata: %s read as '%s', the file holds '%s'\n", field, read, want.c_str());
    __builtin_trap();
  }
}

void CompareWithFile(const std::uint8_t* data, std::size_t size, int result, const ImageMetadata& meta) {
  const std::optional<exifreference::Values> file = exifreference::Read(data, size);
  if (!file) return;
  // A picture whose colours the reader cannot use is answered for before its values.
  if (result == 5) return;
  Check(result >= 0 && result <= 4);
  Same(*file, "maker", meta.maker);
  Same(*file, "model", meta.model);
  Same(*file, "dateFile", meta.dateFile);
  Same(*file, "dateOriginal", meta.dateOriginal);
  Same(*file, "dateDigitized", meta.dateDigitized);
  Same(*file, "exposureTime", meta.exposureTime);
  Same(*file, "fNumber", meta.fNumber);
  Same(*file, "iso", meta.iso);
  Same(*file, "exifVersion", meta.exifVersion);
  if (file->pixels && (meta.pixelWidth != file->pixels->first || meta.pixelHeight != file->pixels->second)) {
    std::fprintf(stderr, "fuzz_metadata: pixel size read as %d x %d, the file holds %d x %d\n", meta.pixelWidth,
                 meta.pixelHeight, file->pixels->first, file->pixels->second);
    __builtin_trap();
  }
  if (meta.flash != file->flash.value_or(ImageMetadata::kFlashNone)) {
    std::fprintf(stderr, "fuzz_metadata: flash read as %d, the file holds %d\n", meta.flash,
                 file->flash.value_or(ImageMetadata::kFlashNone));
    __builtin_trap();
  }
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
  CompareWithFile(data, size, result, meta);
  return 0;
}
