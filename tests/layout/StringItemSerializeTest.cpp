// The archive form of string items and of their 60-byte font record, including damaged and
// hostile records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "layout/LogFontRecord.h"
#include "layout/MultiLineText.h"
#include "layout/StringItem.h"
#include "platform/Archive.h"

namespace {

// Builds the four bytes of a 32-bit value with the lowest byte first, so the expected records do
// not depend on the byte order of the machine. The value goes through uint32_t to make the shifts
// of a negative number plain bit moves: Word(-24) is E8 FF FF FF.
std::string Word(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// Gives the small numeric fields values that differ from their neighbours, so two fields stored in
// the wrong order show up in the bytes. The face is copied unchecked and must fit lfFaceName with
// its NUL; the tests pass 40 letters, more than the 32 bytes the record keeps.
LOGFONT Font(const char* face, LONG height) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = 3;
  lf.lfEscapement = -900;
  lf.lfOrientation = 5;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  lf.lfUnderline = 2;
  lf.lfStrikeOut = 3;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfOutPrecision = 4;
  lf.lfClipPrecision = 5;
  lf.lfQuality = 6;
  lf.lfPitchAndFamily = 7;
  std::strcpy(lf.lfFaceName, face);
  return lf;
}

// Sets the base part and the string part to recognisable values, so a field lost on the way to the
// archive or back is noticed. The zoom of 0.5 must not leak into the stored rectangle, which is
// later read back unscaled as 10, 20, 410, 220.
void FillString(CStringItem* item) {
  const RECT r{10, 20, 410, 220};
  item->SetRect(&r);
  item->SetZoom(0.5f);
  item->m_name = "caption";
  item->SetSelected(TRUE);
  item->SetHidden(FALSE);
  // The blank line in the middle and the break at the end are what a line-by-line text form could
  // drop; both must survive the round trip.
  item->SetText("写真\r\n\r\nphoto\r\n");
  const LOGFONT lf = Font("@IPAゴシック", -24);
  item->SetLogFont(&lf);
  item->SetTextColor(RGB(1, 2, 3));
  item->SetShadowOffset(POINT{-7, 9});
  item->SetShadowColor(RGB(4, 5, 6));
  item->SetShadow(TRUE);
  item->SetBackColor(RGB(7, 8, 9));
  item->SetBackground(TRUE);
  item->SetVerticalWriting(TRUE);
  item->SetDirection(3);
}

// A default-made archive stores, while one made from bytes loads; Serialize serves both ways. The
// check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
std::string Stored(CItem& item) {
  CArchive store;
  EXPECT_TRUE(item.Serialize(store));
  return store.GetBytes();
}

TEST(StringItemSerializeTest, RecordIsTheLayoutPartTextFontAndNineWords) {
  CStringItem item;
  FillString(&item);
  const std::string bytes = Stored(item);

  // A plain layout item with the same base fields yields the leading part on its own. The split
  // points thus come from measured sizes, and the test needs no knowledge of how long that part
  // is.
  CLayoutItem base;
  base.CopyFrom(item);
  const std::string layoutPart = Stored(base);
  CArchive text;
  ASSERT_TRUE(WriteMultiLineText(text, item.GetText()));
  // The font record takes 5 * 4 + 8 + 32 = 60 bytes and the nine closing words take 9 * 4 = 36.
  ASSERT_EQ(bytes.size(), layoutPart.size() + text.GetBytes().size() + 60 + 36);
  EXPECT_EQ(bytes.substr(0, layoutPart.size()), layoutPart);
  EXPECT_EQ(bytes.substr(layoutPart.size(), text.GetBytes().size()), text.GetBytes());

  // The font record: five words, eight bytes, the face in CP932 ("@IPA" + 3 double-byte).
  const std::string font = bytes.substr(layoutPart.size() + text.GetBytes().size(), 60);
  // Four single bytes and four two-byte characters make 12 bytes, which leaves 20 NULs to fill the
  // 32-byte face field.
  const std::string face("@IPA\x83\x53\x83\x56\x83\x62\x83\x4E", 12);
  // The 0x80 among the eight bytes is SHIFTJIS_CHARSET, fourth after italic, underline and
  // strike-out. Weight is the last of the five words before them.
  EXPECT_EQ(font, Word(-24) + Word(3) + Word(-900) + Word(5) + Word(FW_BOLD) +
                      std::string("\x01\x02\x03\x80\x04\x05\x06\x07", 8) + face +
                      std::string(32 - face.size(), '\0'));
  // The order is text colour, shadow offset x and y, shadow colour, shadow flag, back colour,
  // background flag, vertical writing and direction. Flags take a whole word each.
  EXPECT_EQ(bytes.substr(bytes.size() - 36),
            Word(RGB(1, 2, 3)) + Word(-7) + Word(9) + Word(RGB(4, 5, 6)) + Word(1) +
                Word(RGB(7, 8, 9)) + Word(1) + Word(1) + Word(3));

  // Loads the record into a new item. No bytes may be left over, and storing the loaded item again
  // must give the same bytes; the getters then catch a field that is stored and loaded
  // consistently but in the wrong place.
  CStringItem back;
  CArchive load(bytes);
  ASSERT_TRUE(back.Serialize(load));
  EXPECT_EQ(load.BytesLeft(), 0u);
  EXPECT_EQ(Stored(back), bytes);
  EXPECT_EQ(back.GetText(), item.GetText());
  LOGFONT a, b;
  item.GetLogFont(&a);
  back.GetLogFont(&b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(back.GetShadowOffset(), (POINT{-7, 9}));
  EXPECT_EQ(back.GetShadowColor(), RGB(4, 5, 6));
  EXPECT_EQ(back.GetTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(back.GetBackColor(), RGB(7, 8, 9));
  EXPECT_TRUE(back.HasShadow());
  EXPECT_TRUE(back.HasBackground());
  EXPECT_TRUE(back.IsVerticalWriting());
  EXPECT_EQ(back.GetDirection(), 3);
  EXPECT_EQ(back.GetRect(FALSE), (RECT{10, 20, 410, 220}));
  EXPECT_EQ(back.m_name, "caption");
}

// Tries each length from 0 to one byte short of the full record. The rectangle comes from the
// front of the record, so it would already have changed if loading assigned fields as it read
// them; the item may only be altered once the whole record has been read.
TEST(StringItemSerializeTest, ACutRecordFailsAndChangesNothing) {
  CStringItem item;
  FillString(&item);
  const std::string bytes = Stored(item);
  const CStringItem fresh;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    CStringItem target;
    CArchive load(bytes.substr(0, cut));
    EXPECT_FALSE(target.Serialize(load));
    EXPECT_EQ(target.GetText(), "");
    EXPECT_EQ(target.GetDirection(), 0);
    EXPECT_EQ(target.GetRect(FALSE), fresh.GetRect(FALSE));
  }
}

// The emoji has no CP932 form. The layout part stands before the text in the record, so an empty
// archive shows that nothing is written until the conversions have succeeded.
TEST(StringItemSerializeTest, TextOrFaceWithoutACodePageFormWritesNothing) {
  CStringItem item;
  item.SetText("emoji \xF0\x9F\x98\x80");
  CArchive store;
  EXPECT_FALSE(item.Serialize(store));
  EXPECT_EQ(store.GetBytes(), "");
  item.SetText("ok");
  const LOGFONT lf = Font("\xF0\x9F\x98\x80", 10);
  // Now the text converts and only the face fails. The archive is still empty from the first
  // attempt, so it can be used again for the same check.
  item.SetLogFont(&lf);
  EXPECT_FALSE(item.Serialize(store));
  EXPECT_EQ(store.GetBytes(), "");
}

// Returns the 32 face bytes of a font record by skipping the five words and eight single bytes
// before them, 5 * 4 + 8 = 28.
std::string FaceBytesOf(const LOGFONT& lf) {
  CArchive store;
  EXPECT_TRUE(WriteLogFont(store, lf));
  EXPECT_EQ(store.GetBytes().size(), kLogFontRecordBytes);
  return store.GetBytes().substr(28);
}

TEST(LogFontRecordTest, FacesAreCutToEndInsideTheirThirtyTwoBytes) {
  // 40 letters in memory: 31 on disk and the NUL.
  const std::string longFace(40, 'F');
  EXPECT_EQ(FaceBytesOf(Font(longFace.c_str(), 1)), std::string(31, 'F') + '\0');
  // 16 double-byte characters: 30 bytes fit, the 16th character does not.
  std::string kanji;
  // In memory each character takes three UTF-8 bytes, so the name is 48 bytes long; the cut has to
  // be measured on the converted form, not on this one.
  for (int i = 0; i < 16; ++i) kanji += "字";
  std::string want;
  for (int i = 0; i < 15; ++i) want += "\x8E\x9A";
  // Fifteen characters fill 30 bytes. A sixteenth would take the last two and leave no NUL, so
  // both stay zero instead of holding half a character.
  EXPECT_EQ(FaceBytesOf(Font(kanji.c_str(), 1)), want + std::string(2, '\0'));
}

TEST(LogFontRecordTest, HostileFacesReadBoundedOrFail) {
  // A valid front part of 28 bytes with height -12 and weight 400, so the outcome of each case
  // depends on the face alone.
  const std::string head = Word(-12) + Word(0) + Word(0) + Word(0) + Word(400) + std::string(8, '\0');
  struct Case {
    const char* why;
    std::string face;  // 32 bytes
    bool reads;
    std::string want;
  } cases[] = {
      {"no NUL in 32 bytes: a face without its end", std::string(32, 'A'), false, ""},
      {"31 bytes and the NUL", std::string(31, 'A') + std::string(1, '\0'), true, std::string(31, 'A')},
      {"bytes after the NUL are ignored", std::string("Face\0junk", 9) + std::string(23, 'x'), true,
       "Face"},
      {"a double-byte character in the last two bytes leaves no room for the NUL",
       std::string(30, 'B') + "\x8E\x9A", false, ""},
      {"invalid code page bytes", std::string("\x81\x01", 2) + std::string(30, '\0'), false, ""},
      {"a lone lead byte before the NUL", std::string("AB\x8E", 3) + std::string(29, '\0'), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Guards the table itself: faces with embedded NULs need explicit lengths, as in 9 + 23 = 32,
    // and a miscounted one would test a short record instead.
    ASSERT_EQ(c.face.size(), 32u);
    CArchive load(head + c.face);
    // Filled with values that no record here contains, so a failed read that wrote even one of the
    // checked fields is seen.
    LOGFONT lf = Font("untouched", 99);
    EXPECT_EQ(ReadLogFont(load, &lf) != FALSE, c.reads);
    if (c.reads) {
      EXPECT_EQ(std::string(lf.lfFaceName), c.want);
      EXPECT_EQ(lf.lfHeight, -12);
      EXPECT_EQ(lf.lfWeight, 400);
    } else {
      EXPECT_STREQ(lf.lfFaceName, "untouched");
      EXPECT_EQ(lf.lfHeight, 99);
    }
  }
  // The front part without a face is too short to be a record. The read must fail without
  // consuming the 28 bytes that are there.
  CArchive shortRecord(head);
  LOGFONT lf;
  EXPECT_FALSE(ReadLogFont(shortRecord, &lf));
  EXPECT_EQ(shortRecord.BytesLeft(), head.size());
}

}  // namespace
