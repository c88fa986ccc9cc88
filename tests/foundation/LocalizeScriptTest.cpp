/*
 * Exercises the reader of the localization ini file against small files written to a temporary
 * folder, then against the ini file in the source tree. The fixture converts its sample text to
 * code page 932 and writes it out before each of its tests, and each of those tests opens its own
 * reader on the resulting path. Getters return 1 on success and 0 on refusal and hand values back
 * through pointers, except the paper flag getter, which returns its value directly and -1 on
 * refusal. Expected strings are UTF-8 even though the file on disk is not, so matching text also
 * proves the conversion back.
 */
#include "Script/LocalizeScript.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Paths.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/Profile.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeFoundationServices.h"

namespace {

// A small localization file, written as code page 932 like the real one.
const char kIni[] =
    "[Caption]\r\n"
    "1=a\\nb\r\n"
    "2=None\r\n"
    "3=\r\n"
    "4=x\\r\\ny\r\n"
    "5=保存しますか？\r\n"
    "[100]\r\n"
    "100=161,200,100\r\n"
    "1001=12,7,8,50,14\r\n"
    "1002=12,7,8,50,14,99\r\n"
    "[101]\r\n"
    "101=161,200\r\n"
    "[102]\r\n"
    "102=161,,100\r\n"
    "[103]\r\n"
    "103=abc,-5,+7x\r\n"
    "[Font]\r\n"
    "1=9,IPAゴシック,128\r\n"
    "2=12,,128\r\n"
    "3=9,ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567,0\r\n"
    "4=9,ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ,128\r\n"
    "5=9,ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ,128\r\n"
    "[PaperSizeString]\r\n"
    "1=0,L判\r\n"
    "2=1,2L判, 縦\r\n"
    "3=4,はがき\r\n"
    "5=9,never read\r\n"
    "[Menu_128]\r\n"
    "0=0,\r\n"
    "1=-3,表示(&V)\r\n"
    "2=57601,開く(&O)...\\tCtrl+O\r\n"
    "3=5,\r\n"
    "4=57602\r\n"
    "[PopupMenu_3]\r\n"
    "0=32803,幅に合わせる\r\n"
    "[DrawStringFont]\r\n"
    "ゴシック=IPAGothic\r\n"
    "Long=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n"
    "Empty=\r\n"
    "[DefaultRollPaperLength]\r\n"
    "R89=3600\r\n"
    "R5IN=4200\r\n"
    "[DSCPaperFlag]\r\n"
    "3.5x5=1\r\n"
    "HAGAKI=0\r\n"
    "100x150=-2\r\n"
    "4x6NP=abc\r\n"
    "Seven=7\r\n"
    "[Resources]\r\n"
    "PrintAreaBtnAllU=res\\AllU.bmp\r\n"
    "Up=..\\evil.bmp\r\n"
    "Inner=res\\..\\..\\evil.bmp\r\n"
    "Drive=C:\\evil.bmp\r\n"
    "Rooted=\\evil.bmp\r\n"
    "Blank=\r\n";

// Holds the path of the sample file for the tests. SetUp runs anew for each test, so no test
// depends on what another left in the folder.
class LocalizeScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    // A failed conversion is fatal here, and googletest then skips the test body, so no test runs
    // on a half-prepared file.
    ASSERT_TRUE(cp932::FromUtf8(kIni, &bytes));
    zuftest::WriteNativeFile(zuftest::TempFolder() + "/Localize.ini", bytes);
    // The file is written through its native path but opened through the backslash form that the
    // reader takes. Both must name the same file.
    path_ = fs::FromNativePath(zuftest::TempFolder()) + "\\Localize.ini";
  }
  std::string path_;
};

// The word None is an explicit empty caption and succeeds with empty text, while an entry with
// nothing after the equals sign fails just like a missing one. Callers can therefore tell a
// deliberately blank caption from an absent one.
TEST_F(LocalizeScriptTest, CaptionsExpandEscapesAndNoneIsEmpty) {
  CLocalizeScript script(path_);
  std::string text;
  ASSERT_EQ(script.GetCaption(1, &text), 1);
  EXPECT_EQ(text, "a\nb");
  text = "old";
  ASSERT_EQ(script.GetCaption(2, &text), 1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(script.GetCaption(3, &text), 0);
  EXPECT_EQ(script.GetCaption(99, &text), 0);
  ASSERT_EQ(script.GetCaption(4, &text), 1);
  EXPECT_EQ(text, "x\r\ny");
  ASSERT_EQ(script.GetCaption(5, &text), 1);
  EXPECT_EQ(text, "保存しますか？");
  EXPECT_EQ(script.GetCaption(1, nullptr), 0);
}

TEST_F(LocalizeScriptTest, DialogAndControlEntriesNeedEveryField) {
  CLocalizeScript script(path_);
  LocalizeDialogInfo dialog;
  ASSERT_EQ(script.GetDialogInfo(100, &dialog), 1);
  EXPECT_EQ(dialog.captionId, 161);
  EXPECT_EQ(dialog.width, 200);
  EXPECT_EQ(dialog.height, 100);
  EXPECT_EQ(script.GetDialogInfo(101, &dialog), 0);  // two fields only
  EXPECT_EQ(script.GetDialogInfo(102, &dialog), 0);  // an empty field
  EXPECT_EQ(script.GetDialogInfo(999, &dialog), 0);
  // Entry 103 is abc,-5,+7x: no digits give 0, the sign is honoured, and reading stops at the x,
  // leaving 7. Bad digits are thus not a failure; only a missing or empty field is.
  ASSERT_EQ(script.GetDialogInfo(103, &dialog), 1);  // numbers as atoi reads them
  EXPECT_EQ(dialog.captionId, 0);
  EXPECT_EQ(dialog.width, -5);
  EXPECT_EQ(dialog.height, 7);

  LocalizeControlInfo control;
  ASSERT_EQ(script.GetControlInfo(100, 1001, &control), 1);
  EXPECT_EQ(control.captionId, 12);
  EXPECT_EQ(control.x, 7);
  EXPECT_EQ(control.y, 8);
  EXPECT_EQ(control.width, 50);
  EXPECT_EQ(control.height, 14);
  // Entry 1002 has six values for five fields, so the height field is the text 14,99, and number
  // parsing stops at the comma, giving 14.
  ASSERT_EQ(script.GetControlInfo(100, 1002, &control), 1);  // the last field keeps its commas
  EXPECT_EQ(control.height, 14);
  // Key 100 in section 100 is the dialog's own entry. It has three fields where a control needs
  // five, so it is refused.
  EXPECT_EQ(script.GetControlInfo(100, 100, &control), 0);
}

TEST_F(LocalizeScriptTest, FontsRefuseAnEmptyOrTooLongFace) {
  CLocalizeScript script(path_);
  LocalizeFont font;
  ASSERT_EQ(script.GetFont(1, &font), 1);
  EXPECT_EQ(font.pointSize, 9);
  EXPECT_STREQ(font.faceName, "IPAゴシック");
  EXPECT_EQ(font.charSet, 128);
  EXPECT_EQ(script.GetFont(2, &font), 0);
  EXPECT_EQ(script.GetFont(3, &font), 0);  // 34 bytes
  // The length limit counts code page 932 bytes, not the UTF-8 bytes handed back: these 15
  // characters take 30 bytes in the file but 45 in the result.
  ASSERT_EQ(script.GetFont(4, &font), 1);  // 15 double-byte characters = 30 bytes
  EXPECT_STREQ(font.faceName, "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ");
  EXPECT_EQ(script.GetFont(5, &font), 0);  // 32 bytes
}

// The length 52 is passed explicitly because building the string from a plain literal would stop
// at the first zero byte. It is the sum of the four lines, 7 + 8 + 19 + 18, and must be recounted
// if the text changes. The third entry shows that a normal face after the two refused ones is
// still readable.
TEST(LocalizeScriptFont, AFaceHoldingAZeroByteIsRefused) {
  // The zero byte would cut the face where the face field is read.
  const std::string bytes("[Font]\n1=9,\0,W\n2=9,IPA\0Gothic,128\n3=9,IPAGothic,128\n", 52);
  const std::string native = zuftest::TempFolder() + "/Localize.ini";
  zuftest::WriteNativeFile(native, bytes);
  CLocalizeScript script(fs::FromNativePath(native));
  LocalizeFont font;
  EXPECT_EQ(script.GetFont(1, &font), 0);
  EXPECT_EQ(script.GetFont(2, &font), 0);
  ASSERT_EQ(script.GetFont(3, &font), 1);
  EXPECT_STREQ(font.faceName, "IPAGothic");
}

TEST_F(LocalizeScriptTest, PaperNamesStopAtTheFirstGapAndEmptyOnFailure) {
  CLocalizeScript script(path_);
  PaperSizeStringList list;
  // The list starts with a stale entry, so the count of three below proves that old contents are
  // replaced, not appended to.
  list.push_back(std::make_unique<PaperSizeStringEntry>());
  ASSERT_EQ(script.GetPaperSizeStrings(&list), 1);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->paperId, 0);
  EXPECT_EQ(list[0]->text, "L判");
  EXPECT_EQ(list[1]->paperId, 1);
  EXPECT_EQ(list[1]->text, "2L判, 縦");
  // Key 4 is absent from the section, so the entry under key 5 is not reached. The paper id comes
  // from the value, not the key: key 3 holds id 4.
  EXPECT_EQ(list[2]->paperId, 4);

  std::string bytes;
  ASSERT_TRUE(cp932::FromUtf8("[PaperSizeString]\r\n1=0,L判\r\n2=broken\r\n", &bytes));
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/Bad.ini", bytes);
  CLocalizeScript bad(fs::FromNativePath(zuftest::TempFolder()) + "\\Bad.ini");
  // The list still holds three papers from the first file, and the first line of this one is
  // valid. One malformed line discards both, so a caller never sees a partial list.
  EXPECT_EQ(bad.GetPaperSizeStrings(&list), 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(LocalizeScriptTest, MenuEntriesSeparatorsPopupsAndFailures) {
  CLocalizeScript script(path_);
  // Values that differ from the expected ones show that the separator entry really overwrites both
  // outputs with 0 and empty text.
  int command = 99;
  std::string text = "old";
  ASSERT_EQ(script.GetMenuItem(128, 0, &command, &text), 1);
  EXPECT_EQ(command, 0);
  EXPECT_EQ(text, "");
  // The first character of this text ends in byte 0x5C in code page 932, the same value as a
  // backslash, so it would be damaged by code that handled the text byte by byte.
  ASSERT_EQ(script.GetMenuItem(128, 1, &command, &text), 1);
  EXPECT_EQ(command, -3);
  EXPECT_EQ(text, "表示(&V)");
  ASSERT_EQ(script.GetMenuItem(128, 2, &command, &text), 1);
  EXPECT_EQ(text, "開く(&O)...\\tCtrl+O");  // tabs are the menu localizer's business
  EXPECT_EQ(script.GetMenuItem(128, 3, &command, &text), 0);  // a command needs a text
  EXPECT_EQ(script.GetMenuItem(128, 4, &command, &text), 0);  // no comma
  EXPECT_EQ(script.GetMenuItem(128, 5, &command, &text), 0);
  // The 0x10000 bit selects the PopupMenu_ sections, and the rest gives the number: 0x10003 reads
  // PopupMenu_3, while plain 3 looks for Menu_3.
  ASSERT_EQ(script.GetMenuItem(0x10003, 0, &command, &text), 1);  // a submenu number
  EXPECT_EQ(command, 32803);
  EXPECT_EQ(text, "幅に合わせる");
  EXPECT_EQ(script.GetMenuItem(3, 0, &command, &text), 0);  // "Menu_3" does not exist
}

TEST_F(LocalizeScriptTest, ValuesByKey) {
  CLocalizeScript script(path_);
  std::string face;
  ASSERT_EQ(script.GetDrawStringFont("ゴシック", &face), 1);
  EXPECT_EQ(face, "IPAGothic");
  // The key is stored as Long, so this also shows that key lookup ignores case.
  ASSERT_EQ(script.GetDrawStringFont("long", &face), 1);
  // The stored name has 36 characters. A 32-byte buffer leaves room for 31 and the terminator, so
  // it is cut after the 4 and still succeeds, unlike an overlong face in GetFont.
  EXPECT_EQ(face, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");  // a 32-byte buffer
  EXPECT_EQ(script.GetDrawStringFont("Empty", &face), 0);
  EXPECT_EQ(script.GetDrawStringFont("Missing", &face), 0);

  int length = -1;
  // Paper ids map to named keys: 6 reads R89 and 10 reads R5IN. Ids 5 and 11 fall just outside the
  // accepted range.
  ASSERT_EQ(script.GetDefaultRollPaperLength(6, &length), 1);
  EXPECT_EQ(length, 3600);
  ASSERT_EQ(script.GetDefaultRollPaperLength(10, &length), 1);
  EXPECT_EQ(length, 4200);
  // Resetting to -1 lets the check after the three failures prove that the output is left
  // untouched.
  length = -1;
  EXPECT_EQ(script.GetDefaultRollPaperLength(7, &length), 0);  // missing
  EXPECT_EQ(script.GetDefaultRollPaperLength(11, &length), 0);
  EXPECT_EQ(script.GetDefaultRollPaperLength(5, &length), 0);
  EXPECT_EQ(length, -1);

  EXPECT_EQ(script.GetDSCPaperFlag("3.5x5"), 1);
  EXPECT_EQ(script.GetDSCPaperFlag("Seven"), 7);
  // Only positive numbers count as a flag. The stored 0, -2 and abc all come back as -1, the same
  // as a missing key.
  EXPECT_EQ(script.GetDSCPaperFlag("HAGAKI"), -1);
  EXPECT_EQ(script.GetDSCPaperFlag("100x150"), -1);
  EXPECT_EQ(script.GetDSCPaperFlag("4x6NP"), -1);
  EXPECT_EQ(script.GetDSCPaperFlag("missing"), -1);
  EXPECT_EQ(script.GetDSCPaperFlag(nullptr), -1);
}

TEST_F(LocalizeScriptTest, ResourceFileNamesStayBesideTheProgram) {
  CLocalizeScript script(path_);
  std::string folder;
  ASSERT_TRUE(GetModuleFolder(&folder));
  std::string name;
  ASSERT_EQ(script.GetResourceFileName("PrintAreaBtnAllU", &name, TRUE), 1);
  EXPECT_EQ(name, folder + "res\\AllU.bmp");
  ASSERT_EQ(script.GetResourceFileName("PrintAreaBtnAllU", &name, FALSE), 1);
  EXPECT_EQ(name, "res\\AllU.bmp");
  // Refused values are a parent step at the start or further inside, a drive letter, a leading
  // backslash and an empty value. The output is cleared on refusal, so a stale name cannot be used
  // by mistake.
  for (const char* key : {"Up", "Inner", "Drive", "Rooted", "Blank", "Missing"}) {
    name = "old";
    EXPECT_EQ(script.GetResourceFileName(key, &name, TRUE), 0) << key;
    EXPECT_EQ(name, "") << key;
  }
}

TEST_F(LocalizeScriptTest, DefaultPathComesFromTheShell) {
  {
    // The default constructor asks the shell for the path, so the fake must exist before the
    // reader is built. The inner block ends its life before the next reader is created.
    FakeFoundationServices shell(path_);
    CLocalizeScript script;
    EXPECT_EQ(shell.localizePathCalls, 1);
    EXPECT_EQ(script.GetFilePath(), path_);
    std::string text;
    EXPECT_EQ(script.GetCaption(1, &text), 1);
  }
  CLocalizeScript without;  // no shell: nothing can be read
  std::string text;
  EXPECT_EQ(without.GetCaption(1, &text), 0);
  CLocalizeScript missing(fs::FromNativePath(zuftest::TempFolder()) + "\\None.ini");
  EXPECT_EQ(missing.GetCaption(1, &text), 0);
  LocalizeDialogInfo dialog;
  EXPECT_EQ(missing.GetDialogInfo(100, &dialog), 0);
}

}  // namespace

namespace {

// The localization file the program ships with reads back through the same reader.
TEST(ShippedLocalizeFile, HoldsTheEntriesTheFoundationAsksFor) {
  CLocalizeScript script(fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini"));
  std::string text;
  for (int id : {24, 161, 232}) {
    EXPECT_EQ(script.GetCaption(id, &text), 1) << id;
    EXPECT_FALSE(text.empty()) << id;
  }
  // The text still holds the caption of the last id in the loop, 232, so reordering that list
  // changes what is checked here.
  EXPECT_NE(text.find("フォルダ"), std::string::npos);
  for (int id : {1, 2}) {
    LocalizeFont font;
    ASSERT_EQ(script.GetFont(id, &font), 1) << id;
    EXPECT_EQ(std::string(font.faceName).rfind("IPA", 0), 0u);
    EXPECT_EQ(font.charSet, 128);
  }
  PaperSizeStringList papers;
  ASSERT_EQ(script.GetPaperSizeStrings(&papers), 1);
  // A fatal check, because the loop below indexes the list up to 24.
  ASSERT_EQ(papers.size(), 25u);
  for (int id = 0; id < 25; ++id) {
    EXPECT_EQ(papers[id]->paperId, id);
    EXPECT_FALSE(papers[id]->text.empty());
  }
  for (int id = 6; id <= 10; ++id) {
    int length = 0;
    ASSERT_EQ(script.GetDefaultRollPaperLength(id, &length), 1) << id;
    EXPECT_GE(length, 500);
    EXPECT_LE(length, 15840);
  }
  for (const char* key : {"3.5x5", "HAGAKI", "100x150", "4x6NP"}) EXPECT_GT(script.GetDSCPaperFlag(key), 0) << key;
  std::string face;
  ASSERT_EQ(script.GetDrawStringFont("明朝", &face), 1);
  EXPECT_EQ(face, "IPAMincho");
  const std::string ini = fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini");
  // The default of -1 comes back as a huge unsigned number, so a missing key cannot pass for the
  // expected value.
  EXPECT_EQ(GetPrivateProfileInt("UISetting", "EnableRegisterTo", -1, ini.c_str()), 7u);
  EXPECT_EQ(GetPrivateProfileInt("UISetting", "DefaultUnit", -1, ini.c_str()), 1u);
}

}  // namespace
