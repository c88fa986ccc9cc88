#include "dialogs/QtModalServices.h"

#include <algorithm>
#include <cmath>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include "app/NumberFieldInput.h"
#include "dialogs/ChooserColumns.h"
#include "dialogs/ChooserPlaces.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/FoundationServices.h"
#include "platform/Fs.h"
#include "platform/gdi/Font.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct BoxButton {
  QMessageBox::StandardButton button;
  int id;
};

std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
      return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
      return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The type's name, then its patterns once: a name written for another platform's chooser
// that ends in its own list ("画像ファイル (*.bmp;*.jpg)") is shown without that list, which
// the chooser here could not read (it splits the patterns at blanks only).
QString FilterText(const FileFilter& f) {
  QString patterns;
  for (const std::string& p : f.patterns) {
    if (!patterns.isEmpty()) patterns += ' ';
    patterns += Q(p);
  }
  QString name = Q(f.text);
  static const QRegularExpression ownList(QStringLiteral("\\s*\\((\\*[^()]*)\\)\\s*$"));
  name.remove(ownList);
  return name + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

// The folder chooser that stays open on a folder its check refuses, whichever way the user
// confirmed it: a folder selected in the list, a typed one, or the folder shown.
class CheckedFolderChooser : public QFileDialog {
 public:
  CheckedFolderChooser(QWidget* parent, const QString& title, const QString& start,
                       const FolderCheck& check)
      : QFileDialog(parent, title, start), check_(check) {}

  void accept() override {
    const QStringList folders = selectedFiles();
    if (check_ && !folders.isEmpty() && !check_(folders.front().toStdString())) return;
    QFileDialog::accept();
  }

 private:
  FolderCheck check_;
};

// The file chooser that, saving, takes a name only in a folder that exists: a name typed into
// a folder that is not there is refused with the toolkit's own words and the chooser stays, so
// that no save goes to a folder the user did not mean, or fails later for its want. A file
// confirmed is first put to the caller's check (the request's), which may keep the chooser open.
class ExistingFolderSaveChooser : public QFileDialog {
 public:
  ExistingFolderSaveChooser(QWidget* parent, const QString& title, const QString& start,
                            std::function<bool(const std::string&)> check)
      : QFileDialog(parent, title, start), check_(std::move(check)) {}

  void accept() override {
    const QStringList files = selectedFiles();
    if (acceptMode() == AcceptSave && !files.isEmpty()) {
      const QFileInfo chosen(files.front());
      const QString folder = chosen.absolutePath();
      fs::FileInfo info;
      if (!chosen.isDir() && !(fs::GetFileInfo(fs::FromNativePath(folder.toStdString()), &info) && info.isDirectory)) {
        QMessageBox::warning(this, windowTitle(),
                             QCoreApplication::translate(
                                 "QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                                 .arg(QDir::toNativeSeparators(folder)));
        return;
      }
    }
    // A file the caller refuses leaves the chooser where it is, the file still chosen and its
    // name selected, so that what the user types next replaces it; a name that is no file is
    // the chooser's own to answer.
    if (check_ && !files.isEmpty() && QFileInfo(files.front()).isFile() &&
        !check_(files.front().toStdString())) {
      SelectRefusedName(QFileInfo(files.front()).fileName());
      return;
    }
    QFileDialog::accept();
  }

  // The name field holding name, all of it selected, with the focus.
  void SelectRefusedName(const QString& name) {
    auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) return;
    if (field->text().isEmpty()) field->setText(name);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
  }

 private:
  std::function<bool(const std::string&)> check_;
};

// A chooser of its own window reads as the layout open dialog's chooser does: in the
// dialogs' user-interface font, its places and columns whole.
void DressChooser(QFileDialog* chooser) {
  if (HFONT font = GetUIFont()) SetWidgetFont(chooser, &font->Log());
  KeepChooserColumnsFitted(chooser);
  KeepChooserPlacesWhole(chooser);
}

}  // namespace

QWidget* QtModalServices::OwnerWidget(Window* owner) {
  if (auto* w = dynamic_cast<QWidget*>(owner)) return OwningWindow(w);
  return ActiveOwnerWindow();
}

int QtModalServices::MessageBox(Window* owner, int, const std::string& text,
                                const std::string& caption, UINT type) {
  QMessageBox box(IconOf(type), Q(caption), Q(text), QMessageBox::NoButton, OwnerWidget(owner));
  const std::vector<BoxButton> buttons = ButtonsOf(type);
  for (const BoxButton& b : buttons) box.addButton(b.button);
  const std::size_t def = ((type & MB_DEFMASK) >> 8);
  box.setDefaultButton(buttons[def < buttons.size() ? def : 0].button);
  // Esc answers Cancel where there is one, else the only button of an OK box.
  for (const BoxButton& b : buttons)
    if (b.id == IDCANCEL || buttons.size() == 1) box.setEscapeButton(b.button);
  box.exec();
  const auto pressed = box.standardButton(box.clickedButton());
  for (const BoxButton& b : buttons)
    if (b.button == pressed) return b.id;
  return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

bool QtModalServices::ChooseFile(const FileChooserRequest& request, FileChooserAnswer* answer) {
  if (!answer) return false;
  ExistingFolderSaveChooser dialog(OwnerWidget(request.owner), Q(request.title), Q(request.initialFolder),
                                   request.check);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  for (const FileFilter& f : request.filters) filters << FilterText(f);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                          ? request.filterIndex - 1
                          : 0;
    dialog.selectNameFilter(filters[index]);
  }
  if (!request.initialName.empty()) dialog.selectFile(Q(request.initialName));
  DressChooser(&dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  answer->path = dialog.selectedFiles().front().toStdString();
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  answer->filterIndex = chosen >= 0 ? chosen + 1 : 1;
  return true;
}

bool QtModalServices::ChooseColor(Window* owner, COLORREF initial, COLORREF* chosen) {
  if (!chosen) return false;
  QColorDialog dialog(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)),
                      OwnerWidget(owner));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // Its fields hold numbers (the hexadecimal one too): plain keys, and digits read as digits.
  for (QAbstractSpinBox* box : dialog.findChildren<QAbstractSpinBox*>()) KeepNumberInputPlain(box);
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
    if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) KeepNumberInputPlain(edit);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QColor c = dialog.selectedColor();
  *chosen = RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
  return true;
}

bool QtModalServices::ChooseFolder(Window* owner, const std::string& title,
                                   const std::string& startFolder, const FolderCheck& check,
                                   std::string* chosen) {
  if (!chosen) return false;
  CheckedFolderChooser dialog(OwnerWidget(owner), Q(title), Q(startFolder), check);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  DressChooser(&dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  *chosen = dialog.selectedFiles().front().toStdString();
  return true;
}

std::vector<DriveRoot> QtModalServices::GetDriveRoots() {
  std::vector<DriveRoot> roots;
  for (const fs::DriveMapping& d : fs::GetDrives())
    roots.push_back(DriveRoot{std::string(1, d.letter) + ":\\", d.letter == 'Z' ? DRIVE_FIXED : DRIVE_REMOVABLE});
  std::sort(roots.begin(), roots.end(), [](const DriveRoot& a, const DriveRoot& b) { return a.root < b.root; });
  return roots;
}

RECT QtModalServices::GetWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect r = screen->availableGeometry();
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

SIZE QtModalServices::GetScreenResolution() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return SIZE{96, 96};
  return SIZE{static_cast<LONG>(std::lround(screen->logicalDotsPerInchX())),
              static_cast<LONG>(std::lround(screen->logicalDotsPerInchY()))};
}

void QtModalServices::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtModalServices::EndWaitCursor() {
  if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}
