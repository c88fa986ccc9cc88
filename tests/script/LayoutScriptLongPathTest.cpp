// Both layout scripts in folders as deep as the system allows: a picture or thumbnail name the
// file gives is joined to the file's folder whatever the folder's length, up to the longest path
// the system takes (counted in its native form); beyond it the read fails as too long, not as
// damaged. The names the file itself holds keep the file's limit, on reading and on writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "foundation/Paths.h"
#include "platform/Codepage.h"
#include "platform/PathLimits.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/script/ZUFScriptTestUtil.h"

namespace {

// A native folder below the test folder whose path is exactly length bytes long.
std::string FolderOfLength(const std::string& under, std::size_t length) {
  std::string folder = zuftest::TempFolder() + "/" + under;
  while (folder.size() < length) {
    const std::size_t left = length - folder.size() - 1;
    std::size_t part = std::min<std::size_t>(left, 200);
    if (left > 200 && left - 200 < 3) part = 190;
    folder += "/" + std::string(part, 'f');
  }
  return folder;
}

// A document script (or a single-frame script) naming one picture and a thumbnail, written into
// folder as CP932 text; its Windows-form path.
std::string WriteScript(const std::string& folder, const std::string& picture, bool document) {
  const std::vector<std::string> lines = {
      "[HEADER]", "HdRevision=02.10", "HdTitle=\"t\"", "HdDirection=Vertical",
      "HdThumbnail=\".\\T.USF\"", "HdPhysicalPaperSize=A4", "HdMargines=42,42,42,42", "[PAGE]",
      document ? "DrawPicture(\"" + picture + "\",1,0,0,10,10,0,0,0,0,0,0,0,1)"
               : "DrawPicture(\"" + picture + "\",1,0,0,10,10,0,0,0)"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::string bytes;
  EXPECT_TRUE(cp932::FromUtf8(text, &bytes));
  const std::string native = folder + (document ? "/s.zuk" : "/s.usd");
  zuftest::WriteNativeFile(native, bytes);
  return fs::FromNativePath(native);
}

struct ReadResult {
  bool read = false;
  bool tooLong = false;
  std::string picture;
  std::string thumbnail;
};

template <typename Script>
ReadResult ReadBack(const std::string& path) {
  Script script;
  ReadResult r;
  r.read = script.Read(path) != FALSE;
  r.tooLong = script.IsPathTooLong();
  if (r.read && script.GetEntryCount() == 1) r.picture = script.GetEntry(0)->picture.file;
  r.thumbnail = script.GetThumbnail();
  return r;
}

TEST(LayoutScriptLongPath, PicturesJoinToFoldersAsDeepAsTheSystemAllows) {
  const std::string longName(700, 'n');  // within the file's 767 bytes
  const struct {
    const char* what;
    std::size_t folderLength;
    std::string picture;  // as the file names it
    bool read;
    bool tooLong;
  } cases[] = {
      {"a short folder", 200, ".\\s\\a.jpg", true, false},
      {"a folder longer than the file's names", 1000, ".\\s\\a.jpg", true, false},
      {"a long name in a long folder", 3000, ".\\" + longName + ".jpg", true, false},
      {"the longest path the system takes", fs::kMaxNativePathBytes - 8, ".\\s\\a.jpg", true, false},
      {"one byte longer", fs::kMaxNativePathBytes - 7, ".\\s\\a.jpg", false, true},
      {"a name longer than the file holds", 200, ".\\" + std::string(770, 'n') + ".jpg", false, false},
      {"a name leaving the folder", 1000, ".\\..\\a.jpg", false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    for (const bool document : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (document ? ", document script" : ", single-frame script"));
      const std::string folder = FolderOfLength("long" + std::to_string(++n), c.folderLength);
      const std::string path = WriteScript(folder, c.picture, document);
      const ReadResult r = document ? ReadBack<CZUFScript>(path) : ReadBack<CUDLScript>(path);
      EXPECT_EQ(r.read, c.read);
      EXPECT_EQ(r.tooLong, c.tooLong);
      if (!c.read) continue;
      const std::string want = GetFolderPart(path) + c.picture.substr(1);
      EXPECT_EQ(r.picture, want);
      EXPECT_EQ(r.thumbnail, GetFolderPart(path) + "\\T.USF");
    }
  }
}

// A path a reader made is held for opening only: a writer given one longer than the file's
// names refuses to write it, so every file keeps within its format.
TEST(LayoutScriptLongPath, AWriterRefusesNamesLongerThanTheFileHolds) {
  const std::string folder = FolderOfLength("written", 1500);
  const std::string read = WriteScript(folder, ".\\s\\a.jpg", true);
  CZUFScript script;
  ASSERT_TRUE(script.Read(read));
  ASSERT_GT(std::string(script.GetEntry(0)->picture.file).size(), 767u);
  const std::string target = scripttest::WinPath("rewritten.zuk");
  ASSERT_TRUE(script.SetThumbnail(".\\T.USF"));
  EXPECT_FALSE(script.Write(target)) << "a path over the file's limit was written";
  EXPECT_FALSE(std::filesystem::exists(scripttest::NativePath("rewritten.zuk")));
  // A name within the limit is written as it stands.
  zuftestdoc::Put(script.GetEntry(0)->picture.file, ".\\s\\a.jpg");
  EXPECT_TRUE(script.Write(target));
  EXPECT_NE(scripttest::ReadFile("rewritten.zuk").find("a.jpg"), std::string::npos);
}

}  // namespace
