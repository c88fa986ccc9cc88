/*
 * Drives the localized message boxes, the modal services and the clipboard reader with fakes in
 * place of a desktop. The fixture writes a small Localize.ini and gives its path to the fake
 * foundation services; a message id then goes through that file's texts to the fake modal
 * services, which record the box and supply the answer. The other tests use no fixture, and the
 * first of them sets up no fake at all to see the fallback answers.
 */
#include "foundation/LocalizedMessage.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "foundation/ClipboardText.h"
#include "foundation/ModalServices.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/foundation/FakeFoundationServices.h"

namespace {

class LocalizedMessageTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    // The file is stored in code page 932 while the tests expect UTF-8. The doubled backslash
    // leaves the two characters \n in entry 164, which must come back as a real line break.
    ASSERT_TRUE(cp932::FromUtf8("[Caption]\r\n161=エディタ\r\n164=%s から %s の値を\\n入力してください\r\n"
                                "146=読めません。\r\n",
                                &bytes));
    zuftest::WriteNativeFile(zuftest::TempFolder() + "/Localize.ini", bytes);
    shell_ = std::make_unique<FakeFoundationServices>(fs::FromNativePath(zuftest::TempFolder()) + "\\Localize.ini");
  }

  std::unique_ptr<FakeFoundationServices> shell_;
  FakeModalServices modal_;
};

TEST_F(LocalizedMessageTest, TextUnderCaption161WithTheBoxType) {
  ShowLocalizedMessage(146, MB_ICONHAND);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 146);
  EXPECT_EQ(modal_.boxes[0].text, "読めません。");
  EXPECT_EQ(modal_.boxes[0].caption, "エディタ");
  EXPECT_EQ(modal_.boxes[0].type, MB_ICONHAND);
}

TEST_F(LocalizedMessageTest, FormatTextsAreFilledAndAnswersComeBack) {
  modal_.boxAnswer = IDNO;
  // Arguments fill the two %s of entry 164 in order, so "1" and "256" give "1 から 256".
  const std::vector<FormatArg> args{"1", "256"};
  EXPECT_EQ(LocalizedMessageBox(164, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, &args), IDNO);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].text, "1 から 256 の値を\n入力してください");
  EXPECT_EQ(modal_.boxes[0].type, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
}

TEST(ModalServicesTest, AnswersWithoutADesktop) {
  // 0 is not the id of any button, so a caller can tell it from a real answer.
  EXPECT_EQ(ShowMessageBox(nullptr, 1, "t", "c", MB_OK), 0);
  EXPECT_TRUE(GetDriveRoots().empty());
  EXPECT_EQ(GetDriveType("Z:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetScreenResolution(), (SIZE{96, 96}));
  CWaitCursor wait;  // nothing to show it on: no crash
}

TEST(ModalServicesTest, DriveTypesAndWaitCursorThroughTheServices) {
  FakeModalServices modal;
  modal.drives = {{"D:\\", DRIVE_REMOVABLE}, {"Z:\\", DRIVE_FIXED}};
  // The lookup ignores case and a missing trailing backslash, but a path below a root, such as
  // Z:\x, does not match that root.
  EXPECT_EQ(GetDriveType("d:\\"), DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveType("Z:"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveType("E:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveType("Z:\\x"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveType(""), DRIVE_NO_ROOT_DIR);
  {
    // Wait cursors nest: the depth is 2 here and back to 0 after the scope, while the count of
    // begins stays at 2.
    CWaitCursor outer;
    CWaitCursor inner;
    EXPECT_EQ(modal.waitDepth, 2);
  }
  EXPECT_EQ(modal.waitDepth, 0);
  EXPECT_EQ(modal.waitBegins, 2);
}

TEST(ClipboardTextTest, PlainTextUpToItsFirstNulOrNothing) {
  GetClipboardText();  // makes the application object
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  clipboard->setText(QString::fromUtf8("写真 1\r\n2"));
  EXPECT_EQ(GetClipboardText(), "写真 1\r\n2");
  // A QString can hold a NUL inside, so the clipboard gets five characters and the reader returns
  // the two before it.
  clipboard->setText(QString::fromUtf8("ab") + QChar(0) + QString::fromUtf8("cd"));
  EXPECT_EQ(GetClipboardText(), "ab");
  clipboard->clear();
  EXPECT_EQ(GetClipboardText(), "");
}

}  // namespace
