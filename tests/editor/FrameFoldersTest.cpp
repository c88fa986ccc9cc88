/*
 * Checks how frame files are assigned to folders and how frame-set files name their members. The
 * tests write real bytes under a temporary folder, mostly CP932 converted from UTF-8, then call
 * the folder and frame-set functions on them. The register tests share one machine store file and
 * the set tests write .usm files of their own. List results are appended to what the caller passes
 * in, which the "kept" entries verify.
 */
#include "app/FrameFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>

#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "platform/Codepage.h"
#include "platform/AsciiCase.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace {

using List = std::list<std::string>;

// The code under test has to look up its machine store at this very path, or the registered
// folders below would not be found.
std::string MachineFile() { return zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini"; }

// An ASSERT needs a function returning void and leaves only this helper: if the conversion fails,
// nothing is written and the calling test goes on.
void WriteMachine(const std::string& utf8) {
  std::string bytes;
  ASSERT_TRUE(cp932::FromUtf8(utf8, &bytes));
  zuftest::WriteNativeFile(MachineFile(), bytes);
}

void WriteCp932(const std::string& native, const std::string& utf8) {
  std::string bytes;
  ASSERT_TRUE(cp932::FromUtf8(utf8, &bytes));
  zuftest::WriteNativeFile(native, bytes);
}

std::string UpperAscii(const std::string& s) { return ascii::Upper(s); }

}  // namespace

TEST(FrameFolders, RegisteredFoldersMatchOnlyFilesDirectlyInThem) {
  // One section per rule: ProgA loses its trailing backslash, ProgB has an empty value and ProgC
  // no ZUFFolder at all, so both are skipped, and ProgE holds double-byte names. The list
  // therefore grows by two folders from five ZUFFolder candidates.
  const std::string machine =
      "[SOFTWARE\\MORVA\\MORVA Vellomatic3.0]\r\nPATH=Z:\\opt\\V\\vello.exe\r\n"
      "[Software\\MORVA\\Sablewick\\ProgA]\r\nZUFFolder=Z:\\F\\\r\n"
      "[Software\\MORVA\\Sablewick\\ProgB]\r\nZUFFolder=\r\n"
      "[software\\morva\\sablewick\\ProgC]\r\nOther=1\r\n"
      "[Software\\MORVA\\Sablewick\\ProgD\\Deeper]\r\nZUFFolder=Z:\\deep\r\n"
      "[Software\\MORVA\\Sablewick\\ProgE]\r\nZUFFolder=Z:\\写真\\枠\r\n";
  WriteMachine(machine);
  List folders{"kept"};
  ASSERT_TRUE(GetRegisteredFrameFolders(folders));
  EXPECT_EQ(folders, (List{"kept", "Z:\\F", "Z:\\写真\\枠"}));

  struct Case {
    const char* path;
    BOOL inSiblingFolder;
  };
  // The Vellomatic folder comes from PATH with the program's file name replaced:
  // Z:\opt\V\vello.exe gives Z:\opt\V\Config\UDL. Matching ignores ASCII case and needs the file
  // directly in the folder, so neither a subfolder nor the longer name Z:\Fx counts.
  const Case cases[] = {
      {"Z:\\F\\x.usd", TRUE},
      {"z:\\f\\X.USD", TRUE},
      {"Z:\\F\\sub\\x.usd", FALSE},
      {"Z:\\Fx\\x.usd", FALSE},
      {"Z:\\x.usd", FALSE},
      {"Z:\\写真\\枠\\a.usd", TRUE},
      {"Z:\\deep\\a.usd", FALSE},  // only direct subkeys register folders
      {"Z:\\opt\\V\\Config\\UDL\\a.usd", TRUE},
      {"Z:\\OPT\\v\\config\\udl\\a.usd", TRUE},
      {"Z:\\opt\\V\\Config\\a.usd", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsInSiblingFrameFolder(c.path), c.inSiblingFolder);
  }
  // The folder tests take a path without a trailing backslash, even though the store spells this
  // one with it.
  EXPECT_TRUE(IsRegisteredFrameFolder("Z:\\F"));
  EXPECT_FALSE(IsRegisteredFrameFolder("Z:\\F\\"));
  EXPECT_TRUE(IsVellomaticFrameFolder("Z:\\opt\\V\\Config\\UDL"));
  EXPECT_FALSE(IsVellomaticFrameFolder("Z:\\F"));

  // Reading changed nothing in the machine store.
  std::string bytes;
  ASSERT_TRUE(cp932::FromUtf8(machine, &bytes));
  EXPECT_EQ(zuftest::ReadNativeFile(MachineFile()), bytes);
}

TEST(FrameFolders, AMissingRegisterKeyIsAFailureAndCreatesNothing) {
  List folders;
  EXPECT_FALSE(GetRegisteredFrameFolders(folders));  // no store
  EXPECT_FALSE(std::filesystem::exists(MachineFile()));
  // The store now exists and even holds a ZUFFolder value, but under another key, so the call
  // still fails.
  WriteMachine("[Software\\MORVA\\Other]\r\nZUFFolder=Z:\\F\r\n");
  EXPECT_FALSE(GetRegisteredFrameFolders(folders));
  EXPECT_FALSE(IsInSiblingFrameFolder("Z:\\F\\x.usd"));
  WriteMachine("[Software\\MORVA\\Sablewick]\r\n");
  EXPECT_TRUE(GetRegisteredFrameFolders(folders));  // the key without subkeys
  // Also shows that the two failed calls above left the list untouched, since it was never cleared
  // in between.
  EXPECT_TRUE(folders.empty());
}

TEST(FrameFolders, SharedUDLFolders) {
  std::string current, legacy, data, common;
  ASSERT_TRUE(GetCurrentUDLFolder(current));
  ASSERT_TRUE(GetUDLDataFolder(&data));
  EXPECT_EQ(current, data);
  ASSERT_TRUE(GetLegacyUDLFolder(legacy));
  ASSERT_TRUE(GetCommonFilesFolder(&common));
  EXPECT_EQ(legacy, common + "\\UDL");

  EXPECT_TRUE(IsInCurrentUDLFolder(current + "\\a.usd"));
  // Only the folder part is upper-cased, so this passes only if the folder comparison ignores
  // case.
  EXPECT_TRUE(IsInCurrentUDLFolder(UpperAscii(current) + "\\a.usd"));
  EXPECT_FALSE(IsInCurrentUDLFolder(current + "\\sub\\a.usd"));
  EXPECT_FALSE(IsInCurrentUDLFolder(legacy + "\\a.usd"));
  EXPECT_TRUE(IsInLegacyUDLFolder(legacy + "\\a.usd"));
  EXPECT_FALSE(IsInLegacyUDLFolder(legacy + "\\sub\\a.usd"));
}

TEST(FrameFolders, FrameSetLinesNameTheirMembers) {
  const std::string native = zuftest::TempFolder() + "/sets/a.usm";
  // The key is matched by its beginning in any case, so HdFilenameX counts and HdFile does not.
  // Blanks before the key, quotes and a trailing comment are dropped. A value needs at least two
  // bytes: "a" is skipped, while 写 is one character but two bytes in CP932 and stays. The last
  // line counts without a line break.
  WriteCp932(native,
             "[HEADER]\r\n"
             "hdfilename=ab\r\n"
             "HdFilename=a\r\n"
             "  HdFilename=\"Page2.USD\" ; the second page\r\n"
             "HdFilenameX=xy\r\n"
             "HdFile=nope.usd\r\n"
             "; HdFilename=commented.usd\r\n"
             "HdFilename=\"\"\r\n"
             "HdFilename=写\r\n"
             "HdFilename\r\n"
             "HdFilename=last.usd");
  List names{"kept"};
  ASSERT_TRUE(ReadFrameSetMemberNames(fs::FromNativePath(native), &names));
  EXPECT_EQ(names, (List{"kept", "ab", "Page2.USD", "xy", "写", "last.usd"}));

  EXPECT_FALSE(ReadFrameSetMemberNames("", &names));
  EXPECT_FALSE(ReadFrameSetMemberNames(fs::FromNativePath(native), nullptr));
  EXPECT_FALSE(ReadFrameSetMemberNames(fs::FromNativePath(native + ".missing"), &names));
}

TEST(FrameFolders, ADamagedFrameSetIsRefusedWhole) {
  struct Case {
    const char* why;
    std::string bytes;
  };
  // Both files start with a good line, so "ab" would show up in the list if names were handed over
  // before the whole file had been read.
  const Case cases[] = {
      {"bytes that are not CP932", "HdFilename=ab\r\nHdFilename=\xFF\xFF\r\n"},
      {"a lead byte cut off at the end", "HdFilename=ab\r\nHdFilename=c\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string native = zuftest::TempFolder() + "/bad.usm";
    zuftest::WriteNativeFile(native, c.bytes);
    List names;
    EXPECT_FALSE(ReadFrameSetMemberNames(fs::FromNativePath(native), &names));
    EXPECT_TRUE(names.empty());
  }
  // A NUL byte is a character like any other and does not end the file.
  const std::string native = zuftest::TempFolder() + "/nul.usm";
  // The explicit length keeps the NUL inside the string and leaves out only the literal's own
  // terminator. A plain conversion from const char* would stop after "HdFilename=a".
  static const char kWithNul[] = "HdFilename=a\0b\r\nHdFilename=cd\r\n";
  zuftest::WriteNativeFile(native, std::string(kWithNul, sizeof kWithNul - 1));
  List names;
  ASSERT_TRUE(ReadFrameSetMemberNames(fs::FromNativePath(native), &names));
  EXPECT_EQ(names, (List{std::string("a\0b", 3), "cd"}));
}

// Only the member lines are read: other lines and comments may hold bytes that are not CP932.
TEST(FrameFolders, OnlyTheMemberLinesMustBeCodePage932) {
  const std::string native = zuftest::TempFolder() + "/comments.usm";
  // The stray bytes stand in a comment, in a title and behind a quoted member name, none of which
  // is part of a name. The last name is 表, whose second byte 0x5C equals a backslash and must not
  // be read as one.
  zuftest::WriteNativeFile(native,
                           "; \xFF\x82\r\n[HEADER]\r\nHdTitle=\"\xFF\"\r\nHdFilename=\"ab\" ;\xFF\r\n"
                           "HdFilename=\"\x95\x5c\"\r\n");
  List names;
  ASSERT_TRUE(ReadFrameSetMemberNames(fs::FromNativePath(native), &names));
  EXPECT_EQ(names, (List{"ab", "表"}));
}

TEST(FrameFolders, FrameSetMembersAreExistingFilesOfTheFolder) {
  const std::string dir = zuftest::TempFolder() + "/Frames";
  zuftest::WriteNativeFile(dir + "/page1.usd", "x");
  zuftest::WriteNativeFile(dir + "/page2.usd", "x");
  zuftest::WriteNativeFile(dir + "/loose.usd", "x");
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/outside.usd", "x");
  // Only Page1.USD becomes a member, found on disk as page1.usd despite the case. The missing file
  // is dropped, and so are the names with a path, although outside.usd does exist.
  WriteCp932(dir + "/set1.usm", "HdFilename=Page1.USD\r\nHdFilename=missing.usd\r\n"
                                "HdFilename=..\\outside.usd\r\nHdFilename=Z:\\etc\\passwd\r\n");
  WriteCp932(dir + "/SET2.USM", "HdFilename=\"page2.usd\"\r\n");
  // A directory with the set extension must not be opened as a set or make the collection fail.
  std::filesystem::create_directories(dir + "/folder.usm");
  // The bad byte is in the member line, so this set is refused and loose.usd stays unreferenced,
  // while the other sets are still collected.
  zuftest::WriteNativeFile(dir + "/junk.usm", "HdFilename=loose.usd\xFF\r\n");

  const std::string folder = fs::FromNativePath(dir);
  List members;
  ASSERT_TRUE(CollectFrameSetMembers(folder, &members));
  // Sorted because the order in which the sets are read is not part of what is checked.
  members.sort();
  // Members come back as full paths in lower case, folder included, so the expected folder is
  // lowered too.
  const std::string lower = ascii::Lower(folder);
  EXPECT_EQ(members, (List{lower + "\\page1.usd", lower + "\\page2.usd"}));

  EXPECT_TRUE(IsReferencedByFrameSet(folder + "\\page1.usd"));
  EXPECT_TRUE(IsReferencedByFrameSet(folder + "\\PAGE2.usd"));
  EXPECT_FALSE(IsReferencedByFrameSet(folder + "\\loose.usd"));
  EXPECT_FALSE(IsReferencedByFrameSet(folder + "\\missing.usd"));
  EXPECT_FALSE(IsReferencedByFrameSet(fs::FromNativePath(zuftest::TempFolder()) + "\\outside.usd"));

  List none;
  // This folder is not created here; having no sets to read is a success with no members, unlike
  // an empty folder name or a null list.
  EXPECT_TRUE(CollectFrameSetMembers(fs::FromNativePath(zuftest::TempFolder() + "/empty"), &none));
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(CollectFrameSetMembers("", &none));
  EXPECT_FALSE(CollectFrameSetMembers(folder, nullptr));
}
