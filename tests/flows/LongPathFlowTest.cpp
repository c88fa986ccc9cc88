// Frames in folders with paths as long as the system allows: every frame the program saves opens
// again from where it was saved, by the command line and by a hand-over, its pictures with it;
// a frame that names a picture at a path longer than the system takes is refused with words
// about the path's length, never as damaged. The hand-over counts the native path's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QDialog>
#include <QMessageBox>

#include "platform/Codepage.h"
#include "tests/flows/InstanceProcesses.h"

namespace {

namespace stdfs = std::filesystem;

// The longest native path the system takes, without its terminating zero.
constexpr std::size_t kLongestNativePath = 4095;

// A folder under base whose native path is exactly length bytes long, made.
std::string FolderOfLength(const std::string& base, std::size_t length) {
  std::string folder = base;
  char letter = 'a';
  while (folder.size() < length) {
    const std::size_t left = length - folder.size() - 1;
    // Components of at most 200 bytes; none shorter than 2, so the last is never cut to nothing.
    std::size_t part = std::min<std::size_t>(left, 200);
    if (left > 200 && left - 200 < 3) part = 190;
    folder += "/" + std::string(part, letter);
    letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
  }
  stdfs::create_directories(folder);
  return folder;
}

class LongPaths : public InstancesFlow {
 protected:
  // The texts of the message boxes the program shows from now on, each answered.
  void CollectMessages(std::vector<std::string>* texts, int count) {
    if (count <= 0) return;
    WhenModal([this, texts, count](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) texts->push_back(box->text().toStdString());
      static_cast<QDialog*>(modal)->reject();
      CollectMessages(texts, count - 1);
    });
  }
  static std::string HandOverBytes(const std::string& native) {
    std::string bytes;
    EXPECT_TRUE(cp932::FromUtf8(fs::FromNativePath(native), &bytes));
    return bytes;
  }
};

TEST_F(LongPaths, AFrameWithPicturesSavedInADeepFolderOpensAgainFromThere) {
  const std::string base = zuftest::TempFolder();
  const std::size_t lengths[] = {740, 760, 800, 1000, 1239, 1968, 3000, 3990};
  for (const std::size_t length : lengths) {
    SCOPED_TRACE("a folder of " + std::to_string(length) + " bytes");
    const std::string folder = FolderOfLength(base + "/deep" + std::to_string(length), length);
    ASSERT_EQ(folder.size(), length);
    const std::string document = folder + "/d.zuk";
    SaveDocumentWithPictures(document, 2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(stdfs::is_regular_file(document)) << "the save wrote nothing";

    // By the command line.
    std::vector<std::string> texts;
    CollectMessages(&texts, 3);
    ASSERT_TRUE(Launch(false, false, {document}));
    EXPECT_EQ(texts, std::vector<std::string>{}) << "the open said something";
    EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(document)) << "the frame did not open";
    EXPECT_EQ(instances::WorkingCopies(Layout()).size(), 2u) << "the pictures did not come with it";
    Doc()->OnNewDocument();
    // By a hand-over to the running instance.
    zuftest::HandOverSender sender(instances::SocketOf(base + "/runtime"), HandOverBytes(document));
    std::string answers;
    while (const char answer = sender.NextAnswer()) answers += answer;
    EXPECT_EQ(answers, "rt") << "r: about to open, t: taken";
    EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(document)) << "the handed-over frame did not open";
    EXPECT_EQ(instances::WorkingCopies(Layout()).size(), 2u);
    EXPECT_EQ(texts, std::vector<std::string>{});
    Leave();
  }
}

TEST_F(LongPaths, AFrameNamingAPictureBeyondTheSystemsLongestPathSaysSo) {
  const std::string folder = FolderOfLength(zuftest::TempFolder() + "/beyond", 3900);
  const std::string document = folder + "/d.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  // The picture's name in the frame, made longer than the system's longest path allows once it
  // is joined to the frame's folder, though the name itself is as short as the file takes.
  std::string text = zuftest::ReadNativeFile(document);
  const std::string draw = "DrawPicture(\".\\";
  const std::size_t at = text.find(draw);
  ASSERT_NE(at, std::string::npos) << "the frame does not name its picture relative to itself";
  text.insert(at + draw.size(), std::string(150, 'p') + "\\" + std::string(150, 'q') + "\\");
  zuftest::WriteNativeFile(document, text);
  std::vector<std::string> texts;
  CollectMessages(&texts, 2);
  ASSERT_TRUE(Launch(false, false, {document}));
  ASSERT_EQ(texts.size(), 1u) << "the open said nothing";
  EXPECT_EQ(texts[0].find("\xE5\xA3\x8A\xE3\x82\x8C"), std::string::npos) << "called damaged: " << texts[0];  // 壊れ
  EXPECT_NE(texts[0].find("\xE9\x95\xB7\xE3\x81\x99\xE3\x81\x8E"), std::string::npos)
      << "not the length's words: " << texts[0];  // 長すぎ
  Leave();
}

// The longest native path is handed over whole: its Windows form is two bytes longer.
TEST_F(LongPaths, ADocumentAtTheLongestNativePathIsHandedOver) {
  const std::string folder = FolderOfLength(zuftest::TempFolder() + "/longest", kLongestNativePath - 6);
  const std::string document = folder + "/d.zuk";
  ASSERT_EQ(document.size(), kLongestNativePath);
  zuftest::WriteNativeFile(document, "");
  zuftest::FirstInAThread holder(true);
  ASSERT_TRUE(holder.IsUp());
  std::vector<std::string> texts;
  CollectMessages(&texts, 1);
  EXPECT_FALSE(Launch(false, false, {document})) << "the second start ran";
  EXPECT_EQ(texts, std::vector<std::string>{}) << "the second start refused the path";
  EXPECT_EQ(holder.Received(), std::vector<std::string>{HandOverBytes(document)}) << "not handed over whole";
  End();
}

}  // namespace
