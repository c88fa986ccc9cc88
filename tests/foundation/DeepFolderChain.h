#pragma once
// A chain of folders deeper than a path can go, made on disk below the test's folder:
// d01_abcdefghijklmnop\d02_abcdefghijklmnop\... as a user makes them, the last name cut so
// that the Windows form is exactly the bytes asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/Paths.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

struct DeepFolderChain {
  std::string folder;          // Windows form, the whole chain
  std::string nearestFitting;  // Windows form, the deepest folder of it that fits in a path
};

inline DeepFolderChain MakeDeepFolderChain(const std::string& under, std::size_t bytes) {
  std::string native = zuftest::TempFolder() + "/" + under;
  const auto length = [&native] { return fs::FromNativePath(native).size(); };  // all ASCII
  const auto fits = [&length] { return length() <= static_cast<std::size_t>(kPathLimitBytes); };
  DeepFolderChain chain;
  for (int n = 1; length() < bytes; ++n) {
    if (fits()) chain.nearestFitting = fs::FromNativePath(native);
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "d%02d_", n % 100);
    std::string name = std::string(prefix) + "abcdefghijklmnopq";
    // A full name unless what is left is short; never a remainder too short for a name.
    const std::size_t left = bytes - length() - 1;
    if (left < name.size() - 1 + 2) name.resize(left);
    else name.resize(name.size() - 1);
    native += "/" + name;
  }
  if (fits()) chain.nearestFitting = fs::FromNativePath(native);
  std::filesystem::create_directories(native);
  chain.folder = fs::FromNativePath(native);
  EXPECT_EQ(chain.folder.size(), bytes) << "the test folder is too deep for " << bytes;
  return chain;
}
