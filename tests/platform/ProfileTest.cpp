#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

using profile::ProfileText;

namespace {

std::string Cp932(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(cp932::FromUtf8(utf8, &out));
  return out;
}

}  // namespace

// Every reading rule in one table: section, key, and what the file gives (nullopt = missing).
TEST(Profile, ReadingRules) {
  const ProfileText text(Cp932(
      "top=ignored\r\n"
      "; a comment line\r\n"
      "[Caption]\r\n"
      "161=  お知らせ  \r\n"
      "Quoted=\"  kept blanks  \"\r\n"
      "Half=\"open\r\n"
      "Inner=a\"b\"c\r\n"
      "Empty=\r\n"
      "  Spaced Key  =  v  \r\n"
      "Dup=first\r\n"
      "dup=second\r\n"
      ";161=commented\r\n"
      "[  Other Section ]\n"
      "k=lf line\n"
      "161=other\n"
      "[caption]\r\n"
      "Late=second section of the same name\r\n"));
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> want;
  } cases[] = {
      {"Caption", "161", "お知らせ"},
      {"CAPTION", "161", "お知らせ"},            // names match case-insensitively
      {"Caption", "Quoted", "  kept blanks  "},   // one pair of enclosing quotes removed
      {"Caption", "Half", "\"open"},              // a lone quote stays
      {"Caption", "Inner", "a\"b\"c"},
      {"Caption", "Empty", ""},
      {"Caption", "spaced key", "v"},             // blanks around names and values trimmed
      {" Caption ", " Spaced Key ", "v"},
      {"Caption", "DUP", "first"},                // the first match wins
      {"Other Section", "k", "lf line"},          // LF-only lines
      {"other section", "161", "other"},
      {"Caption", "Late", std::nullopt},          // only the first section of a name is read
      {"Caption", "top", std::nullopt},           // keys before any section belong to none
      {"Caption", "Missing", std::nullopt},
      {"Nowhere", "161", std::nullopt},
  };
  // The values parsed once answer as the text does.
  const profile::ProfileValues values = text.Values();
  for (const Case& c : cases) {
    EXPECT_EQ(text.Get(c.section, c.key), c.want) << c.section << "/" << c.key;
    EXPECT_EQ(values.Get(c.section, c.key), c.want) << c.section << "/" << c.key;
  }
  EXPECT_EQ(text.KeyNames("other section"), (std::vector<std::string>{"k", "161"}));
}

TEST(Profile, IntegersFollowThePlatformRules) {
  struct Case {
    const char* text;
    long long want;
  } cases[] = {
      {"42", 42}, {"  -7", -7}, {"+5", 5}, {"12abc", 12}, {"0x1F", 31},
      {"0b101", 5}, {"abc", 0}, {"-", 0}, {"4294967297", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile::ParseProfileInt(c.text), c.want) << c.text;
  }
}

TEST(Profile, WritingOneKeyKeepsEveryOtherByte) {
  std::string utf8;
  for (int i = 0; i < 100; ++i) {
    if (i == 0) utf8 += "[Head]\r\n";
    else if (i == 50) utf8 += "[表示]\r\n";  // a name whose CP932 form holds a 0x5C trail byte
    else utf8 += "Key" + std::to_string(i) + " = value " + std::to_string(i) + "  ; note\r\n";
  }
  const std::string before = Cp932(utf8);
  ProfileText text(before);
  const std::string v = "新しい値";
  ASSERT_TRUE(text.Set("表示", "key70", &v));
  const std::string& after = text.Bytes();

  const std::string oldLine = Cp932("Key70 = value 70  ; note");
  const std::string newLine = Cp932("key70=新しい値");
  const std::size_t at = before.find(oldLine);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(after.substr(0, at), before.substr(0, at));
  EXPECT_EQ(after.substr(at, newLine.size()), newLine);
  EXPECT_EQ(after.substr(at + newLine.size()), before.substr(at + oldLine.size()));
  EXPECT_EQ(text.Get("表示", "KEY70"), v);
}

TEST(Profile, WritingAddsDeletesAndRefuses) {
  ProfileText text("[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
  const std::string one = "1", three = "3", four = "4";
  ASSERT_TRUE(text.Set("a", "z", &three));  // a new key lands at the end of its section
  EXPECT_EQ(text.Bytes(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2");
  ASSERT_TRUE(text.Set("B", "w", &four));  // after a last line without a line end
  EXPECT_EQ(text.Bytes(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\nw=4");
  ASSERT_TRUE(text.Set("C", "k", &one));  // a new section at the end of the file
  EXPECT_EQ(text.Bytes(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\nw=4\r\n[C]\r\nk=1\r\n");
  ASSERT_TRUE(text.Set("A", "X", nullptr));  // no value deletes the key
  EXPECT_EQ(text.Get("A", "x"), std::nullopt);
  EXPECT_EQ(text.Get("A", "z"), "3");
  ASSERT_TRUE(text.DeleteSection("b"));
  EXPECT_EQ(text.SectionNames(), (std::vector<std::string>{"A", "C"}));

  ProfileText lf("[A]\nx=1\n");
  ASSERT_TRUE(lf.Set("A", "y", &one));  // an LF file keeps LF lines
  EXPECT_EQ(lf.Bytes(), "[A]\nx=1\ny=1\n");

  const std::string before = text.Bytes();
  const std::string emoji = "\xF0\x9F\x98\x80", injected = "1\r\n[Evil]";
  EXPECT_FALSE(text.Set("A", "k", &emoji));     // no CP932 form: refused, not '?'
  EXPECT_FALSE(text.Set("A", "k", &injected));  // a value never adds lines
  EXPECT_FALSE(text.Set("A", "k=v", &one));
  EXPECT_EQ(text.Bytes(), before);
}

TEST(Profile, CutsToCp932ByteLimits) {
  EXPECT_EQ(profile::CutToCp932Bytes("ab表示", 3), "ab");  // never half a double-byte character
  EXPECT_EQ(profile::CutToCp932Bytes("ab表示", 4), "ab表");
  EXPECT_EQ(profile::CutToCp932Bytes("abc", 10), "abc");
}

TEST(Profile, FileFunctions) {
  const std::string native = zuftest::TempFolder() + "/Sub/App.INI";
  zuftest::WriteNativeFile(native, Cp932("[Font]\r\n1=9,ＭＳ ゴシック,128\r\nSize = 12 \r\n"));
  const std::string file = fs::FromNativePath(native);

  char buf[8];
  // Cut to size - 1 bytes of the buffer, never inside a character: "Ｓ" would need 3 more.
  EXPECT_EQ(GetPrivateProfileString("font", "1", "def", buf, sizeof buf, file.c_str()), 5u);
  EXPECT_STREQ(buf, "9,Ｍ");
  EXPECT_EQ(GetPrivateProfileString("Font", "none", "def", buf, sizeof buf, file.c_str()), 3u);
  EXPECT_STREQ(buf, "def");
  // The text form counts the CP932 bytes: "9,ＭＳ" is 6 of them, one too many for size 6.
  EXPECT_EQ(GetPrivateProfileText("Font", "1", "", file.c_str(), 7), "9,ＭＳ");
  EXPECT_EQ(GetPrivateProfileText("Font", "1", "", file.c_str(), 6), "9,Ｍ");
  EXPECT_EQ(GetPrivateProfileInt("Font", "Size", -1, file.c_str()), 12u);
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("Font", "none", -1, file.c_str())), -1);

  ASSERT_TRUE(WritePrivateProfileString("Font", "Size", "14", file.c_str()));
  EXPECT_EQ(zuftest::ReadNativeFile(native), Cp932("[Font]\r\n1=9,ＭＳ ゴシック,128\r\nSize=14\r\n"));
  EXPECT_FALSE(WritePrivateProfileString("Font", "Size", "\xF0\x9F\x98\x80", file.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("Font", "Size", -1, file.c_str()), 14u);  // file unchanged

  const std::string missing = fs::FromNativePath(zuftest::TempFolder() + "/new.ini");
  EXPECT_EQ(GetPrivateProfileInt("A", "b", 5, missing.c_str()), 5u);
  ASSERT_TRUE(WritePrivateProfileString("A", "b", "6", missing.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("A", "b", 5, missing.c_str()), 6u);
}

TEST(ProfileDoubleCode, AWriteUsesTheCodesTheFileUsesForCharactersHeldTwice) {
  for (const cp932::DoubleCode& d : cp932::DoubleCodes()) {
    SCOPED_TRACE(d.code);
    const std::string code{static_cast<char>(d.code >> 8), static_cast<char>(d.code & 0xFF)};
    std::string utf8;
    ASSERT_TRUE(cp932::ToUtf8(code, &utf8));
    profile::ProfileText text("[S" + code + "]\r\nK=1\r\n");
    // The section is found by its character; the new line keeps the file's code for it.
    ASSERT_TRUE(text.Get("S" + utf8, "K").has_value());
    const std::string value = "v" + utf8;
    ASSERT_TRUE(text.Set("S" + utf8, "K" + utf8, &value));
    EXPECT_EQ(text.Bytes(), "[S" + code + "]\r\nK=1\r\nK" + code + "=v" + code + "\r\n");
  }
}

// Lookups in a file keep its parse between calls: they must answer as the text does, and see
// a rewrite of the same size at once.
TEST(Profile, FileLookupsAnswerAsTheTextAndSeeEveryRewrite) {
  const std::string bytes = Cp932(
      "top=ignored\r\n[Caption]\r\n161=  お知らせ  \r\nQuoted=\"  q  \"\r\nEmpty=\r\nNoValue\r\n"
      "Dup=first\r\ndup=second\r\n[  Other ]\nk=lf line\n[caption]\r\nLate=late\r\n") +
      "\xFF\xFF=a line that is not CP932\r\n";
  const std::string native = zuftest::TempFolder() + "/rules.ini";
  zuftest::WriteNativeFile(native, bytes);
  const std::string file = fs::FromNativePath(native);
  const ProfileText text(bytes);
  const std::pair<const char*, const char*> asks[] = {
      {"Caption", "161"}, {"CAPTION", " 161 "}, {"Caption", "Quoted"}, {"Caption", "Empty"},
      {"Caption", "NoValue"}, {"Caption", "DUP"}, {"other", "K"}, {"Caption", "Late"},
      {"Caption", "top"}, {"Caption", "missing"}, {"Nowhere", "161"}};
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first kept
    for (const auto& [section, key] : asks) {
      EXPECT_EQ(GetPrivateProfileText(section, key, "(default)", file.c_str()),
                text.Get(section, key).value_or("(default)"))
          << section << "/" << key << " pass " << pass;
    }
  }
  for (int i = 0; i < 10; ++i) {
    zuftest::WriteNativeFile(native, "[A]\r\nb=" + std::to_string(i) + "\r\n");
    EXPECT_EQ(GetPrivateProfileInt("A", "b", -1, file.c_str()), static_cast<UINT>(i));
  }
  ASSERT_TRUE(fs::DeleteFile(file));
  EXPECT_EQ(GetPrivateProfileInt("A", "b", -1, file.c_str()), static_cast<UINT>(-1));
}

// A write after a last line that ends in anything the reader takes as a line end (CR LF, LF,
// a lone CR, nothing) reads back, and every key before it keeps its value.
TEST(Profile, EveryLineEndOfTheLastLineKeepsAWriteReadable) {
  const struct {
    const char* why;
    const char* bytes;
  } cases[] = {
      {"key line ends in CR", "[A]\r\nk=1\r"},      {"section line ends in CR", "[A]\r"},
      {"key line ends in CR LF", "[A]\r\nk=1\r\n"}, {"key line ends in LF", "[A]\nk=1\n"},
      {"key line without end", "[A]\r\nk=1"},       {"section line without end", "[A]"},
      {"CR only, LF file", "[B]\nb=2\n[A]\nk=1\r"}, {"CR twice", "[A]\r\nk=1\r\r"},
  };
  const std::string two = "2", three = "3";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ProfileText text(c.bytes);
    const std::optional<std::string> k = text.Get("A", "k");
    ASSERT_TRUE(text.Set("A", "n", &two));
    EXPECT_EQ(text.Get("A", "n"), two);
    EXPECT_EQ(text.Get("A", "k"), k);
    ASSERT_TRUE(text.Set("C", "x", &three));  // a new section after it
    EXPECT_EQ(text.Get("C", "x"), three);
    EXPECT_EQ(text.Get("A", "n"), two);
    EXPECT_EQ(text.Get("A", "k"), k);
    EXPECT_EQ(text.SectionNames().back(), "C");
  }
}

// Deleting a key or a section leaves no later copy of it to be read in its place; a name that
// would be read back as something else is refused.
TEST(Profile, DeletedKeysStayDeletedAndNamesReadBackAsWritten) {
  ProfileText text("[A]\r\nk=1\r\nK=2\r\nj=3\r\n[B]\r\nx=1\r\n[a]\r\nk=4\r\nz=5\r\n");
  ASSERT_TRUE(text.Set("A", "k", nullptr));
  EXPECT_EQ(text.Get("A", "k"), std::nullopt);
  EXPECT_EQ(text.Get("A", "j"), "3");
  ASSERT_TRUE(text.DeleteSection("a"));
  EXPECT_EQ(text.Get("A", "z"), std::nullopt);
  EXPECT_EQ(text.SectionNames(), std::vector<std::string>{"B"});

  const std::string before = text.Bytes(), one = "1";
  EXPECT_FALSE(text.Set("B", "[C", &one));  // would read as a section
  EXPECT_FALSE(text.Set("B", ";c", &one));  // would read as a comment
  EXPECT_FALSE(text.Set("B]x", "k", &one));  // would read as section "B"
  EXPECT_EQ(text.Bytes(), before);
}

// Files other editors write: one behind a UTF-8 byte-order mark, one with CR-only line ends. Every
// key reads, and a write changes the section that is there instead of adding another.
TEST(Profile, AByteOrderMarkAndCrOnlyLineEndsKeepEveryKey) {
  const struct {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"byte-order mark, CR LF", "\xEF\xBB\xBF[App Info]\r\nk=1\r\nj=2\r\n[B]\r\nx=3\r\n"},
      {"byte-order mark, LF", "\xEF\xBB\xBF[App Info]\nk=1\nj=2\n[B]\nx=3\n"},
      {"CR only", "[App Info]\rk=1\rj=2\r[B]\rx=3\r"},
      {"byte-order mark, CR only, no last end", "\xEF\xBB\xBF[App Info]\rk=1\rj=2\r[B]\rx=3"},
  };
  const std::string changed = "9", added = "8";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ProfileText text(c.bytes);
    EXPECT_EQ(text.Get("App Info", "k"), "1");
    EXPECT_EQ(text.Get("App Info", "j"), "2");
    EXPECT_EQ(text.Get("B", "x"), "3");
    ASSERT_TRUE(text.Set("App Info", "k", &changed));
    ASSERT_TRUE(text.Set("App Info", "n", &added));
    ASSERT_TRUE(text.Set("C", "y", &added));
    EXPECT_EQ(text.SectionNames(), (std::vector<std::string>{"App Info", "B", "C"}));
    EXPECT_EQ(text.Get("App Info", "k"), changed);
    EXPECT_EQ(text.Get("App Info", "n"), added);
    EXPECT_EQ(text.Get("App Info", "j"), "2");
    EXPECT_EQ(text.Get("B", "x"), "3");
    EXPECT_EQ(text.Get("C", "y"), added);
    // The mark stays where it was, and a CR-only file gets no other line end.
    EXPECT_EQ(text.Bytes().rfind("\xEF\xBB\xBF", 0) == 0, c.bytes.rfind("\xEF\xBB\xBF", 0) == 0);
    if (c.bytes.find('\n') == std::string::npos) {
      EXPECT_EQ(text.Bytes().find('\n'), std::string::npos);
    }
  }
}
