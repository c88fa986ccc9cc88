// The clipboard stream of the layout: what is written reads back whole, and a hostile stream
// (crossed with every cut point of a good one) gives nothing and leaves no file behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TempFolders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutClipboardStream.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Archive.h"
#include "platform/Fs.h"
#include "tests/layout/ItemFieldsMatch.h"
#include "tests/layout/PictureTestSupport.h"

namespace {

using picturetest::WriteBmp;
using picturetest::WriteJpeg;

std::unique_ptr<CLayoutItem> MakeLine() {
  auto line = std::make_unique<CLineItem>();
  // Top and bottom are equal: a level line has a rectangle without height, and the reader has to
  // accept it.
  const RECT r{10, 20, 410, 20};
  line->SetRect(&r);
  line->m_name = "線 1";
  // The hostile cases find this line's width by the bytes of this colour followed by the width 15,
  // so a change to either must be repeated there.
  line->SetColor(RGB(10, 200, 30));
  line->SetWidth(15);
  line->SetNumber(4);
  line->SetSelected(TRUE);
  return line;
}

std::unique_ptr<CLayoutItem> MakeString() {
  auto text = std::make_unique<CStringItem>();
  const RECT r{30, 40, 630, 240};
  text->SetRect(&r);
  // The line break inside the name makes it span two lines, so a reader that stopped at the first
  // line end would lose the rest and misread what follows.
  text->m_name = "文字\r\n二行目";
  text->SetText("春の写真\r\nSpring\r\n");
  LOGFONT lf;
  lf.lfHeight = -21;
  lf.lfWidth = 3;
  lf.lfEscapement = 900;
  lf.lfOrientation = 900;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  lf.lfUnderline = 1;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfQuality = 2;
  lf.lfPitchAndFamily = 0x31;
  // The case of a face without its end looks for exactly this name in the stream.
  std::strcpy(lf.lfFaceName, "IPAMincho");
  text->SetLogFont(&lf);
  text->SetTextColor(RGB(1, 2, 3));
  text->SetShadow(TRUE);
  text->SetShadowOffset(POINT{-7, 9});
  text->SetShadowColor(RGB(4, 5, 6));
  text->SetBackground(TRUE);
  text->SetBackColor(RGB(7, 8, 9));
  text->SetVerticalWriting(TRUE);
  text->SetDirection(3);
  text->SetSelected(TRUE);
  return text;
}

std::unique_ptr<CLayoutItem> MakeBackground(const std::string& picture) {
  auto bg = std::make_unique<CBackgroundImageFrameItem>();
  EXPECT_EQ(bg->LoadImageFile(picture), 0);
  const RECT r{100, 100, 900, 700};
  bg->SetRect(&r);
  // The used range lies inside the 200 x 160 bitmap that GoodStream makes for this item.
  const RECT used{10, 20, 190, 150};
  bg->SetUsedRange(&used);
  bg->SetRotation(3);
  bg->SetAspectFixed(TRUE);
  bg->m_name = "背景";
  return bg;
}

std::unique_ptr<CLayoutItem> MakeFrame(const std::string& photo) {
  auto frame = std::make_unique<CInsertImageFrameItem>();
  EXPECT_EQ(frame->LoadImageFile(photo), 0);
  const RECT r{200, 300, 800, 700};
  frame->SetRect(&r);
  frame->SetFrameNumber(3);
  frame->SetAspectRatio(2);
  // The test of picture values searches the stream for this rotation as the first of three words,
  // so the two must be changed together.
  frame->SetRotation(4);
  frame->m_name = "写真 3";
  frame->SetSelected(TRUE);
  return frame;
}

// The items stay beside their bytes, so that tests can compare fields, write single records again
// or look up an item by its position.
struct Stream {
  std::vector<std::unique_ptr<CLayoutItem>> items;
  std::string bytes;
};

// A good stream of one item of every kind, back to front.
Stream GoodStream() {
  // The order matters: tests take the background from index 2 and the photo frame from index 3,
  // and expect the frame's record to be the last one.
  Stream s;
  s.items.push_back(MakeLine());
  s.items.push_back(MakeString());
  s.items.push_back(MakeBackground(WriteBmp("bg.bmp", 200, 160)));
  s.items.push_back(MakeFrame(WriteJpeg("photo.jpg", 240, 160)));
  CArchive archive;
  // Four items in all: one line and three others. The last count, 1, is a part of those three and
  // does not add to the total.
  WriteLayoutClipboardCounts(archive, LayoutClipboardCounts{4, 1, 3, 1});
  for (auto& item : s.items) EXPECT_TRUE(WriteLayoutClipboardRecord(archive, *item));
  s.bytes = archive.GetBytes();
  return s;
}

// Reads the way a paste would, the counts first because the record reader needs them. If the
// counts are refused, no record is read and out is left as it was.
BOOL ReadAll(const std::string& bytes, std::vector<std::unique_ptr<CLayoutItem>>* out) {
  CArchive archive(bytes);
  LayoutClipboardCounts counts;
  if (!ReadLayoutClipboardCounts(archive, &counts)) return FALSE;
  return ReadLayoutClipboardRecords(archive, counts, out);
}

// Gives the four bytes of a number as the stream holds it, low byte first: 15 becomes 0F 00 00 00.
// The cast to unsigned keeps the shift well defined for negative values, so -1 becomes four FF
// bytes.
std::string Word(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// The names of the files in a temporary work folder.
std::vector<std::string> FilesIn(BOOL (*folder)(std::string*, BOOL)) {
  std::string path;
  std::vector<std::string> names;
  if (!folder(&path, FALSE)) return names;
  // The folder functions give a path in Windows form, which opendir cannot take until it is
  // converted.
  DIR* dir = opendir(fs::ToNativePath(path).c_str());
  if (!dir) return names;
  // Leaving out names that begin with a dot drops the entries for the folder itself and its
  // parent.
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(dir);
  return names;
}

TEST(LayoutClipboardStreamTest, EveryKindReadsBackWithEveryField) {
  Stream s = GoodStream();
  std::vector<std::unique_ptr<CLayoutItem>> read;
  ASSERT_TRUE(ReadAll(s.bytes, &read));
  ASSERT_EQ(read.size(), s.items.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(itemfields::SameFields(*s.items[i], *read[i]));
  }
  // A frame's links, display flags and font do not travel.
  const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(read[3].get());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetDateItem(), nullptr);
  EXPECT_FALSE(frame->GetShowFNumber());
  EXPECT_EQ(frame->GetFontName(), "");
}

TEST(LayoutClipboardStreamTest, KindsAndCountsOfTheWriter) {
  // A macro text has no clipboard kind, so the writer refuses it and must leave the archive empty,
  // without even a kind word.
  CMacroStringItem macro;
  CLineItem line;
  CArchive archive;
  EXPECT_EQ(GetLayoutClipboardKind(macro), -1);
  EXPECT_EQ(GetLayoutClipboardKind(line), kClipboardLine);
  EXPECT_FALSE(WriteLayoutClipboardRecord(archive, macro)) << "macro texts are never written";
  EXPECT_TRUE(archive.GetBytes().empty());
  WriteLayoutClipboardCounts(archive, LayoutClipboardCounts{});
  // The counts are four words of four bytes, and nothing else is written for an empty selection.
  EXPECT_EQ(archive.GetBytes(), std::string(16, '\0'));
  std::vector<std::unique_ptr<CLayoutItem>> read;
  EXPECT_TRUE(ReadAll(archive.GetBytes(), &read)) << "an empty stream is a good one";
  EXPECT_TRUE(read.empty());
}

TEST(LayoutClipboardStreamTest, AnItemWhoseRecordFailsWritesNothing) {
  CLineItem line;
  line.m_name = "\xF0\x9F\x98\x80";  // a character code page 932 cannot hold
  CArchive archive;
  // This word stands for data written earlier. After the failure it must be all that is left, so a
  // record goes into the archive whole or not at all.
  archive.WriteInt32(7);
  EXPECT_FALSE(WriteLayoutClipboardRecord(archive, line));
  EXPECT_EQ(archive.GetBytes(), Word(7));
}

// Replaces the first occurrence of from by to (same length or not).
std::string Patched(std::string bytes, const std::string& from, const std::string& to) {
  // Only the first match is replaced, so the pattern has to be long enough not to occur earlier in
  // the stream. If it is missing, the test fails here and the bytes come back unchanged.
  const std::size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos) << "fixture lacks " << from;
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

TEST(LayoutClipboardStreamTest, HostileStreamsGiveNothingAndLeaveNoFile) {
  Stream s = GoodStream();
  const std::string& good = s.bytes;
  // The first 16 bytes are the four counts; the rest, the records, is put behind counts of the
  // test's own making.
  const std::string body = good.substr(16);
  std::string clipFolder;
  ASSERT_TRUE(GetTempClipFolder(&clipFolder, FALSE));
  // The background's clip file line, as written.
  const auto* bg = dynamic_cast<const CImageFrameItem*>(s.items[2].get());
  ASSERT_NE(bg, nullptr);
  const std::size_t clipAt = good.find(clipFolder);
  ASSERT_NE(clipAt, std::string::npos);
  // The path runs from the folder name up to the line end, which is left out so that a replacement
  // keeps it.
  const std::string clipLine = good.substr(clipAt, good.find('\n', clipAt) - clipAt);
  const std::string clipName = clipLine.substr(clipFolder.size());
  // The string's face, as written: "IPAMincho" and NULs up to 32 bytes.
  const std::string face = std::string("IPAMincho") + std::string(32 - 9, '\0');
  // The line's width word after its colour.
  const std::string lineTail = Word(RGB(10, 200, 30)) + Word(15);

  // Each case breaks one rule and keeps the others. 5 = 2 + 3 adds up but asks for a record that
  // is not there, and 4 = 0 + 4 adds up but the first record is a line. The climbing path still
  // begins with the clip folder, so comparing the beginning is not enough to refuse it. The
  // rectangle case keeps kind 0 and replaces the next word, the left side, which is why the body
  // continues at byte 8.
  struct Case {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"counts past the data", Word(5) + Word(2) + Word(3) + Word(1) + body},
      {"more records than the bytes could hold", Word(1000000) + Word(500000) + Word(500000) + Word(0) + body},
      {"a negative count", Word(4) + Word(-1) + Word(5) + Word(1) + body},
      {"items that are not lines plus others", Word(4) + Word(1) + Word(2) + Word(1) + body},
      {"more frames than other items", Word(4) + Word(1) + Word(3) + Word(4) + body},
      {"counts that hide a line among the others", Word(4) + Word(0) + Word(4) + Word(1) + body},
      {"an unknown kind", Patched(good, Word(4) + Word(1) + Word(3) + Word(1) + Word(0),
                                  Word(4) + Word(1) + Word(3) + Word(1) + Word(4))},
      {"a negative kind", Patched(good, Word(4) + Word(1) + Word(3) + Word(1) + Word(0),
                                  Word(4) + Word(1) + Word(3) + Word(1) + Word(-1))},
      {"a face without its end", Patched(good, face, std::string(32, 'F'))},
      {"a picture path outside the clip folder",
       Patched(good, clipLine, fs::FromNativePath(picturetest::WriteBmp("outside.bmp", 200, 200)))},
      {"a picture path climbing out of the clip folder",
       Patched(good, clipLine, clipFolder + "..\\" + clipName)},
      {"a line far wider than any page", Patched(good, lineTail, Word(RGB(10, 200, 30)) + Word(INT_MAX))},
      {"a rectangle beyond any page", Word(4) + Word(1) + Word(3) + Word(1) + Word(0) + Word(INT_MIN) +
                                          body.substr(8)},
      {"a name whose line count runs past the data",
       Word(1) + Word(1) + Word(0) + Word(0) + Word(0) + std::string(24, '\0') + Word(0x7FFFFFF0) + Word(0) + "x\n"},
  };
  // Taken after the good stream was built, so files made by the fixture are part of the baseline
  // and only those added by a read show up as a difference.
  const std::vector<std::string> imagesBefore = FilesIn(GetTempImageFolder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::unique_ptr<CLayoutItem>> read;
    EXPECT_FALSE(ReadAll(c.bytes, &read));
    // Items read before the bad record must not be handed out either: the result is all or
    // nothing.
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(FilesIn(GetTempImageFolder), imagesBefore) << "a working copy stayed behind";
  }
}

// A frame's rotation, placement and picture code from another program's stream: those a frame
// file takes read, the others refuse the stream (a page holding one would save a frame the next
// open refuses).
TEST(LayoutClipboardStreamTest, PictureValuesAreTakenOnlyWithinWhatTheFrameFilesHold) {
  Stream s = GoodStream();
  // The frame's (the last record's) rotation 4, placement 1 and code 4, as written.
  const std::string values = Word(4) + Word(1) + Word(4);
  // Searched from the end, because the photo frame is the last record and the same words might
  // occur earlier.
  ASSERT_NE(s.bytes.rfind(values), std::string::npos);
  const auto with = [&](int rotation, int placement, int code) {
    // Each case starts from a fresh copy of the good stream, so changes do not add up from one
    // case to the next.
    std::string bytes = s.bytes;
    bytes.replace(bytes.rfind(values), values.size(), Word(rotation) + Word(placement) + Word(code));
    return bytes;
  };
  // The accepted ranges are 0 to 4 for the rotation, 0 to 2 for the placement and 0 to 8 for the
  // code. The first two rows take both ends of each range, and the others step outside with one
  // value at a time.
  struct Case {
    int rotation, placement, code;
    bool read;
  } cases[] = {
      {0, 0, 0, true},    {4, 2, 8, true},   {5, 0, 4, false}, {-1, 0, 4, false},
      {0, 3, 4, false},   {0, -1, 4, false}, {0, 0, 9, false}, {0, 0, -1, false},
      {4, 0, 2104494703, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rotation) + " " + std::to_string(c.placement) + " " + std::to_string(c.code));
    std::vector<std::unique_ptr<CLayoutItem>> read;
    EXPECT_EQ(ReadAll(with(c.rotation, c.placement, c.code), &read), c.read ? TRUE : FALSE);
    if (!c.read) continue;
    ASSERT_EQ(read.size(), 4u);
    const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(read[3].get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetRotation(), c.rotation);
    EXPECT_EQ(frame->GetPlacement(), c.placement == 2 ? 0 : c.placement) << "a photo frame takes 2 as 0";
  }
}

TEST(LayoutClipboardStreamTest, EveryCutOfAGoodStreamGivesNothing) {
  Stream s = GoodStream();
  const std::vector<std::string> imagesBefore = FilesIn(GetTempImageFolder);
  // Each cut inside a picture record after its paths copies a file before the record fails, so
  // those records are cut at every 61st byte and in their last 24 bytes; the rest at every byte.
  std::size_t picturesFrom = 0;
  {
    // Writes the counts and the first two records again just to learn how long they are; that
    // length is the offset where the background's record begins.
    CArchive head;
    WriteLayoutClipboardCounts(head, LayoutClipboardCounts{4, 1, 3, 1});
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(WriteLayoutClipboardRecord(head, *s.items[i]));
    picturesFrom = head.GetBytes().size();
  }
  for (std::size_t cut = 0; cut < s.bytes.size(); ++cut) {
    // The end is cut at every byte, so a reader that does not notice a few missing final bytes is
    // caught even where the step of 61 would pass over them.
    const bool nearEnd = s.bytes.size() - cut <= 24;
    if (cut > picturesFrom && cut % 61 != 0 && !nearEnd) continue;
    std::vector<std::unique_ptr<CLayoutItem>> read;
    ASSERT_FALSE(ReadAll(s.bytes.substr(0, cut), &read)) << "cut at " << cut;
    ASSERT_TRUE(read.empty()) << "cut at " << cut;
  }
  EXPECT_EQ(FilesIn(GetTempImageFolder), imagesBefore);
  // The uncut stream still reads after all the failures, which shows that the cuts caused them and
  // that the failed reads did not spoil the files it refers to.
  std::vector<std::unique_ptr<CLayoutItem>> read;
  EXPECT_TRUE(ReadAll(s.bytes, &read));
  EXPECT_EQ(read.size(), 4u);
}

}  // namespace
