// Frames in folders with paths as long as the system allows: every frame the program saves opens
// again from where it was saved, by the command line and by a hand-over, its pictures with it;
// a frame that names a picture at a path longer than the system takes is refused with words
// about the path's length, never as damaged. The hand-over counts the native path's bytes, and
// a path longer than the system takes is named with its length by the command line as by a
// hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QDialog>
#include <QMessageBox>

#include "foundation/LocalizedMessage.h"
#include "platform/Codepage.h"
#include "tests/flows/InstanceProcesses.h"
#include "tests/flows/LongPathFolders.h"

namespace {

namespace stdfs = std::filesystem;

using longpaths::FolderOfLength;
using longpaths::kLongestNativePath;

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

// By the command line and by a hand-over alike, one sentence names the frame and why.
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
  for (const bool handedOver : {false, true}) {
    SCOPED_TRACE(handedOver ? "a hand-over" : "the command line");
    std::vector<std::string> texts;
    CollectMessages(&texts, 2);
    ASSERT_TRUE(Launch(false, false, handedOver ? std::vector<std::string>{} : std::vector<std::string>{document}));
    if (handedOver) {
      zuftest::HandOverSender sender(instances::SocketOf(zuftest::TempFolder() + "/runtime"), HandOverBytes(document));
      std::string answers;
      while (const char answer = sender.NextAnswer()) answers += answer;
      EXPECT_EQ(answers, "rf") << "r: about to open, f: the failure named";
    }
    ASSERT_EQ(texts.size(), 1u) << "not one message";
    EXPECT_EQ(texts[0], LocalizedText(342, {document}));
    EXPECT_NE(texts[0].find(document), std::string::npos) << "the frame is not named: " << texts[0];
    EXPECT_EQ(texts[0].find("\xE5\xA3\x8A\xE3\x82\x8C"), std::string::npos) << "called damaged: " << texts[0];  // 壊れ
    EXPECT_NE(texts[0].find("\xE9\x95\xB7\xE3\x81\x99\xE3\x81\x8E"), std::string::npos)
        << "not the length's words: " << texts[0];  // 長すぎ
    Leave();
  }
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

// A path longer than the system takes names no file the program could open, though a file is
// there: the command line names it and says that it is too long, as a hand-over does, never
// that it was not found; the start goes on with a new document, and the path is not listed.
TEST_F(LongPaths, APathBeyondTheLongestIsNamedAsTooLongByTheCommandLineAsByAHandOver) {
  const char* const kTooLong = "\xE9\x95\xB7\xE3\x81\x99\xE3\x81\x8E";  // 長すぎ
  const char* const kNotFound = "\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A";  // 見つかり
  const struct {
    const char* road;
    bool second;  // another instance runs and the path would be handed over to it
    int textId;
  } roads[] = {{"the command line", false, 370}, {"a hand-over", true, 341}};
  for (const std::size_t length : {kLongestNativePath + 1, kLongestNativePath + 2}) {
    const longpaths::FileAtLength file(zuftest::TempFolder(), length);
    ASSERT_TRUE(file.Made());
    ASSERT_EQ(file.Path().size(), length);
    for (const auto& r : roads) {
      SCOPED_TRACE(std::string(r.road) + ", " + std::to_string(length) + " bytes");
      std::unique_ptr<zuftest::FirstInAThread> holder;
      if (r.second) holder = std::make_unique<zuftest::FirstInAThread>(true);
      ASSERT_TRUE(!holder || holder->IsUp());
      std::vector<std::string> texts;
      CollectMessages(&texts, 2);
      const bool ran = Launch(false, false, {file.Path()}) != FALSE;
      EXPECT_EQ(ran, !r.second);
      ASSERT_EQ(texts.size(), 1u) << "not one message";
      EXPECT_EQ(texts[0], LocalizedText(r.textId, {file.Path()}));
      EXPECT_NE(texts[0].find(file.Path()), std::string::npos) << "the path is not named: " << texts[0];
      EXPECT_NE(texts[0].find(kTooLong), std::string::npos) << "not the length's words: " << texts[0];
      EXPECT_EQ(texts[0].find(kNotFound), std::string::npos) << "called not found: " << texts[0];
      if (holder) {
        EXPECT_EQ(holder->Received(), std::vector<std::string>{""}) << "not only activated: a path was handed over";
        End();
        continue;
      }
      ASSERT_NE(Doc(), nullptr);
      EXPECT_EQ(Doc()->GetPathName(), "") << "not a new document";
      for (const std::string& listed : App().GetRecentFileList())
        EXPECT_NE(fs::ToNativePath(listed), file.Path()) << "the path was listed";
      Leave();
    }
  }
}

}  // namespace
