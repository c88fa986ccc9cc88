/*
 * Checks which script texts CUDLScript accepts and what header values and draw entries it makes of
 * them. Header and WithPage put together the lines, MakeScript stores them as a CP932 file and
 * hands back the path, and Read or ReadHeader then runs on that path before the getters are looked
 * at. Texts that must hold broken bytes skip MakeScript and are written raw. The cases mostly
 * reuse one file name in the test's folder, so a script has to be read before the next one is
 * made. Failed reads are also checked for leftovers: an open file or entries from a part-way read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Script/UDLScript.h"
#include "platform/Codepage.h"
#include "tests/script/ScriptTestUtil.h"

using scripttest::WinPath;

namespace {

// UTF-8 lines -> a CP932 file with CR LF line ends; returns its Windows-form path.
std::string MakeScript(const std::vector<std::string>& lines, const std::string& name = "r.usd") {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::string bytes;
  // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
  // function that returns a string. A failed conversion is reported and the test goes on.
  EXPECT_TRUE(cp932::FromUtf8(text, &bytes));
  return scripttest::WriteFile(name, bytes);
}

// The required keys only, with the given paper, margins and optional roll length line.
std::vector<std::string> Header(const std::string& paper, const std::string& margins,
                                 const std::string& rollLine = "") {
  // The optional keys are left out on purpose: MinimalHeaderGivesTheDefaults depends on their
  // absence. The reader takes keys in a fixed order, so a key added here must go in its proper
  // place.
  std::vector<std::string> lines = {"[HEADER]", "HdRevision=02.10", "HdDirection=Vertical",
                                    "HdPhysicalPaperSize=" + paper, "HdMargines=" + margins};
  // An empty rollLine adds no line at all, which is how the roll paper test gets a header without
  // the key. A given line goes right after the margins, where the reader accepts it.
  if (!rollLine.empty()) lines.push_back(rollLine);
  return lines;
}

// The header lines are taken by value, so the caller's own list stays without a page. An empty
// draw list gives a bare [PAGE], which reads as a valid script with no entries.
std::vector<std::string> WithPage(std::vector<std::string> lines, const std::vector<std::string>& draw) {
  lines.push_back("[PAGE]");
  lines.insert(lines.end(), draw.begin(), draw.end());
  return lines;
}

// Puts one draw line under a header that is known to read, so that a failure can be laid to the
// draw line alone.
bool ReadsLine(const std::string& drawLine, CUDLScript* script) {
  return script->Read(MakeScript(WithPage(Header("A4", "42,42,42,42"), {drawLine})));
}

}  // namespace

TEST(UDLScriptRead, MinimalHeaderGivesTheDefaults) {
  CUDLScript script;
  ASSERT_TRUE(script.Read(MakeScript(WithPage(Header("A4", "42,42,42,42"), {}))));
  const LayoutScriptHeader& h = script.GetHeader();
  // The comparison is exact, so the text 02.10 must give the very same number as the literal 2.1,
  // leading zero and all.
  EXPECT_EQ(h.revision, 2.1);
  EXPECT_STREQ(h.author, "");
  EXPECT_STREQ(h.title, "");
  EXPECT_STREQ(h.application, "");
  // A missing flag key counts as Possible, which is 1; the next test shows Impossible giving 0.
  EXPECT_EQ(h.copyFlag, 1);
  EXPECT_EQ(h.changeFlag, 1);
  EXPECT_EQ(h.capacity, 0);
  // A4 has the number 3, its position in the key table of EveryPaperKeyAndItsAllowedMargins.
  EXPECT_EQ(h.paperIndex, 3);
  EXPECT_EQ(h.marginIndex, 0);
  // A paper that is not a roll keeps this default length, which is also the shortest length a roll
  // may have.
  EXPECT_EQ(h.rollLength, 500);
  EXPECT_EQ(script.GetEntryCount(), 0);
  EXPECT_EQ(script.GetFilePath(), "");  // closed
}

TEST(UDLScriptRead, AllHeaderKeys) {
  CUDLScript script;
  // The keys stand in the order the reader expects. Around them are things it has to tolerate: a
  // comment before the section, blanks about the equals sign, a comment after a value, and an
  // unknown key between the last header key and [PAGE].
  ASSERT_TRUE(script.Read(MakeScript(
      {"; made by hand", "[HEADER]", "HdRevision = 1.5", "HdAuthor=\"作者\"", "HdCopyright=\"(c)\"",
       "HdCopyFlag=Impossible", "HdChangeFlag=Possible", "HdKeyWord=\"kw\"", "HdTitle=\"a;b\"  ; rem",
       "HdComment=\"\"", "HdDirection=Horizontal", "HdSound=\"Z:\\s.wav\"", "HdCapacity=-7",
       "HdThumbnail=\"Z:\\t.usf\"", "HdPhysicalPaperSize=HAGAKI", "HdMargines=42,198,42,42",
       "HdApplication=\"app\"", "Ignored=1", "[PAGE]"})));
  const LayoutScriptHeader& h = script.GetHeader();
  EXPECT_EQ(h.revision, 1.5);
  EXPECT_STREQ(h.author, "作者");
  EXPECT_STREQ(h.copyright, "(c)");
  EXPECT_EQ(h.copyFlag, 0);
  EXPECT_EQ(h.changeFlag, 1);
  EXPECT_STREQ(h.keyWord, "kw");
  // The semicolon inside the quotes belongs to the title, while the one after them starts a
  // comment that is cut.
  EXPECT_EQ(script.GetTitle(), "a;b");
  EXPECT_EQ(script.GetDirection(), 1);
  EXPECT_STREQ(h.sound, "Z:\\s.wav");
  // Capacity may be negative; the failure cases below refuse only a fraction and a number too
  // large for 32 bits.
  EXPECT_EQ(h.capacity, -7);
  EXPECT_EQ(script.GetThumbnail(), "Z:\\t.usf");
  EXPECT_EQ(script.GetPaperSize(), 0);
  EXPECT_EQ(script.GetMarginType(), 1);
  EXPECT_STREQ(h.application, "app");
}

TEST(UDLScriptRead, HeaderFailures) {
  // Texts and keywords are matched strictly: possible, vertical and a4 fail for their letter case
  // alone, and a single blank in the margins is enough to refuse them. The title of 129 characters
  // is one more than the 128 that SetTitle takes.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"no HEADER section", {"[HEAD]", "HdRevision=02.10"}},
      {"missing revision", {"[HEADER]", "HdDirection=Vertical", "HdPhysicalPaperSize=A4", "HdMargines=42,42,42,42"}},
      {"empty revision", {"[HEADER]", "HdRevision=", "HdDirection=Vertical"}},
      {"comma revision", {"[HEADER]", "HdRevision=2,10", "HdDirection=Vertical"}},
      {"unquoted title", {"[HEADER]", "HdRevision=2.1", "HdTitle=abc", "HdDirection=Vertical"}},
      {"half-quoted title", {"[HEADER]", "HdRevision=2.1", "HdTitle=\"abc", "HdDirection=Vertical"}},
      {"bad flag", {"[HEADER]", "HdRevision=2.1", "HdCopyFlag=possible", "HdDirection=Vertical"}},
      {"missing direction", {"[HEADER]", "HdRevision=2.1", "HdPhysicalPaperSize=A4", "HdMargines=42,42,42,42"}},
      {"bad direction", {"[HEADER]", "HdRevision=2.1", "HdDirection=vertical"}},
      {"keys out of order", {"[HEADER]", "HdRevision=2.1", "HdTitle=\"t\"", "HdAuthor=\"a\"", "HdDirection=Vertical"}},
      {"bad capacity", {"[HEADER]", "HdRevision=2.1", "HdDirection=Vertical", "HdCapacity=1.5"}},
      {"huge capacity", {"[HEADER]", "HdRevision=2.1", "HdDirection=Vertical", "HdCapacity=99999999999"}},
      {"unknown paper", {"[HEADER]", "HdRevision=2.1", "HdDirection=Vertical", "HdPhysicalPaperSize=a4", "HdMargines=42,42,42,42"}},
      {"missing margins", {"[HEADER]", "HdRevision=2.1", "HdDirection=Vertical", "HdPhysicalPaperSize=A4"}},
      {"margins with blanks", {"[HEADER]", "HdRevision=2.1", "HdDirection=Vertical", "HdPhysicalPaperSize=A4", "HdMargines=42, 42,42,42"}},
      {"title too long", {"[HEADER]", "HdRevision=2.1", "HdTitle=\"" + std::string(129, 'x') + "\"", "HdDirection=Vertical"}},
      {"thumbnail leaving the folder", {"[HEADER]", "HdRevision=2.1", "HdDirection=Vertical", "HdThumbnail=\".\\..\\x.usf\"", "HdPhysicalPaperSize=A4", "HdMargines=42,42,42,42"}},
      {"empty file", {}},
  };
  // Both entry points must refuse the header. MakeScript writes the same file again for the second
  // call, and a failed read has to close it, which the empty path shows.
  for (const Case& c : cases) {
    CUDLScript script;
    EXPECT_FALSE(script.ReadHeader(MakeScript(c.lines))) << c.what;
    EXPECT_FALSE(script.Read(MakeScript(c.lines))) << c.what;
    EXPECT_EQ(script.GetFilePath(), "") << c.what;
  }
}

TEST(UDLScriptRead, PaperAndMarginCombinations) {
  // Whether margins are valid depends on the paper. For example -42,-72,-50,-50 reads as kind 5
  // under A3 and A3N, yet the same text is refused under A4, which takes -42,-72,-36,-36 as kind 2
  // instead.
  struct Case {
    const char* paper;
    const char* margins;
    bool ok;
    int kind;
  } cases[] = {
      {"A3", "-42,-72,-50,-50", true, 5},   {"A3N", "-42,-72,-50,-50", true, 5},
      {"A3", "-42,-72,-36,-36", false, 0},  {"A4", "0,0,-36,-36", false, 0},
      {"A4", "-42,-72,-36,-36", true, 2},   {"A4", "-42,-72,-50,-50", false, 0},
      {"WALLET", "-36,-50,-26,-26", true, 6}, {"BUSINESSCARD1", "-42,-72,-36,-36", false, 0},
      {"BUSINESSCARD1", "42,198,42,42", true, 1}, {"Letter", "-36,-50,-26,-26", false, 0},
      {"10x12", "42,42,42,42", true, 0},
  };
  for (const Case& c : cases) {
    CUDLScript script;
    EXPECT_EQ(script.Read(MakeScript(WithPage(Header(c.paper, c.margins), {}))) != 0, c.ok)
        << c.paper << " " << c.margins;
    // The kind of a refused case is only a filler 0, so it is compared just for the accepted ones.
    if (c.ok) {
      EXPECT_EQ(script.GetMarginType(), c.kind);
    }
  }
}

TEST(UDLScriptRead, EveryPaperKeyAndItsAllowedMargins) {
  // The position in this table is the paper number the reader must return, so entries may not be
  // moved. Number 11 has no key and holds a null pointer to keep the later ones in place.
  const char* keys[] = {"HAGAKI", "A6", "4x6", "A4", "A3", "A3N", "R89", "R100", "RA4",
                        "RA3N", "R5IN", nullptr, "Panoramic", "Letter", "5x8", "5x7", "100x150",
                        "3.5x5", "4x6NP", "8x10", "11x14", "11x17", "BUSINESSCARD1", "WALLET", "10x12"};
  // Here too the position is the expected result: the margin type returned by GetMarginType.
  const char* margins[] = {"42,42,42,42", "42,198,42,42", "-42,-72,-36,-36", "0,0,-36,-36",
                           "-36,-36,-36,-36", "-42,-72,-50,-50", "-36,-50,-26,-26"};
  for (int paper = 0; paper < 25; ++paper) {
    if (!keys[paper]) continue;
    // Numbers 6 to 10 are the roll papers R89, R100, RA4, RA3N and R5IN. They need a length line
    // to read at all, so one is supplied below; otherwise all seven margin kinds would fail for
    // the wrong reason.
    const bool roll = paper >= 6 && paper <= 10;
    int allowed = 0;
    for (int kind = 0; kind < 7; ++kind) {
      CUDLScript script;
      const bool ok = script.Read(MakeScript(WithPage(
          Header(keys[paper], margins[kind], roll ? "HdRollPaperLength=600" : ""), {})));
      if (ok) {
        ++allowed;
        // An accepted pair must come back as the same two positions, which catches two keys or
        // margin texts that have been swapped.
        EXPECT_EQ(script.GetPaperSize(), paper);
        EXPECT_EQ(script.GetMarginType(), kind);
      }
    }
    // Roll papers: kinds 3 and 4. A3/A3N: 0, 1, 5. Card and wallet: 0, 1, 6. Others: 0, 1, 2.
    EXPECT_EQ(allowed, roll ? 2 : 3) << keys[paper];
  }
}

TEST(UDLScriptRead, RollPaperLength) {
  // Both ends of the range 500 to 15840 are accepted and the values just outside are refused. The
  // length 70000 has a further purpose: cut to 16 bits it would be 4464, which lies in the range,
  // so the check must come before any narrowing.
  struct Case {
    const char* paper;
    const char* margins;
    const char* rollLine;
    bool ok;
    int length;
  } cases[] = {
      {"R89", "0,0,-36,-36", "", false, 0},
      {"R89", "0,0,-36,-36", "HdRollPaperLength=499", false, 0},
      {"R89", "0,0,-36,-36", "HdRollPaperLength=500", true, 500},
      {"R5IN", "-36,-36,-36,-36", "HdRollPaperLength=15840", true, 15840},
      {"R5IN", "-36,-36,-36,-36", "HdRollPaperLength=15841", false, 0},
      {"R100", "0,0,-36,-36", "HdRollPaperLength=", false, 0},
      {"R100", "0,0,-36,-36", "HdRollPaperLength=70000", false, 0},
      {"A4", "42,42,42,42", "HdRollPaperLength=2000", true, 500},   // ignored
      {"A4", "42,42,42,42", "HdRollPaperLength=junk", true, 500},   // consumed, ignored
  };
  for (const Case& c : cases) {
    CUDLScript script;
    const bool ok = script.Read(MakeScript(WithPage(Header(c.paper, c.margins, c.rollLine), {})));
    EXPECT_EQ(ok, c.ok) << c.paper << " " << c.rollLine;
    // The getter is asked only after a good read. For A4 it must still give 500 although the file
    // says 2000.
    if (ok) {
      EXPECT_EQ(script.GetRollPaperLength(), c.length);
    }
  }
}

TEST(UDLScriptRead, RelativePathsAreJoinedToTheScriptFolder) {
  std::vector<std::string> lines = {"[HEADER]", "HdRevision=2.1", "HdDirection=Vertical",
                                    "HdThumbnail=\".\\NAME\\THUMB.USF\"", "HdPhysicalPaperSize=A4",
                                    "HdMargines=42,42,42,42", "[PAGE]",
                                    "DrawPicture(\".\\NAME\\Image000.eff\",0,0,0,10,N,0,0,4)",
                                    "DrawStrings(\".\\p.jpg\",0,\"m\",0,0,1,1,0,\"f\",0,0,0,0)"};
  CUDLScript script;
  const std::string path = MakeScript(lines, "rel.usd");
  ASSERT_TRUE(script.Read(path));
  // Cutting at the last backslash leaves the folder without a trailing one, so the expected paths
  // below start their own part with a backslash in place of the leading dot and backslash.
  const std::string folder = path.substr(0, path.rfind('\\'));
  EXPECT_EQ(script.GetThumbnail(), folder + "\\NAME\\THUMB.USF");
  // ASSERT stops the test here if entries are lacking, since GetEntry gives a null pointer past
  // the count and the lines below follow it.
  ASSERT_EQ(script.GetEntryCount(), 2);
  EXPECT_EQ(std::string(script.GetEntry(0)->picture.file), folder + "\\NAME\\Image000.eff");
  // The letter N in place of the bottom edge is stored as -1.
  EXPECT_EQ(script.GetEntry(0)->picture.bottom, -1);
  EXPECT_STREQ(script.GetEntry(1)->strings.file, ".\\p.jpg");  // used as read
}

TEST(UDLScriptRead, DrawLines) {
  CUDLScript script;
  ASSERT_TRUE(script.Read(MakeScript(WithPage(
      Header("A4", "42,42,42,42"),
      {"DrawPicture(\"Z:\\a,b).eff\",2,-5,-6,10,20,3,1,7)", "  DrawLine( 1 , 2 ,3,2,5,256,-1,511) ; c",
       "DrawStrings(\"\",3,\"%Y(年)\",0,0,5,5,2,\"IPAGothic\",1,1,2,3)", "[NEXT]", "junk line"}))));
  // The file has five lines after [PAGE] but only three entries result: the next section line ends
  // the page, so the junk after it is not parsed and cannot fail the read.
  ASSERT_EQ(script.GetEntryCount(), 3);
  const UDLPictureRecord& p = script.GetEntry(0)->picture;
  EXPECT_EQ(script.GetEntry(0)->type, kEntryPicture);
  // The comma and the closing bracket inside the quotes are part of the path and do not split the
  // arguments.
  EXPECT_STREQ(p.file, "Z:\\a,b).eff");
  EXPECT_EQ(p.frameNumber, 2);
  EXPECT_EQ(p.left, -5);
  EXPECT_EQ(p.top, -6);
  EXPECT_EQ(p.right, 10);
  EXPECT_EQ(p.bottom, 20);
  EXPECT_EQ(p.rotation, 3);
  EXPECT_EQ(p.placement, 1);
  EXPECT_EQ(p.pictureCode, 7);
  const UDLLineRecord& l = script.GetEntry(1)->line;
  EXPECT_EQ(script.GetEntry(1)->type, kEntryLine);
  EXPECT_EQ(l.width, 5);
  // Colours outside 0 to 255 are not refused but cut to their low byte: 256 gives 0, -1 gives 255
  // and 511 gives 255.
  EXPECT_EQ(l.red, 0);
  EXPECT_EQ(l.green, 255);
  EXPECT_EQ(l.blue, 255);
  const UDLStringsRecord& s = script.GetEntry(2)->strings;
  EXPECT_EQ(script.GetEntry(2)->type, kEntryStrings);
  EXPECT_EQ(s.frameNumber, 3);
  EXPECT_STREQ(s.macroText, "%Y(年)");
  EXPECT_EQ(s.direction, 2);
  EXPECT_STREQ(s.fontName, "IPAGothic");
  EXPECT_EQ(s.fontSize, 1);
  EXPECT_EQ(s.red, 1);
  EXPECT_EQ(s.blue, 3);
}

TEST(UDLScriptRead, BadDrawLinesFailTheRead) {
  // These are variations of the accepted forms: nine arguments for DrawPicture, eight for DrawLine
  // and thirteen for DrawStrings. The case with the long run of digits has a macro text of 70
  // characters, which is too long.
  const char* lines[] = {
      "DrawPicture(\"a\",0,0,0,10,N,0,0,4,5)",   // a tenth argument
      "DrawPicture(\"a\",0,0,0,10,N,0,0,4)x",    // text after ")"
      "DrawPicture(\"a\",0,0,0,10,N,0,0,4",      // no ")"
      "DrawPicture(\"a\",0,0,0,10,N,0,0,4,",     // a comma for the last delimiter
      "DrawPicture(\"a\",0,0,0,10,N,0,0)4)",     // a ")" in the middle
      "DrawPicture(\"a\",0,10,0,9,N,0,0,4)",     // right below left
      "DrawPicture(\"a\",0,0,10,9,9,0,0,4)",     // bottom below top
      "DrawPicture(\"a\",0,0,0,10,N,5,0,4)",     // rotation 5
      "DrawPicture(\"a\",0,0,0,10,N,0,3,4)",     // placement 3
      "DrawPicture(\"a\",0,0,0,10,N,0,0,9)",     // picture code 9
      "DrawPicture(a,0,0,0,10,N,0,0,4)",         // unquoted file
      "DrawPicture(\"a\",0,0,0,10,,0,0,4)",      // empty argument
      "DrawPicture(\"a\",0,0,0,10,n,0,0,4)",     // lower-case n
      "DrawPicture (\"a\",0,0,0,10,N,0,0,4)",    // blank before "("
      "DrawPicture(\"a%\",0,0,0,10,N,0,0,4)",    // the closing quote is escaped
      "DrawLine(1,2,3,4,5,6,7)",                 // seven values
      "DrawLine(1,2,0,4,5,6,7,8)",
      "DrawLine(1,2,3,4,5,6,7,99999999999)",     // beyond 32 bits
      "DrawLine(1,2,3,4,5,6,7,+8)",
      "DrawStrings(\"\",0,m,0,0,1,1,0,\"f\",0,0,0,0)",     // unquoted macro text
      "DrawStrings(\"\",0,\"m\",0,0,1,1,4,\"f\",0,0,0,0)", // direction 4
      "DrawStrings(\"\",0,\"m\",0,0,1,1,0,\"f\",2,0,0,0)", // font size 2
      "DrawStrings(\"\",0,\"m\",0,0,1,1,0,f,0,0,0,0)",     // unquoted font
      "DrawStrings(\"\",0,\"" "0123456789012345678901234567890123456789012345678901234567890123456789" "\",0,0,1,1,0,\"f\",0,0,0,0)",
      "DrawChar(1)",
      "DrawLine",
  };
  for (const char* line : lines) {
    CUDLScript script;
    EXPECT_FALSE(ReadsLine(line, &script)) << line;
    // One bad line fails the whole page, and both the count and the entry access must then show an
    // empty list.
    EXPECT_EQ(script.GetEntryCount(), 0) << line;
    EXPECT_EQ(script.GetEntry(0), nullptr) << line;
  }
}

TEST(UDLScriptRead, PageIsRequiredAndReadHeaderSkipsIt) {
  CUDLScript script;
  const std::string noPage = MakeScript(Header("A4", "42,42,42,42"), "nopage.usd");
  EXPECT_FALSE(script.Read(noPage));
  // ReadHeader is content once the header is complete, so neither a missing page nor a broken one
  // matters to it.
  EXPECT_TRUE(script.ReadHeader(noPage));
  const std::string badPage = MakeScript(WithPage(Header("A4", "42,42,42,42"), {"bad"}), "bad.usd");
  EXPECT_FALSE(script.Read(badPage));
  EXPECT_TRUE(script.ReadHeader(badPage));
  // The header-only read leaves no entries behind, even where the file has a page.
  EXPECT_EQ(script.GetEntryCount(), 0);
}

TEST(UDLScriptRead, ANewReadReplacesTheOldEntries) {
  CUDLScript script;
  ASSERT_TRUE(ReadsLine("DrawLine(1,2,3,4,5,6,7,8)", &script));
  ASSERT_EQ(script.GetEntryCount(), 1);
  // The title is set by hand so that the failing read below has something besides the entry to
  // wipe.
  ASSERT_TRUE(script.SetTitle("old"));
  // Seven values are one too few. The old content is gone all the same: a caller cannot fall back
  // on the earlier script after a failed read.
  EXPECT_FALSE(ReadsLine("DrawLine(1,2,3,4,5,6,7)", &script));
  EXPECT_EQ(script.GetEntryCount(), 0);
  EXPECT_EQ(script.GetTitle(), "");
}

TEST(UDLScriptRead, DamagedFilesFailWithoutHarm) {
  const std::string header = "[HEADER]\r\nHdRevision=2.1\r\nHdDirection=Vertical\r\n"
                             "HdPhysicalPaperSize=A4\r\nHdMargines=42,42,42,42\r\n[PAGE]\r\n";
  std::string manyLines = header;
  // The loop runs to kMaxEntries inclusive, which gives one line more than allowed. The limit text
  // further down uses a plain less-than and gets exactly the allowed number.
  for (int i = 0; i <= CUDLScript::kMaxEntries; ++i) manyLines += "DrawLine(0,0,0,0,1,0,0,0)\n";
  // The bytes go to disk as they stand, because MakeScript would not let invalid CP932 through its
  // conversion. The other cases are overlong or endless arguments, a Ctrl-Z that ends the text
  // before its header, and a NUL inside a value.
  const std::string cases[] = {
      header + "DrawLine(1,2,3,4,5,6,7,\x81)\r\n",           // a lone lead byte: not CP932
      "[HEADER]\r\nHdRevision=2.1\r\nHdTitle=\"\x82\"\r\n",    // truncated double-byte character
      header + "DrawPicture(\"" + std::string(800, 'x') + "\",0,0,0,1,1,0,0,0)\r\n",  // path too long
      header + "DrawLine(" + std::string(100000, '9') + ",0,0,0,1,0,0,0)\r\n",
      header + std::string(50000, '(') + "\r\n",
      header + "DrawPicture(" + std::string(50000, '"') + ")\r\n",
      std::string("\x1a[HEADER]\r\n"),
      std::string("[HEADER]\r\nHdRevision=1") + std::string(1, '\0') + "\r\n",  // NUL byte
      manyLines,
  };
  // Failures are reported by index, since the texts are too long or too broken to print.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    CUDLScript script;
    EXPECT_FALSE(script.Read(scripttest::WriteFile("damaged.usd", cases[i]))) << i;
    EXPECT_EQ(script.GetEntryCount(), 0) << i;
  }
  // Just below the limit still reads.
  std::string limit = header;
  // These lines end in a bare line feed, which the reader takes as well as CR LF.
  for (int i = 0; i < CUDLScript::kMaxEntries; ++i) limit += "DrawLine(0,0,0,0,1,0,0,0)\n";
  CUDLScript script;
  ASSERT_TRUE(script.Read(scripttest::WriteFile("limit.usd", limit)));
  EXPECT_EQ(script.GetEntryCount(), CUDLScript::kMaxEntries);
}
