/*
 * Checks that of the error codes tried here only EID_NO_RESOURCE brings up a message box, with its
 * text and caption taken from the localization file and with no owner window.
 */
#include "dialogs/ErrorReporter.h"

#include "foundation/ModalServices.h"
#include "tests/editor/DialogFixture.h"

namespace {

class ErrorReporterTest : public DialogFixture {
 protected:
  void SetUp() override {
    // The file holds a backslash and an n as two characters, which must reach the box as one line
    // break.
    WriteIni("[Caption]\r\n24=メモリが足りません。\\nほかのアプリケーションを閉じてください。\r\n161=エディタ\r\n");
  }
};

TEST_F(ErrorReporterTest, OnlyNoResourceShowsAMessage) {
  ReportErrorID(EID_FAILED);
  ReportErrorID(0);
  ReportErrorID(2);
  EXPECT_TRUE(modal_.boxes.empty());

  // No view exists in this test: the message still shows.
  ReportErrorID(EID_NO_RESOURCE);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 24);
  EXPECT_EQ(modal_.boxes[0].text, "メモリが足りません。\nほかのアプリケーションを閉じてください。");
  EXPECT_EQ(modal_.boxes[0].caption, "エディタ");
  EXPECT_EQ(modal_.boxes[0].type, MB_ICONERROR);
  EXPECT_EQ(modal_.boxes[0].owner, nullptr);
}

}  // namespace
