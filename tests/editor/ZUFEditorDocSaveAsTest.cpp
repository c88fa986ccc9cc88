// Saving as a document script through the Save dialog: what the dialog is offered, how a
// refused name asks again, and what the chosen name becomes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Script/LocalizeScript.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/SystemFolders.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

// Looks the expected text up by its id, so the expectations follow the localized texts in use. An
// unknown id is reported with its number and the test goes on.
std::string Caption(int textId) {
  std::string text;
  CLocalizeScript localize;
  EXPECT_TRUE(localize.GetCaption(textId, &text)) << textId;
  return text;
}

// The chooser deals in native paths while the tests think in Windows ones, so the answer is
// converted here and requests are converted back before they are compared.
FileChooserAnswer Answer(const std::string& windowsPath) {
  FileChooserAnswer a;
  a.path = fs::ToNativePath(windowsPath);
  return a;
}

bool Exists(const std::string& windowsPath) {
  return std::filesystem::exists(fs::ToNativePath(windowsPath));
}

// Gives the document one visible line, so the layout being saved is not empty.
class DocSaveAs : public PictureDocumentFixture {
 protected:
  DocSaveAs() {
    auto line = std::make_unique<CLineItem>();
    // Top and bottom are both 2500, which makes the line horizontal; its thickness comes from the
    // width set below.
    RECT r{100, 2500, 2000, 2500};
    line->SetRect(&r);
    line->SetWidth(8);
    line->SetHidden(FALSE);
    // release() hands the line over to the layout, so the fixture must not delete it.
    EXPECT_TRUE(Layout()->AddItem(0, line.release()));
    EXPECT_TRUE(GetMyDocumentsFolder(&documents_));
  }
  // Windows spelling with a trailing backslash, which is why the tests add one to the requested
  // folder before comparing.
  std::string documents_;
};

TEST_F(DocSaveAs, ANewLayoutIsOfferedTheDefaultNameInTheDocumentsFolder) {
  // Queued before the call, because DoSaveAs runs the dialog and consumes the answer within it.
  modal_.fileAnswers = {Answer(TestPath("abc . .zuk"))};
  EXPECT_TRUE(Doc()->DoSaveAs(".zuk", nullptr, TRUE));

  ASSERT_EQ(modal_.fileRequests.size(), 1u);
  const FileChooserRequest& request = modal_.fileRequests[0];
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.title, Caption(215));
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].text, Caption(163));
  EXPECT_EQ(request.filters[0].patterns, std::vector<std::string>{"*.zuk"});
  EXPECT_EQ(fs::FromNativePath(request.initialFolder) + "\\", documents_);
  EXPECT_EQ(request.initialName, Caption(173) + ".zuk");

  // Dots and blanks before the extension are trimmed.
  EXPECT_TRUE(Exists(TestPath("abc.zuk")));
  EXPECT_EQ(Doc()->GetPathName(), TestPath("abc.zuk"));
  EXPECT_TRUE(modal_.boxes.empty());
}

// A refusal costs one message and one more pass of the dialog. When the queued answers run out the
// dialog counts as cancelled, so one refused answer means two requests, one box and no save.
TEST_F(DocSaveAs, ARefusedNameAsksAgainAndCancelSavesNothing) {
  const std::string longName = TestPath(std::string(300, 'n'));  // too long, without extension
  struct Case {
    const char* why;
    std::vector<FileChooserAnswer> answers;
    // Passed as the last argument of DoSaveAs. The final case passes FALSE and still expects the
    // document to carry the new name.
    BOOL setPath;
    BOOL saved;
    std::size_t requests;
    std::size_t boxes;
    const char* file;  // saved here, or nothing saved
  };
  const Case cases[] = {
      {"cancelled at once", {}, TRUE, FALSE, 1, 0, nullptr},
      {"a refused name, then a good one", {Answer(longName), Answer(TestPath("second"))}, TRUE,
       TRUE, 2, 1, "second.zuk"},
      {"a refused name, then cancel", {Answer(longName)}, TRUE, FALSE, 2, 1, nullptr},
      // The save itself takes the name, asked or not.
      {"saved without asking for the name", {Answer(TestPath("copy.ZUK"))}, FALSE, TRUE, 1, 0,
       "copy.zuk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Removes what an earlier case saved; otherwise a leftover second.zuk would break the check
    // that a cancelled save wrote nothing.
    for (const char* name : {"second.zuk", "copy.zuk"}) std::filesystem::remove(fs::ToNativePath(TestPath(name)));
    modal_.fileRequests.clear();
    ForgetBoxes();
    modal_.fileAnswers = c.answers;
    // The document is shared by the cases, so its path here is whatever the previous case left,
    // not a fixed value.
    const std::string before = Doc()->GetPathName();

    EXPECT_EQ(Doc()->DoSaveAs(".zuk", nullptr, c.setPath), c.saved);
    EXPECT_EQ(modal_.fileRequests.size(), c.requests);
    EXPECT_EQ(modal_.boxes.size(), c.boxes);
    // The two requests are compared with each other, since the proposal itself changes as earlier
    // cases rename the document.
    if (c.requests == 2) {
      // The second pass offers what the first did.
      EXPECT_EQ(modal_.fileRequests[1].initialFolder, modal_.fileRequests[0].initialFolder);
      EXPECT_EQ(modal_.fileRequests[1].initialName, modal_.fileRequests[0].initialName);
    }
    if (c.file) {
      EXPECT_TRUE(Exists(TestPath(c.file)));
      EXPECT_EQ(Doc()->GetPathName(), TestPath(c.file));
    } else {
      EXPECT_FALSE(Exists(TestPath("second.zuk")));
      EXPECT_EQ(Doc()->GetPathName(), before);
    }
  }
}

TEST_F(DocSaveAs, TheDocumentsOwnPathDecidesWhetherTheDialogRuns) {
  const std::string own = TestPath("own.zuk");
  // Saving gives the document a path of its own with the .zuk extension, on which the handling of
  // a passed path below depends.
  ASSERT_TRUE(Doc()->OnSaveDocument(own));
  ASSERT_EQ(Doc()->GetPathName(), own);

  // A document script saves at the path given, without the dialog.
  const std::string other = TestPath("other.zuk");
  EXPECT_TRUE(Doc()->DoSaveAs(".zuk", &other, FALSE));
  EXPECT_TRUE(modal_.fileRequests.empty());
  EXPECT_TRUE(Exists(other));
  // Any other extension is not a save this member makes.
  EXPECT_FALSE(Doc()->DoSaveAs(".usd", &other, FALSE));

  // Covers both calls above: the save took the name although it was passed FALSE, and the refused
  // .usd call left it alone.
  EXPECT_EQ(Doc()->GetPathName(), other);

  // Without a path the dialog proposes the document's own folder and name.
  modal_.fileAnswers = {Answer(TestPath("third.zuk"))};
  EXPECT_TRUE(Doc()->DoSaveAs(".zuk", nullptr, TRUE));
  // Exactly one request also shows that the two calls with a path never opened the dialog.
  ASSERT_EQ(modal_.fileRequests.size(), 1u);
  EXPECT_EQ(fs::FromNativePath(modal_.fileRequests[0].initialFolder) + "\\", TestPath(""));
  EXPECT_EQ(modal_.fileRequests[0].initialName, "other.zuk");

  // A frame of another kind drops the given path: the dialog runs.
  const std::string frame = TestPath("FRAME001.usd");
  // The document's own path now ends in .usd, so neither the path passed below nor the name
  // FRAME001 is used: the proposal falls back to the default caption.
  ASSERT_TRUE(Doc()->OnSaveDocument(frame));
  modal_.fileRequests.clear();
  modal_.fileAnswers = {Answer(TestPath("fourth.zuk"))};
  EXPECT_TRUE(Doc()->DoSaveAs(".zuk", &other, TRUE));
  ASSERT_EQ(modal_.fileRequests.size(), 1u);
  EXPECT_EQ(modal_.fileRequests[0].initialName, Caption(173) + ".zuk");
  EXPECT_EQ(Doc()->GetPathName(), TestPath("fourth.zuk"));
}

TEST_F(DocSaveAs, AProposalInASiblingsFrameFolderMovesToTheDocumentsFolder) {
  const std::string folder = TestPath("sibling");
  std::filesystem::create_directories(fs::ToNativePath(folder));
  std::string machine;
  // The sibling program's frame folder is read from machine settings kept as registry-like text in
  // code page 932, hence the conversion before writing.
  ASSERT_TRUE(cp932::FromUtf8("[Software\\MORVA\\Sablewick\\ProgA]\r\nZUFFolder=" + folder + "\r\n",
                              &machine));
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini", machine);
  // Only the path is set and nothing is saved, so mine.zuk need not exist for its name to be
  // proposed.
  Doc()->SetPathName(folder + "\\mine.zuk", FALSE);

  modal_.fileAnswers = {Answer(TestPath("moved.zuk"))};
  EXPECT_TRUE(Doc()->DoSaveAs(".zuk", nullptr, TRUE));
  ASSERT_EQ(modal_.fileRequests.size(), 1u);
  EXPECT_EQ(fs::FromNativePath(modal_.fileRequests[0].initialFolder) + "\\", documents_);
  // Only the folder is replaced; the document's own file name survives the move.
  EXPECT_EQ(modal_.fileRequests[0].initialName, "mine.zuk");
}

}  // namespace
