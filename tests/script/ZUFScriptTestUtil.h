/*
 * Builds two fixed document scripts in memory, for tests that save them and compare the bytes with
 * fixtures on disk. Each builder sets the header through the script's setters, takes a zeroed
 * record array from NewEntries, writes texts into it with Put, then hands over the count and the
 * array. ExpectSameEntries compares two scripts record by record, which works because unset bytes
 * are zero. An ASSERT in these helpers returns from the helper alone, so a calling test runs on
 * unless it checks for the failure itself.
 */
#pragma once
// The documents the hand-made fixtures japanese-document.zuk and japanese-camera.zuk were
// written from, and small builders for document scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Script/ZUFScript.h"
#include "foundation/MemoryBlock.h"
#include "tests/common/TempFolder.h"

namespace zuftestdoc {

// Fields a builder does not set stay 0, and so do padding bytes, which the memcmp in
// ExpectSameEntries relies on. The tests pass the array to SetEntries and do not free it
// themselves.
inline ZUFScriptEntry* NewEntries(int count) {
  return static_cast<ZUFScriptEntry*>(HeapAllocZero(count * static_cast<int>(sizeof(ZUFScriptEntry)), nullptr));
}

template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  // Strictly less leaves room for the terminator: a field of N bytes takes at most N - 1. A longer
  // text fails here, before the field is touched.
  ASSERT_LT(std::strlen(text), N);
  // strcpy stops at the terminator, so the tail is zeroed first; leftovers of an earlier, longer
  // text would break a byte comparison.
  std::memset(field, 0, N);
  std::strcpy(field, text);
}

inline std::string Fixture(const char* name) {
  return zuftest::ReadNativeFile(std::string(ZUF_TEST_DATA) + "/script/" + name);
}

// The text of the first plain text item: two lines with a backslash, a percent sign and double
// quotes, and a character whose CP932 trail byte is a backslash.
inline const char* kTwoLineText = "表\\題 100%\r\n\"引用\" です";

inline void FillDocument(CZUFScript* s) {
  ASSERT_TRUE(s->SetAuthor("山田 花子"));
  ASSERT_TRUE(s->SetTitle("表紙 ソフト"));
  ASSERT_TRUE(s->SetComment("夏の旅行;写真, 100%"));
  s->SetCapacity(2048);
  // In CP932 the folder name 表 ends in the byte 0x5C, the code of a backslash, so a byte-wise
  // search for separators would split this path in the wrong place.
  ASSERT_TRUE(s->SetThumbnail("Z:\\frames\\表\\THUMB.USF"));
  s->SetPaperSize(0);
  s->SetMarginType(2);
  ZUFScriptEntry* e = NewEntries(6);
  ASSERT_NE(e, nullptr);

  e[0].type = kEntryPicture;
  Put(e[0].picture.file, "Z:\\frames\\表\\Image000.eff");
  e[0].picture.right = 1540;
  e[0].picture.bottom = -1;
  e[0].picture.visible = 1;

  e[1].type = kEntryPicture;
  ZUFPictureRecord& photo = e[1].picture;
  Put(photo.file, "Z:\\photos\\海 辺.jpg");
  photo.frameNumber = 1;
  photo.left = 100;
  photo.top = 200;
  photo.right = 700;
  photo.bottom = 900;
  photo.rotation = 4;
  photo.placement = 1;
  photo.pictureCode = 4;
  photo.rangeLeft = 12;
  photo.rangeTop = 34;
  photo.rangeRight = 1212;
  photo.rangeBottom = 934;
  photo.visible = 0;

  e[2].type = kEntryLine;
  e[2].line = ZUFLineRecord{10, 20, 500, 20, 3, 255, 0, 128, 1};

  e[3].type = kEntryStrings;
  ZUFStringsRecord& t = e[3].strings;
  t.frameNumber = 1;
  Put(t.macroText, "%Y年%M月%D日");
  t.left = 10;
  t.top = 950;
  t.right = 600;
  t.bottom = 1000;
  Put(t.fontName, "ＭＳ 明朝");
  t.blue = 255;
  t.visible = 0;

  e[4].type = kEntryChar;
  ZUFCharRecord& c = e[4].chars;
  Put(c.fontFace, "ＭＳ ゴシック");
  Put(c.text, kTwoLineText);
  c.left = 50;
  c.top = 60;
  c.right = 650;
  c.bottom = 300;
  c.reserved = 3;
  c.shadowRed = c.shadowGreen = c.shadowBlue = 128;
  c.backRed = c.backGreen = c.backBlue = 255;
  c.transparent = 1;
  c.fontHeight = -48;
  c.style = 1;
  c.charSet = 128;
  c.visible = 1;

  e[5].type = kEntryChar;
  ZUFCharRecord& v = e[5].chars;
  Put(v.fontFace, "ＭＳ 明朝");
  Put(v.text, "縦書き\r\n二行目");
  v.left = 600;
  v.top = 100;
  v.right = 680;
  v.bottom = 900;
  v.direction = 1;
  v.reserved = 3;
  BYTE* colours[] = {&v.textRed, &v.textGreen, &v.textBlue, &v.shadowRed, &v.shadowGreen,
                     &v.shadowBlue, &v.backRed, &v.backGreen, &v.backBlue};
  // Nine distinct values, from 10 for textRed up to 90 for backBlue, make a swapped colour show up
  // in the saved bytes.
  for (int i = 0; i < 9; ++i) *colours[i] = static_cast<BYTE>(10 * (i + 1));
  v.shadowX = 4;
  v.shadowY = -4;
  v.fontHeight = -36;
  v.style = 3;
  v.vertical = 1;
  v.charSet = 128;
  v.visible = 0;

  s->SetEntryCount(6);
  s->SetEntries(e);
}

inline void FillCameraDocument(CZUFScript* s) {
  // Comes first because the setters copy title and comment into the camera header only while the
  // script is a camera document.
  s->SetDSC(1);
  ASSERT_TRUE(s->SetAuthor("作者"));
  ASSERT_TRUE(s->SetTitle("運動会 2024"));
  ASSERT_TRUE(s->SetComment("カメラ用;フレーム"));
  s->SetDirection(1);
  ASSERT_TRUE(s->SetThumbnail("Z:\\dsc\\ABCDEF_0\\ABCDEF_0.ctf"));
  ZUFScriptEntry* e = NewEntries(3);
  ASSERT_NE(e, nullptr);
  e[0].type = kEntryPicture;
  Put(e[0].picture.file, "Z:\\dsc\\ABCDEF_0\\背景.eff");
  e[0].picture.right = 1023;
  e[0].picture.bottom = 703;
  e[0].picture.visible = 1;
  e[1].type = kEntryPicture;
  ZUFPictureRecord& frame = e[1].picture;
  frame.frameNumber = 1;
  frame.left = 31;
  frame.top = 31;
  frame.right = 671;
  frame.bottom = 500;
  frame.placement = 2;
  frame.pictureCode = 4;
  frame.visible = 1;
  e[2].type = kEntryChar;
  ZUFCharRecord& c = e[2].chars;
  Put(c.fontFace, "ＭＳ ゴシック");
  Put(c.text, "ようこそ");
  c.left = 40;
  c.top = 520;
  c.right = 660;
  c.bottom = 600;
  c.reserved = 3;
  c.textRed = c.textGreen = c.textBlue = 255;
  c.transparent = 1;
  c.shadowX = 2;
  c.shadowY = 2;
  c.fontHeight = -40;
  c.charSet = 128;
  c.visible = 1;
  s->SetEntryCount(3);
  s->SetEntries(e);
}

// Both scripts hold the same entries, byte for byte (entries are zero-filled records).
inline void ExpectSameEntries(CZUFScript& a, CZUFScript& b) {
  // Stops here on a mismatch, since GetEntry past the count returns null and memcmp must not get
  // that.
  ASSERT_EQ(a.GetEntryCount(), b.GetEntryCount());
  for (int i = 0; i < a.GetEntryCount(); ++i) {
    SCOPED_TRACE(i);
    const WORD index = static_cast<WORD>(i);
    EXPECT_EQ(std::memcmp(a.GetEntry(index), b.GetEntry(index), sizeof(ZUFScriptEntry)), 0);
  }
}

}  // namespace zuftestdoc
