#pragma once
// Small helpers shared by the SDK tests: paths in the test's folder and scripts written as the
// program writes them (CP932, CR LF).
#include <gtest/gtest.h>

#include <string>

#include "package/PathBuffer.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace sdktest {

inline std::string Native(const std::string& relative) { return zuftest::TempFolder() + "/" + relative; }
inline std::string Win(const std::string& relative) { return fs::FromNativePath(Native(relative)); }

inline PathBuffer Path(const std::string& utf8) {
  PathBuffer p;
  EXPECT_TRUE(p.Set(utf8)) << utf8;
  return p;
}

// The CP932 bytes of a UTF-8 text.
inline std::string Cp932(const std::string& utf8) {
  std::string bytes;
  EXPECT_TRUE(cp932::FromUtf8(utf8, &bytes)) << utf8;
  return bytes;
}

// Lines joined with CR LF, each line ended.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Writes a UTF-8 script as CP932 below the test folder.
inline void WriteScript(const std::string& relative, const std::string& utf8) {
  zuftest::WriteNativeFile(Native(relative), Cp932(utf8));
}

// A header section of a revision-2 layout.
inline std::string Header(const std::string& paper, const std::string& margins,
                          const std::string& extra = "") {
  return Lines({"[HEADER]", "HdRevision=02.10", "HdTitle=\"T " + paper + "\"", "HdDirection=Vertical",
                "HdMargines=" + margins, "HdPhysicalPaperSize=" + paper}) +
         extra;
}

}  // namespace sdktest
