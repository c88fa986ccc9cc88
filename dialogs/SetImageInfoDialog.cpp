/*
 * Edits which shooting data, file name, font and colour an inserted photo's texts use, working on
 * member copies of the caller's fields. The fields are copied in before the modal run and copied
 * back only after IDOK, so whatever happens in a cancelled run is dropped. Check boxes and the
 * size pass through the data exchange; the font list is filled and selected by hand at opening and
 * read only when saving. The colour goes from the chooser directly into its member.
 */
#include "dialogs/SetImageInfoDialog.h"

#include <QComboBox>
#include <QPainter>

#include "Script/LocalizeScript.h"
#include "dialogs/DataExchange.h"
#include "dialogs/DialogPainting.h"
#include "foundation/FoundationServices.h"
#include "foundation/ModalServices.h"
#include "layout/LayoutServices.h"
#include "platform/gdi/FontFaces.h"

namespace {

// Takes a position and a size and gives edges: R(72, 16, 80, 10) becomes left 72, top 16, right
// 152, bottom 26.
constexpr RECT R(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// The picture fills the left strip; the choices stand to its right.
const DialogTemplate kTemplate{
    CSetImageInfoDialog::kTemplateId,
    250,
    170,
    "撮影情報の表示",
    {
        {2130, ControlKind::GroupBox, R(64, 4, 180, 88), "表示する項目", 0},
        {CSetImageInfoDialog::kDateId, ControlKind::CheckBox, R(72, 16, 80, 10), "撮影日時(&D)",
         kGroup | kTabStop},
        {CSetImageInfoDialog::kExposureId, ControlKind::CheckBox, R(72, 28, 80, 10),
         "露出時間(&E)", kTabStop},
        {CSetImageInfoDialog::kFNumberId, ControlKind::CheckBox, R(72, 40, 80, 10), "F 値(&F)",
         kTabStop},
        {CSetImageInfoDialog::kIsoSpeedId, ControlKind::CheckBox, R(72, 52, 80, 10),
         "ISO 感度(&I)", kTabStop},
        {CSetImageInfoDialog::kCameraNameId, ControlKind::CheckBox, R(156, 16, 80, 10),
         "カメラ名(&C)", kTabStop},
        {CSetImageInfoDialog::kFlashId, ControlKind::CheckBox, R(156, 28, 80, 10),
         "フラッシュ(&L)", kTabStop},
        {CSetImageInfoDialog::kFileNameId, ControlKind::CheckBox, R(72, 64, 80, 10),
         "ファイル名(&N)", kTabStop},
        {CSetImageInfoDialog::kFullPathId, ControlKind::CheckBox, R(84, 76, 100, 10),
         "フルパスで表示(&P)", kTabStop},
        {2131, ControlKind::Static, R(64, 100, 40, 10), "フォント(&O):", kGroup},
        {CSetImageInfoDialog::kFontListId, ControlKind::ComboBox, R(106, 98, 100, 60), "",
         kTabStop},
        {2132, ControlKind::Static, R(64, 116, 40, 10), "サイズ:", 0},
        {CSetImageInfoDialog::kSize8Id, ControlKind::RadioButton, R(106, 116, 50, 10),
         "8 ポイント", kGroup | kTabStop},
        {CSetImageInfoDialog::kSize10Id, ControlKind::RadioButton, R(160, 116, 50, 10),
         "10 ポイント", 0},
        {CSetImageInfoDialog::kColourId, ControlKind::PushButton, R(64, 130, 70, 14),
         "文字の色(&R)...", kGroup | kTabStop},
        {IDOK, ControlKind::PushButton, R(140, 152, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(194, 152, 50, 14), "キャンセル", kTabStop},
    },
};

// These are lookup keys for the localization file, not face names. Their order matters: the first
// one that resolves heads the list and is selected when the frame's face is not listed.
constexpr const char* kFaceKeys[] = {"Courier", "Gothic", "Mincho", "Helvetica", "Roman"};

}  // namespace

const DialogTemplate& CSetImageInfoDialog::Template() { return kTemplate; }

// The base gets a pointer to the template instead of a number; kTemplate has static storage and so
// outlives the dialog.
CSetImageInfoDialog::CSetImageInfoDialog(QWidget* parent) : CDialog(&kTemplate, parent) {}

int CSetImageInfoDialog::DoModal(ImageInfoDialogFields* fields) {
  // Without fields no window opens, and -1 is returned.
  if (!fields) return -1;
  m_bDate = fields->m_bDate;
  m_bExposure = fields->m_bExposure;
  m_bFNumber = fields->m_bFNumber;
  m_bIsoSpeed = fields->m_bIsoSpeed;
  m_bCameraName = fields->m_bCameraName;
  m_bFlash = fields->m_bFlash;
  m_bFileName = fields->m_bFileName;
  m_bFullPath = fields->m_bFullPath;
  m_strFontName = fields->m_strFontName;
  m_nFontSize = fields->m_nFontSize;
  m_crFont = fields->m_crFont;
  // This is the base's overload without arguments, visible here only through the using declaration
  // in the class.
  const int result = DoModal();
  // A new member must be copied both above and below this line, or it is lost in one direction.
  if (result != IDOK) return result;
  fields->m_bDate = m_bDate;
  fields->m_bExposure = m_bExposure;
  fields->m_bFNumber = m_bFNumber;
  fields->m_bIsoSpeed = m_bIsoSpeed;
  fields->m_bCameraName = m_bCameraName;
  fields->m_bFlash = m_bFlash;
  fields->m_bFileName = m_bFileName;
  fields->m_bFullPath = m_bFullPath;
  fields->m_strFontName = m_strFontName;
  fields->m_nFontSize = m_nFontSize;
  fields->m_crFont = m_crFont;
  return result;
}

std::vector<std::string> CSetImageInfoDialog::DrawingFaces() {
  std::vector<std::string> faces;
  CLocalizeScript script;
  for (const char* key : kFaceKeys) {
    std::string face;
    // A key that is missing or has an empty face is left out, so the result may hold fewer than
    // five faces, or none.
    if (!script.GetDrawStringFont(key, &face) || face.empty()) continue;
    // Two keys may name one face; the list offers it once.
    bool listed = false;
    for (const std::string& f : faces) listed = listed || f == face;
    if (!listed) faces.push_back(face);
  }
  return faces;
}

// A frame read from a file names its font by its key in the localization file's list, one the
// dialog set names it by its face; the list shows faces.
std::string CSetImageInfoDialog::FrameFace() const {
  std::string face;
  CLocalizeScript script;
  // An empty face counts as not found, and the stored name is then used as it stands.
  if (script.GetDrawStringFont(m_strFontName, &face) && !face.empty()) return face;
  return m_strFontName;
}

BOOL CSetImageInfoDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  if (auto* list = GetDlgItemAs<QComboBox>(kFontListId)) {
    // The list is filled after the base initialisation, so the data exchange cannot select its
    // row; the selection follows below.
    list->clear();
    for (const std::string& face : DrawingFaces()) list->addItem(QString::fromStdString(face));
    // The frame's face may be named in another language than the localization file names it.
    const std::string face = FrameFace();
    int row = -1;
    for (int i = 0; i < list->count() && row < 0; ++i)
      if (SameFontFace(list->itemText(i).toStdString(), face)) row = i;
    // A match in row 2 selects row 2; no match selects row 0; an empty list selects nothing (-1).
    list->setCurrentIndex(row >= 0 ? row : (list->count() > 0 ? 0 : -1));
  }
  if (QWidget* full = GetDlgItemWidget(kFullPathId)) full->setEnabled(m_bFileName != FALSE);
  return TRUE;
}

void CSetImageInfoDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, kDateId, m_bDate);
  DDX_Check(dx, kExposureId, m_bExposure);
  DDX_Check(dx, kFNumberId, m_bFNumber);
  DDX_Check(dx, kIsoSpeedId, m_bIsoSpeed);
  DDX_Check(dx, kCameraNameId, m_bCameraName);
  DDX_Check(dx, kFlashId, m_bFlash);
  DDX_Check(dx, kFileNameId, m_bFileName);
  DDX_Check(dx, kFullPathId, m_bFullPath);
  // The exchange starts at the first button of the group and stores an index, not a point size.
  // The order of the two buttons in the template therefore decides what 0 and 1 mean.
  DDX_Radio(dx, kSize8Id, m_nFontSize);
  if (dx->m_bSaveAndValidate) {
    if (auto* list = GetDlgItemAs<QComboBox>(kFontListId)) {
      // The same face keeps the name the frame gives it.
      const std::string listed = list->currentText().toStdString();
      // A frame that stores the key Gothic keeps that key while its face stays selected, rather
      // than having it replaced by the face name. If the list opened on its first row for want of
      // a match, a save stores that first face.
      if (!SameFontFace(listed, FrameFace())) m_strFontName = listed;
    }
  }
}

BOOL CSetImageInfoDialog::OnCommand(int id, int code) {
  if (id == kFileNameId && code == BN_CLICKED) {
    // The click has changed only the control, so the members are refreshed before m_bFileName is
    // read.
    UpdateData(TRUE);
    // Only the enabled state changes; the full-path choice keeps its value while the file name is
    // off.
    if (QWidget* full = GetDlgItemWidget(kFullPathId)) full->setEnabled(m_bFileName != FALSE);
    return TRUE;
  }
  if (id == kColourId && code == BN_CLICKED) {
    COLORREF chosen = m_crFont;
    // The member changes only when a chooser exists and reports success. The colour has no control
    // in the data exchange, so no UpdateData overwrites it.
    if (ModalServices* modal = GetModalServices(); modal && modal->ChooseColor(this, m_crFont, &chosen))
      m_crFont = chosen;
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

void CSetImageInfoDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The picture is painted directly instead of being a control; the template keeps the strip left
  // of x = 64 free for it.
  DrawCornerPicture(&painter, this, kPictureId);
}
