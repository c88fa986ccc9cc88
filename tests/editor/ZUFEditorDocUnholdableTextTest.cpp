// A text that reaches a save although the frame file cannot hold one of its characters (pasted
// from another program, read from elsewhere): the save fails, the message names the character
// after the file, and the old file stays as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "layout/LayoutManager.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

constexpr int kSaveFailed = 291;

class DocUnholdableText : public PictureDocumentFixture {
 protected:
  CStringItem* AddText(const std::string& text) {
    auto item = std::make_unique<CStringItem>();
    const RECT r{200, 300, 1800, 900};
    item->SetRect(&r);
    item->SetText(text);
    LOGFONT lf{};
    lf.lfHeight = -60;
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    std::strcpy(lf.lfFaceName, "IPAGothic");
    EXPECT_TRUE(item->SetLogFont(&lf));
    item->SetHidden(FALSE);
    CStringItem* raw = item.get();
    EXPECT_TRUE(Layout()->AddItem(0, item.release()));
    return raw;
  }
};

// The document script keeps its texts as texts (a single frame draws them into pictures).
TEST_F(DocUnholdableText, TheSaveNamesTheCharacterAndKeepsTheOldFile) {
  const struct {
    const char* why;
    std::vector<std::string> texts;  // what the items' texts become after the first save
    const char* named;               // what the message must say
  } cases[] = {
      {"camera after kanji", {"写真📷"}, "「📷」（U+1F4F7）"},
      {"a character outside the code page", {"𠮷野"}, "「𠮷」（U+20BB7）"},
      {"the second item, two lines", {"旅", "一行目\r\n二行目😀"}, "「😀」（U+1F600）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ForgetBoxes();
    Layout()->Clear();
    std::vector<CStringItem*> items;
    for (std::size_t i = 0; i < c.texts.size(); ++i) items.push_back(AddText("写真"));
    const std::string path = TestPath("doc.zuk");
    ASSERT_TRUE(Doc()->OnSaveDocument(path));
    ASSERT_EQ(BoxIds(), std::vector<int>{});
    const std::string before = zuftest::ReadNativeFile(fs::ToNativePath(path));

    for (std::size_t i = 0; i < c.texts.size(); ++i) items[i]->SetText(c.texts[i]);
    Doc()->SetModifiedFlag(TRUE);
    EXPECT_FALSE(Doc()->OnSaveDocument(path));
    ASSERT_EQ(BoxIds(), std::vector<int>{kSaveFailed});
    const std::string& shown = modal_.boxes[0].text;
    EXPECT_NE(shown.find(fs::ToNativePath(path)), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.named), std::string::npos) << shown;
    EXPECT_EQ(zuftest::ReadNativeFile(fs::ToNativePath(path)), before);
    EXPECT_TRUE(Doc()->IsModified());
  }
}

}  // namespace
