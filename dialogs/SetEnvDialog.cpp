#include "dialogs/SetEnvDialog.h"

#include <cerrno>

#include <QPainter>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/CornerPicture.h"
#include "dialogs/DataExchange.h"
#include "dialogs/ImagePainting.h"
#include "foundation/Folders.h"
#include "foundation/FoundationServices.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/SaveFolderTrouble.h"
#include "foundation/TempFolders.h"
#include "foundation/TempTrouble.h"
#include "foundation/Units.h"
#include "Script/LocalizeScript.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/PictureLoadMessage.h"
#include "layout/PreparedPicture.h"
#include "platform/AsciiCase.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/gdi/DeviceScale.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kFilterTextId = 134;
constexpr int kUnreadableText = 25;

int MessageOf(int failure) {
  switch (failure) {
    case CSetEnvDialog::kPreviewTooLarge:
      return 146;
    case CSetEnvDialog::kPreviewTooSmall:
      return 147;
    default:
      return kUnreadableText;
  }
}

// The ratio of the longer side to the shorter, rounded up.
long long CeilRatio(long long a, long long b) { return b > 0 ? (a + b - 1) / b : 0; }

bool IsPictureName(const std::string& name) {
  const std::string ext = ascii::Lower(GetFileExtension(name));
  return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg";
}

// The settings as the installed application has them, or as an application with every setting
// at its default would.
const CZUFEditorApp& Settings() {
  static const CZUFEditorApp defaults;
  const CZUFEditorApp* app = GetZUFEditorApp();
  return app ? *app : defaults;
}

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

CSetEnvDialog::CSetEnvDialog(QWidget* parent)
    : CDialog(kTemplateId, parent), m_pPreview(std::make_unique<CImage>()) {}

CSetEnvDialog::~CSetEnvDialog() = default;

int CSetEnvDialog::DoModal() {
  const int result = CDialog::DoModal();
  if (m_pPreview) m_pPreview->Release();
  m_picture.Release();
  m_defaultPicture.Release();
  return result;
}

void CSetEnvDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, kShowOpeningId, m_bShowOpening);
  DDX_Check(dx, kShowWizardId, m_bShowWizard);
  DDX_Radio(dx, kUnitPixelsId, m_nUnit);
  DDX_Radio(dx, kFrameDefaultId, m_nFrameImage);
}

BOOL CSetEnvDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  m_picture.LoadBitmapResource(kBitmapId, devicePixelRatioF());
  m_defaultPicture.LoadBitmapResource(kDefaultPictureId, devicePixelRatioF());
  const CZUFEditorApp& app = Settings();
  m_bShowOpening = app.GetShowOpeningOnStartUp();
  m_bShowWizard = app.GetShowNewWizardOnStartUp();
  m_nUnit = app.GetUnit();
  m_nFrameImage = app.GetInsertFrameImage();
  if (CZUFEditorDoc* doc = GetActiveDocument()) {
    const std::string path = doc->GetFrameTemplate()->GetImagePath();
    if (!LoadPreviewImage(path.c_str(), FALSE) && m_nFrameImage == 1) m_nFrameImage = 0;
  }
  // The user's picture waits for the data folder: the choice stays, the user reads why it
  // cannot be kept now, and the picture shows where it waits.
  std::string waiting;
  fs::WriteFailure why;
  if (app.GetInsertFrameImage() == 1 && m_strImagePath.empty() &&
      GetWaitingInsertFrameImage(&waiting, &why) && LoadPreviewImage(waiting.c_str(), FALSE)) {
    m_strWaitingPicture = waiting;
    m_nFrameImage = 1;
    if (const int text = SaveFolderTroubleTextId(why.error)) {
      const std::vector<FormatArg> args{fs::ToNativePath(why.path)};
      LocalizedMessageBox(text, MB_OK | MB_ICONERROR, &args, this);
    }
  }
  UpdateData(FALSE);
  EnableControls();
  return TRUE;
}

RECT CSetEnvDialog::PreviewRect() const {
  const QWidget* frame = GetDlgItemWidget(kPreviewId);
  if (!frame) return RECT{0, 0, 0, 0};
  const QRect g = frame->geometry();
  return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

BOOL CSetEnvDialog::LoadPreviewImage(const char* path, BOOL showErrors) {
  // Fitted into the box's pixels on the screen, so that it is shown pixel for pixel.
  const RECT area = gdi::DeviceScale(devicePixelRatioF()).Rect(PreviewRect());
  const std::string file = path ? path : "";
  auto image = std::make_unique<CImage>();
  int fullSize[2] = {0, 0};
  double scale = 1.0;
  const int maxSize[2] = {kMaxPictureSide, kMaxPictureSide};
  const int loaded = image->LoadFileFitted(file, area.right - area.left, area.bottom - area.top,
                                           fullSize, &scale, kWhite, TRUE, maxSize);
  const long long w = fullSize[0];
  const long long h = fullSize[1];
  int failure = 0;
  if (w > kMaxPictureSide || h > kMaxPictureSide)
    failure = kPreviewTooLarge;
  else if (loaded != 0 || !image->IsValid())
    failure = kPreviewUnreadable;
  else if (w < kMinPictureSide || h < kMinPictureSide)
    failure = kPreviewTooSmall;
  else if (CeilRatio(w, h) > kMaxPictureAspect || CeilRatio(h, w) > kMaxPictureAspect)
    failure = kPreviewBadAspect;
  if (failure) {
    update();
    if (showErrors && MessageOf(failure) == kUnreadableText && !file.empty()) {
      // Text 25 names the file the user chose.
      const std::vector<FormatArg> args{fs::ToNativePath(file)};
      LocalizedMessageBox(kUnreadablePictureNamedText, MB_OK | MB_ICONERROR, &args, BoxOwner());
    } else if (showErrors) {
      LocalizedMessageBox(MessageOf(failure), MB_OK | MB_ICONERROR, nullptr, BoxOwner());
    }
    return FALSE;
  }
  m_pPreview = std::move(image);
  m_strImagePath = file;
  return TRUE;
}

void CSetEnvDialog::EnableControls() {
  if (QWidget* browse = GetDlgItemWidget(kBrowseId)) browse->setEnabled(m_nFrameImage == 1);
  if (QWidget* ok = GetDlgItemWidget(IDOK))
    ok->setEnabled(!(m_nFrameImage == 1 && m_strImagePath.empty()));
}

BOOL CSetEnvDialog::OnCommand(int id, int code) {
  if (code == BN_CLICKED && id == kBrowseId) {
    OnBrowse();
    return TRUE;
  }
  if (code == BN_CLICKED && id >= kFrameDefaultId && id <= kFrameNoneId) {
    UpdateData(TRUE);
    EnableControls();
    update();
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

void CSetEnvDialog::OnBrowse() {
  std::string filterText;
  CLocalizeScript().GetCaption(kFilterTextId, &filterText);
  FileChooserRequest request;
  request.owner = this;
  request.filters.push_back(FileFilter{filterText, {"*.bmp", "*.jpg"}});
  // A picture that cannot be the preview is refused while the chooser stays open on it, over
  // which the refusal shows, so that the user picks another in the same folder.
  bool taken = false;
  request.check = [this, &taken](const std::string& path) {
    m_bChoosing = true;
    taken = LoadPreviewImage(fs::FromNativePath(path).c_str(), TRUE) != FALSE;
    m_bChoosing = false;
    return taken;
  };
  FileChooserAnswer answer;
  ModalServices* services = GetModalServices();
  if (!services || !services->ChooseFile(request, &answer)) return;
  if (!taken) LoadPreviewImage(fs::FromNativePath(answer.path).c_str(), TRUE);
  EnableControls();
  update();
}

void CSetEnvDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawCornerPicture(&painter, &m_picture, height());
  // The box is drawn in the screen's own pixels: its cells, the picture in them pixel for
  // pixel, and the outline one line wide on their outermost pixels, as at scale 1.
  const gdi::DeviceScale scale(devicePixelRatioF());
  const RECT cells = scale.Rect(PreviewRect());
  if (cells.right <= cells.left || cells.bottom <= cells.top) return;
  painter.scale(1.0 / scale.Ratio(), 1.0 / scale.Ratio());
  const QRect frame = ToQRect(cells);
  const auto drawFitted = [&](CImage* image) {
    painter.fillRect(frame, palette().color(QPalette::Button));
    if (!image || !image->IsValid()) return;
    RECT placed;
    FitRectInRect(&placed, cells, RECT{0, 0, image->GetWidth(), image->GetHeight()}, TRUE, FALSE);
    QImage picture = ToQImage(image);
    if (picture.isNull()) return;
    picture.setDevicePixelRatio(1.0);
    if (placed.right - placed.left == picture.width() && placed.bottom - placed.top == picture.height())
      painter.drawImage(QPoint(placed.left, placed.top), picture);
    else
      painter.drawImage(ToQRect(placed), picture);
  };
  switch (m_nFrameImage) {
    case 0:
      drawFitted(&m_defaultPicture);
      break;
    case 1:
      drawFitted(m_pPreview.get());
      break;
    case 2:
      painter.fillRect(frame, QColor(0xA0, 0xA0, 0xA0));
      break;
    case 3:
      painter.fillRect(frame, Qt::white);
      break;
    default:
      break;
  }
  const int line = scale.Width(1);
  const int w = frame.width(), h = frame.height();
  painter.fillRect(frame.left(), frame.top(), w, line, Qt::black);
  painter.fillRect(frame.left(), frame.top() + h - line, w, line, Qt::black);
  painter.fillRect(frame.left(), frame.top(), line, h, Qt::black);
  painter.fillRect(frame.left() + w - line, frame.top(), line, h, Qt::black);
}

void CSetEnvDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  // A picture not yet kept is taken whole before anything of the earlier one goes: when the
  // temporary folder cannot take it, the earlier picture and every setting stay as they were,
  // the user reads why and the dialog stays open for another choice.
  fs::WriteFailure failure;
  // A waiting picture still chosen stays where it waits, for a later start.
  const bool waits = !m_strWaitingPicture.empty() && m_strWaitingPicture == m_strImagePath;
  if (!waits && KeptPicture() != m_strImagePath &&
      !ApplyPictureToTemplate(&failure)) {
    ShowTempTroubleMessage(FindWorkCopyTrouble(failure), this);
    return;
  }
  if (CZUFEditorApp* app = GetZUFEditorApp()) {
    app->SetShowOpeningOnStartUp(m_bShowOpening);
    app->SetShowNewWizardOnStartUp(m_bShowWizard);
    app->SetUnit(m_nUnit);
    app->SetInsertFrameImage(m_nFrameImage);
  }
  EndDialog(IDOK);
}

std::string CSetEnvDialog::KeptPicture() const {
  std::string folder;
  if (!GetTempInsertFrameImageFolder(&folder, FALSE) || !FolderExists(folder)) return "";
  std::string found;
  fs::FindFile find;
  if (find.First(folder + "*.*")) {
    do {
      const fs::FindData& d = find.Data();
      // Links are passed over, as the document does when it takes its picture from here.
      if (d.isDirectory || d.isLink) continue;
      found = folder + d.name;
      if (IsPictureName(d.name)) break;
    } while (find.Next());
  }
  return found;
}

BOOL CSetEnvDialog::ApplyPictureToTemplate(fs::WriteFailure* failure) {
  std::string folder;
  const bool kept = GetTempInsertFrameImageFolder(&folder, FALSE) && FolderExists(folder);
  CZUFEditorDoc* doc = GetActiveDocument();
  if (!doc) return TRUE;
  if (m_strImagePath.empty()) {
    // None wanted: the folder goes and new frames show the sample pictures.
    if (kept) DeleteFolder(folder);
    doc->GetFrameTemplate()->LoadImageFile("");
    return TRUE;
  }
  CInsertImageFrameItem& frame = *doc->GetFrameTemplate();
  // The picture and its working copy are made aside; the template takes them only once the
  // picture is kept in the folder too.
  PreparedPicture prepared;
  if (!prepared.MakeWorkFile()) {
    *failure = prepared.WorkCopyFailure();
    return FALSE;
  }
  prepared.ReadWithWorkCopy(m_strImagePath, frame.GetPictureLimits(), frame.GetWorkCopyWriter(),
                            frame.GetWorkCopyFromFile(), nullptr);
  if (prepared.Result() == CImageFrameItem::kLoadNoWorkCopy) {
    *failure = prepared.WorkCopyFailure();
    return FALSE;
  }
  if (prepared.Result() != CImageFrameItem::kLoadOk) {
    // The picture cannot be used: new frames fall back to the default picture.
    if (kept) DeleteFolder(folder);
    if (!frame.GetWorkFilePath().empty()) DeleteFileForce(frame.GetWorkFilePath());
    doc->ClearFrameTemplatePicture();
    m_nFrameImage = 0;
    return TRUE;
  }
  if (!GetTempInsertFrameImageFolder(&folder, TRUE, failure)) return FALSE;
  // The copy replaces a file of its name whole or not at all; a picture chosen from inside the
  // folder is kept as it is.
  const std::string copy = folder + GetFileNamePart(m_strImagePath, TRUE);
  if (copy != m_strImagePath) {
    if (FileExists(copy)) fs::SetReadOnly(copy, false);
    errno = 0;
    if (!fs::CopyFile(m_strImagePath, copy, false)) {
      *failure = fs::FailureOf(copy);
      return FALSE;
    }
  }
  fs::SetReadOnly(copy, false);
  const std::vector<std::string> keep{copy};
  DeleteFolderContentsExcept(GetFolderPart(copy), &keep);
  frame.TakePreparedPicture(prepared);
  return TRUE;
}
