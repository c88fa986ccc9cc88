// The toolkit's own dialogs speak Japanese once the program has started, whatever the locale:
// the file chooser (down to the kinds it names in its type column), the colour chooser and the
// message boxes' standard buttons, shown through the desktop's modal services after the real
// start-up.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "dialogs/QtModalServices.h"
#include "tests/editor/StartupFixture.h"

namespace {

// Runs show (which waits in a modal dialog) and hands the dialog it opened to look at; the
// dialog is then cancelled.
void WhileShown(const std::function<void()>& show, const std::function<void(QWidget*)>& look) {
  bool looked = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    look(modal);
    looked = true;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  show();
  EXPECT_TRUE(looked);
}

QStringList ButtonTexts(const QWidget* w) {
  QStringList texts;
  for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->isVisible()) texts << b->text();
  return texts;
}

// The kinds the file chooser's type column names: a folder, a drive (the root) and a link.
QStringList KindNames() {
  const std::string link = zuftest::TempFolder() + "/kind-link";
  QFile::link(QString::fromStdString(zuftest::TempFolder() + "/no-such-target"), QString::fromStdString(link));
  const QFileIconProvider provider;
  return {provider.type(QFileInfo(QString::fromStdString(zuftest::TempFolder()))),
          provider.type(QFileInfo(QStringLiteral("/"))),
          provider.type(QFileInfo(QString::fromStdString(link)))};
}

QString LabelText(const QWidget* w, const char* name) {
  const auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

class ToolkitTranslation : public StartupFixture {
 protected:
  QString ColourChooserTitle() {
    QString title;
    COLORREF chosen = 0;
    WhileShown([&] { real_.ChooseColor(nullptr, 0x0000FF, &chosen); },
               [&](QWidget* w) {
                 ASSERT_NE(qobject_cast<QColorDialog*>(w), nullptr);
                 title = w->windowTitle();
               });
    return title;
  }

  QtModalServices real_;
};

TEST_F(ToolkitTranslation, AfterTheStartTheChoosersAndBoxButtonsAreJapaneseAndAfterTheEndNoLonger) {
  QuietStart(false);
  // Before the start the toolkit speaks its own language.
  EXPECT_EQ(ColourChooserTitle(), QStringLiteral("Select Color"));
  const QStringList english = {QStringLiteral("Folder"), QStringLiteral("Drive"), QStringLiteral("Shortcut")};
  EXPECT_EQ(KindNames(), english);

  ASSERT_TRUE(app_.InitInstance());
  EXPECT_EQ(ColourChooserTitle(), QString::fromUtf8("色を選択"));
  EXPECT_EQ(KindNames(), (QStringList{QString::fromUtf8("フォルダ"), QString::fromUtf8("ドライブ"),
                                      QString::fromUtf8("ショートカット")}));
  COLORREF chosen = 0;
  WhileShown([&] { real_.ChooseColor(nullptr, 0x00FF00, &chosen); }, [](QWidget* w) {
    QStringList labels;
    for (const QLabel* l : w->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("基本カラー(&B)"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(ButtonTexts(w).contains(QString::fromUtf8("キャンセル")));
  });

  FileChooserRequest open;
  open.title = "画像を開く";
  open.initialFolder = zuftest::TempFolder();
  open.filters = {FileFilter{"画像ファイル (*.bmp)", {"*.bmp"}}};
  FileChooserAnswer answer;
  WhileShown([&] { real_.ChooseFile(open, &answer); }, [](QWidget* w) {
    ASSERT_NE(qobject_cast<QFileDialog*>(w), nullptr);
    EXPECT_EQ(LabelText(w, "lookInLabel"), QString::fromUtf8("アドレス:"));
    EXPECT_EQ(LabelText(w, "fileNameLabel"), QString::fromUtf8("ファイル名(&N):"));
    const QStringList buttons = ButtonTexts(w);
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("開く(&O)"))) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("キャンセル")));
  });

  WhileShown([&] { real_.MessageBox(nullptr, 0, "本文", "見出し", MB_OKCANCEL); }, [](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
  });

  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(ColourChooserTitle(), QStringLiteral("Select Color"));
  EXPECT_EQ(KindNames(), english);
}

}  // namespace
