// Feeds arbitrary bytes as a photo file to the SDK's metadata reader. Whatever it reads must be
// terminated within its fields and the state must be one of the reader's answers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzInputFile.h"
#include "sdk/ReadImageMetadata.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

template <std::size_t N>
void Terminated(const char (&field)[N]) {
  Check(std::memchr(field, '\0', N) != nullptr);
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
  return 0;
}
