#pragma once
// A refusal is an answer too: where a target's independent reading takes an input whole and the
// reader refuses it (or the other way round), the target stops with the reader's own reason, so
// a reader that wrongly refuses good files is caught like one that reads them wrongly.
#include <cstdio>
#include <string>

namespace fuzzrefusal {

// The picture readers' result codes by name.
inline const char* ImageResultName(int result) {
  static const char* const names[] = {"IMG_OK",          "IMG_FILE_NOT_FOUND", "IMG_OPEN_FAILED", "IMG_READ_ERROR",
                                      "IMG_NO_MEMORY",   "IMG_CREATE_FAILED",  "IMG_NOT_AVAILABLE",
                                      "IMG_UNSUPPORTED", "IMG_CANCELLED",      "IMG_FAILED"};
  return result >= 0 && result < static_cast<int>(sizeof names / sizeof names[0]) ? names[result] : "an unknown code";
}

// The reader (what) refused an input the independent reading takes; reason is what it answered.
[[noreturn]] inline void Refused(const char* target, const std::string& what, const std::string& reason) {
  std::fprintf(stderr, "%s: %s refuses what the independent reading takes whole: %s\n", target, what.c_str(),
               reason.c_str());
  __builtin_trap();
}

[[noreturn]] inline void RefusedPicture(const char* target, const std::string& what, int result) {
  Refused(target, what, std::string(ImageResultName(result)) + " (" + std::to_string(result) + ")");
}

}  // namespace fuzzrefusal
