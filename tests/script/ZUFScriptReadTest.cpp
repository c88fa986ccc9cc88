/*
 * Checks how CZUFScript reads ordinary and camera documents, from section order and argument
 * counts to escapes, defaults and length limits. Ordinary and Camera put a valid header before the
 * given draw lines, MakeDocument encodes the result as CP932 and writes it, and Read or ReadHeader
 * turns it into header values and entries. A failed read must leave no entries and no open file,
 * though what remains of the header depends on the kind of document. The last test cuts two
 * fixtures at every byte to show that a truncated file cannot yield an altered entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Script/ZUFScript.h"
#include "platform/Codepage.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/script/ZUFScriptTestUtil.h"

using scripttest::WinPath;

namespace {

// UTF-8 lines -> a CP932 file with CR LF line ends; returns its Windows-form path.
std::string MakeDocument(const std::vector<std::string>& lines, const std::string& name = "r.zuk") {
  // Each line gets a CR LF, the last one too. Calls that use the default name overwrite the same
  // file, so a document has to be read before the next one is made.
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::string bytes;
  EXPECT_TRUE(cp932::FromUtf8(text, &bytes));
  return scripttest::WriteFile(name, bytes);
}

// The header carries every setting an ordinary document needs before [PAGE], so a failing read in
// these tests points to the draw lines. With no draw lines the document is still valid and has
// zero entries.
std::vector<std::string> Ordinary(const std::vector<std::string>& draw) {
  std::vector<std::string> lines = {"[HEADER]", "HdRevision=02.10", "HdTitle=\"題\"",
                                    "HdDirection=Vertical", "HdPhysicalPaperSize=A4",
                                    "HdMargines=42,42,42,42", "[PAGE]"};
  lines.insert(lines.end(), draw.begin(), draw.end());
  return lines;
}

// Paper size, margins and classification are left out on purpose, which lets a test see the
// defaults. Drawing starts after [BASE_PAPER_INFO] instead of [PAGE].
std::vector<std::string> Camera(const std::vector<std::string>& draw) {
  std::vector<std::string> lines = {"[DSC_ZUF_HEADER]", "HdRevision=01.00",  "HdTitle=\"カメラ\"",
                                    "HdComment=\"注\"", "[HEADER]", "HdRevision=02.10",
                                    "HdDirection=Horizontal", "[BASE_PAPER_INFO]"};
  lines.insert(lines.end(), draw.begin(), draw.end());
  return lines;
}

// Every zero brings its own leading comma, so the result follows a first argument directly: one
// picture path plus Args(12) makes 13 arguments.
std::string Args(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += ",0";
  return s;
}

// Holds 23 arguments and no closing parenthesis, so a test can close it or append optional ones
// first. The run from 1 to 9 gives neighbouring values different numbers, so a shifted argument
// would show.
const char kChar23[] = "DrawChar(\"F\",\"t\",0,0,1,1,0,3,1,2,3,4,5,6,7,8,9,1,0,0,-12,0,0";

}  // namespace

TEST(ZUFScriptRead, DrawLineArgumentCounts) {
  // Each kind has a fixed number of required arguments and then optional ones: 13 + 1 for pictures
  // and strings, 8 + 1 for lines, 23 + 2 for characters. One fewer or one more fails the whole
  // read, and so does a trailing comma, because it leaves an empty argument.
  struct Case {
    const char* why;
    std::string line;
    bool reads;
  } cases[] = {
      {"picture, 13 arguments", "DrawPicture(\"Z:\\p.jpg\"" + Args(12) + ")", true},
      {"picture, 14 arguments", "DrawPicture(\"Z:\\p.jpg\"" + Args(12) + ",0)", true},
      {"picture, 15 arguments", "DrawPicture(\"Z:\\p.jpg\"" + Args(12) + ",0,1)", false},
      {"picture, 12 arguments", "DrawPicture(\"Z:\\p.jpg\"" + Args(11) + ")", false},
      {"picture, comma before the parenthesis", "DrawPicture(\"Z:\\p.jpg\"" + Args(12) + ",)", false},
      {"picture, text after the parenthesis", "DrawPicture(\"Z:\\p.jpg\"" + Args(12) + ")x", false},
      {"line, 8 arguments", "DrawLine(0" + Args(7) + ")", true},
      {"line, 9 arguments", "DrawLine(0" + Args(8) + ")", true},
      {"line, 10 arguments", "DrawLine(0" + Args(9) + ")", false},
      {"strings, 13 arguments",
       "DrawStrings(\"\",0,\"m\",0,0,0,0,0,\"f\",0,0,0,0)", true},
      {"strings, 14 arguments",
       "DrawStrings(\"\",0,\"m\",0,0,0,0,0,\"f\",0,0,0,0,1)", true},
      {"strings, 15 arguments",
       "DrawStrings(\"\",0,\"m\",0,0,0,0,0,\"f\",0,0,0,0,1,1)", false},
      {"char, 23 arguments", std::string(kChar23) + ")", true},
      {"char, 24 arguments", std::string(kChar23) + ",128)", true},
      {"char, 25 arguments", std::string(kChar23) + ",128,0)", true},
      {"char, 26 arguments", std::string(kChar23) + ",128,0,0)", false},
      {"char, 22 arguments", "DrawChar(\"F\",\"t\",0,0,1,1,0,3,1,2,3,4,5,6,7,8,9,1,0,0,-12,0)", false},
      {"char, text not quoted", "DrawChar(\"F\",t,0,0,1,1,0,3,1,2,3,4,5,6,7,8,9,1,0,0,-12,0,0)", false},
      {"char, right below left", "DrawChar(\"F\",\"t\",5,0,1,1,0,3,1,2,3,4,5,6,7,8,9,1,0,0,-12,0,0)", false},
      {"char, style 4", "DrawChar(\"F\",\"t\",0,0,1,1,0,3,1,2,3,4,5,6,7,8,9,1,0,0,-12,4,0)", false},
      {"char, vertical 2", "DrawChar(\"F\",\"t\",0,0,1,1,0,3,1,2,3,4,5,6,7,8,9,1,0,0,-12,0,2)", false},
      {"char, direction 4", "DrawChar(\"F\",\"t\",0,0,1,1,4,3,1,2,3,4,5,6,7,8,9,1,0,0,-12,0,0)", false},
      {"unknown name", "DrawBox(0,0,1,1)", false},
      {"blank before the parenthesis", "DrawLine (0" + Args(7) + ")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CZUFScript script;
    // Read returns a BOOL, so the flag is turned into TRUE or FALSE before the comparison.
    EXPECT_EQ(script.Read(MakeDocument(Ordinary({c.line}))), c.reads ? TRUE : FALSE);
    if (c.reads) EXPECT_EQ(script.GetEntryCount(), 1);
    else EXPECT_EQ(script.GetEntryCount(), 0);
    EXPECT_EQ(script.GetFilePath(), "");  // closed either way
  }
}

TEST(ZUFScriptRead, OptionalArgumentsTakeTheirDefaults) {
  CZUFScript script;
  ASSERT_TRUE(script.Read(MakeDocument(Ordinary({
      "DrawPicture(\".\\Image000.eff\",1,0,0,10,N,4,2,8,-1,-2,3,4)",
      "DrawLine(0,0,1,1,2,256,257,-1)",
      "DrawStrings(\"a.jpg\",2,\"%Y%%年%\"\",0,0,0,0,3,\"f\",1,0,0,0)",
      std::string(kChar23) + ")",
      std::string(kChar23) + ",128)",
      "DrawPicture(\"Z:\\p.jpg\"" + Args(12) + ",0)",
      "DrawLine(0,0,1,1,2,0,0,0,256)",
  }))));
  ASSERT_EQ(script.GetEntryCount(), 7);
  const ZUFPictureRecord& p = script.GetEntry(0)->picture;
  // The letter N in the place of the bottom edge is stored as -1.
  EXPECT_EQ(p.bottom, -1);
  EXPECT_EQ(std::string(p.file), scripttest::WinPath("Image000.eff"));  // made absolute
  EXPECT_EQ(p.rangeLeft, -1);  // no order among the range values
  EXPECT_EQ(p.rangeBottom, 4);
  // Thirteen arguments leave out the last one, which then counts as visible; entry 5 passes 0
  // there and is hidden.
  EXPECT_EQ(p.visible, 1);
  const ZUFLineRecord& l = script.GetEntry(1)->line;
  // Colours keep their low eight bits instead of being clamped or refused: 256 becomes 0, 257
  // becomes 1 and -1 becomes 255.
  EXPECT_EQ(l.red, 0);
  EXPECT_EQ(l.green, 1);
  EXPECT_EQ(l.blue, 255);
  EXPECT_EQ(l.visible, 1);
  const ZUFStringsRecord& s = script.GetEntry(2)->strings;
  EXPECT_STREQ(s.file, "a.jpg");
  // The macro %Y has to survive because only a doubled percent and a percent before a quote are
  // escapes here.
  EXPECT_STREQ(s.macroText, "%Y%年\"");  // the percent escapes undone
  EXPECT_EQ(s.visible, 1);
  EXPECT_EQ(script.GetEntry(3)->type, kEntryChar);
  // The character set comes before visibility in the optional arguments. With neither given both
  // are 1; with 128 given just the character set changes.
  EXPECT_EQ(script.GetEntry(3)->chars.charSet, 1);
  EXPECT_EQ(script.GetEntry(3)->chars.visible, 1);
  EXPECT_EQ(script.GetEntry(3)->chars.backBlue, 9);
  EXPECT_EQ(script.GetEntry(3)->chars.fontHeight, -12);
  EXPECT_EQ(script.GetEntry(4)->chars.charSet, 128);
  EXPECT_EQ(script.GetEntry(4)->chars.visible, 1);
  EXPECT_EQ(script.GetEntry(5)->picture.visible, 0);
  EXPECT_EQ(script.GetEntry(6)->line.visible, 0);  // eight bits kept
}

// A backslash pair and the line break escapes are undone, while a backslash before another
// character, or before the closing quote, stays. In CP932 the second byte of 表 is 0x5C, the code
// of a backslash. Pairing it with the next byte would leave a backslash and n to be read as a line
// break, so unescaping has to go by whole characters.
TEST(ZUFScriptRead, PlainTextUnescapes) {
  struct Case {
    const char* why;
    const char* argument;
    const char* text;
  } cases[] = {
      {"line break", "\"a\\r\\nb\"", "a\r\nb"},
      {"doubled backslash", "\"a\\\\b\"", "a\\b"},
      {"other backslash stays", "\"a\\xb\\\"", "a\\xb\\"},
      {"percent and quote", "\"100%%%\"x%\"\"", "100%\"x\""},
      {"trail byte is no backslash", "\"表\\\\n\"", "表\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CZUFScript script;
    ASSERT_TRUE(script.Read(MakeDocument(
        Ordinary({std::string("DrawChar(\"F\",") + c.argument + ",0,0,1,1,0,3" + Args(15) + ")"}))));
    ASSERT_EQ(script.GetEntryCount(), 1);
    EXPECT_STREQ(script.GetEntry(0)->chars.text, c.text);
  }
}

TEST(ZUFScriptRead, CameraDocumentKeepsPaperAndMarginDefaults) {
  CZUFScript script;
  ASSERT_TRUE(script.Read(MakeDocument(Camera({"DrawLine(0,0,1,1,1,0,0,0)"}))));
  EXPECT_TRUE(script.IsDSC());
  // The document names neither paper nor margins, so 3 and 0 are the defaults. The direction 1
  // does come from the file, which says Horizontal.
  EXPECT_EQ(script.GetPaperSize(), 3);
  EXPECT_EQ(script.GetMarginType(), 0);
  EXPECT_EQ(script.GetDirection(), 1);
  EXPECT_EQ(script.GetTitle(), "カメラ");
  EXPECT_EQ(script.GetComment(), "注");
  EXPECT_EQ(script.GetDSCHeader().classification, 0.01);  // absent: the default
  EXPECT_EQ(script.GetEntryCount(), 1);

  // A later ordinary read makes it an ordinary document again.
  ASSERT_TRUE(script.Read(MakeDocument(Ordinary({}))));
  EXPECT_FALSE(script.IsDSC());
  EXPECT_EQ(script.GetTitle(), "題");
  // Reusing the object must also clear the camera header, or the old camera title would outlive
  // its document.
  EXPECT_STREQ(script.GetDSCHeader().dscTitle, "");
}

// The section order is part of the format: a camera document needs its own header, then [HEADER],
// then [BASE_PAPER_INFO], and an ordinary one needs [HEADER], then [PAGE]. Paper and margins are
// checked as a pair: A4 goes with margins of 42 in Ordinary but not with 0,0,-36,-36.
TEST(ZUFScriptRead, SectionLayoutFailures) {
  struct Case {
    const char* why;
    std::vector<std::string> lines;
  } cases[] = {
      {"first section unknown", {"[PAGE]", "[HEADER]", "HdRevision=02.10"}},
      {"no section at all", {"HdRevision=02.10"}},
      {"camera, second section not HEADER",
       {"[DSC_ZUF_HEADER]", "HdRevision=01.00", "[PAGE]", "HdRevision=02.10", "HdDirection=Vertical",
        "[BASE_PAPER_INFO]"}},
      {"camera, no camera revision", {"[DSC_ZUF_HEADER]", "HdTitle=\"t\"", "[HEADER]"}},
      {"camera, classification not a number",
       {"[DSC_ZUF_HEADER]", "HdRevision=01.00", "HdClassification=x", "[HEADER]", "HdRevision=02.10",
        "HdDirection=Vertical", "[BASE_PAPER_INFO]"}},
      {"camera, title not quoted",
       {"[DSC_ZUF_HEADER]", "HdRevision=01.00", "HdTitle=t", "[HEADER]", "HdRevision=02.10",
        "HdDirection=Vertical", "[BASE_PAPER_INFO]"}},
      {"camera, no direction",
       {"[DSC_ZUF_HEADER]", "HdRevision=01.00", "[HEADER]", "HdRevision=02.10", "[BASE_PAPER_INFO]"}},
      {"camera, page line of an ordinary document",
       {"[DSC_ZUF_HEADER]", "HdRevision=01.00", "[HEADER]", "HdRevision=02.10", "HdDirection=Vertical",
        "[PAGE]"}},
      {"ordinary, page line of a camera document",
       {"[HEADER]", "HdRevision=02.10", "HdDirection=Vertical", "HdPhysicalPaperSize=A4",
        "HdMargines=42,42,42,42", "[BASE_PAPER_INFO]"}},
      {"ordinary, margins not allowed with the paper",
       {"[HEADER]", "HdRevision=02.10", "HdDirection=Vertical", "HdPhysicalPaperSize=A4",
        "HdMargines=0,0,-36,-36", "[PAGE]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CZUFScript script;
    EXPECT_FALSE(script.Read(MakeDocument(c.lines)));
    EXPECT_EQ(script.GetFilePath(), "");
  }
}

TEST(ZUFScriptRead, FailedPagesFreeTheEntriesAndACameraDocumentWhole) {
  CZUFScript ordinary;
  // The first draw line is valid, so an entry exists by the time the second one fails and has to
  // be released.
  EXPECT_FALSE(ordinary.Read(MakeDocument(Ordinary({"DrawLine(0,0,1,1,1,0,0,0)", "DrawLine(x)"}))));
  EXPECT_EQ(ordinary.GetEntryCount(), 0);
  EXPECT_EQ(ordinary.GetTitle(), "題");  // the header stays as read

  CZUFScript camera;
  EXPECT_FALSE(camera.Read(MakeDocument(Camera({"DrawLine(0,0,1,1,1,0,0,0)", "DrawLine(x)"}))));
  EXPECT_EQ(camera.GetEntryCount(), 0);
  // Here the header goes too: the kind, title and direction return to their empty values, although
  // all were read before the bad line.
  EXPECT_FALSE(camera.IsDSC());
  EXPECT_EQ(camera.GetTitle(), "");
  EXPECT_EQ(camera.GetDirection(), 0);
}

TEST(ZUFScriptRead, ReadHeaderGivesTheEntriesOfACameraDocumentOnly) {
  CZUFScript script;
  // For an ordinary document the read ends with the header, so the entry count stays zero even
  // though the page has a line.
  ASSERT_TRUE(script.ReadHeader(MakeDocument(Ordinary({"DrawLine(0,0,1,1,1,0,0,0)"}))));
  EXPECT_EQ(script.GetTitle(), "題");
  EXPECT_EQ(script.GetEntryCount(), 0);
  // An ordinary page is not looked at.
  ASSERT_TRUE(script.ReadHeader(MakeDocument(Ordinary({"DrawLine(x)"}))));

  ASSERT_TRUE(script.ReadHeader(MakeDocument(Camera({"DrawLine(0,0,1,1,1,0,0,0)", "DrawLine(0,0,2,2,1,0,0,0)"}))));
  EXPECT_TRUE(script.IsDSC());
  EXPECT_EQ(script.GetEntryCount(), 2);
  // Camera draw lines are parsed here as well, so a bad one fails the call, and the two entries of
  // the previous read must not remain.
  EXPECT_FALSE(script.ReadHeader(MakeDocument(Camera({"DrawLine(x)"}))));
  EXPECT_EQ(script.GetEntryCount(), 0);
}

TEST(ZUFScriptRead, OverlongTextsAndEscapingPathsFail) {
  // One byte over each limit: 260 against 259 for the text and 32 against 31 for the face name.
  const std::string longText(260, 'a');
  const std::string longFace(32, 'f');
  struct Case {
    const char* why;
    std::string line;
  } cases[] = {
      {"plain text over 259 bytes", "DrawChar(\"F\",\"" + longText + "\",0,0,1,1,0,3" + Args(15) + ")"},
      {"font face over 31 bytes", "DrawChar(\"" + longFace + "\",\"t\",0,0,1,1,0,3" + Args(15) + ")"},
      {"picture leaving its folder", "DrawPicture(\".\\..\\x.jpg\"" + Args(12) + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CZUFScript script;
    EXPECT_FALSE(script.Read(MakeDocument(Ordinary({c.line}))));
  }
  // 259 bytes fit, counted in CP932: the escapes of the file do not count.
  CZUFScript fits;
  std::string text;
  // 129 characters of two bytes make 258, and the doubled backslash after them becomes one more
  // byte, 259 in all. The file holds 260 bytes for this text and its UTF-8 form is longer still,
  // so counting either of those would wrongly refuse it.
  for (int i = 0; i < 129; ++i) text += "表";
  EXPECT_TRUE(fits.Read(MakeDocument(Ordinary({"DrawChar(\"F\",\"" + text + "\\\\\",0,0,1,1,0,3" + Args(15) + ")"}))));
}

TEST(ZUFScriptRead, UnreadableFilesFail) {
  CZUFScript script;
  EXPECT_FALSE(script.Read(WinPath("missing.zuk")));
  EXPECT_FALSE(script.Read(WinPath("")));  // the test folder itself
  // Written as raw bytes because MakeDocument yields valid CP932 only. Here 0x81 opens a two-byte
  // character, but the quote after it cannot be a second byte.
  EXPECT_FALSE(script.Read(scripttest::WriteFile("bad.zuk", "[HEADER]\r\nHdTitle=\"\x81\"\r\n")));
  EXPECT_EQ(script.GetFilePath(), "");
}

// Every prefix of the hand-made documents either fails or gives a leading part of their entries:
// no cut makes a shorter or changed entry.
TEST(ZUFScriptRead, EveryCutOfTheFixtures) {
  for (const char* name : {"japanese-document.zuk", "japanese-camera.zuk"}) {
    SCOPED_TRACE(name);
    const std::string bytes = zuftestdoc::Fixture(name);
    ASSERT_FALSE(bytes.empty());
    CZUFScript whole;
    ASSERT_TRUE(whole.Read(scripttest::WriteFile("whole.zuk", bytes)));
    // Finds the closing bracket of the section line just before the first draw line.
    const std::size_t page = bytes.find("]\r\nDraw");
    ASSERT_NE(page, std::string::npos);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      CZUFScript part;
      // A new file per cut: truncating one file again and again is slow on journaling file systems.
      const std::string path = scripttest::WriteFile("cut" + std::to_string(cut) + ".zuk", bytes.substr(0, cut));
      // A cut inside a draw line loses the closing parenthesis, so a shortened number cannot pass
      // as a complete argument.
      if (!part.Read(path)) {
        EXPECT_EQ(part.GetEntryCount(), 0);
        continue;
      }
      // A successful read needs the whole page section line: a cut at this position still lacks
      // the bracket, while one byte more includes it.
      EXPECT_GT(cut, page);
      ASSERT_LE(part.GetEntryCount(), whole.GetEntryCount());
      for (int i = 0; i < part.GetEntryCount(); ++i) {
        const WORD index = static_cast<WORD>(i);
        // Compares whole records, including bytes no field has set, so an entry must start from
        // the same contents in each read.
        EXPECT_EQ(std::memcmp(part.GetEntry(index), whole.GetEntry(index), sizeof(ZUFScriptEntry)), 0);
      }
    }
  }
}
