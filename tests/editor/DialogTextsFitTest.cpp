// Every dialog and bar of the program, laid out and labelled from the shipped Localize.ini in the
// user-interface font, and the main window at its start size: each text a control shows (labels,
// buttons, check and radio boxes, group titles, list and combo entries, the menu titles) fits the
// control in the font the control uses. With ZUF_SCREENSHOT_DIR set to a folder, each dialog is
// also written there as a picture for people to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Script/LocalizeScript.h"
#include "app/MainFrame.h"
#include "app/ToolkitTranslation.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/CDialog.h"
#include "dialogs/DialogControl.h"
#include "dialogs/DialogTemplate.h"
#include "dialogs/PropertySheet.h"
#include "dialogs/HeaderInfoDialog.h"
#include "dialogs/NewWizard.h"
#include "dialogs/SelectImageDialog.h"
#include "dialogs/SetEnvDialog.h"
#include "dialogs/SetGridDialog.h"
#include "dialogs/SetLineDialog.h"
#include "dialogs/SetRollPaperDialog.h"
#include "dialogs/WizardMode.h"
#include "dialogs/SetImageInfoDialog.h"
#include "dialogs/SetShadowDialog.h"
#include "dialogs/StringItemFontDialog.h"
#include "dialogs/UDLOpenFileDialog.h"
#include "foundation/Localizers.h"
#include "picture/PictureRangeDialog.h"
#include "platform/Fs.h"
#include "platform/gdi/Font.h"
#include "tests/common/ChooserColumnsCheck.h"
#include "tests/common/ProgramUIFont.h"
#include "tests/editor/EveryDialog.h"
#include "tests/editor/StartupFixture.h"

namespace {

std::string ProgramIni() { return ShippedLocalizeIni(); }

std::string Caption(int id) {
  std::string text;
  CLocalizeScript script(ProgramIni());
  if (!script.GetCaption(id, &text)) text.clear();
  return text;
}

// The text as shown: "&x" marks a mnemonic, "&&" is one "&".
QString Shown(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

void WriteScreenshot(QWidget* widget, const std::string& name) {
  const char* folder = std::getenv("ZUF_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  QDir().mkpath(folder);
  widget->grab().save(QString(folder) + "/" + QString::fromStdString(name) + ".png");
}

// What a control shows that does not fit it; empty when everything fits.
std::vector<std::string> Clipped(QWidget* w) {
  std::vector<std::string> found;
  const QFontMetrics fm(w->font());
  const auto report = [&](const QString& text, const char* why) {
    found.push_back("\"" + text.toStdString() + "\" " + why);
  };
  if (auto* label = dynamic_cast<QLabel*>(w)) {
    const QString text = label->text();
    if (text.isEmpty() || !label->pixmap().isNull()) return found;
    const QRect box = label->contentsRect();
    const int flags = (label->wordWrap() ? Qt::TextWordWrap : 0) | int(label->alignment());
    const QRect need = fm.boundingRect(QRect(0, 0, box.width(), 100000), flags, text);
    if (need.height() > box.height()) report(text, "needs more lines than the label has");
    if (need.width() > box.width()) report(text, "is wider than the label");
  } else if (auto* group = dynamic_cast<QGroupBox*>(w)) {
    const QString text = Shown(group->title());
    if (!text.isEmpty() && fm.horizontalAdvance(text) + 16 > group->width())
      report(text, "is wider than its group");
  } else if (auto* combo = dynamic_cast<QComboBox*>(w)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i)
      if (fm.horizontalAdvance(combo->itemText(i)) > field.width()) report(combo->itemText(i), "is cut in its box");
    if (fm.height() > field.height()) report(combo->currentText(), "is taller than its box");
  } else if (auto* list = dynamic_cast<QListWidget*>(w)) {
    if (list->viewMode() == QListView::ListMode)
      for (int i = 0; i < list->count(); ++i)
        if (fm.horizontalAdvance(list->item(i)->text()) + 6 > list->viewport()->width())
          report(list->item(i)->text(), "is cut in its list");
  } else if (auto* button = dynamic_cast<QAbstractButton*>(w)) {
    const QString text = Shown(button->text());
    if (text.isEmpty() || !button->icon().isNull()) return found;
    QStyle* style = button->style();
    int room = button->width();
    int height = button->height();
    if (dynamic_cast<QCheckBox*>(button)) {
      room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    } else if (dynamic_cast<QRadioButton*>(button)) {
      room -= style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
    } else {
      // The button's margin and its frame on both sides.
      const int frame = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                        2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
      room -= frame;
      height -= 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    }
    if (fm.horizontalAdvance(text) > room) report(text, "is wider than its button");
    if (fm.height() > height) report(text, "is taller than its button");
  }
  return found;
}

bool IsPicture(const DialogTemplate& t, int id) {
  for (const ControlTemplate& c : t.controls)
    if (c.id == id) return (c.flags & kIcon) != 0;
  return false;
}

class DialogTextsFitTest : public StartupFixture {
 protected:
  DialogTextsFitTest() {
    // The dialogs take it as the program's start-up makes it.
    foundation_.uiFont = uiFont_;
  }
  ~DialogTextsFitTest() override {
    foundation_.uiFont = nullptr;
    if (uiFont_) DeleteObject(uiFont_);
  }
  HFONT uiFont_ = zuftest::CreateProgramUIFont(ProgramIni());
};

TEST_F(DialogTextsFitTest, EveryTextOfEveryDialogAndBarFitsItsControl) {
  ASSERT_NE(uiFont_, nullptr);
  int checked = 0;
  for (const DialogCase& c : AllDialogs()) {
    const std::string name = "dialog-" + std::to_string(c.section);
    SCOPED_TRACE(name);
    CDialog dialog(c.dialogTemplate);
    ASSERT_TRUE(dialog.Create());
    LocalizeDialog(c.section, &dialog, ProgramIni(), uiFont_);
    for (const RuntimeTexts& t : c.texts) {
      QWidget* control = dialog.GetDlgItemWidget(t.control);
      ASSERT_NE(control, nullptr) << t.control;
      if (auto* combo = dynamic_cast<QComboBox*>(control)) {
        for (int id : t.captions) combo->addItem(QString::fromStdString(Caption(id)));
        for (const std::string& text : t.texts) combo->addItem(QString::fromStdString(text));
        EXPECT_GT(combo->count(), 0) << t.control;
        continue;
      }
      // A label that shows one of several texts: each in turn.
      for (int id : t.captions) {
        dialog.SetDlgItemText(t.control, Caption(id));
        for (const std::string& problem : Clipped(control))
          ADD_FAILURE() << "control " << t.control << ": " << problem;
      }
    }
    dialog.show();
    QApplication::processEvents();
    WriteScreenshot(&dialog, name);
    for (Window* child : dialog.GetChildren()) {
      auto* control = dynamic_cast<DialogControl*>(child);
      if (!control || !control->Widget()->isVisibleTo(&dialog)) continue;
      // A picture button shows its icon; its text is only its tool tip.
      if (IsPicture(*c.dialogTemplate, control->GetDlgCtrlID())) continue;
      ++checked;
      for (const std::string& problem : Clipped(control->Widget()))
        ADD_FAILURE() << "control " << control->GetDlgCtrlID() << ": " << problem;
    }
    dialog.hide();
  }
  EXPECT_GT(checked, 150);  // the texts of some 25 dialogs and bars
}

// Every visible text control of a dialog that is up: what does not fit.
void ExpectTextsFit(CDialog& dialog, const std::string& name) {
  SCOPED_TRACE(name);
  QApplication::processEvents();
  WriteScreenshot(&dialog, name);
  for (Window* child : dialog.GetChildren()) {
    auto* control = dynamic_cast<DialogControl*>(child);
    if (!control || !control->Widget()->isVisibleTo(&dialog)) continue;
    for (const std::string& problem : Clipped(control->Widget()))
      ADD_FAILURE() << "control " << control->GetDlgCtrlID() << ": " << problem;
  }
}

TEST_F(DialogTextsFitTest, TheDialogsThemselvesShowTheirTextsWhole) {
  // The dialogs as they open, with what they fill in and move themselves, in each display unit.
  for (int unit = 0; unit < 3; ++unit) {
    ASSERT_TRUE(app_.SetUnit(unit));
    const std::string u = "-unit" + std::to_string(unit);
    CSetGridDialog grid;
    CSetLineDialog line;
    CSetRollPaperDialog roll;
    roll.SetRange(500, 15840);
    roll.m_nLength = 1800;
    for (CDialog* d : std::initializer_list<CDialog*>{&grid, &line, &roll}) {
      ASSERT_TRUE(d->Create());
      d->OnInitDialog();
      d->show();
      ExpectTextsFit(*d, "real-" + std::to_string(d->GetTemplateId()) + u);
      d->hide();
    }
  }
  CSetEnvDialog env;
  CSetImageInfoDialog info;
  CSetShadowDialog shadow;
  CSelectImageDialog chooser(0);
  for (CDialog* d : std::initializer_list<CDialog*>{&env, &info, &shadow, &chooser}) {
    ASSERT_TRUE(d->Create());
    d->OnInitDialog();
    d->show();
    ExpectTextsFit(*d, "real-" + std::to_string(d->GetTemplateId()));
    d->hide();
  }
}

TEST_F(DialogTextsFitTest, TheLayoutOpenDialogsChooserShowsEveryColumnWhole) {
  // A folder, a text file of a few bytes and a larger one: the longest sizes, types and dates
  // the chooser shows for frames, in the toolkit's Japanese as the program's start gives it.
  const std::string native = zuftest::TempFolder() + "/open-columns";
  QDir().mkpath(QString::fromStdString(native + "/写真"));
  zuftest::WriteNativeFile(native + "/DOC.zuk", "[Script]\r\nTitle=x\r\n");
  zuftest::WriteNativeFile(native + "/LARGE.zuk", std::string(150000, 'x'));
  ASSERT_TRUE(app_.SetLoadLayoutFolder(fs::FromNativePath(native).c_str()));
  ASSERT_TRUE(InstallToolkitTranslation());
  CUDLOpenFileDialog dialog;
  QTimer::singleShot(0, &dialog, [&dialog] {
    QFileDialog* chooser = dialog.GetChooser();
    ASSERT_NE(chooser, nullptr);
    auto* model = chooser->findChild<QFileSystemModel*>();
    QTreeView* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(view, nullptr);
    chooser->setViewMode(QFileDialog::Detail);
    // Listed with every row's type known; the columns follow once the chooser has handled
    // its listing.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          if (model->rowCount(view->rootIndex()) != 3) return false;
          for (int r = 0; r < 3; ++r)
            if (model->index(r, 2, view->rootIndex()).data().toString().isEmpty()) return false;
          return true;
        },
        20000));
    (void)QTest::qWaitFor([&] { return ClippedColumns(view).empty(); }, 5000);
    WriteScreenshot(&dialog, "layout-open-columns");
    for (const std::string& problem : ClippedColumns(view)) ADD_FAILURE() << problem;
    dialog.reject();
  });
  dialog.DoModal();
  RemoveToolkitTranslation();
}

TEST_F(DialogTextsFitTest, TheWizardsPagesShowTheirTextsWhole) {
  CZUFEditorDoc doc;
  CNewWizard wizard("", nullptr, 0);
  QTimer::singleShot(0, &wizard, [&wizard] {
    ExpectTextsFit(wizard, "wizard-sheet");
    // Each page in turn, as Next and Back reach them.
    for (int page = 0; page < wizard.GetPageCount(); ++page) {
      ASSERT_TRUE(wizard.SetActivePage(page));
      CDialog* shown = wizard.GetActivePage();
      ASSERT_NE(shown, nullptr);
      QApplication::processEvents();
      WriteScreenshot(&wizard, "wizard-page-" + std::to_string(shown->GetTemplateId()));
      ExpectTextsFit(*shown, "wizard-page-" + std::to_string(shown->GetTemplateId()));
    }
    wizard.reject();
  });
  wizard.DoModal(WIZARD_START);
}

TEST_F(DialogTextsFitTest, TheCheckFindsATextCutInHalf) {
  // The check itself: a label one line high whose text needs two, and a button narrower than
  // its text, are reported; the same controls made large enough are not.
  QWidget host;
  QLabel label(&host);
  label.setWordWrap(true);
  label.setText(QStringLiteral("ポイント (1～256)"));
  QPushButton button(QStringLiteral("フォルダに登録する"), &host);
  const int line = QFontMetrics(label.font()).height();
  label.setGeometry(0, 0, QFontMetrics(label.font()).horizontalAdvance(label.text()) / 2, line);
  button.setGeometry(0, 40, 30, 26);
  EXPECT_EQ(Clipped(&label).size(), 1u);
  EXPECT_EQ(Clipped(&button).size(), 1u);
  label.setGeometry(0, 0, 400, line + 2);
  button.setGeometry(0, 40, 300, 26);
  EXPECT_TRUE(Clipped(&label).empty());
  EXPECT_TRUE(Clipped(&button).empty());
}

TEST_F(DialogTextsFitTest, TheMainMenuShowsEveryTitleAtTheStartSize) {
  CZUFEditorDoc doc;
  CMainFrame frame;
  ASSERT_TRUE(frame.Create(&doc));
  // The first start gives the window 400 x 500 pixels outside; a window manager's borders
  // (up to 8 pixels a side) come off that.
  frame.resize(400 - 16, 500 - 16);
  frame.show();
  QApplication::processEvents();
  QMenuBar* bar = frame.menuBar();
  ASSERT_NE(bar, nullptr);
  WriteScreenshot(&frame, "main-window");
  int titles = 0;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    ++titles;
    SCOPED_TRACE(action->text().toStdString());
    const QRect r = bar->actionGeometry(action);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_LE(r.right(), bar->width());
    EXPECT_GE(r.width(), QFontMetrics(bar->font()).horizontalAdvance(Shown(action->text())));
  }
  EXPECT_GE(titles, 6);
  // No title is pushed behind the bar's overflow button.
  for (QToolButton* extension : bar->findChildren<QToolButton*>())
    EXPECT_FALSE(extension->isVisible()) << "titles are hidden behind the overflow button";
}

}  // namespace
