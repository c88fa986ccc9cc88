/*
 * Checks the archive that packs numbers, raw bytes and text lines into one byte string and unpacks
 * them again. Built without arguments it stores, built from bytes it loads, and the calls of the
 * other direction fail. Fields carry no tags or lengths, so a reader must ask for the same types
 * in the order they were written.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Archive.h"

namespace {

TEST(ArchiveTest, BinaryFieldsAreLittleEndianAndReadBack) {
  CArchive store;
  EXPECT_TRUE(store.WriteInt32(-2));
  EXPECT_TRUE(store.WriteInt16(0x1234));
  EXPECT_TRUE(store.WriteFloat(1.0f));
  EXPECT_TRUE(store.WriteDouble(-0.5));
  EXPECT_TRUE(store.WriteBytes("xy", 2));
  // 4 + 2 + 4 + 8 + 2 = 20 bytes with no padding between fields. The length is passed explicitly
  // because the text holds zero bytes, at which a plain literal would end.
  EXPECT_EQ(store.GetBytes(), std::string("\xFE\xFF\xFF\xFF"
                                          "\x34\x12"
                                          "\x00\x00\x80\x3F"
                                          "\x00\x00\x00\x00\x00\x00\xE0\xBF"
                                          "xy",
                                          20));
  EXPECT_EQ(store.BytesLeft(), 0u);

  CArchive load(store.GetBytes());
  EXPECT_EQ(load.BytesLeft(), 20u);
  std::int32_t i = 0;
  std::int16_t s = 0;
  float f = 0;
  double d = 0;
  char bytes[2] = {};
  ASSERT_TRUE(load.ReadInt32(&i));
  ASSERT_TRUE(load.ReadInt16(&s));
  ASSERT_TRUE(load.ReadFloat(&f));
  ASSERT_TRUE(load.ReadDouble(&d));
  ASSERT_TRUE(load.ReadBytes(bytes, 2));
  EXPECT_EQ(i, -2);
  EXPECT_EQ(s, 0x1234);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, -0.5);
  EXPECT_EQ(std::string(bytes, 2), "xy");
  EXPECT_EQ(load.BytesLeft(), 0u);
}

TEST(ArchiveTest, ShortReadsFailWithValueAndPositionUnchanged) {
  CArchive load(std::string("\x01\x02\x03", 3));
  std::int32_t i = 7;
  double d = 7;
  float f = 7;
  EXPECT_FALSE(load.ReadInt32(&i));
  EXPECT_FALSE(load.ReadFloat(&f));
  EXPECT_FALSE(load.ReadDouble(&d));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(f, 7.0f);
  EXPECT_EQ(d, 7.0);
  EXPECT_EQ(load.BytesLeft(), 3u);
  std::int16_t s = 0;
  // The failed reads consumed nothing, so this one still starts at the first byte: 01 02 gives
  // 0x0201.
  ASSERT_TRUE(load.ReadInt16(&s));
  EXPECT_EQ(s, 0x0201);
  char rest[2] = {'a', 'b'};
  EXPECT_FALSE(load.ReadBytes(rest, 2));
  EXPECT_EQ(rest[0], 'a');
  EXPECT_EQ(load.BytesLeft(), 1u);
  EXPECT_FALSE(load.ReadInt32(nullptr));
}

TEST(ArchiveTest, WritersRefuseALoadingArchiveAndReadersAStoringOne) {
  CArchive load(std::string("abcd"));
  EXPECT_FALSE(load.WriteInt32(1));
  EXPECT_FALSE(load.WriteInt16(1));
  EXPECT_FALSE(load.WriteFloat(1));
  EXPECT_FALSE(load.WriteDouble(1));
  EXPECT_FALSE(load.WriteBytes("a", 1));
  // The refused writes neither append to nor overwrite the bytes being loaded.
  EXPECT_EQ(load.GetBytes(), "abcd");
  CArchive store;
  std::int32_t i = 0;
  EXPECT_FALSE(store.ReadInt32(&i));
}

TEST(ArchiveTest, BinaryFieldsAndLinesShareOnePosition) {
  CArchive store;
  store.WriteInt32(3);
  store.WriteString("abc\n");
  store.WriteInt16(-1);
  CArchive load(store.GetBytes());
  std::int32_t n = 0;
  std::string line;
  std::int16_t tail = 0;
  ASSERT_TRUE(load.ReadInt32(&n));
  ASSERT_TRUE(load.ReadString(&line));
  // Reading the line must consume its line feed without returning it. Were it left behind, this
  // field would start one byte early and read 0A FF, which is -246.
  ASSERT_TRUE(load.ReadInt16(&tail));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(line, "abc");
  EXPECT_EQ(tail, -1);
}

}  // namespace
