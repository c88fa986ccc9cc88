// The packaged save's folder picker in the assembled program: a folder typed there that is
// deeper than a path can go is refused with the reason while the picker stays open, and its
// Cancel leaves the save folder as it was, so the save lands where the dialog proposed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "Script/LocalizeScript.h"
#include "dialogs/SaveAsPackagedZUFDialog.h"
#include "dialogs/SaveChoices.h"
#include "foundation/Paths.h"
#include "platform/Fs.h"
#include "tests/flows/SaveFlowFixture.h"
#include "tests/foundation/DeepFolderChain.h"

namespace {

class PackagedSaveFolder : public SaveFlow {};

TEST_F(PackagedSaveFolder, AFolderPastThePathLimitIsRefusedInThePickerAndCancelKeepsTheSaveFolder) {
  // Folders as deep as the user made them, below the documents folder.
  const DeepFolderChain chain = MakeDeepFolderChain("documents/deep", 270);
  ASSERT_TRUE(Launch(false, false));
  Place(kCmdToolFrame, {0.2, 0.2}, {0.5, 0.45});
  ClickToolButton(kCmdToolSelect);

  std::string folderBefore, folderAfter;
  QString refusal;
  bool pickerSeen = false, openAfterRefusal = false;
  SaveThroughChooser(kSaveAsPackaged, "DEEPSAVE", [&](QWidget* next) {
    auto* dialog = dynamic_cast<CSaveAsPackagedZUFDialog*>(next);
    ASSERT_NE(dialog, nullptr) << "not the packaged save: " << next->metaObject()->className();
    folderBefore = dialog->GetFolder();
    WhenModal([&](QWidget* modal) {
      auto* picker = qobject_cast<QFileDialog*>(modal);
      if (picker) {
        pickerSeen = true;
        auto* name = picker->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = picker->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(name && buttons);
        QTest::mouseClick(name, Qt::LeftButton);
        name->setText(QString::fromStdString(fs::ToNativePath(chain.folder)));
        WhenModal([&](QWidget* message) {
          if (auto* box = qobject_cast<QMessageBox*>(message)) refusal = box->text();
          if (auto* d = qobject_cast<QDialog*>(message)) d->reject();
        });
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        openAfterRefusal = picker->isVisible();
        if (picker->isVisible()) QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
      }
      if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();  // never hang the run
    });
    ClickDialogButton(dialog, CSaveAsPackagedZUFDialog::kFolderButtonId);
    folderAfter = dialog->GetFolder();
    AnswerSaveDialog(kSaveAsPackaged, "DEEPSAVE", next);
  });

  std::string text;
  ASSERT_TRUE(CLocalizeScript().GetCaption(kPathTooLongTextId, &text));
  EXPECT_TRUE(pickerSeen) << "the folder picker did not open";
  EXPECT_EQ(refusal.toStdString(), text);
  EXPECT_TRUE(openAfterRefusal) << "the picker closed on a folder past the limit";
  EXPECT_EQ(folderBefore, fs::FromNativePath(documents_));
  EXPECT_EQ(folderAfter, folderBefore);
  EXPECT_TRUE(messages_.empty()) << "the save showed " << messages_.front();
  EXPECT_TRUE(std::filesystem::exists(SavedPath(kSaveAsPackaged, "DEEPSAVE", false)));
  Leave();
}

}  // namespace
