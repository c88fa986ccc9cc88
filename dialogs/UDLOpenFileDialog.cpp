/*
 * Shows a file chooser as a plain child of the dialog and, beside it, a thumbnail and two lines of
 * text read from the selected file. DoModal sets filters, filter index and folder before the modal
 * loop, because OnInitDialog builds the chooser from them. The chooser's signals lead through
 * ShowPreviewOf to BuildPreview, which redraws the two box images that paintEvent puts on the
 * screen. When the chooser finishes, OnChooserFinished keeps the path and ends the dialog, and
 * DoModal then stores folder and filter. A package's preview goes through a temporary folder,
 * deleted at the end of each preview and again in the destructor.
 */
#include "dialogs/UDLOpenFileDialog.h"

#include <cmath>
#include <cstring>
#include <list>

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

#include "ImageProcessing/ImageFile.h"
#include "Script/LocalizeScript.h"
#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "app/FrameFolders.h"
#include "app/MultibyteText.h"
#include "app/PaperNames.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/ChooserColumns.h"
#include "dialogs/ChooserPlaces.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/PackagePreview.h"
#include "dialogs/ScreenStretch.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/Folders.h"
#include "foundation/FoundationServices.h"
#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "foundation/TempFolders.h"
#include "platform/AsciiCase.h"
#include "platform/Fs.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"

namespace {

// Takes position and size instead of two corners: R(326, 10, 66, 66) gives right 392 and bottom
// 76.
constexpr RECT R(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// The system colour of button texts.
constexpr int kButtonTextColour = 18;
// The room the texts keep from the text box's sides: its sunken edge is 2 pixels wide, and a
// text set against it reads as cut.
constexpr int kTextMargin = 5;

const DialogTemplate kTemplate{
    CUDLOpenFileDialog::kTemplateId,
    400,
    230,
    "",
    {
        {CUDLOpenFileDialog::kChooserPlaceId, ControlKind::Static, R(0, 0, 320, 230), "", kHidden},
        {CUDLOpenFileDialog::kThumbnailBoxId, ControlKind::Static, R(326, 10, 66, 66), "", kHidden},
        {CUDLOpenFileDialog::kTextBoxId, ControlKind::Static, R(326, 82, 66, 30), "", kHidden},
    },
};

// A caption that cannot be read gives an empty string, even if the failed call left something in
// text.
std::string Caption(int id) {
  std::string text;
  CLocalizeScript script;
  if (!script.GetCaption(id, &text)) text.clear();
  return text;
}

// A text shorter than the tail never matches; testing that first also keeps the unsigned
// subtraction from wrapping.
bool EndsWithNoCase(const std::string& text, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return text.size() >= n && ascii::EqualsNoCase(std::string_view(text).substr(text.size() - n), tail);
}

// A thumbnail named by a frame file counts only inside the frame's folder.
std::string ThumbnailInside(const std::string& framePath, const std::string& thumbnail) {
  // The path is made relative to the frame's folder and joined to it again by the checked join.
  // When either step fails the result is empty, which BuildPreview takes as no picture.
  if (thumbnail.empty()) return {};
  std::string relative;
  if (!MakeRelativePath(&relative, GetFolderPart(framePath), thumbnail)) return {};
  std::string joined;
  return JoinFrameNameChecked(&joined, framePath, relative) ? joined : std::string();
}

// Empty when the folder cannot be named; DeletePreviewFolder then does nothing.
std::string PreviewFolder() {
  std::string folder;
  if (!GetTempPackagePreviewFolder(&folder, FALSE)) folder.clear();
  return folder;
}

void DeletePreviewFolder() {
  const std::string folder = PreviewFolder();
  if (!folder.empty() && FolderExists(folder)) DeleteFolder(folder);
}

// "text (*.a *.b)", the form the chooser reads its patterns from.
QString QtFilter(const FileFilter& filter) {
  // The text Frames with the patterns *.fdp and *.usd becomes "Frames (*.fdp *.usd)".
  QString patterns;
  for (const std::string& p : filter.patterns) {
    if (!patterns.isEmpty()) patterns += QLatin1Char(' ');
    patterns += QString::fromStdString(p);
  }
  return QString::fromStdString(filter.text) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

}  // namespace

CUDLOpenFileDialog::CUDLOpenFileDialog(QWidget* parent) : CDialog(&kTemplate, parent) {}

CUDLOpenFileDialog::~CUDLOpenFileDialog() {
  // The chooser is a Qt child and outlives this destructor's body, so its signals are cut here
  // before one can reach a dialog already partly destroyed.
  if (m_chooser) m_chooser->disconnect(this);
  DeletePreviewFolder();
}

// The order matters: the filter index counts these entries from 1, so 1 stands for *.zuk and 2 for
// the package or frame entry.
std::vector<FileFilter> CUDLOpenFileDialog::MakeFilters(int editableFrameType) {
  std::vector<FileFilter> filters;
  filters.push_back(FileFilter{Caption(kDocumentFilterTextId), {"*.zuk"}});
  if (editableFrameType == 1)
    filters.push_back(FileFilter{Caption(kPackageFilterTextId), {"*.fdp"}});
  else
    filters.push_back(FileFilter{Caption(kFrameFilterTextId), {"*.fdp", "*.usd"}});
  return filters;
}

// A stored 3 gives 1 and is written back as 1 when there is an application object; a stored 0 or
// negative value gives 1 too but stays as it was stored.
int CUDLOpenFileDialog::TakeFilterIndex() {
  int index = GetAppSettings().GetOpenFileFilterIndex();
  if (index > 2) {
    if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetOpenFileFilterIndex(1);
    index = 1;
  }
  return index < 1 ? 1 : index;
}

// Returns an empty string when neither folder is to be had; OnInitDialog then leaves the chooser's
// directory alone.
std::string CUDLOpenFileDialog::TakeInitialFolder() {
  const std::string stored = GetAppSettings().GetLoadLayoutFolder();
  if (!stored.empty() && FolderExists(stored)) return stored;
  std::string documents;
  if (!GetMyDocumentsFolder(&documents)) documents.clear();
  return documents;
}

int CUDLOpenFileDialog::DoModal() {
  m_filters = MakeFilters(GetAppSettings().GetEditableFrameType());
  m_nFilterIndex = TakeFilterIndex();
  m_strInitialFolder = TakeInitialFolder();
  // Cleared so that the path of an earlier run cannot pass for this run's choice.
  m_strPathName.clear();
  const int result = CDialog::DoModal();
  if (result == IDOK && !m_strPathName.empty()) {
    // m_nFilterIndex has followed the user's filter changes since the chooser was built, so the
    // filter in use at the end is stored. A cancelled dialog stores neither value.
    if (CZUFEditorApp* app = GetZUFEditorApp()) {
      app->SetLoadLayoutFolder(GetFolderPart(m_strPathName).c_str());
      app->SetOpenFileFilterIndex(m_nFilterIndex);
    }
    return IDOK;
  }
  // IDOK without a path is turned into a cancel, so after IDOK GetPathName is never empty.
  return result == IDOK ? IDCANCEL : result;
}

BOOL CUDLOpenFileDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  SetWindowText(Caption(kTitleTextId));
  CLocalizeScript script;
  // A place given by the script replaces the template's. This has to come before the text image is
  // made, which takes its height from the box.
  for (int id : {kThumbnailBoxId, kTextBoxId}) {
    LocalizeControlInfo place;
    QWidget* w = GetDlgItemWidget(id);
    if (w && script.GetControlInfo(kTemplateId, id, &place))
      w->setGeometry(place.x, place.y, place.width, place.height);
  }
  setFixedSize(size());

  // The boxes' pictures at the screen's own pixels.
  m_imgThumb.CreateAtRatio(kThumbnailBoxSide, kThumbnailBoxSide, devicePixelRatioF());
  ClearThumbnailBox();
  const QWidget* textBox = GetDlgItemWidget(kTextBoxId);
  const int textHeight = textBox ? std::max(textBox->height(), 1) : 1;
  m_imgText.CreateAtRatio(kThumbnailBoxSide, textHeight, devicePixelRatioF());
  DrawTextBox();

  m_chooser = new QFileDialog(this);
  // A dialog is made a window of its own whatever flags it gets at construction; only now can
  // it become a plain child that sits in the place static 1119 keeps for it.
  m_chooser->setWindowFlags(Qt::Widget);
  // The embedding and the search for fileNameEdit below need Qt's own widgets, which a native
  // dialog does not have.
  m_chooser->setOption(QFileDialog::DontUseNativeDialog, true);
  // ReadOnly keeps the user from renaming or deleting files and from making folders inside the
  // chooser.
  m_chooser->setOption(QFileDialog::ReadOnly, true);
  m_chooser->setFileMode(QFileDialog::ExistingFile);
  m_chooser->setAcceptMode(QFileDialog::AcceptOpen);
  m_chooser->setSizeGripEnabled(false);
  QStringList names;
  for (const FileFilter& f : m_filters) names << QtFilter(f);
  m_chooser->setNameFilters(names);
  // The index counts from 1 and the list from 0: index 2 selects names.at(1). An index outside the
  // list leaves the chooser's own selection.
  if (m_nFilterIndex >= 1 && m_nFilterIndex <= names.size())
    m_chooser->selectNameFilter(names.at(m_nFilterIndex - 1));
  if (!m_strInitialFolder.empty())
    m_chooser->setDirectory(QString::fromStdString(fs::ToNativePath(m_strInitialFolder)));
  if (const QWidget* place = GetDlgItemWidget(kChooserPlaceId)) m_chooser->setGeometry(place->geometry());
  // The file the chooser reports is the one under the selection; its selectedFiles() still
  // names the previous one while a click is being handled.
  connect(m_chooser, &QFileDialog::currentChanged, this,
          [this](const QString& path) { OnNotify(path.toStdString()); });
  // fileNameEdit is the object name Qt gives the chooser's name field. If it is not found, the
  // preview follows the selection alone.
  if (auto* name = m_chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    connect(name, &QLineEdit::textChanged, this, [this](const QString& text) { OnFileNameChanged(text); });
  KeepChooserColumnsFitted(m_chooser);
  KeepChooserPlacesWhole(m_chooser);
  // The lambda holds its own copy of names because it runs long after this method has returned. A
  // filter not in the list leaves the index unchanged.
  connect(m_chooser, &QFileDialog::filterSelected, this, [this, names](const QString& name) {
    const int at = static_cast<int>(names.indexOf(name));
    if (at >= 0) m_nFilterIndex = at + 1;
  });
  connect(m_chooser, &QDialog::finished, this, [this](int result) { OnChooserFinished(result); });
  // setWindowFlags hides a widget, and a dialog does not appear along with its parent, so the
  // chooser must be shown explicitly.
  m_chooser->show();
  return TRUE;
}

// Accepting with no file chosen ends as a cancel. The path is stored before EndDialog because
// DoModal reads it as soon as the modal loop is over.
void CUDLOpenFileDialog::OnChooserFinished(int result) {
  if (result == QDialog::Accepted) {
    const QStringList chosen = m_chooser->selectedFiles();
    if (!chosen.isEmpty()) {
      m_strPathName = fs::FromNativePath(chosen.first().toStdString());
      EndDialog(IDOK);
      return;
    }
  }
  EndDialog(IDCANCEL);
}

// An empty path is passed on as it is: BuildPreview then finds no file and leaves both boxes
// blank.
void CUDLOpenFileDialog::OnNotify(const std::string& nativePath) {
  ShowPreviewOf(nativePath.empty() ? std::string() : fs::FromNativePath(nativePath));
}

// Half-typed names and folders leave the present preview standing; only the name of an existing
// file replaces it. With the chooser in /data, frame.usd is looked up as /data/frame.usd, while an
// absolute name is used as typed.
void CUDLOpenFileDialog::OnFileNameChanged(const QString& text) {
  if (!m_chooser || text.isEmpty()) return;
  // A name is taken in the chooser's folder, as the chooser's OK takes it.
  const std::string path = fs::FromNativePath(QDir(m_chooser->directory()).absoluteFilePath(text).toStdString());
  fs::FileInfo info;
  if (fs::GetFileInfo(path, &info) && !info.isDirectory) ShowPreviewOf(path);
}

// The flag is needed beside the path: before the first preview the stored path is empty and would
// equal an empty path reported first.
void CUDLOpenFileDialog::ShowPreviewOf(const std::string& path) {
  // A click reports the file twice, as the current file and as the name filled in.
  if (m_bPreviewShown && path == m_strPreviewPath) return;
  BuildPreview(path);
}

void CUDLOpenFileDialog::ClearThumbnailBox() {
  if (!m_imgThumb.IsValid()) return;
  m_imgThumb.FillRect(0, 0, kThumbnailBoxSide, kThumbnailBoxSide, kBoxColour);
  m_imgThumb.DrawEdge(0, 0, kThumbnailBoxSide, kThumbnailBoxSide, EDGE_SUNKEN, BF_RECT);
}

// The extension picks the reader, and each reader fills title, paper and thumbnail as far as it
// gets. What cannot be read stays empty, so a file of another kind blanks the boxes. The path is
// noted before reading, so a second report of a file that failed does not read it again.
void CUDLOpenFileDialog::BuildPreview(const std::string& path) {
  m_strPreviewPath = path;
  m_bPreviewShown = true;
  m_strTitle.clear();
  m_strPaper.clear();
  std::string thumbnail;
  bool known = true;
  fs::FileInfo info;
  const bool isFile = !path.empty() && fs::GetFileInfo(path, &info) && !info.isDirectory;
  if (isFile && EndsWithNoCase(path, ".usd")) {
    CUDLScript script;
    if (script.ReadHeader(path)) {
      thumbnail = ThumbnailInside(path, script.GetThumbnail());
      m_strTitle = script.GetTitle();
      m_strPaper = GetPaperSizeName(script.GetPaperSize());
    }
  } else if (isFile && EndsWithNoCase(path, ".zuk")) {
    CZUFScript script;
    if (script.ReadHeader(path)) {
      thumbnail = ThumbnailInside(path, script.GetThumbnail());
      m_strTitle = script.GetTitle();
      m_strPaper = script.IsDSC() ? Caption(kCameraPaperTextId) : GetPaperSizeName(script.GetPaperSize());
    }
  } else if (isFile && EndsWithNoCase(path, ".fdp")) {
    std::string folder;
    // The folder is removed and made anew so that no file of an earlier package can be taken for
    // this one's; a plain file standing in its place is removed as well. If the folder cannot be
    // made, the package gets no preview.
    if (GetTempPackagePreviewFolder(&folder, FALSE)) {
      if (FileExists(folder)) DeleteFileForce(folder);
      else if (FolderExists(folder)) DeleteFolder(folder);
      if (!CreateFolderPath(folder)) folder.clear();
    }
    PackagePreview preview;
    if (!folder.empty() && ReadPackagePreview(path, true, folder, "Temp.jpg", &preview)) {
      m_strTitle = preview.title;
      m_strPaper = preview.paperName;
      thumbnail = preview.thumbnail;
    }
  } else if (isFile && EndsWithNoCase(path, ".usm")) {
    std::list<std::string> members;
    const std::string folder = GetFolderPart(path);
    if (ReadFrameSetMemberNames(path, &members)) {
      // A frame set is shown by its first member that exists on disk. Missing members are passed
      // over, but the break ends the search at the first one found, even when its header cannot be
      // read.
      for (const std::string& name : members) {
        std::string member;
        if (!JoinPathChecked(&member, folder, name) || !FileExists(member)) continue;
        CUDLScript page;
        if (page.ReadHeader(member)) {
          thumbnail = ThumbnailInside(member, page.GetThumbnail());
          m_strTitle = page.GetTitle();
          m_strPaper = Caption(kCameraPaperTextId);
        }
        break;
      }
    }
  } else {
    known = false;
  }

  CImage picture;
  bool loaded = false;
  if (known && !thumbnail.empty()) {
    // Anything not named .tga is read as JPEG, whatever its extension.
    const int r = EndsWithNoCase(thumbnail, ".tga") ? picture.LoadFile(thumbnail) : picture.LoadJPEG(thumbnail);
    loaded = r == IMG_OK && picture.IsValid() && picture.GetWidth() > 0 && picture.GetHeight() > 0;
  }
  // The picture is in memory by now. Deleting the folder any earlier would take a package's
  // thumbnail away before it was loaded.
  DeletePreviewFolder();

  ClearThumbnailBox();
  // At a ratio other than 1 ShowInDevicePixels does the fitting; the 120 x 120 area starts at 1 to
  // stay inside the 122 x 122 box.
  if (loaded && m_imgThumb.IsValid() && m_imgThumb.GetDevicePixelRatio() != 1.0) {
    ShowInDevicePixels(&picture, &m_imgThumb, RECT{1, 1, 1 + kThumbnailSide, 1 + kThumbnailSide});
  } else if (loaded && m_imgThumb.IsValid()) {
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    int x = 1, y = 1, cx = kThumbnailSide, cy = kThumbnailSide;
    // The longer side takes all 120 pixels and the other is scaled and centred, so smaller
    // pictures are enlarged. A picture of 480 x 240 gives cy = 120 / 480 * 240 = 60 and y = (120 -
    // 60) / 2 + 1 = 31.
    if (w >= h) {
      cy = static_cast<int>(std::floor(static_cast<double>(kThumbnailSide) / w * h));
      y = static_cast<int>(std::floor((kThumbnailSide - cy) * 0.5)) + 1;
    } else {
      cx = static_cast<int>(std::floor(static_cast<double>(kThumbnailSide) / h * w));
      x = static_cast<int>(std::floor((kThumbnailSide - cx) * 0.5)) + 1;
    }
    picture.StretchBltToImage(&m_imgThumb, x, y, cx, cy, 0, 0, w, h, SRCCOPY);
  }
  DrawTextBox();
  // So far only the images have changed; the repaint requested here brings them to the screen.
  update();
}

void CUDLOpenFileDialog::DrawTextBox() {
  if (!m_imgText.IsValid()) return;
  const int w = m_imgText.GetLogicalWidth();
  const int h = m_imgText.GetLogicalHeight();
  m_imgText.FillRect(0, 0, w, h, GetSysColor(COLOR_3DFACE));
  m_imgText.DrawEdge(0, 0, w, h, EDGE_SUNKEN, BF_RECT);
  CDC* dc = m_imgText.GetDC();
  HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
  if (!hdc) return;
  HFONT font = GetUIFont();
  HGDIOBJ previous = font ? SelectObject(hdc, font) : nullptr;
  // The texts are measured with a QFont made from the same LOGFONT the device context draws with,
  // so that the shortened text fits when drawn. Without a user-interface font the widget's own
  // font is measured.
  QFont qfont = this->font();
  if (font) qfont = FontFromLogFont(font->Log());
  const QFontMetrics metrics(qfont);
  const int previousMode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF previousColour = SetTextColor(hdc, GetSysColor(kButtonTextColour));
  const int left = kTextMargin, right = w - kTextMargin;
  // The title takes the upper half and the paper the lower, one pixel clear of the top and bottom.
  // At a height of 30 the rectangles run from 1 to 14 and from 15 to 29.
  RECT lines[2] = {{left, 1, right, (h - 2) / 2}, {left, (h - 2) / 2 + 1, right, h - 1}};
  const std::string* texts[2] = {&m_strTitle, &m_strPaper};
  for (int i = 0; i < 2; ++i) {
    const QString elided = metrics.elidedText(QString::fromStdString(*texts[i]), Qt::ElideRight,
                                              lines[i].right - lines[i].left);
    const std::string text = elided.toStdString();
    // DT_NOPREFIX keeps an ampersand in a title as a character; without it the next letter would
    // be underlined instead.
    if (!text.empty())
      ::DrawText(hdc, text.c_str(), -1, &lines[i], DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SetTextColor(hdc, previousColour);
  SetBkMode(hdc, previousMode);
  if (previous) SelectObject(hdc, previous);
}

// The two static controls serve only as places: the images are drawn on the dialog itself at their
// positions, so moving a control moves its box.
void CUDLOpenFileDialog::paintEvent(QPaintEvent* event) {
  CDialog::paintEvent(event);
  QPainter painter(this);
  if (const QWidget* box = GetDlgItemWidget(kThumbnailBoxId)) DrawImage(&painter, &m_imgThumb, box->x(), box->y());
  if (const QWidget* box = GetDlgItemWidget(kTextBoxId)) DrawImage(&painter, &m_imgText, box->x(), box->y());
}
