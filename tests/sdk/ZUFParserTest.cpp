// The layout-script parser: which lines become sections and keys, which are skipped, which fail,
// and the header and frame-set accessors on top.
#include "sdk/ZUFParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/ResultCodes.h"
#include "sdk/USMParser.h"
#include "tests/sdk/SdkTestHelpers.h"

namespace {

using sdktest::Cp932;
using sdktest::Lines;

// Encodes the UTF-8 text of a case as CP932 before parsing, since the parser works on CP932 bytes.
// Cases that need raw or malformed bytes call ParseMemory directly. With stop left null, the whole
// text is read.
int ParseText(ZUFParser* p, const std::string& utf8, const char* stop = nullptr) {
  const std::string bytes = Cp932(utf8);
  return p->ParseMemory(bytes.data(), bytes.size(), stop);
}

// Returns a marker for a key that isn't found, so a test can tell an absent key from one with an
// empty value. The default occurrence of -1 asks for the first key of that name.
std::string Value(const ZUFParser& p, const char* section, const char* key, bool strip = false, int occurrence = -1) {
  std::string v;
  if (!p.GetValue(section, key, &v, 512, occurrence, strip)) return "<missing>";
  return v;
}

TEST(ZUFParser, ValuesEndAtACommentOutsideQuotes) {
  struct Case {
    const char* why;
    std::string line;
    std::string value;
    std::string stripped;
  };
  // In the first row the ; inside the quotes is kept and the second one ends the value, leaving
  // "a;b" and one blank; stripping then removes just the quotes. In the second row the quote after
  // % opens nothing, so the value is cut at the first ; to %"a, yet stripping still removes that
  // quote and gives %a.
  const Case cases[] = {
      {"quoted ; stays, blank before the comment stays", "HdTitle=\"a;b\" ;c", "\"a;b\" ", "a;b "},
      {"%\" does not open a quoted part", "HdTitle=%\"a;b%\"", "%\"a", "%a"},
      {"leading spaces go, trailing ones stay", "HdTitle=   v  ", "v  ", "v  "},
      {"tabs after = are part of the value", "HdTitle=\tv", "\tv", "\tv"},
      {"an unclosed quote runs to the end", "HdTitle=\"a;b", "\"a;b", "a;b"},
      {"double-byte text with 0x5C trail bytes", "HdTitle=\"表ソ;x\";y", "\"表ソ;x\"", "表ソ;x"},
      {"spaces inside the name vanish", "Hd Title =v", "v", "v"},
      {"empty value", "HdTitle=", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ZUFParser p;
    ASSERT_EQ(ParseText(&p, Lines({"[HEADER]", c.line})), SDKERR_OK);
    EXPECT_EQ(Value(p, "HEADER", "HdTitle"), c.value);
    EXPECT_EQ(Value(p, "HEADER", "HdTitle", true), c.stripped);
  }
}

TEST(ZUFParser, SectionsAndSkippedLines) {
  ZUFParser p;
  const std::string text =
      "early=1\r\n"         // before any section: skipped
      "[PAGE]junk\r\n"      // text after ] is ignored
      "  ; a comment\r\n"
      "\t \r\n"
      "just words\r\n"      // neither = nor (
      " Draw Line (1,2,3) ; end\r\n"
      "a\tb=tab stays in the name\r\n"
      "[ Two Words ]\r\n"
      "k=1\r\n"
      "[PAGE]\r\n"
      "second=2";           // no line break at the end
  ASSERT_EQ(ParseText(&p, text), SDKERR_OK);
  // A repeated section name makes a new section instead of adding to the earlier one, so the two
  // PAGE headers and the one between them count as three.
  ASSERT_EQ(p.GetSectionCount(), 3);
  EXPECT_EQ(p.GetSection(0)->GetName(), "PAGE");
  EXPECT_EQ(p.GetSection(1)->GetName(), " Two Words ");
  EXPECT_EQ(p.GetSection(2)->GetName(), "PAGE");
  EXPECT_EQ(p.GetKeyCount("PAGE"), 2);  // the first PAGE only
  // Lookups by name stop at the first PAGE, so a key of the second one is reachable only through
  // its section index.
  EXPECT_EQ(Value(p, "PAGE", "second"), "<missing>");
  EXPECT_EQ(Value(p, "PAGE", "early"), "<missing>");
  EXPECT_EQ(Value(p, "PAGE", "a\tb"), "tab stays in the name");
  EXPECT_EQ(Value(p, " Two Words ", "k"), "1");
  EXPECT_EQ(p.GetSection(2)->GetKeyCount(), 1);

  const ZUF_Key* line = p.GetSection(0)->GetKey(0);
  EXPECT_EQ(line->GetName(), "DrawLine");
  EXPECT_EQ(line->GetForm(), ZUF_Key::kFormFunction);
  // The value of a function line starts at its opening parenthesis and ends before the ;, so the
  // blank in front of the comment stays, as it does after an = value.
  EXPECT_EQ(line->GetValue(), "(1,2,3) ");
  EXPECT_EQ(line->GetDrawKind(), ZUF_Key::kDrawLine);
  std::string fn;
  BYTE kind = 0;
  // The function text is the key name without its blanks followed by the value, so " Draw Line
  // (1,2,3) ; end" comes back as "DrawLine(1,2,3) ".
  ASSERT_TRUE(p.GetFunctionLine("PAGE", 0, &fn, 512, &kind));
  EXPECT_EQ(fn, "DrawLine(1,2,3) ");
  EXPECT_EQ(kind, ZUF_Key::kDrawLine);
  // The index runs over all keys of the section, not just its function lines: index 1 is the a\tb
  // key, and asking for it fails instead of moving on to a later function.
  EXPECT_FALSE(p.GetFunctionLine("PAGE", 1, &fn, 512, &kind));  // the second key has the = form
  EXPECT_FALSE(p.GetFunctionLine("PAGE", -1, &fn, 512, &kind));
  EXPECT_FALSE(p.GetFunctionLine("NONE", 0, &fn, 512, &kind));
}

TEST(ZUFParser, BrokenHeaderFailsButKeepsWhatWasRead) {
  ZUFParser p;
  EXPECT_EQ(ParseText(&p, "[HEADER"), SDKERR_SYNTAX);
  EXPECT_EQ(p.GetSectionCount(), 0);
  // The unclosed "  [B" is taken as a header despite its indent and stops the parse there. A and
  // its key remain readable, and [C] is never added.
  EXPECT_EQ(ParseText(&p, Lines({"[A]", "k=1", "  [B", "[C]"})), SDKERR_SYNTAX);
  ASSERT_EQ(p.GetSectionCount(), 1);
  EXPECT_EQ(Value(p, "A", "k"), "1");
  p.Clear();
  EXPECT_EQ(p.GetSectionCount(), 0);
  // An empty block is a script without sections.
  EXPECT_EQ(p.ParseMemory("", 0, nullptr), SDKERR_OK);
  EXPECT_EQ(p.GetSectionCount(), 0);
  // Bytes that are not CP932 fail the parse.
  const std::string bad = "[A]\r\nk=\x81\x20\r\n";
  // 0x81 begins a double-byte character in CP932 and 0x20 can't be its second byte, so the value
  // can't be decoded.
  EXPECT_EQ(p.ParseMemory(bad.data(), bad.size(), nullptr), SDKERR_SYNTAX);
}

TEST(ZUFParser, LineEndsAndLimits) {
  ZUFParser p;
  // Mixes \r\n, \n\r, \r\r, \n\n and a lone \r. However a pair is split, it leaves at most empty
  // lines, which add no keys; hence exactly six keys below.
  ASSERT_EQ(ParseText(&p, "[S]\r\n\r\na=1\n\rb=2\r\rc=3\n\nd=4\r\n\r\ne=5\rf=6"), SDKERR_OK);
  for (const char* k : {"a", "b", "c", "d", "e", "f"}) EXPECT_NE(Value(p, "S", k), "<missing>") << k;
  EXPECT_EQ(p.GetKeyCount("S"), 6);

  // Lines are cut at 512 CP932 bytes, the rest of the line is passed over.
  const std::string longAscii = "k=" + std::string(600, 'x');
  std::string wide = "w=";
  for (int i = 0; i < 300; ++i) wide += "表";  // 600 bytes in CP932
  ASSERT_EQ(ParseText(&p, Lines({"[S]", longAscii, wide, "next=1"})), SDKERR_OK);
  // The 512 bytes cover the whole line, name and = included: "k=" takes 2, which leaves 510 for
  // the value.
  EXPECT_EQ(Value(p, "S", "k"), std::string(510, 'x'));
  std::string cut;
  // "w=" plus 255 characters of 2 bytes is exactly 512, so the cut falls between two characters.
  for (int i = 0; i < 255; ++i) cut += "表";
  EXPECT_EQ(Value(p, "S", "w"), cut);
  EXPECT_EQ(Value(p, "S", "next"), "1");

  // Names stay below 64 CP932 bytes.
  const std::string name63(63, 'n'), name64(64, 'm');
  // The third name has 64 letters once its blank is gone, so it is too long as well. Overlong
  // names drop their line without failing the parse; they aren't shortened, or further keys would
  // show up in the count below. That count also shows that a new parse replaces the sections of
  // the one before.
  ASSERT_EQ(ParseText(&p, Lines({"[S]", name63 + "=a", name64 + "=b", "n n" + std::string(62, 'n') + "=c"})),
            SDKERR_OK);
  EXPECT_EQ(p.GetKeyCount("S"), 1);
  EXPECT_EQ(Value(p, "S", name63.c_str()), "a");

  // A NUL ends the text of its line.
  const std::string withNul("[S]\r\nk=ab\0cd\r\nj=1\r\n", 19);
  // The text was built with an explicit length of 19 because a plain C string would end at the
  // NUL. Reading resumes after the line break that follows, so j is still found.
  ASSERT_EQ(p.ParseMemory(withNul.data(), withNul.size(), nullptr), SDKERR_OK);
  EXPECT_EQ(Value(p, "S", "k"), "ab");
  EXPECT_EQ(Value(p, "S", "j"), "1");
}

TEST(ZUFParser, StopSectionEndsAtTheNextHeader) {
  ZUFParser p;
  const std::string text = Lines({"[A]", "a=1", "[HEADER]", "h=2", "[PAGE]", "p=3", "[X]", "x=4"});
  // The stop section is read in full, and the header after it is what ends the parse. PAGE is
  // therefore present but has no keys, and X is never reached.
  ASSERT_EQ(ParseText(&p, text, "HEADER"), SDKERR_OK);
  ASSERT_EQ(p.GetSectionCount(), 3);
  EXPECT_EQ(p.GetSection(2)->GetName(), "PAGE");
  EXPECT_EQ(p.GetKeyCount("PAGE"), 0);
  EXPECT_EQ(Value(p, "HEADER", "h"), "2");
  // A stop name that doesn't occur changes nothing: all four sections are read.
  ASSERT_EQ(ParseText(&p, text, "NONE"), SDKERR_OK);
  EXPECT_EQ(p.GetSectionCount(), 4);
}

TEST(ZUFParser, OccurrencesAndBuffers) {
  ZUFParser p;
  ASSERT_EQ(ParseText(&p, Lines({"[S]", "k=first", "j=x", "k=second", "k=表表"})), SDKERR_OK);
  EXPECT_EQ(Value(p, "S", "k", false, -1), "first");
  // Occurrences count from 0 among keys of the same name, so j between them isn't counted; -1
  // means the same as 0.
  EXPECT_EQ(Value(p, "S", "k", false, 0), "first");
  EXPECT_EQ(Value(p, "S", "k", false, 1), "second");
  EXPECT_EQ(Value(p, "S", "k", false, 3), "<missing>");
  EXPECT_EQ(Value(p, "S", "K"), "<missing>");  // names are compared exactly

  char buf[8];
  // Filling the buffer with a nonzero byte makes a missing terminator show up in the string
  // comparisons.
  std::memset(buf, 'z', sizeof buf);
  ASSERT_TRUE(p.GetValue("S", "k", buf, 4, 0, false));
  EXPECT_STREQ(buf, "fir");
  // The char buffer receives UTF-8, and its size includes the terminator: two characters of 3
  // bytes need 7. With 6, only 5 bytes are usable, so the second character is left out whole.
  ASSERT_TRUE(p.GetValue("S", "k", buf, 7, 2, false));
  EXPECT_STREQ(buf, "表表");
  ASSERT_TRUE(p.GetValue("S", "k", buf, 6, 2, false));
  EXPECT_STREQ(buf, "表");  // never inside a character
  // A failed lookup still writes the buffer and leaves an empty string, not the value of the
  // previous call.
  EXPECT_FALSE(p.GetValue("S", "none", buf, 8, -1, false));
  EXPECT_STREQ(buf, "");
  // The text form counts CP932 bytes.
  std::string v;
  // The same character takes 2 bytes in CP932, so a limit of 3 has room for one of them, where
  // UTF-8 would need 3 bytes plus the terminator.
  ASSERT_TRUE(p.GetValue("S", "k", &v, 3, 2, false));
  EXPECT_EQ(v, "表");
}

TEST(ZUFParser, HeaderAccessors) {
  struct Case {
    const char* why;
    std::string margins;
    int code;
    int m[4];
  };
  // Margins left out at the end of a short value become 0. A number may have at most nine digits,
  // which always fits an int. The last row is 30 characters long with a single number and fails,
  // although the short "42,42" passes.
  const Case cases[] = {
      {"two numbers", "42,42", SDKERR_OK, {42, 42, 0, 0}},
      {"four numbers", "42,198,42,42", SDKERR_OK, {42, 198, 42, 42}},
      {"spaces and signs", " -42 , -72,-36 , -36", SDKERR_OK, {-42, -72, -36, -36}},
      {"a fifth number is not read", "1,2,3,4,x", SDKERR_OK, {1, 2, 3, 4}},
      {"empty value", "", SDKERR_OK, {0, 0, 0, 0}},
      {"a letter", "42,x", SDKERR_SYNTAX, {}},
      {"a tab", "42\t,42", SDKERR_SYNTAX, {}},
      {"a plus sign", "+42,42", SDKERR_SYNTAX, {}},
      {"ten digits", "1234567890,0,0,0", SDKERR_SYNTAX, {}},
      {"nine digits", "123456789,0,0,0", SDKERR_OK, {123456789, 0, 0, 0}},
      {"fewer than four numbers within 31 positions", "1" + std::string(29, ' '), SDKERR_SYNTAX, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ZUFParser p;
    ASSERT_EQ(ParseText(&p, Lines({"[HEADER]", "HdMargines=" + c.margins})), SDKERR_OK);
    // The 7s show both outcomes: success must overwrite all four entries, even those without a
    // number, and failure must write none.
    int m[4] = {7, 7, 7, 7};
    EXPECT_EQ(p.GetMargins(m), c.code);
    if (c.code == SDKERR_OK) {
      EXPECT_EQ(std::vector<int>(m, m + 4), std::vector<int>(c.m, c.m + 4));
    } else {
      EXPECT_EQ(std::vector<int>(m, m + 4), std::vector<int>(4, 7));  // untouched
    }
  }

  struct Revision {
    std::string text;
    int major;
    int minor;
  };
  // The part after the dot is read as a whole number, not a fraction: "2.10" gives 10 and "02.05"
  // gives 5. Without a dot the minor is 0. A number too large for a BYTE is held at 255; 999 would
  // otherwise wrap to 231.
  for (const Revision& r : {Revision{"2.10", 2, 10}, Revision{"2", 2, 0}, Revision{" 02.05", 2, 5},
                            Revision{"1.00", 1, 0}, Revision{"999.1", 255, 1}}) {
    SCOPED_TRACE(r.text);
    ZUFParser p;
    ASSERT_EQ(ParseText(&p, Lines({"[HEADER]", "HdRevision=" + r.text})), SDKERR_OK);
    BYTE major = 0, minor = 0;
    EXPECT_EQ(p.GetRevisionMajor(&major), SDKERR_OK);
    EXPECT_EQ(p.GetRevisionMinor(&minor), SDKERR_OK);
    EXPECT_EQ(major, r.major);
    EXPECT_EQ(minor, r.minor);
  }

  ZUFParser p;
  ASSERT_EQ(ParseText(&p, Lines({"[OTHER]", "HdRevision=2.10", "[HEADER]", "HdDirection=Horizontal"})), SDKERR_OK);
  BYTE b = 9;
  int m[4];
  EXPECT_EQ(p.GetRevisionMajor(&b), SDKERR_SYNTAX);  // only HEADER counts
  EXPECT_EQ(p.GetMargins(m), SDKERR_SYNTAX);
  EXPECT_EQ(p.GetDirection(&b), SDKERR_OK);
  EXPECT_EQ(b, 1);
  // The direction is compared exactly with the raw value: case matters, a trailing blank is still
  // part of it, and quotes aren't removed.
  for (const char* d : {"HdDirection=vertical", "HdDirection=Vertical ", "HdDirection=\"Vertical\""}) {
    ASSERT_EQ(ParseText(&p, Lines({"[HEADER]", d})), SDKERR_OK);
    EXPECT_EQ(p.GetDirection(&b), SDKERR_SYNTAX) << d;
  }
  ASSERT_EQ(ParseText(&p, Lines({"[HEADER]", "HdDirection=Vertical"})), SDKERR_OK);
  EXPECT_EQ(p.GetDirection(&b), SDKERR_OK);
  EXPECT_EQ(b, 0);
}

TEST(ZUFParser, ParseFileCodes) {
  sdktest::WriteScript("a.usd", Lines({"[HEADER]", "HdTitle=\"日本\""}));
  ZUFParser good(sdktest::Win("a.usd").c_str());
  ASSERT_EQ(good.ParseFile(nullptr), SDKERR_OK);
  EXPECT_EQ(Value(good, "HEADER", "HdTitle", true), "日本");
  // The caller's name is the file of that spelling; another case is another file.
  EXPECT_EQ(ZUFParser(sdktest::Win("A.USD").c_str()).ParseFile(nullptr), SDKERR_FILE_NOT_FOUND);

  EXPECT_EQ(ZUFParser(sdktest::Win("none.usd").c_str()).ParseFile(nullptr), SDKERR_FILE_NOT_FOUND);
  // a.usd exists at this point, so the wildcard would find a file if it were expanded; it must be
  // treated as a plain name.
  EXPECT_EQ(ZUFParser(sdktest::Win("*.usd").c_str()).ParseFile(nullptr), SDKERR_FILE_NOT_FOUND);
  EXPECT_EQ(ZUFParser().ParseFile(nullptr), SDKERR_FILE_NOT_FOUND);
  // Writing x below it makes folder.usd a directory. The name then exists but can't be read as a
  // file, which gives an I/O error and not "not found".
  zuftest::WriteNativeFile(sdktest::Native("folder.usd/x"), "");
  EXPECT_EQ(ZUFParser(sdktest::Win("folder.usd").c_str()).ParseFile(nullptr), SDKERR_FILE_IO);
}

TEST(ZUFParser, AnEndOfFileByteEndsTheScript) {
  struct Case {
    const char* why;
    std::string text;
    int sections;
    std::string title;
    int pageKeys;  // -1: no PAGE section
  };
  // The second row splits its literal after \x1a because a hex escape would otherwise take in the
  // letters c and d. Its title is "ab": the text before the mark is kept as a complete line.
  const Case cases[] = {
      {"a frame after the end mark is none of the file's",
       "[HEADER]\r\nHdTitle=t\r\n[PAGE]\r\n\x1a\r\nDrawPicture(1,1,0,0,9,9)\r\n", 2, "t", 0},
      {"the mark ends the line it is in", "[HEADER]\r\nHdTitle=ab\x1a" "cd\r\n[PAGE]\r\n", 1, "ab", -1},
      {"a section after the mark is not read", "[HEADER]\r\nHdTitle=t\r\n\x1a[PAGE]\r\nk=v\r\n", 1, "t", -1},
      {"a file of the mark alone is empty", "\x1a[HEADER]\r\nHdTitle=t\r\n", 0, "<missing>", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    sdktest::WriteScript("end.usd", c.text);
    // The same bytes go through both entry points, which must agree. They are passed to
    // ParseMemory as they are, without the CP932 conversion of ParseText.
    ZUFParser memory, file(sdktest::Win("end.usd").c_str());
    ASSERT_EQ(memory.ParseMemory(c.text.data(), c.text.size(), nullptr), SDKERR_OK);
    ASSERT_EQ(file.ParseFile(nullptr), SDKERR_OK);
    for (const ZUFParser* p : {&memory, &file}) {
      EXPECT_EQ(p->GetSectionCount(), c.sections);
      EXPECT_EQ(Value(*p, "HEADER", "HdTitle"), c.title);
      // Looking up the section first tells a PAGE without keys (0) from no PAGE at all (-1).
      EXPECT_EQ(p->FindSection("PAGE") ? p->GetKeyCount("PAGE") : -1, c.pageKeys);
    }
  }
}

TEST(USMParser, SetAccessors) {
  USMParser p;
  ASSERT_EQ(ParseText(&p, Lines({"[HEADER]", "HdRevision=01.00", "HdClassification=00.01", "HdCount=8",
                                 "HdFilename=\"ABC00.usd\"", "HdFilename=\"ABC01.usd\"", "HdCapability=245760"})),
            SDKERR_OK);
  // Starting at 9, a value neither result has, shows that the accessors really wrote the 0 and the
  // 1.
  BYTE major = 9, minor = 9;
  EXPECT_EQ(p.GetClassificationMajor(&major), SDKERR_OK);
  EXPECT_EQ(p.GetClassificationMinor(&minor), SDKERR_OK);
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 1);
  int n = 0;
  EXPECT_EQ(p.GetCount(&n), SDKERR_OK);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(p.GetCapability(&n), SDKERR_OK);
  EXPECT_EQ(n, 245760);
  char name[USMParser::kFileNameCapacity];
  // The index selects among the repeated HdFilename keys from 0, and the quotes are removed from
  // the name.
  EXPECT_EQ(p.GetFileName(1, name), SDKERR_OK);
  EXPECT_STREQ(name, "ABC01.usd");
  EXPECT_EQ(p.GetFileName(2, name), PKGERR_KEY_MISSING);
  EXPECT_STREQ(name, "");
  // Unlike the occurrence of GetValue, -1 doesn't stand for the first file name here; it is
  // refused like an index past the end.
  EXPECT_EQ(p.GetFileName(-1, name), PKGERR_KEY_MISSING);

  USMParser empty;
  ASSERT_EQ(ParseText(&empty, Lines({"[HEADER]"})), SDKERR_OK);
  // A missing key has its own code in these accessors, whereas GetRevisionMajor and GetMargins
  // report a missing key as a syntax error.
  EXPECT_EQ(empty.GetClassificationMajor(&major), PKGERR_KEY_MISSING);
  EXPECT_EQ(empty.GetCount(&n), PKGERR_KEY_MISSING);
  EXPECT_EQ(empty.GetCapability(&n), PKGERR_KEY_MISSING);
}

}  // namespace

// Only what the parser takes must be code page 932: the lines and parts of lines it passes over
// may hold any byte; a byte that is not CP932 in a value or a header name still fails the parse.
TEST(ZUFParser, BytesNotInTheCodePageCountOnlyWhereTheParserTakesThem) {
  const std::string bad = "\xff\x81\x20";  // a byte outside every table, a lead byte before a blank
  const std::string skipped = "early" + bad + "=1\r\n"              // before any section
                              "[HEADER]" + bad + "\r\n"              // after the header's ]
                              "; " + bad + "\r\n"                    // a comment line
                              "\t;" + bad + "\r\n"
                              "words " + bad + " only\r\n"           // neither = nor (
                              + std::string(64, 'n') + bad + "=1\r\n"  // a name too long
                              "HdTitle=\"t;\" ;" + bad + "\r\n"      // the comment after a value
                              "DrawLine(1,2) ;" + bad + "\r\n"
                              "HdComment=\"\x95\x5c\"\r\n";          // a double-byte character stays
  ZUFParser p;
  ASSERT_EQ(p.ParseMemory(skipped.data(), skipped.size(), nullptr), SDKERR_OK);
  ASSERT_EQ(p.GetSectionCount(), 1);
  // Just HdTitle, DrawLine and HdComment become keys. The line with the 64-letter name is dropped
  // before its bad bytes matter.
  EXPECT_EQ(p.GetKeyCount("HEADER"), 3);
  EXPECT_EQ(Value(p, "HEADER", "HdTitle"), "\"t;\" ");
  EXPECT_EQ(Value(p, "HEADER", "DrawLine"), "(1,2) ");
  // The second byte of this character, 0x5C, is a backslash when read alone, so the pair must be
  // decoded together for the closing quote to follow intact.
  EXPECT_EQ(Value(p, "HEADER", "HdComment"), "\"表\"");

  struct Case {
    const char* why;
    std::string text;
  };
  // In the second row the ; lies inside the quotes, so the bad bytes before it belong to the value
  // and aren't covered by the comment that follows.
  const Case refused[] = {
      {"in a value", "[A]\r\nk=" + bad + "\r\n"},
      {"in a quoted value before its comment", "[A]\r\nk=\"" + bad + ";\";x\r\n"},
      {"in a key name", "[A]\r\nk" + bad + "=1\r\n"},
      {"in a section name", "[A" + bad + "]\r\n"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(p.ParseMemory(c.text.data(), c.text.size(), nullptr), SDKERR_SYNTAX) << c.why;
  }
}
