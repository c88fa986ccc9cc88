// The packaged file of one layout A.USD (100 bytes) with its thumbnail THUMB.USF (200 bytes).
#include <gtest/gtest.h>

#include "package/PZUFPackage.h"
#include "package/PZUFPackageInfo.h"
#include "package/ResultCodes.h"
#include "tests/package/PackageTestHelpers.h"

namespace {

using pkgtest::Bytes;

const std::string kLayout = pkgtest::Pattern(100, 3, 1);
const std::string kThumb = pkgtest::Pattern(200, 255, 255);

// Built field by field from the published layout, with every position written out rather than
// computed, so it does not share a mistake with the writer.
std::string HandBuiltExample() {
  Bytes b;
  b.header();
  b.dir(0, 1, 78, 82, 86, 99);
  b.u32(384).u32(100).name("A.USD");
  b.dir(1, 0, 0, 0, 0, 165);
  b.dir(2, 1, 231, 235, 239, 252);
  b.u32(484).u32(200).name("THUMB.USF");
  b.dir(3, 0, 0, 0, 0, 318);
  b.dir(4, 0, 0, 0, 0, 0);
  b.raw(kLayout).raw(kThumb);
  return b.s;
}

std::string Fixture() { return zuftest::ReadNativeFile(std::string(ZUF_TEST_DATA) + "/package/worked_example.fdp"); }

TEST(WorkedExample, FixtureMatchesTheLayoutByteByByte) {
  const std::string bytes = HandBuiltExample();
  ASSERT_EQ(bytes.size(), 684u);
  // Spot checks of the positions the layout names.
  EXPECT_EQ(bytes.substr(86, 6), std::string("A.USD\0", 6));
  EXPECT_EQ(bytes.substr(239, 10), std::string("THUMB.USF\0", 10));
  EXPECT_EQ(static_cast<unsigned char>(bytes[99 + 2]), 101u);   // directory 1's first tag
  EXPECT_EQ(static_cast<unsigned char>(bytes[165 + 2]), 201u);  // directory 2's first tag
  EXPECT_EQ(static_cast<unsigned char>(bytes[252 + 2]), 45u);   // 301 & 0xFF
  EXPECT_EQ(static_cast<unsigned char>(bytes[318 + 2]), 145u);  // 401 & 0xFF
  EXPECT_EQ(bytes.substr(384, 100), kLayout);
  EXPECT_EQ(bytes.substr(484), kThumb);
  EXPECT_EQ(Fixture(), bytes);
}

TEST(WorkedExample, WriterProducesTheFixture) {
  zuftest::WriteNativeFile(pkgtest::Native("src/A.USD"), kLayout);
  zuftest::WriteNativeFile(pkgtest::Native("src/THUMB.USF"), kThumb);
  const PathBuffer layouts[] = {pkgtest::Path(pkgtest::Win("src/A.USD"))};
  const PathBuffer thumbs[] = {pkgtest::Path(pkgtest::Win("src/THUMB.USF"))};
  PZUFPackage writer;
  ASSERT_EQ(writer.Write(pkgtest::Path(pkgtest::Win("out.fdp")), 1, layouts, 0, nullptr, 1, thumbs, 0, nullptr, 0,
                         nullptr),
            SDKERR_OK);
  EXPECT_EQ(zuftest::ReadNativeFile(pkgtest::Native("out.fdp")), Fixture());
}

TEST(WorkedExample, ReaderFindsBothFilesAndTheirBytes) {
  zuftest::WriteNativeFile(pkgtest::Native("in.fdp"), Fixture());
  PZUFPackageInfo info;
  const PathBuffer path = pkgtest::Path(pkgtest::Win("in.fdp"));
  ASSERT_EQ(info.Open(&path), SDKERR_OK);
  const int expected[5] = {1, 0, 1, 0, 0};
  for (int g = 0; g < 5; ++g) EXPECT_EQ(info.GetFileCount(g), expected[g]) << g;

  DWORD offset = 0, size = 0;
  ASSERT_EQ(info.FindFile("a.usd", &offset, &size), SDKERR_OK);
  EXPECT_EQ(offset, 384u);
  EXPECT_EQ(size, 100u);
  ASSERT_EQ(info.FindFile("Thumb.Usf", &offset, &size), SDKERR_OK);
  EXPECT_EQ(offset, 484u);
  EXPECT_EQ(size, 200u);
  EXPECT_EQ(info.FindFile("B.USD", &offset, &size), PKGERR_NO_SUCH_FILE);

  std::string buf(200, '\0');
  ASSERT_EQ(info.ReadFile("THUMB.USF", buf.data(), 200), SDKERR_OK);
  EXPECT_EQ(buf, kThumb);
  buf.assign(101, '\0');
  // A size past the entry reads on into what follows.
  ASSERT_EQ(info.ReadFile("A.USD", buf.data(), 101), SDKERR_OK);
  EXPECT_EQ(buf, kLayout + kThumb.substr(0, 1));
  // Fewer bytes left in the file than asked.
  buf.assign(201, '\0');
  EXPECT_EQ(info.ReadFile("THUMB.USF", buf.data(), 201), SDKERR_FILE_IO);

  char name[PackageFileEntry::kTextCapacity];
  ASSERT_EQ(info.GetEntryName(2, 0, name, sizeof name), SDKERR_OK);
  EXPECT_STREQ(name, "THUMB.USF");
  EXPECT_EQ(info.GetEntryName(2, 1, name, sizeof name), PKGERR_INDEX_RANGE);
  EXPECT_EQ(info.GetEntryName(5, 0, name, sizeof name), PKGERR_INDEX_RANGE);
  EXPECT_EQ(info.GetEntryName(-1, 0, name, sizeof name), PKGERR_INDEX_RANGE);
  EXPECT_EQ(info.GetFileCount(5), 0);

  // The caller's buffer size bounds every byte written: a 256-byte buffer inside a larger block
  // keeps the bytes after it, and a buffer too small for the name gets an empty text.
  std::string block(300, '\xAB');
  ASSERT_EQ(info.GetEntryName(2, 0, block.data(), 256), SDKERR_OK);
  EXPECT_STREQ(block.c_str(), "THUMB.USF");
  EXPECT_EQ(block.substr(256), std::string(44, '\xAB'));
  block.assign(300, '\xAB');
  EXPECT_EQ(info.GetEntryName(2, 0, block.data(), 9), SDKERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(block[0], '\0');
  EXPECT_EQ(block.substr(1), std::string(299, '\xAB'));
  ASSERT_EQ(info.GetEntryName(2, 0, block.data(), 10), SDKERR_OK);
  EXPECT_EQ(block.substr(0, 11), std::string("THUMB.USF\0\xAB", 11));
  EXPECT_EQ(info.GetEntryName(2, 0, block.data(), 0), SDKERR_INVALID_ARGUMENT);
  EXPECT_EQ(info.GetEntryName(2, 0, nullptr, 256), SDKERR_INVALID_ARGUMENT);
}

}  // namespace
