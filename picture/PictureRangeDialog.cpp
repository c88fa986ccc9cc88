/*
 * Lets the user choose which part of a photo frame's picture is used. Initialize builds the view
 * as a child, loads the item into it and restores the window place and zoom. Mode clicks and wheel
 * turns are passed on to the view, which holds the range until OnOK reads it back and writes it
 * into the item. OnModalEnded saves the zoom and deletes the view, so handlers test m_pView before
 * using it.
 */
#include "picture/PictureRangeDialog.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QWheelEvent>

#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/FoundationServices.h"
#include "layout/InsertImageFrameItem.h"
#include "picture/IconImage.h"
#include "picture/RangeGeometry.h"
#include "picture/RangePictureView.h"
#include "platform/gdi/Icon.h"
#include "platform/Geometry.h"

namespace {

// Takes a size, not the far corner: R(27, 7, 18, 16) gives the edges 27, 7, 45, 23.
constexpr RECT R(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// The mode buttons in a row at the top, the picture below them, OK and Cancel at the bottom
// right. The localization file may place them otherwise; the layout rules keep Cancel's
// distances and the view's margins as they are found.
const DialogTemplate kRangeTemplate{
    CPictureRangeDialog::kTemplateId,
    165,
    168,
    "使用範囲の設定",
    {
        {1050, ControlKind::RadioButton, R(7, 7, 18, 16), "使用範囲を指定",
         kGroup | kTabStop | kPushLike | kIcon},
        {1051, ControlKind::RadioButton, R(27, 7, 18, 16), "拡大", kPushLike | kIcon},
        {1052, ControlKind::RadioButton, R(47, 7, 18, 16), "縮小", kPushLike | kIcon},
        {CPictureRangeDialog::kDrawAreaId, ControlKind::Static, R(7, 28, 151, 112), "Draw Area",
         kGroup | kHidden},
        {IDOK, ControlKind::PushButton, R(54, 147, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(108, 147, 50, 14), "キャンセル", kTabStop},
    },
};

QIcon IconOf(int id) {
  HICON icon = LoadIconById(id);
  if (!icon) return {};
  const QImage image = IconToImage(icon);
  // The image holds the pixels from here on, so the icon handle is released before the result is
  // checked.
  DestroyIcon(icon);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// The first max characters of a UTF-8 text.
QString FirstChars(const std::string& text, int max) {
  // Cutting after the conversion counts UTF-16 units instead of bytes, so a multi-byte UTF-8
  // sequence is not split.
  return QString::fromStdString(text).left(max);
}

}  // namespace

const DialogTemplate& CPictureRangeDialog::Template() { return kRangeTemplate; }

CPictureRangeDialog::CPictureRangeDialog(QWidget* parent)
    : CPictureEditorDialog(&kRangeTemplate, IDCANCEL, parent) {
  setSizeGripEnabled(true);
}

CPictureRangeDialog::~CPictureRangeDialog() = default;

bool CPictureRangeDialog::AcceptsItem(CImageFrameItem* item) const {
  // Only an inserted-photo frame with a picture applied has a working copy to crop.
  return dynamic_cast<CInsertImageFrameItem*>(item) != nullptr && !item->GetWorkFilePath().empty();
}

BOOL CPictureRangeDialog::OnInitDialog() {
  CPictureEditorDialog::OnInitDialog();
  Guarded([this] { Initialize(); });
  return TRUE;
}

void CPictureRangeDialog::Initialize() {
  CWaitCursor wait;
  const QIcon small = IconOf(kSmallIconId);
  if (!small.isNull()) setWindowIcon(small);
  Localize(GetUIFont());
  for (int i = 0; i < 3; ++i) {
    auto* button = GetDlgItemAs<QAbstractButton>(kModeIds[i]);
    if (!button) continue;
    // The text is the tooltip; the button shows only its icon.
    button->setToolTip(FirstChars(GetDlgItemText(kModeIds[i]), kTooltipMaxChars));
    // Cleared only after the tooltip has been taken from this same text.
    button->setText(QString());
    button->setIcon(IconOf(kModeIconIds[i]));
  }

  // Must follow Localize, which may move the controls, and precede any resizing, because the
  // margins are taken from the current window size.
  MeasureControlMargins(kDrawAreaId);

  m_pView = new (std::nothrow) CRangePictureView();
  if (!m_pView) throw EID_NO_RESOURCE;
  if (!m_pView->Create(this, DrawAreaPos().x(), DrawAreaPos().y())) throw EID_FAILED;
  m_pView->LoadItem(GetItem());

  m_nMode = 0;
  CheckDlgButton(kModeIds[0], BST_CHECKED);
  m_pView->SetMode(m_nMode);

  // The minimum has to be set before PlaceAtStoredRect, which enlarges a stored rectangle that is
  // smaller than it.
  m_minSize = size();
  setMinimumSize(m_minSize);

  CZUFEditorApp* app = GetZUFEditorApp();
  PlaceAtStoredRect();
  // Called directly because PlaceAtStoredRect does nothing when no place was stored, and then no
  // resize would position the view.
  LayoutControls();

  if (app && app->GetRangeEditorZoom() > 0 &&
      PathEqualsNoCase(GetItem()->GetImagePath(), app->GetRangeEditorImagePath()))
    m_pView->SetZoom(app->GetRangeEditorZoom(), 0, 0);
  else
    m_pView->FitZoom();
  // Last step: until now moves and resizes were not stored, so the placing above does not
  // overwrite the setting.
  SetInitialized();
}

void CPictureRangeDialog::LayoutControls() { PlaceButtonsAndView(m_pView); }

void CPictureRangeDialog::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (m_pView) Guarded([&] { m_pView->ScrollPageForWheel(event->angleDelta().y()); });
}

BOOL CPictureRangeDialog::OnCommand(int id, int code) {
  for (int i = 0; i < 3; ++i) {
    if (id != kModeIds[i] || code != BN_CLICKED) continue;
    // The mode is the button's index in kModeIds, so 1051 gives mode 1.
    m_nMode = i;
    if (m_pView) m_pView->SetMode(m_nMode);
    return TRUE;
  }
  return CPictureEditorDialog::OnCommand(id, code);
}

void CPictureRangeDialog::OnOK() {
  Guarded([this] {
    if (!m_pView || !GetItem()) throw EID_FAILED;
    RECT range{};
    m_pView->GetRange(&range);
    if (!rangeview::RangeSizeAcceptable(range)) {
      // Too thin to be enlarged to the printable minimum: the user draws it again.
      LocalizedMessageBox(kThinRangeTextId, MB_ICONERROR, nullptr, this);
      // Returning without EndDialog keeps the editor open with its view.
      return;
    }
    GetItem()->SetUsedRange(&range);
    EndDialog(IDOK);
  });
}

// Runs after OK, Cancel and failure alike, so the zoom is remembered even when the range was not
// changed.
void CPictureRangeDialog::OnModalEnded() {
  if (m_pView) {
    CZUFEditorApp* app = GetZUFEditorApp();
    if (app && GetItem()) app->SetRangeEditorMemory(GetItem()->GetImagePath(), m_pView->GetZoom());
    delete m_pView;
    m_pView = nullptr;
  }
}

// Without the application object, kNotSaved makes PlaceAtStoredRect leave the window where it is.
RECT CPictureRangeDialog::GetStoredWindowRect() const {
  const CZUFEditorApp* app = GetZUFEditorApp();
  return app ? app->GetRangeWindowRect()
             : RECT{CZUFEditorApp::kNotSaved, CZUFEditorApp::kNotSaved, CZUFEditorApp::kNotSaved,
                    CZUFEditorApp::kNotSaved};
}

void CPictureRangeDialog::StoreWindowRect(const RECT& rect) {
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetRangeWindowRect(&rect);
}
