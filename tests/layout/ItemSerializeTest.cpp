// The archive form of layout items: the multi-line name coding, exact bytes, and damaged
// streams cut at every byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "layout/LayoutItem.h"
#include "layout/LineItem.h"
#include "layout/MultiLineText.h"
#include "platform/Archive.h"

namespace {

// The four bytes of a value as the archive holds them, lowest byte first: 0x030201 gives 01 02 03
// 00. The cast to unsigned makes the shift well defined for negative values, so -1 gives four FF
// bytes.
std::string Word(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

TEST(MultiLineTextTest, CodesCountFlagAndLfEndedLines) {
  // The coding is a line count, a flag for a line end after the last line, then the lines, each
  // closed by a line feed. "a\r\nb\r\n" is therefore 2 lines with flag 1, not 3 lines. Empty text
  // still counts as one line, and bare line feeds come back as CR LF.
  struct Case {
    const char* why;
    std::string text;
    std::string bytes;
    std::string readBack;
  } cases[] = {
      {"two lines", "a\r\nb", Word(2) + Word(0) + "a\nb\n", "a\r\nb"},
      {"trailing line end", "a\r\nb\r\n", Word(2) + Word(1) + "a\nb\n", "a\r\nb\r\n"},
      {"empty", "", Word(1) + Word(0) + "\n", ""},
      {"one line", "abc", Word(1) + Word(0) + "abc\n", "abc"},
      {"empty middle line", "a\r\n\r\nb", Word(3) + Word(0) + "a\n\nb\n", "a\r\n\r\nb"},
      {"bare line feeds", "a\nb", Word(2) + Word(0) + "a\nb\n", "a\r\nb"},
      {"Japanese (two bytes each on disk)", "\xE5\x86\x99\xE7\x9C\x9F",
       Word(1) + Word(0) + "\x8E\xCA\x90\x5E\n", "\xE5\x86\x99\xE7\x9C\x9F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CArchive store;
    ASSERT_TRUE(WriteMultiLineText(store, c.text));
    EXPECT_EQ(store.GetBytes(), c.bytes);
    CArchive load(store.GetBytes());
    std::string back = "untouched";
    ASSERT_TRUE(ReadMultiLineText(load, &back));
    EXPECT_EQ(back, c.readBack);
    EXPECT_EQ(load.BytesLeft(), 0u);
  }
}

TEST(MultiLineTextTest, LinesOfAnyLengthRoundTripWhole) {
  // Lines far longer than a small fixed buffer, with a two-byte character at the very end, must
  // come back uncut.
  const std::string longLine(5000, 'x');
  const std::string name = longLine + "\r\n" + std::string(300, 'y') + "\xE5\x86\x99";
  CArchive store;
  ASSERT_TRUE(WriteMultiLineText(store, name));
  CArchive load(store.GetBytes());
  std::string back;
  ASSERT_TRUE(ReadMultiLineText(load, &back));
  EXPECT_EQ(back, name);
}

TEST(MultiLineTextTest, ATextWithoutACodePageFormWritesNothing) {
  CArchive store;
  // The first line could be coded, yet nothing may be written: the whole text has to be converted
  // before the first byte goes out.
  EXPECT_FALSE(WriteMultiLineText(store, "ok\r\n\xF0\x9F\x98\x80"));  // an emoji
  EXPECT_EQ(store.GetBytes(), "");
  // An archive built from bytes is for loading, so writing to it is refused.
  CArchive loading(std::string("x"));
  EXPECT_FALSE(WriteMultiLineText(loading, "a"));
}

TEST(MultiLineTextTest, DamagedCountsFailWithTheTextUntouched) {
  // A line takes at least one byte, so 3 lines cannot fit in the 2 bytes of "a\n" and the count is
  // refused. In the last case 0x81 opens a two-byte character whose second byte never comes before
  // the line ends.
  struct Case {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"no count", ""},
      {"no flag", Word(1)},
      {"zero lines", Word(0) + Word(0) + "\n"},
      {"negative count", Word(-1) + Word(0) + "\n"},
      {"more lines than bytes left", Word(3) + Word(0) + "a\n"},
      {"huge count", Word(0x7FFFFFFF) + Word(0) + "a\nb\n"},
      {"a line missing", Word(2) + Word(0) + "a\n"},
      {"not code page 932", Word(1) + Word(0) + "\x81\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CArchive load(c.bytes);
    std::string text = "untouched";
    EXPECT_FALSE(ReadMultiLineText(load, &text));
    EXPECT_EQ(text, "untouched");
  }
}

// A line item with every field set to something other than its default.
void FillLine(CLineItem* line) {
  // Zero width and a negative top are deliberate: the record must carry the rectangle as it is,
  // without putting it in order.
  const RECT r{10, -20, 10, 300};
  line->SetRect(&r);
  line->SetZoom(0.25f);
  line->SetOrientation(1);
  line->m_name = "line 7\r\nsecond";
  line->SetSelected(TRUE);
  line->SetVisible(FALSE);
  line->SetHidden(FALSE);
  line->SetColor(RGB(1, 2, 3));
  line->SetWidth(25);
  line->SetNumber(-2);
}

// Also serves as a snapshot: comparing two results compares every field the record carries.
std::string Stored(CItem& item) {
  CArchive store;
  EXPECT_TRUE(item.Serialize(store));
  return store.GetBytes();
}

TEST(ItemSerializeTest, LayoutItemAndLineRecordsHoldTheirFieldsInOrder) {
  CLineItem line;
  FillLine(&line);
  const std::string bytes = Stored(line);
  // The lengths are given explicitly because the literals hold zero bytes. 0.25f is 0x3E800000,
  // stored lowest byte first; RGB(1, 2, 3) is 0x030201; the line number takes two bytes, so -2 is
  // FE FF.
  const std::string expected = Word(10) + Word(-20) + Word(10) + Word(300) +
                               std::string("\x00\x00\x80\x3E", 4) + Word(1) +  // 0.25f
                               Word(2) + Word(0) + "line 7\nsecond\n" +        // the name
                               Word(1) + Word(0) + Word(0) +                   // the flags
                               Word(0x030201) + Word(25) + std::string("\xFE\xFF", 2);
  EXPECT_EQ(bytes, expected);

  CLineItem back;
  CArchive load(bytes);
  ASSERT_TRUE(back.Serialize(load));
  // Storing the item again and comparing bytes covers the fields that have no check of their own
  // below.
  EXPECT_EQ(Stored(back), bytes);
  EXPECT_EQ(back.GetName(), "line 7\r\nsecond");
  EXPECT_EQ(back.GetNumber(), -2);
  EXPECT_EQ(back.GetWidth(FALSE), 25);
  EXPECT_EQ(back.GetColor(), RGB(1, 2, 3));
  EXPECT_TRUE(back.IsSelected());
  EXPECT_FALSE(back.IsVisible());
  EXPECT_FALSE(back.IsHidden());
}

TEST(ItemSerializeTest, AStreamCutAtAnyByteFailsAndLeavesTheItemAsItWas) {
  CLineItem source;
  FillLine(&source);
  const std::string bytes = Stored(source);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    CLineItem target;
    // A fresh target and its snapshot are taken for each cut, so a field changed before the read
    // failed shows as different bytes.
    const std::string before = Stored(target);
    CArchive load(bytes.substr(0, cut));
    EXPECT_FALSE(target.Serialize(load));
    EXPECT_EQ(Stored(target), before);
  }
}

TEST(ItemSerializeTest, AHostileLineCountFailsTheLayoutItem) {
  CLayoutItem source;
  source.m_name = "abc";
  std::string bytes = Stored(source);
  // Four rectangle words, the zoom and the orientation come first, 6 * 4 = 24 bytes, so the count
  // starts at offset 24. 1000 lines are far more than the few bytes that follow could hold.
  bytes.replace(24, 4, Word(1000));  // the name's line count
  CLayoutItem target;
  target.m_name = "kept";
  CArchive load(bytes);
  EXPECT_FALSE(target.Serialize(load));
  EXPECT_EQ(target.GetName(), "kept");
  // A new item is hidden, and the failed read must not have changed that either.
  EXPECT_TRUE(target.IsHidden());
}

TEST(ItemSerializeTest, ANameWithoutACodePageFormFailsWithNothingWritten) {
  CLineItem line;
  line.m_name = "\xF0\x9F\x98\x80";
  CArchive store;
  // The rectangle, zoom and orientation stand before the name in the record, and they too must not
  // be written when the name cannot be coded.
  EXPECT_FALSE(line.Serialize(store));
  EXPECT_EQ(store.GetBytes(), "");
}

// Whatever a text reads as, it writes back to bytes that read back to the same text and write
// the same bytes again, however often it goes round: carriage returns inside a line and at its
// end included.
TEST(MultiLineTextTest, AReadTextIsStableOverEveryRoundTrip) {
  // Carriage returns at the end of a line are dropped, however many: "a\r\r\n" reads as "a". One
  // inside a line stays. The last line may end with the stream instead of a line feed.
  struct Case {
    const char* why;
    std::string bytes;
    std::string text;  // what the first read gives
  } cases[] = {
      {"a CR inside a line", Word(1) + Word(0) + "a\rb\n", "a\rb"},
      {"a CR before the line's CR LF", Word(2) + Word(0) + "a\r\r\nb\n", "a\r\nb"},
      {"a line of CRs", Word(2) + Word(0) + "\r\r\nb\n", "\r\nb"},
      {"a CR at the very end", Word(1) + Word(0) + "a\r", "a"},
      {"an empty last line", Word(2) + Word(0) + "a\n\n", "a\r\n"},
      {"an empty last line and the flag", Word(2) + Word(1) + "a\n\n", "a\r\n\r\n"},
      {"a CR in an empty line with the flag", Word(1) + Word(1) + "\r\n", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CArchive load(c.bytes);
    std::string first;
    ASSERT_TRUE(ReadMultiLineText(load, &first));
    EXPECT_EQ(first, c.text);
    std::string text = first, bytes;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      CArchive store;
      ASSERT_TRUE(WriteMultiLineText(store, text));
      // The first write may differ from the bytes that were read: two lines "a" and "" without the
      // flag read as "a\r\n", which is written as one line with the flag. From then on the bytes
      // must not change.
      if (round > 0) {
        EXPECT_EQ(store.GetBytes(), bytes);
      }
      bytes = store.GetBytes();
      CArchive reload(bytes);
      std::string again;
      ASSERT_TRUE(ReadMultiLineText(reload, &again));
      // Compared with the first reading, not the previous one, so a slow drift over the rounds
      // cannot pass.
      EXPECT_EQ(again, first);
      EXPECT_EQ(reload.BytesLeft(), 0u);
      text = again;
    }
  }
}

// A stream the fuzzer found: a layout item whose name holds line breaks and carriage returns.
TEST(ItemSerializeTest, AnItemCopiedAndPastedAgainWritesTheSameBytes) {
  static const char kStream[] =
      "\xb3\x00\x00\x00\x14\x00\x00\x00\x9a\x01\x00\x00\xdc\x00\x00\x00\x00\x8a\x8a\x8a\x01\x09"
      "\x00\x6a\x3f\x00\x00\x00\x00\x01\x00\x00\x0a\x00\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
      "\x0a\x06\x0a\x2c\x0a\x2a\xa5\x00\x00\x00\x00\x00\x00\x00\x0a\x0a\x00\x0a\x0a\x0a\x0a\xa1"
      "\x0a\x0a\x0a\x0a\x0a\x01\x00\x00\x00\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
      "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0d\x0a\x0a\x0a\x0a\x0a\x0a"
      "\x5d\x03\x00\x00\x00\x00\x0d\x0a\x0a\x30\x00\x70\x68\x41\x74\x0a\x0d\x41\x74\x6f\x0a\xe8"
      "\x64\xff\xff\x0a\x0a\xff\xff\x60\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
      "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x5d\x03\x00\x00\x00\x00\x0d\x0a\x0a\x30\x00"
      "\x70\x68\x41\x74\x0a\x0d\x41\x74\x6f\x0a\xe8\x64\xff\xff\x0a\x0a\xff\xff\x60\x10\x00\x11"
      "\x53\xf5\x0a\x0a\x0a\x0a\x06\x0a\x00\x00\xfe\xff\x28\x00\x00\x00";
  CLayoutItem item;
  // The length is passed because the data holds zero bytes; the - 1 leaves out the terminator the
  // compiler adds to the literal.
  CArchive load(std::string(kStream, sizeof kStream - 1));
  ASSERT_TRUE(item.Serialize(load));
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    CArchive store;
    ASSERT_TRUE(item.Serialize(store));
    // The first round has no earlier output to compare with, and the stream itself is no measure,
    // since reading may tidy the line ends.
    if (round > 0) {
      EXPECT_EQ(store.GetBytes(), bytes);
    }
    bytes = store.GetBytes();
    CLayoutItem again;
    CArchive reload(bytes);
    ASSERT_TRUE(again.Serialize(reload));
    EXPECT_EQ(reload.BytesLeft(), 0u);
    EXPECT_EQ(again.m_name, item.m_name);
    // The name as read back goes into the next round, so each write starts from the result of the
    // previous paste.
    item.m_name = again.m_name;
  }
}

}  // namespace
