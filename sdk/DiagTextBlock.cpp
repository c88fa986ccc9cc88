/*
 * Scans the text block once, line by line, and copies the values it knows into the metadata
 * record. Other lines are passed over, and fields without a usable line keep what they held. The
 * order of lines matters: Aperture and TimeDate count only after a Type line that names an older
 * camera.
 */
#include "sdk/DiagTextBlock.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "sdk/SdkText.h"

namespace {

constexpr std::size_t kMaxLineBytes = 128;

constexpr DiagCameraType kCameraTypes[] = {
    {"1", "DC-1000", true},
    {"2", "DC-1100", true},
    {"3", "DC-2000", false},
    {"4", "DC-2100", false},
    {"5", nullptr, false},
};

bool ParseUnsigned(std::string_view s, std::uint64_t* v) {
  if (s.empty()) return false;
  // The number must fill the whole text: "12a", "-1" and a value beyond 64 bits are refused.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), *v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

int ClampInt(std::uint64_t v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v); }

void AppendModel(const char* name, ImageMetadata* meta) {
  // Built in a separate string, since meta->model is both the start of the text and the place it
  // is copied to.
  std::string model = meta->model;
  model += name;
  sdktext::CopyTo(model, ImageMetadata::kNameBytes, meta->model);
}

}  // namespace

const DiagCameraType* FindDiagCameraType(std::string_view code) {
  for (const DiagCameraType& t : kCameraTypes) {
    if (code == t.code) return &t;
  }
  return nullptr;
}

bool ReadDiagTextBlock(std::string_view block, ImageMetadata* meta) {
  bool any = false;
  bool older = false;
  std::size_t pos = 0;
  while (pos < block.size()) {
    std::size_t end = block.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = block.size();
    // A longer line is cut, but pos goes on from its real end, so the rest is dropped and not read
    // as a line of its own.
    std::string_view line = block.substr(pos, std::min(end - pos, kMaxLineBytes));
    pos = std::min(block.size(), end + 2);
    if (line == "[diag info]" || line == "[end]") break;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    std::uint64_t n = 0;
    if (key == "Type") {
      if (const DiagCameraType* t = FindDiagCameraType(value)) {
        if (t->model) AppendModel(t->model, meta);
        older = t->older;
        any = true;
      }
    } else if (key == "Shutter" && ParseUnsigned(value, &n) && n > 0) {
      // The value counts microseconds: 8000 gives "1/125s" and 2000000 gives "2s". The test for n
      // > 0 above keeps the division valid.
      const std::string text = n < 1000000 ? "1/" + std::to_string(1000000 / n) + "s"
                                           : std::to_string(n / 1000000) + "s";
      sdktext::CopyTo(text, ImageMetadata::kExposureBytes, meta->exposureTime);
      any = true;
    } else if (key == "Flash" && ParseUnsigned(value, &n)) {
      meta->flash = n <= 1 ? static_cast<int>(n) + 1 : n <= 3 ? ImageMetadata::kFlashFired : ImageMetadata::kFlashNone;
      any = true;
    } else if (key == "ImageSize") {
      const std::size_t dash = value.find('-');
      std::uint64_t w = 0, h = 0;
      // Both numbers must be valid before either is stored, so a damaged size leaves the record
      // unchanged.
      if (dash != std::string_view::npos && ParseUnsigned(value.substr(0, dash), &w) &&
          ParseUnsigned(value.substr(dash + 1), &h)) {
        meta->pixelWidth = ClampInt(w);
        meta->pixelHeight = ClampInt(h);
        any = true;
      }
    } else if (key == "FNumber" && value != "0" && value.size() < 20) {
      sdktext::CopyTo(value, ImageMetadata::kShortTextBytes, meta->fNumber);
      // The limit on n keeps the index within the table; 2 gives "F5.6". This is the field FNumber
      // fills too, so the later line wins.
      any = true;
    } else if (older && key == "Aperture" && ParseUnsigned(value, &n) && n <= 3) {
      static constexpr const char* kApertures[] = {"F2.3", "F4", "F5.6", "F11"};
      sdktext::CopyTo(kApertures[n], ImageMetadata::kShortTextBytes, meta->fNumber);
      any = true;
    } else if (older && key == "TimeDate" && ParseUnsigned(value, &n)) {
      meta->textBlockTime = ClampInt(n);
      any = true;
    }
  }
  return any;
}
