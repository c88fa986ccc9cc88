/*
 * Checks the text CUDLScript writes to disk and the limits of its setters. Scripts are filled
 * through the setters and an entry array from NewEntries, written into the test's folder, and then
 * compared byte for byte or read back with a second CUDLScript. Refused scripts must leave the
 * target as it was before, whether that was an old file or none. The values written match the
 * numbers the reader returns, so reader and writer have to be changed together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Script/UDLScript.h"
#include "foundation/MemoryBlock.h"
#include "tests/common/TempFolder.h"
#include "tests/script/ScriptTestUtil.h"

using scripttest::ReadFile;
using scripttest::WinPath;

namespace {

// Callers set only the fields they care about and count on the rest being zero, for instance the
// left and top edges of the picture below. The tests pass the block to SetEntries and do not free
// it themselves.
UDLScriptEntry* NewEntries(int count) {
  return static_cast<UDLScriptEntry*>(HeapAllocZero(count * static_cast<int>(sizeof(UDLScriptEntry)), nullptr));
}

template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  // The length must be strictly less than the array size to leave room for the closing NUL. A
  // failed ASSERT leaves only this helper, not the calling test.
  ASSERT_LT(std::strlen(text), N);
  std::memset(field, 0, N);
  std::strcpy(field, text);
}

std::string Fixture(const char* name) {
  return zuftest::ReadNativeFile(std::string(ZUF_TEST_DATA) + "/script/" + name);
}

// The script the fixture japanese-roll.usd was written from by hand.
void FillJapaneseRollScript(CUDLScript* s) {
  ASSERT_TRUE(s->SetAuthor("山田 太郎"));
  ASSERT_TRUE(s->SetTitle("表題 ソフト"));
  ASSERT_TRUE(s->SetComment("コメント;です, 100%"));
  s->SetDirection(1);
  s->SetCapacity(123456);
  // In CP932 the second byte of 表 is 0x5C, the same as a backslash, so this path goes wrong if it
  // is ever split byte by byte in its disk form.
  ASSERT_TRUE(s->SetThumbnail("Z:\\frames\\表\\THUMB.USF"));
  // Paper 6 is the roll paper R89. It allows only margin types 3 and 4, and the length set below
  // is written only for roll papers, so these three calls belong together.
  s->SetPaperSize(6);
  s->SetMarginType(3);
  ASSERT_TRUE(s->SetRollPaperLength(2000));
  UDLScriptEntry* e = NewEntries(3);
  ASSERT_NE(e, nullptr);
  e[0].type = kEntryPicture;
  Put(e[0].picture.file, "Z:\\frames\\表\\Image000.eff");
  e[0].picture.right = 1260;
  // The bottom edge -1 is what the reader stores for the letter N.
  e[0].picture.bottom = -1;
  // Rotation 4, placement 2 and picture code 8 are the highest usable values; the reader refuses
  // 5, 3 and 9.
  e[0].picture.rotation = 4;
  e[0].picture.placement = 2;
  e[0].picture.pictureCode = 8;
  e[1].type = kEntryLine;
  e[1].line = UDLLineRecord{1, 2, 300, 2, 5, 255, 0, 128};
  e[2].type = kEntryStrings;
  UDLStringsRecord& t = e[2].strings;
  t.frameNumber = 1;
  Put(t.macroText, "%Y年%M月 (撮影), 場所");
  t.left = 10;
  t.top = 20;
  t.right = 300;
  t.bottom = 80;
  t.direction = 3;
  Put(t.fontName, "ＭＳ ゴシック");
  t.fontSize = 1;
  t.blue = 255;
  // The count and the array are set by separate calls and nothing ties them together here, so the
  // number must be kept equal to that given to NewEntries.
  s->SetEntryCount(3);
  s->SetEntries(e);
}

}  // namespace

TEST(UDLScriptWrite, DefaultScriptGivesTheExactHeader) {
  CUDLScript script;
  ASSERT_TRUE(script.Write(WinPath("a.usd")));
  // Unset texts are still written as empty quotes, and the revision is padded to two digits before
  // the point. No roll length appears because the default paper is A4.
  EXPECT_EQ(ReadFile("a.usd"),
            "[HEADER]\r\n"
            "HdRevision=02.10\r\n"
            "HdAuthor=\"\"\r\n"
            "HdCopyright=\"\"\r\n"
            "HdCopyFlag=Possible\r\n"
            "HdChangeFlag=Possible\r\n"
            "HdKeyWord=\"\"\r\n"
            "HdTitle=\"\"\r\n"
            "HdComment=\"\"\r\n"
            "HdDirection=Vertical\r\n"
            "HdSound=\"\"\r\n"
            "HdCapacity=0\r\n"
            "HdThumbnail=\"\"\r\n"
            "HdPhysicalPaperSize=A4\r\n"
            "HdMargines=42,42,42,42\r\n"
            "HdApplication=\"\"\r\n"
            "[PAGE]\r\n");
}

TEST(UDLScriptWrite, JapaneseScriptMatchesTheHandWrittenFileAndRoundTrips) {
  CUDLScript script;
  FillJapaneseRollScript(&script);
  ASSERT_TRUE(script.Write(WinPath("j.usd")));
  const std::string expected = Fixture("japanese-roll.usd");
  // Without this check an empty fixture would match an empty output and the comparison would prove
  // nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadFile("j.usd"), expected);

  CUDLScript back;
  ASSERT_TRUE(back.Read(WinPath("j.usd")));
  EXPECT_EQ(back.GetTitle(), "表題 ソフト");
  EXPECT_EQ(back.GetComment(), "コメント;です, 100%");
  EXPECT_EQ(back.GetRollPaperLength(), 2000);
  ASSERT_EQ(back.GetEntryCount(), 3);
  EXPECT_STREQ(back.GetEntry(2)->strings.macroText, "%Y年%M月 (撮影), 場所");
  EXPECT_STREQ(back.GetEntry(2)->strings.fontName, "ＭＳ ゴシック");
  // Writing the script that was read back catches any field lost on the way in, including those
  // not compared one by one above.
  ASSERT_TRUE(back.Write(WinPath("again.usd")));
  EXPECT_EQ(ReadFile("again.usd"), expected);
}

TEST(UDLScriptWrite, RollLengthOnlyForRollPapers) {
  for (int paper = 0; paper <= 24; ++paper) {
    // Paper number 11 has no key and cannot be written.
    if (paper == 11) continue;
    CUDLScript script;
    script.SetPaperSize(paper);
    const bool roll = paper >= 6 && paper <= 10;
    // The margin type has to suit the paper or the read at the end would refuse the file: 3 is
    // good for the rolls and 0 for the others.
    script.SetMarginType(roll ? 3 : 0);
    ASSERT_TRUE(script.Write(WinPath("p.usd"))) << paper;
    // The line ends on both sides make this match a whole line and not a part of one.
    const bool hasLength = ReadFile("p.usd").find("\r\nHdRollPaperLength=500\r\n") != std::string::npos;
    EXPECT_EQ(hasLength, roll) << paper;
    CUDLScript back;  // the key written is the one the reader takes for this paper
    ASSERT_TRUE(back.Read(WinPath("p.usd"))) << paper;
    EXPECT_EQ(back.GetPaperSize(), paper);
  }
}

TEST(UDLScriptWrite, MarginTexts) {
  const char* texts[] = {"42,42,42,42", "42,198,42,42", "-42,-72,-36,-36", "0,0,-36,-36",
                         "-36,-36,-36,-36", "-42,-72,-50,-50", "-36,-50,-26,-26"};
  for (int kind = 0; kind < 7; ++kind) {
    CUDLScript script;
    // The paper stays A4, for which the reader takes only types 0 to 2. The writer does not check
    // the pair, so the text is searched here and not read back.
    script.SetMarginType(kind);
    ASSERT_TRUE(script.Write(WinPath("m.usd")));
    EXPECT_NE(ReadFile("m.usd").find(std::string("\r\nHdMargines=") + texts[kind] + "\r\n"),
              std::string::npos)
        << kind;
  }
}

TEST(UDLScriptWrite, PaperAndMarginWithoutKeyFailTheWrite) {
  // The numbers lie just outside the valid ones: 11 is the gap among the papers, 25 follows the
  // last paper 24, and 7 follows the last margin type 6.
  struct Case {
    int paper;
    int margin;
  } cases[] = {{11, 0}, {25, 0}, {-1, 0}, {3, 7}, {3, -1}};
  for (const Case& c : cases) {
    CUDLScript script;
    script.SetPaperSize(c.paper);
    script.SetMarginType(c.margin);
    EXPECT_FALSE(script.Write(WinPath("bad.usd"))) << c.paper << "/" << c.margin;
    // Nothing of the part-way text is stored: no file where there was none.
    EXPECT_FALSE(std::filesystem::exists(scripttest::NativePath("bad.usd")));
    EXPECT_EQ(script.GetFilePath(), "");
  }
}

TEST(UDLScriptWrite, DrawCharAndUnknownEntriesFailTheWrite) {
  for (int type : {static_cast<int>(kEntryChar), 4, -1}) {
    CUDLScript script;
    UDLScriptEntry* e = NewEntries(2);
    // The first entry is good, so the write gets past the header and one draw line before it meets
    // the type it must refuse.
    e[0].type = kEntryLine;
    e[1].type = type;
    script.SetEntryCount(2);
    script.SetEntries(e);
    // A refused line part-way leaves the file being replaced as it was.
    scripttest::WriteFile("c.usd", "old frame\r\n");
    EXPECT_FALSE(script.Write(WinPath("c.usd"))) << type;
    EXPECT_EQ(ReadFile("c.usd"), "old frame\r\n");
  }
  CUDLScript missing;
  // The count promises two entries but no array was given, and the write has to fail instead of
  // following a null pointer.
  missing.SetEntryCount(2);
  EXPECT_FALSE(missing.Write(WinPath("d.usd")));
}

TEST(UDLScriptWrite, TextsThatWouldBreakTheLineAreRefused) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to this plain function pointer. They get both the
    // entry and the script and use whichever the case is about.
    void (*fill)(UDLScriptEntry*, CUDLScript*);
  } cases[] = {
      {"quote in a title", [](UDLScriptEntry*, CUDLScript* s) { s->SetTitle("a\";b"); }},
      {"line feed in a title", [](UDLScriptEntry*, CUDLScript* s) { s->SetTitle("a\r\nHdTitle=\"x\""); }},
      {"ctrl-z in a comment", [](UDLScriptEntry*, CUDLScript* s) { s->SetComment("a\x1a"); }},
      {"quote in a picture path",
       [](UDLScriptEntry* e, CUDLScript*) { Put(e->picture.file, "Z:\\a\",1,2,3,4,5,0,0,0)"); }},
      {"line feed in a picture path",
       [](UDLScriptEntry* e, CUDLScript*) { Put(e->picture.file, "Z:\\a\nDrawLine(0,0,0,0,0,0,0,0)"); }},
      {"odd percent run before the closing quote",
       [](UDLScriptEntry* e, CUDLScript*) { Put(e->picture.file, "Z:\\100%"); }},
  };
  for (const Case& c : cases) {
    CUDLScript script;
    UDLScriptEntry* e = NewEntries(1);
    e->type = kEntryPicture;
    c.fill(e, &script);
    script.SetEntryCount(1);
    script.SetEntries(e);
    // A path ending in one percent sign would put that sign right before the closing quote. A
    // reader takes such a quote as text, so the argument would run on to the end of the line.
    EXPECT_FALSE(script.Write(WinPath("i.usd"))) << c.what;
    const std::string bytes = ReadFile("i.usd");
    // Had the line feed in the picture path been written, what follows it would have become a draw
    // line of its own.
    EXPECT_EQ(bytes.find("DrawLine"), std::string::npos) << c.what;
    EXPECT_EQ(bytes.find("HdTitle=\"x\""), std::string::npos) << c.what;
  }
  // A header text may end in a percent sign: nothing follows its closing quote.
  CUDLScript percent;
  ASSERT_TRUE(percent.SetTitle("100%"));
  ASSERT_TRUE(percent.Write(WinPath("pc.usd")));
  CUDLScript back;
  ASSERT_TRUE(back.Read(WinPath("pc.usd")));
  EXPECT_EQ(back.GetTitle(), "100%");
}

TEST(UDLScriptWrite, UnwritableTargetFails) {
  CUDLScript script;
  EXPECT_FALSE(script.Write(WinPath("missing/a.usd")));
  EXPECT_FALSE(script.Write(""));
}

TEST(UDLScriptSetters, TitleAuthorCommentLimits) {
  using Setter = BOOL (CUDLScript::*)(const std::string&);
  using Getter = std::string (CUDLScript::*)() const;
  // Member pointers let one body run the same limits on all three texts.
  const std::pair<Setter, Getter> fields[] = {{&CUDLScript::SetTitle, &CUDLScript::GetTitle},
                                              {&CUDLScript::SetAuthor, &CUDLScript::GetAuthor},
                                              {&CUDLScript::SetComment, &CUDLScript::GetComment}};
  for (const auto& [set, get] : fields) {
    CUDLScript script;
    const std::string exact(128, 'a');
    EXPECT_TRUE((script.*set)(exact));
    EXPECT_EQ((script.*get)(), exact);
    // A refused text must not cut or clear the field: the 128 characters set before are still
    // there.
    EXPECT_FALSE((script.*set)(std::string(129, 'b')));
    EXPECT_EQ((script.*get)(), exact);
    // The limit is on the CP932 form: 64 two-byte characters fit, 65 do not.
    std::string kanji;
    // Sixty-four characters at two bytes make exactly 128, and one more makes 130. In UTF-8 they
    // take 192 bytes, so a limit on that form would wrongly refuse them.
    for (int i = 0; i < 64; ++i) kanji += "表";
    EXPECT_TRUE((script.*set)(kanji));
    EXPECT_FALSE((script.*set)(kanji + "表"));
    EXPECT_FALSE((script.*set)("☃"));  // no CP932 form
    EXPECT_EQ((script.*get)(), kanji);
  }
}

TEST(UDLScriptSetters, RollLengthAndThumbnailLimits) {
  CUDLScript script;
  EXPECT_FALSE(script.SetRollPaperLength(499));
  EXPECT_EQ(script.GetRollPaperLength(), 500);
  EXPECT_TRUE(script.SetRollPaperLength(15840));
  EXPECT_FALSE(script.SetRollPaperLength(15841));
  // This is 66136, whose low 16 bits are 600. It would pass as a valid length if it were narrowed
  // before the range check.
  EXPECT_FALSE(script.SetRollPaperLength(65536 + 600));
  EXPECT_EQ(script.GetRollPaperLength(), 15840);
  EXPECT_TRUE(script.SetRollPaperLength(500));
  EXPECT_EQ(script.GetRollPaperLength(), 500);

  EXPECT_TRUE(script.SetThumbnail(std::string(767, 'p')));
  EXPECT_FALSE(script.SetThumbnail(std::string(768, 'q')));
  EXPECT_EQ(script.GetThumbnail(), std::string(767, 'p'));
}

TEST(UDLScriptEntries, GetEntryBoundsAndClear) {
  CUDLScript script;
  EXPECT_EQ(script.GetEntry(0), nullptr);
  UDLScriptEntry* e = NewEntries(2);
  script.SetEntryCount(2);
  script.SetEntries(e);
  // The addresses are compared, not the contents: SetEntries keeps the given array itself and
  // makes no copy.
  EXPECT_EQ(script.GetEntry(0), &e[0]);
  EXPECT_EQ(script.GetEntry(1), &e[1]);
  EXPECT_EQ(script.GetEntry(2), nullptr);
  ASSERT_TRUE(script.SetTitle("t"));
  script.SetPaperSize(5);
  script.Clear();
  EXPECT_EQ(script.GetEntryCount(), 0);
  EXPECT_EQ(script.GetEntry(0), nullptr);
  EXPECT_EQ(script.GetTitle(), "");
  // Clear goes back to the defaults of a new script, A4 and revision 2.10, and not to zero.
  EXPECT_EQ(script.GetPaperSize(), 3);
  EXPECT_EQ(script.GetHeader().revision, 2.10);
}

// A quote a reader keeps as text (after an odd run of percent signs) is written back in that
// form, so a frame whose texts and paths hold one saves again and reads back unchanged.
TEST(UDLScriptWrite, EscapedQuotesThatOpenAlsoSave) {
  // An odd run of percent signs, one or three here, makes the following quote part of the text.
  // The samples also put a semicolon after such a quote, end in one, and mix in two-byte
  // characters.
  const std::string texts[] = {"a%\"b", "%\";x%\"", "100%%%\" ;rem", "表%\"題"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    CUDLScript script;
    ASSERT_TRUE(script.SetTitle(text));
    ASSERT_TRUE(script.SetAuthor(text));
    UDLScriptEntry* e = NewEntries(2);
    e[0].type = kEntryPicture;
    Put(e[0].picture.file, ("Z:\\" + text + "\\Image000.eff").c_str());
    // Left and top are zero, and the reader refuses a right or bottom edge that is smaller than
    // they are.
    e[0].picture.right = e[0].picture.bottom = 10;
    e[1].type = kEntryStrings;
    Put(e[1].strings.file, text.c_str());
    Put(e[1].strings.fontName, text.c_str());
    script.SetEntryCount(2);
    script.SetEntries(e);
    ASSERT_TRUE(script.Write(WinPath("q.usd")));
    CUDLScript back;
    ASSERT_TRUE(back.Read(WinPath("q.usd")));
    EXPECT_EQ(back.GetTitle(), text);
    EXPECT_EQ(back.GetAuthor(), text);
    ASSERT_EQ(back.GetEntryCount(), 2);
    EXPECT_EQ(std::string(back.GetEntry(0)->picture.file), "Z:\\" + text + "\\Image000.eff");
    EXPECT_EQ(std::string(back.GetEntry(1)->strings.file), text);
    EXPECT_EQ(std::string(back.GetEntry(1)->strings.fontName), text);
  }
}
