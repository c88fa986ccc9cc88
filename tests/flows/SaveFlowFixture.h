#pragma once
// Saving through the real save chooser and the dialog each choice opens, and the page as a
// comparison of saved and reopened pages sees it.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "app/EditorCommandIds.h"
#include "dialogs/DSCPaperSettingDialog.h"
#include "dialogs/HeaderInfoDialog.h"
#include "dialogs/SaveAsPackagedZUFDialog.h"
#include "dialogs/SaveChoices.h"
#include "dialogs/SelectSaveDialog.h"
#include "dialogs/StringItemFontDialog.h"
#include "dialogs/VLRegistDialog.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"
#include "tests/flows/FlowFixture.h"


// A page as the comparison sees it: the page's size and orientation, and each item's kind and
// place, in the list's order.
struct ItemShot {
  std::string kind;  // frame, background, line, text, other
  RECT rect{};
  bool operator==(const ItemShot& o) const {
    return kind == o.kind && rect.left == o.rect.left && rect.top == o.rect.top && rect.right == o.rect.right &&
           rect.bottom == o.rect.bottom;
  }
};
struct PageShot {
  bool camera = false;
  std::string title;
  int orientation = 0;
  long width = 0, height = 0;
  RECT printable{};
  std::vector<ItemShot> items;
};
inline std::ostream& operator<<(std::ostream& out, const ItemShot& s) {
  return out << s.kind << " (" << s.rect.left << "," << s.rect.top << ")-(" << s.rect.right << "," << s.rect.bottom
             << ")";
}
inline std::ostream& operator<<(std::ostream& out, const std::vector<ItemShot>& items) {
  for (const ItemShot& s : items) out << s << "; ";
  return out;
}

class SaveFlow : public FlowFixture {
 protected:
  void SetUp() override {
    // The user's documents folder lies in the test's folder.
    documents_ = zuftest::TempFolder() + "/documents";
    std::filesystem::create_directories(documents_);
    zuftest::WriteNativeFile(zuftest::TempFolder() + "/config/user-dirs.dirs",
                             "XDG_DOCUMENTS_DIR=\"" + documents_ + "\"\n");
  }
  void TearDown() override { Leave(); }

  void Place(UINT tool, QPointF from, QPointF to) {
    ClickToolButton(tool);
    Drag(PagePoint(from.x(), from.y()), PagePoint(to.x(), to.y()));
  }
  void PlaceText(QPointF from, QPointF to) {
    WhenModal([](QWidget* dialog) {
      auto* fontDialog = dynamic_cast<CStringItemFontDialog*>(dialog);
      QWidget* text = fontDialog ? fontDialog->GetDlgItemWidget(CStringItemFontDialog::kTextId) : nullptr;
      if (text) {
        QTest::mouseClick(text, Qt::LeftButton);
        QTest::keyClicks(text, "Summer");
        ClickDialogButton(dialog, IDOK);
      }
      if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();  // never hang the run
    });
    Place(kCmdToolString, from, to);
  }
  // A camera set made in the wizard in the orientation given (its radio button's id).
  void MakeCameraSet(int cameraOrientation) {
    bool chosen = false;
    WhenModal([&chosen, cameraOrientation](QWidget* modal) {
      auto* wizard = dynamic_cast<CNewWizard*>(modal);
      ASSERT_NE(wizard, nullptr) << "the modal window is not the wizard";
      for (int step = 0; step < 4 && !chosen; ++step) {
        if (auto* paper = dynamic_cast<CDSCPaperSettingDialog*>(wizard->GetActivePage())) {
          // On the button's round mark, as the user clicks it.
          QWidget* option = paper->GetDlgItemWidget(cameraOrientation);
          ASSERT_NE(option, nullptr);
          QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
          chosen = true;
        } else {
          QTest::mouseClick(wizard->GetDlgItemWidget(ID_WIZNEXT), Qt::LeftButton);
        }
      }
      FinishWizard(modal);
    });
    ChooseMenuCommand(kCmdFileNewDSC);
    ASSERT_TRUE(chosen) << "the wizard showed no camera paper page";
    ASSERT_TRUE(Doc()->IsDSCFrame()) << "no camera set was made";
  }
  // A single frame: a photo frame, a line and a text; a camera set (see MakeCameraSet) adds a
  // line and a text to its photo frame.
  void MakePage(int cameraOrientation) {
    if (cameraOrientation) {
      MakeCameraSet(cameraOrientation);
      if (HasFatalFailure()) return;
    } else {
      Place(kCmdToolFrame, {0.2, 0.2}, {0.5, 0.45});
    }
    Place(kCmdToolLine, {0.1, 0.8}, {0.7, 0.8});
    PlaceText({0.55, 0.1}, {0.9, 0.2});
    ClickToolButton(kCmdToolSelect);
  }

  PageShot Shot() {
    PageShot p;
    p.camera = Doc()->IsDSCFrame() != FALSE;
    p.title = Doc()->GetLayoutTitle();
    p.orientation = Layout()->GetOrientation();
    const RECT page = Layout()->GetRect(FALSE);
    p.width = page.right - page.left;
    p.height = page.bottom - page.top;
    p.printable = Layout()->GetPrintableRect();
    for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i) {
      ItemShot s;
      s.rect = item->GetRect(FALSE);
      if (dynamic_cast<CInsertImageFrameItem*>(item)) s.kind = "frame";
      else if (dynamic_cast<CImageFrameItem*>(item)) s.kind = "background";
      else if (dynamic_cast<CLineItem*>(item)) s.kind = "line";
      else if (dynamic_cast<CStringItem*>(item)) s.kind = "text";
      else s.kind = "other";
      p.items.push_back(s);
    }
    return p;
  }

  // File > Save As, the choice in the chooser, and the dialog it opens answered with the name
  // (or, after the title a frame asks for first, by answer when given). The choices the chooser
  // offered are kept in offered_.
  void SaveThroughChooser(int choice, const std::string& name,
                          std::function<void(QWidget*)> answer = {}) {
    bool chooserSeen = false, chosen = false, nextSeen = false;
    WhenModal([&, choice, name](QWidget* modal) {
      auto* chooser = dynamic_cast<CSelectSaveDialog*>(modal);
      ASSERT_NE(chooser, nullptr) << "the save chooser did not open";
      chooserSeen = true;
      offered_ = chooser->GetChoices();
      const auto at = std::find(offered_.begin(), offered_.end(), choice);
      if (at == offered_.end()) {
        ClickDialogButton(chooser, IDCANCEL);
        return;
      }
      auto* list = chooser->GetDlgItemAs<QComboBox>(CSelectSaveDialog::kListId);
      ASSERT_NE(list, nullptr);
      list->setCurrentIndex(static_cast<int>(at - offered_.begin()));
      chosen = true;
      WhenModal([&, choice, name, answer](QWidget* next) {
        nextSeen = true;
        AnswerSaveDialog(choice, name, next, answer);
        if (next->isVisible()) static_cast<QDialog*>(next)->reject();  // never hang the run
      });
      ClickDialogButton(chooser, IDYES);
      // A message the save showed would be answered by no one; the chooser must be gone.
      if (chooser->isVisible()) chooser->reject();
    });
    ChooseMenuCommand(kCmdFileSaveAs);
    EXPECT_TRUE(chooserSeen);
    // A choice not offered was not taken: the chooser was cancelled.
    if (chosen) {
      EXPECT_TRUE(nextSeen) << "the choice opened no dialog";
    }
  }
  void AnswerSaveDialog(int choice, const std::string& name, QWidget* next,
                        const std::function<void(QWidget*)>& answer = {}) {
    if (choice == kSaveAsDocument && !answer) {
      auto* files = qobject_cast<QFileDialog*>(next);
      ASSERT_NE(files, nullptr) << "the file chooser did not open";
      auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
      auto* box = files->findChild<QDialogButtonBox*>("buttonBox");
      ASSERT_TRUE(edit && box);
      edit->setText(QString::fromStdString(documents_ + "/" + name + ".zuk"));
      RecordMessages();
      QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
      return;
    }
    if (dynamic_cast<CHeaderInfoDialog*>(next)) {
      // A frame without a title asks for one first.
      auto* title = dynamic_cast<CDialog*>(next)->GetDlgItemAs<QLineEdit>(CHeaderInfoDialog::kTitleId);
      ASSERT_NE(title, nullptr);
      QTest::mouseClick(title, Qt::LeftButton);
      QTest::keyClicks(title, kTitle);
      titleAsked_ = true;
      WhenModal([this, choice, name, answer](QWidget* dialog) {
        AnswerSaveDialog(choice, name, dialog, answer);
        if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
      });
      ClickDialogButton(next, IDOK);
      return;
    }
    if (answer) {
      answer(next);
      return;
    }
    int nameId = 0;
    if (choice == kSaveAsPackaged) {
      ASSERT_NE(dynamic_cast<CSaveAsPackagedZUFDialog*>(next), nullptr)
          << "not the packaged save: " << next->metaObject()->className();
      nameId = CSaveAsPackagedZUFDialog::kNameId;
    } else {
      ASSERT_NE(dynamic_cast<CVLRegistDialog*>(next), nullptr)
          << "not the registration: " << next->metaObject()->className();
      nameId = CVLRegistDialog::kNameId;
    }
    auto* edit = dynamic_cast<CDialog*>(next)->GetDlgItemAs<QLineEdit>(nameId);
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(name));
    RecordMessages();
    ClickDialogButton(next, IDOK);
  }
  // A message the save shows (a refusal, an error) is one more modal window over the dialog:
  // recorded and closed. The watch ends with the run.
  void RecordMessages() {
    WhenModal([this](QWidget* message) {
      messages_.push_back(message->metaObject()->className());
      if (auto* d = qobject_cast<QDialog*>(message)) d->reject();
    });
  }
  // Where each choice writes the file of a frame named name.
  std::string SavedPath(int choice, const std::string& name, bool camera) {
    switch (choice) {
      case kSaveAsDocument: return documents_ + "/" + name + ".zuk";
      case kSaveAsPackaged: return documents_ + "/" + name + (camera ? "_0" : "") + ".fdp";
      default: return zuftest::TempFolder() + "/data/UDL/" + name + (camera ? "_0.usm" : ".usd");
    }
  }

  // A second start named the file on its command line; every modal window the start shows is
  // a message, recorded and closed.
  bool LaunchWith(const std::string& path, std::vector<std::string>* shown) {
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [shown] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      shown->push_back(modal->metaObject()->className());
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
    watch.start(10);
    return Launch(false, false, {path});
  }

  static constexpr const char* kTitle = "Summer frame";
  std::string documents_;
  bool titleAsked_ = false;
  std::vector<int> offered_;
  std::vector<std::string> messages_;
};
