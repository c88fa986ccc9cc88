/*
 * Checks how a script is saved: exact bytes against fixtures or literals, then the same values
 * after a second script object has read the file. A typical test fills a script through its
 * setters, hands over entries made by NewEntries, calls Write and compares. Other tests feed in
 * values the format cannot hold and expect Write to refuse them, or look at the setters, their
 * defaults and Clear. The quote tests at the end run in both the plain and the camera layout.
 */
#include <gtest/gtest.h>

#include <string>

#include "Script/ZUFScript.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/script/ZUFScriptTestUtil.h"

using scripttest::ReadFile;
using scripttest::WinPath;
using zuftestdoc::NewEntries;
using zuftestdoc::Put;

TEST(ZUFScriptWrite, DocumentMatchesTheHandWrittenFileAndRoundTrips) {
  CZUFScript script;
  zuftestdoc::FillDocument(&script);
  ASSERT_TRUE(script.Write(WinPath("d.zuk")));
  const std::string expected = zuftestdoc::Fixture("japanese-document.zuk");
  ASSERT_FALSE(expected.empty());
  // The bytes are compared before anything is read back, because a writer and a reader that share
  // a mistake would still round-trip.
  EXPECT_EQ(ReadFile("d.zuk"), expected);

  CZUFScript back;
  ASSERT_TRUE(back.Read(WinPath("d.zuk")));
  EXPECT_FALSE(back.IsDSC());
  EXPECT_EQ(back.GetTitle(), "表紙 ソフト");
  EXPECT_EQ(back.GetComment(), "夏の旅行;写真, 100%");
  // The expected paper size 0, margin type 2 and capacity 2048 differ from the 3, 0 and 0 of a
  // cleared script, so the reader must have set them.
  EXPECT_EQ(back.GetPaperSize(), 0);
  EXPECT_EQ(back.GetMarginType(), 2);
  EXPECT_EQ(back.GetHeader().capacity, 2048);
  zuftestdoc::ExpectSameEntries(script, back);
  ASSERT_TRUE(back.Write(WinPath("again.zuk")));
  EXPECT_EQ(ReadFile("again.zuk"), expected);
}

TEST(ZUFScriptWrite, CameraDocumentMatchesTheHandWrittenFileAndRoundTrips) {
  CZUFScript script;
  zuftestdoc::FillCameraDocument(&script);
  EXPECT_STREQ(script.GetDSCHeader().dscTitle, "運動会 2024");
  ASSERT_TRUE(script.Write(WinPath("c.zuk")));
  const std::string expected = zuftestdoc::Fixture("japanese-camera.zuk");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadFile("c.zuk"), expected);

  CZUFScript back;
  ASSERT_TRUE(back.Read(WinPath("c.zuk")));
  EXPECT_TRUE(back.IsDSC());
  // FillCameraDocument leaves paper size, margin type and roll length alone, so the defaults 3, 0
  // and 500 are expected here.
  EXPECT_EQ(back.GetPaperSize(), 3);
  EXPECT_EQ(back.GetMarginType(), 0);
  EXPECT_EQ(back.GetRollPaperLength(), 500);
  EXPECT_EQ(back.GetDirection(), 1);
  EXPECT_EQ(back.GetAuthor(), "作者");
  EXPECT_EQ(back.GetTitle(), "運動会 2024");
  EXPECT_EQ(back.GetComment(), "カメラ用;フレーム");
  EXPECT_STREQ(back.GetDSCHeader().dscTitle, "運動会 2024");
  EXPECT_STREQ(back.GetDSCHeader().dscComment, "カメラ用;フレーム");
  EXPECT_EQ(back.GetDSCHeader().dscRevision, 1.0);
  EXPECT_EQ(back.GetDSCHeader().classification, 0.01);
  zuftestdoc::ExpectSameEntries(script, back);
  ASSERT_TRUE(back.Write(WinPath("again.zuk")));
  EXPECT_EQ(ReadFile("again.zuk"), expected);
}

TEST(ZUFScriptWrite, DefaultCameraDocumentLayout) {
  CZUFScript script;
  script.SetDSC(1);
  script.SetPaperSize(11);  // not written in a camera document, so no key is needed
  ASSERT_TRUE(script.Write(WinPath("c.zuk")));
  // With no entries the file ends at [BASE_PAPER_INFO], without a [PAGE] line. Title and comment
  // stand under the camera header alone, and the author under [HEADER].
  EXPECT_EQ(ReadFile("c.zuk"),
            "[DSC_ZUF_HEADER]\r\n"
            "HdRevision=01.00\r\n"
            "HdTitle=\"\"\r\n"
            "HdComment=\"\"\r\n"
            "HdClassification=00.01\r\n"
            "[HEADER]\r\n"
            "HdRevision=02.10\r\n"
            "HdAuthor=\"\"\r\n"
            "HdDirection=Vertical\r\n"
            "HdThumbnail=\"\"\r\n"
            "[BASE_PAPER_INFO]\r\n");
}

TEST(ZUFScriptWrite, TwoLineTextIsOneLineAndReadsBackByteIdentical) {
  CZUFScript script;
  ZUFScriptEntry* e = NewEntries(1);
  e->type = kEntryChar;
  Put(e->chars.fontFace, "F");
  Put(e->chars.text, zuftestdoc::kTwoLineText);
  e->chars.right = e->chars.bottom = 1;
  script.SetEntryCount(1);
  script.SetEntries(e);
  ASSERT_TRUE(script.Write(WinPath("t.zuk")));
  const std::string bytes = ReadFile("t.zuk");
  // The offset of 8 used below skips this marker, six characters plus CR LF. The rest of the file
  // is compared to its end, so nothing may follow the DrawChar line. In that line a backslash
  // becomes two, % becomes %%, a quote becomes %" and the line break becomes the letters \r\n.
  const std::size_t page = bytes.find("[PAGE]\r\n");
  ASSERT_NE(page, std::string::npos);
  // 0x95 0x5C is one character: its trail byte is not doubled, the backslash after it is.
  EXPECT_EQ(bytes.substr(page + 8),
            "DrawChar(\"F\",\"\x95\x5c\x5c\x5c\x91\xe8 100%%\\r\\n%\"\x88\xf8\x97\x70%\" "
            "\x82\xc5\x82\xb7\",0,0,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)\r\n");

  CZUFScript back;
  ASSERT_TRUE(back.Read(WinPath("t.zuk")));
  ASSERT_EQ(back.GetEntryCount(), 1);
  EXPECT_EQ(std::string(back.GetEntry(0)->chars.text), zuftestdoc::kTwoLineText);
}

TEST(ZUFScriptWrite, PlainTextEscapesRoundTrip) {
  // These texts put escape characters where they could be misread. A backslash before the letter
  // n, if not doubled, would come back as a line feed; a final backslash or % sits right against
  // the closing quote; 表 ends in a backslash byte and is followed by a real one.
  const char* texts[] = {"\\",     "\\\\r",  "\\n\r\n", "%",       "%\"",  "\"\"",
                         "100%%",  "a\\",    "\r",      "末尾\\%", "\"%\"", "表\\n"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    CZUFScript script;
    ZUFScriptEntry* e = NewEntries(1);
    e->type = kEntryChar;
    Put(e->chars.fontFace, "F");
    Put(e->chars.text, text);
    script.SetEntryCount(1);
    script.SetEntries(e);
    ASSERT_TRUE(script.Write(WinPath("e.zuk")));
    CZUFScript back;
    ASSERT_TRUE(back.Read(WinPath("e.zuk")));
    ASSERT_EQ(back.GetEntryCount(), 1);
    EXPECT_EQ(std::string(back.GetEntry(0)->chars.text), text);
  }
}

// Each case spoils one value, through the entry or through the script, and Write must return
// false. The setters' results are left unchecked, since the refusal under test is that of the
// save.
TEST(ZUFScriptWrite, ValuesThatWouldBreakTheFileAreRefused) {
  struct Case {
    const char* why;
    void (*fill)(ZUFScriptEntry*, CZUFScript*);
  } cases[] = {
      {"quote in a title", [](ZUFScriptEntry*, CZUFScript* s) { s->SetTitle("a\";[PAGE]"); }},
      {"quote in a camera title",
       [](ZUFScriptEntry*, CZUFScript* s) {
         s->SetDSC(1);
         s->SetTitle("a\";b");
       }},
      {"line feed in an author",
       [](ZUFScriptEntry*, CZUFScript* s) { s->SetAuthor("a\r\n[PAGE]\r\nDrawLine(0,0,0,0,0,0,0,0)"); }},
      {"ctrl-z in a comment", [](ZUFScriptEntry*, CZUFScript* s) { s->SetComment("a\x1a"); }},
      {"quote in a picture path",
       [](ZUFScriptEntry* e, CZUFScript*) {
         e->type = kEntryPicture;
         // Written as it stands, this text would end the quoted path itself and supply the
         // remaining arguments, so the reader would see a complete draw line.
         Put(e->picture.file, "Z:\\a\",0,0,0,0,0,0,0,0,0,0,0,0,1)");
       }},
      {"line feed in a picture path",
       [](ZUFScriptEntry* e, CZUFScript*) {
         e->type = kEntryPicture;
         Put(e->picture.file, "Z:\\a\nDrawLine(0,0,0,0,0,0,0,0)");
       }},
      {"quote in a font face",
       [](ZUFScriptEntry* e, CZUFScript*) {
         e->type = kEntryChar;
         Put(e->chars.fontFace, "F\",\"x");
       }},
      {"ctrl-z in a plain text",
       [](ZUFScriptEntry* e, CZUFScript*) {
         e->type = kEntryChar;
         Put(e->chars.text, "a\x1a");
       }},
      {"doubled percent in a macro text, read back single",
       [](ZUFScriptEntry* e, CZUFScript*) {
         e->type = kEntryStrings;
         // Macro texts keep their % codes, so the reader turns this doubled sign into one and the
         // text would not come back as it was.
         Put(e->strings.macroText, "100%%");
       }},
      {"escaped quote in a macro text, read back bare",
       [](ZUFScriptEntry* e, CZUFScript*) {
         e->type = kEntryStrings;
         Put(e->strings.macroText, "%Y%\"");
       }},
      {"entry kind without a draw line", [](ZUFScriptEntry* e, CZUFScript*) { e->type = 4; }},
      {"paper without a key",
       [](ZUFScriptEntry* e, CZUFScript* s) {
         // A line entry can be drawn, so the refusal comes from the paper size. The same 11 is
         // accepted in a camera document, where the paper is not written.
         e->type = kEntryLine;
         s->SetPaperSize(11);
       }},
      {"margin kind without a key",
       [](ZUFScriptEntry* e, CZUFScript* s) {
         e->type = kEntryLine;
         s->SetMarginType(7);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CZUFScript script;
    ZUFScriptEntry* e = NewEntries(1);
    c.fill(e, &script);
    script.SetEntryCount(1);
    script.SetEntries(e);
    EXPECT_FALSE(script.Write(WinPath("i.zuk")));
    EXPECT_EQ(script.GetFilePath(), "");  // closed
    const std::string bytes = ReadFile("i.zuk");
    // A refused save may not leave draw lines behind: neither a DrawLine carried in by a text nor
    // a draw line straight after [PAGE].
    EXPECT_EQ(bytes.find("DrawLine"), std::string::npos);
    EXPECT_EQ(bytes.find("[PAGE]\r\nDraw"), std::string::npos);
  }
}

TEST(ZUFScriptWrite, UnwritableTargetFails) {
  CZUFScript script;
  EXPECT_FALSE(script.Write(WinPath("missing/a.zuk")));
  EXPECT_FALSE(script.Write(""));
  CZUFScript missing;  // a count without an array
  missing.SetEntryCount(1);
  EXPECT_FALSE(missing.Write(WinPath("m.zuk")));
}

TEST(ZUFScriptSetters, TitleAndCommentMirrorIntoTheCameraHeader) {
  CZUFScript script;
  ASSERT_TRUE(script.SetTitle("before"));
  EXPECT_STREQ(script.GetDSCHeader().dscTitle, "");  // only in a camera document
  script.SetDSC(1);
  ASSERT_TRUE(script.SetTitle("題名"));
  ASSERT_TRUE(script.SetComment("説明"));
  EXPECT_EQ(script.GetTitle(), "題名");
  EXPECT_STREQ(script.GetDSCHeader().dscTitle, "題名");
  EXPECT_STREQ(script.GetDSCHeader().dscComment, "説明");
  // The limit is 128 bytes. One more is refused and leaves the old title in place; exactly 128 is
  // taken whole.
  EXPECT_FALSE(script.SetTitle(std::string(129, 'x')));
  EXPECT_STREQ(script.GetDSCHeader().dscTitle, "題名");
  EXPECT_TRUE(script.SetTitle(std::string(128, 'x')));
  EXPECT_EQ(script.GetDSCHeader().dscTitle, std::string(128, 'x'));

  // Through the shared base the mirror holds too.
  CLayoutScript& base = script;
  ASSERT_TRUE(base.SetComment("基底"));
  EXPECT_STREQ(script.GetDSCHeader().dscComment, "基底");

  // The file holds the title only under the camera header.
  ASSERT_TRUE(script.Write(WinPath("t.zuk")));
  const std::string bytes = ReadFile("t.zuk");
  // First and last occurrence coincide, so the key does not appear a second time under [HEADER].
  EXPECT_EQ(bytes.find("HdTitle="), bytes.rfind("HdTitle="));
}

namespace {

// A script with every shared field and two entries set.
void FillScript(CZUFScript& script) {
  script.SetDSC(1);
  ASSERT_TRUE(script.SetTitle("t"));
  script.SetPaperSize(6);
  script.SetMarginType(3);
  EXPECT_TRUE(script.SetRollPaperLength(15840));
  // 499 is one below the default of 500; the refused call must leave the 15840 set before.
  EXPECT_FALSE(script.SetRollPaperLength(499));
  EXPECT_EQ(script.GetRollPaperLength(), 15840);
  script.SetCapacity(9);
  ASSERT_TRUE(script.SetThumbnail("Z:\\t.ctf"));
  ZUFScriptEntry* e = NewEntries(2);
  script.SetEntryCount(2);
  script.SetEntries(e);
  // The same address comes back, so the script serves the caller's array and not a copy. Valid
  // indexes are 0 and 1 here; an index equal to the count gives null.
  EXPECT_EQ(script.GetEntry(1), &e[1]);
  EXPECT_EQ(script.GetEntry(2), nullptr);
}

}  // namespace

TEST(ZUFScriptSetters, SharedAccessorsTakeTheirValues) {
  CZUFScript script;
  EXPECT_EQ(script.GetPaperSize(), 3);
  EXPECT_EQ(script.GetEntry(0), nullptr);
  ASSERT_NO_FATAL_FAILURE(FillScript(script));
}

TEST(ZUFScriptSetters, ClearPutsEveryFieldBack) {
  CZUFScript script;
  ASSERT_NO_FATAL_FAILURE(FillScript(script));
  // FillScript has moved these fields off their defaults, so a value left behind would show: a
  // roll length of 15840 against 500, for instance.
  script.Clear();
  EXPECT_FALSE(script.IsDSC());
  EXPECT_EQ(script.GetEntryCount(), 0);
  EXPECT_EQ(script.GetEntry(0), nullptr);
  EXPECT_EQ(script.GetTitle(), "");
  EXPECT_STREQ(script.GetDSCHeader().dscTitle, "");
  EXPECT_EQ(script.GetPaperSize(), 3);
  EXPECT_EQ(script.GetMarginType(), 0);
  EXPECT_EQ(script.GetRollPaperLength(), 500);
  EXPECT_EQ(script.GetThumbnail(), "");
  EXPECT_EQ(script.GetHeader().capacity, 0);
}

// Texts and paths that hold a quote in its escaped form save and read back as they stand, in
// both document layouts.
TEST(ZUFScriptWrite, EscapedQuotesThatOpenAlsoSave) {
  for (const BOOL camera : {FALSE, TRUE}) {
    SCOPED_TRACE(camera);
    // The % marks the quote as part of the text, so the ';' after it stays inside the quoted
    // value. Without the %, the same title is refused.
    const std::string text = "a%\";b";
    CZUFScript script;
    script.SetDSC(camera);
    ASSERT_TRUE(script.SetTitle(text));
    ASSERT_TRUE(script.SetAuthor(text));
    ZUFScriptEntry* e = NewEntries(1);
    e->type = kEntryPicture;
    Put(e->picture.file, ("Z:\\" + text + "\\Image000.jpg").c_str());
    e->picture.right = e->picture.bottom = 10;
    e->picture.visible = 1;
    script.SetEntryCount(1);
    script.SetEntries(e);
    ASSERT_TRUE(script.Write(WinPath("q.zuk")));
    CZUFScript back;
    ASSERT_TRUE(back.Read(WinPath("q.zuk")));
    EXPECT_EQ(back.GetTitle(), text);
    EXPECT_EQ(back.GetAuthor(), text);
    ASSERT_EQ(back.GetEntryCount(), 1);
    EXPECT_EQ(std::string(back.GetEntry(0)->picture.file), "Z:\\" + text + "\\Image000.jpg");
  }
}

// A header text is the rest of its line: a bare quote inside saves and reads back as it stands,
// unless it would leave a ';' after it outside the quotes, where the reader starts a comment.
TEST(ZUFScriptWrite, HeaderTextsWithBareQuotesSaveWhereTheyReadBackWhole) {
  // The value is written between quotes, and each further quote switches between inside and
  // outside. For a";b the text's own quote closes the value and leaves the ';' outside, so it is
  // refused. For "";x the two quotes close and reopen the value, the ';' is inside, and it saves.
  const struct {
    const char* text;
    bool saves;
  } cases[] = {
      {"ゴt5ctypeIcEomment=\"枠", true},
      {"\"a\" b", true},
      {"100%\"", true},
      {"a\";b", false},
      {"a\";b\"c", false},
      {"\"\";x", true},
  };
  for (const BOOL camera : {FALSE, TRUE}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (camera ? " camera" : ""));
      CZUFScript script;
      script.SetDSC(camera);
      ASSERT_TRUE(script.SetTitle(c.text));
      ZUFScriptEntry* e = NewEntries(1);
      e->type = kEntryPicture;
      Put(e->picture.file, "Z:\\p\\Image000.jpg");
      e->picture.right = e->picture.bottom = 10;
      e->picture.visible = 1;
      script.SetEntryCount(1);
      script.SetEntries(e);
      ASSERT_EQ(script.Write(WinPath("bare.zuk")) != FALSE, c.saves);
      if (!c.saves) continue;
      CZUFScript back;
      ASSERT_TRUE(back.Read(WinPath("bare.zuk")));
      EXPECT_EQ(back.GetTitle(), c.text);
    }
  }
}
