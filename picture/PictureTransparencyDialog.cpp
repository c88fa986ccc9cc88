/*
 * Lets the user paint a transparency mask on a background picture with shapes and brushes.
 * Initialize loads the settings, builds the view and installs an application-wide event filter.
 * Controls and members are exchanged in DoDataExchange, which also passes tool, level and blur to
 * the view whenever it reads the controls. While a polygon or stroke is being drawn, FilterInput
 * takes keys and some right-button events before the widgets see them. OnOK commits the mask
 * through the view; OnModalEnded removes the filter, deletes the view and writes the settings
 * back, whatever the outcome.
 */
#include "picture/PictureTransparencyDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QSlider>
#include <QWheelEvent>

#include "Script/LocalizeScript.h"
#include "app/ActiveDocument.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/DataExchange.h"
#include "dialogs/DialogTemplate.h"
#include "foundation/FoundationServices.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "layout/BackgroundImageFrameItem.h"
#include "picture/IconImage.h"
#include "picture/RangeGeometry.h"
#include "picture/TransparencyPictureView.h"
#include "platform/Geometry.h"
#include "platform/gdi/Icon.h"

namespace {

// The icons of the brushes 1009 to 1012 and of the fixed buttons.
constexpr int kBrushIconIds[4] = {210, 211, 212, 213};
constexpr int kZoomInId = 1013, kZoomOutId = 1014;
constexpr int kZoomInIcon = 240, kZoomOutIcon = 241, kUndoIcon = 242, kCheckerIcon = 243;
// Per mode: the first shape icon, the indicator's icon, the mode button's icon.
constexpr int kShapeIconBase[2] = {200, 220};
// Indexed by mode, 0 for set and 1 for cancel, like the other two-element tables here.
constexpr int kIndicatorIcon[2] = {209, 229};
constexpr int kModeButtonIcon[2] = {244, 245};
// The labels hidden with the level slider in a camera frame set.
constexpr int kLevelEndIds[2] = {1519, 1520};
// The separators 2053 to 2059 are drawn as etched lines.
constexpr int kFirstLineId = 2053, kLastLineId = 2059;

// Lives for the program's run: the picture last edited and the zoom its editor closed at.
struct EditorMemory {
  std::string imagePath;
  // 0 means that no zoom has been remembered yet; Initialize then fits the picture to the view.
  int zoom = 0;
};
EditorMemory& Memory() {
  static EditorMemory memory;
  return memory;
}

QIcon IconOf(int id) {
  HICON icon = LoadIconById(id);
  if (!icon) return {};
  const QImage image = IconToImage(icon);
  // The handle is released as soon as the pixels are in the image, also when the conversion gave
  // nothing.
  DestroyIcon(icon);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// The icon drawn for a screen's device pixel ratio, shown at its logical size.
QPixmap PixmapAt(int id, double ratio) {
  HICON icon = LoadIconById(id, ratio);
  if (!icon) return {};
  const QImage image = IconToImage(icon);
  DestroyIcon(icon);
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

std::string Caption(int textId) {
  std::string text;
  CLocalizeScript script;
  // A caption that cannot be found gives an empty text, so callers need no error path.
  if (!script.GetCaption(textId, &text)) text.clear();
  return text;
}

// Qt sends ShortcutOverride ahead of the key press to let a widget claim the key, so it has to be
// filtered together with the press and release.
bool IsKeyEvent(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
         type == QEvent::ShortcutOverride;
}

}  // namespace

CPictureTransparencyDialog::CPictureTransparencyDialog(QWidget* parent)
    : CPictureEditorDialog(FindDialogTemplate(kTemplateId), kFailed, parent) {
  setSizeGripEnabled(true);
  const QIcon small = IconOf(kSmallIconId);
  if (!small.isNull()) setWindowIcon(small);
}

CPictureTransparencyDialog::~CPictureTransparencyDialog() {
  // OnModalEnded normally removes the filter; this covers a dialog destroyed while it is still
  // installed.
  if (m_bFiltering) QCoreApplication::instance()->removeEventFilter(this);
}

bool CPictureTransparencyDialog::AcceptsItem(CImageFrameItem* item) const {
  // The mask lives in the working copy of a background picture.
  return dynamic_cast<CBackgroundImageFrameItem*>(item) != nullptr &&
         !item->GetWorkFilePath().empty();
}

BOOL CPictureTransparencyDialog::OnInitDialog() {
  CPictureEditorDialog::OnInitDialog();
  m_bSettingsRead = false;
  Guarded([this] { Initialize(); });
  return TRUE;
}

void CPictureTransparencyDialog::Initialize() {
  CWaitCursor wait;
  Localize(GetUIFont());
  CZUFEditorApp* app = GetZUFEditorApp();
  SetToolIcons(app ? app->GetSetTransparency() : 0);
  // Brushes look the same in both modes, so their icons are set once here and SetToolIcons leaves
  // them alone.
  for (int i = 0; i < 4; ++i) SetIcon(kFirstToolId + 9 + i, kBrushIconIds[i]);
  SetIcon(kZoomInId, kZoomInIcon);
  SetIcon(kZoomOutId, kZoomOutIcon);
  SetIcon(kUndoId, kUndoIcon);
  SetIcon(kCheckerId, kCheckerIcon);
  // The direction follows the size: a separator at least as wide as it is high becomes a
  // horizontal line, otherwise a vertical one.
  for (int id = kFirstLineId; id <= kLastLineId; ++id) {
    if (auto* line = GetDlgItemAs<QFrame>(id))
      line->setFrameStyle((line->width() >= line->height() ? QFrame::HLine : QFrame::VLine) |
                          QFrame::Sunken);
  }

  // Taken after Localize, which may move controls, and before the window is resized, since the
  // margins are distances to the present window edges.
  MeasureControlMargins(kDrawAreaId);

  m_pView = new (std::nothrow) CTransparencyPictureView();
  if (!m_pView) throw EID_NO_RESOURCE;
  if (!m_pView->Create(this, DrawAreaPos().x(), DrawAreaPos().y())) throw EID_FAILED;
  if (!m_pView->InitFromItem(GetItem())) throw EID_FAILED;

  // The range must be set before UpdateData(FALSE) fills in the values: a QSlider starts with a
  // maximum of 99 and would clamp a level of 100.
  for (int id : {kBlurSliderId, kLevelSliderId}) {
    auto* slider = GetDlgItemAs<QSlider>(id);
    if (!slider) throw EID_FAILED;
    slider->setRange(0, 100);
    slider->setPageStep(10);
    slider->setSingleStep(10);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBelow);
  }

  m_nMode = app ? app->GetSetTransparency() : 0;
  m_pView->SetMode(m_nMode);
  m_nBlur = app ? app->GetGaussianRatio() : 50;
  // The level belongs to the mode just read: mode 1 takes the cancel ratio, the other the set
  // ratio. Without an application object it is 100.
  m_nLevel = !app ? 100 : m_nMode == 1 ? app->GetCancelTransparencyRatio()
                                       : app->GetSetTransparencyRatio();
  // From here on the members hold real settings, so OnModalEnded writes them back even if a later
  // step fails.
  m_bSettingsRead = true;
  SetLevelLabel(m_nMode);

  // A camera frame set always applies the full level: its slider goes.
  CZUFEditorDoc* document = GetActiveDocument();
  if (document && document->IsDSCFrame()) {
    for (int id : {kLevelLabelId, kLevelEndIds[0], kLevelEndIds[1], kLevelSliderId})
      if (QWidget* w = GetDlgItemWidget(id)) w->hide();
  }

  // Moves the members into the controls; the view gets nothing in this direction.
  UpdateData(FALSE);
  // The first size becomes the minimum, and PlaceAtStoredRect relies on that minimum when it
  // checks the stored rectangle.
  m_minSize = size();
  setMinimumSize(m_minSize);

  PlaceAtStoredRect();
  LayoutControls();
  // Reads the same values back, because only this direction hands tool, level and blur radius to
  // the new view.
  UpdateData(TRUE);
  UpdateToolTips();

  const EditorMemory& memory = Memory();
  if (memory.zoom != 0 && PathEqualsNoCase(GetItem()->GetImagePath(), memory.imagePath))
    m_pView->SetZoom(memory.zoom, 0, 0);
  else
    m_pView->FitZoom();

  // Installed on the application so that input for any child widget passes through FilterInput
  // first. This comes late, when the view is ready to be asked for its state.
  QCoreApplication::instance()->installEventFilter(this);
  m_bFiltering = true;
  SetInitialized();
}

// UpdateData(TRUE) copies controls to members and then updates the view; UpdateData(FALSE) only
// fills the controls. The view test allows an exchange before the view exists or after it is gone.
// The checker state is not passed on here but by OnCommand.
void CPictureTransparencyDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Slider(dx, kBlurSliderId, m_nBlur);
  DDX_Slider(dx, kLevelSliderId, m_nLevel);
  DDX_Check(dx, kCheckerId, m_nChecker);
  DDX_Check(dx, kModeId, m_nMode);
  DDX_Radio(dx, kFirstToolId, m_nTool);
  if (dx->m_bSaveAndValidate && m_pView) {
    m_pView->SetTool(m_nTool);
    m_pView->SetLevel(m_nLevel);
    m_pView->SetBlurRadius(m_nBlur);
  }
}

void CPictureTransparencyDialog::SetIcon(int id, int iconId) {
  QWidget* w = GetDlgItemWidget(id);
  if (!w) return;
  const QIcon icon = IconOf(iconId);
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(QString());
    button->setIcon(icon);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    // A label shows a fixed pixmap, so the icon is loaded for the pixel ratio of the label's
    // screen.
    label->setPixmap(icon.isNull() ? QPixmap() : PixmapAt(iconId, label->devicePixelRatioF()));
  }
  // Records what is really shown: 0 if the icon could not be loaded. GetIconId gives the same 0
  // for a control that was never set.
  m_iconIds[id] = icon.isNull() ? 0 : iconId;
}

int CPictureTransparencyDialog::GetIconId(int id) const {
  const auto found = m_iconIds.find(id);
  return found == m_iconIds.end() ? 0 : found->second;
}

void CPictureTransparencyDialog::SetToolIcons(int mode) {
  // Any nonzero mode becomes 1, which keeps the table index in range. In cancel mode tool 4 then
  // gets icon 220 + 4 = 224.
  const int m = mode ? 1 : 0;
  for (int i = 0; i < 9; ++i) SetIcon(kFirstToolId + i, kShapeIconBase[m] + i);
  SetIcon(kModeIndicatorId, kIndicatorIcon[m]);
  SetIcon(kModeId, kModeButtonIcon[m]);
}

void CPictureTransparencyDialog::SetLevelLabel(int mode) {
  SetDlgItemText(kLevelLabelId, Caption(mode == 1 ? kCancelLevelTextId : kSetLevelTextId));
}

std::string CPictureTransparencyDialog::GetToolTipText(int id) const {
  if (id == IDOK || id == IDCANCEL || id == kBlurSliderId || id == kLevelSliderId ||
      id == CTransparencyPictureView::kControlId)
    return {};
  std::string text;
  // The mode button's tip depends on whether it is pressed, so UpdateToolTips has to run again
  // after each switch.
  if (id == kModeId)
    text = Caption(IsDlgButtonChecked(kModeId) == BST_CHECKED ? kCancelModeTipId : kSetModeTipId);
  else if (GetDlgItem(id))
    text = GetDlgItemText(id);
  // The limit counts code page 932 bytes, where a kanji takes two, not characters.
  return CutToCp932Bytes(text, kToolTipMaxBytes);
}

void CPictureTransparencyDialog::UpdateToolTips() {
  // The icon buttons show no text of their own: their tooltip tells what they do.
  std::vector<int> ids;
  for (int i = 0; i < kToolCount; ++i) ids.push_back(kFirstToolId + i);
  for (int id : {kModeId, kCheckerId, kUndoId}) ids.push_back(id);
  for (int id : ids)
    if (QWidget* w = GetDlgItemWidget(id))
      w->setToolTip(QString::fromStdString(GetToolTipText(id)));
}

void CPictureTransparencyDialog::OnModeClicked() {
  // The button has already toggled when the click arrives, so this is the mode being entered.
  const int b = IsDlgButtonChecked(kModeId) == BST_CHECKED ? 1 : 0;
  SetToolIcons(b);
  SetLevelLabel(b);
  CZUFEditorApp* app = GetZUFEditorApp();
  auto* slider = GetDlgItemAs<QSlider>(kLevelSliderId);
  if (slider && app) {
    // Each mode keeps a level of its own.
    if (b) {
      // m_nLevel still holds the level of the mode being left, so it must be saved before the
      // slider moves. With set at 70 and cancel stored as 30, switching to cancel saves 70 and
      // moves the slider to 30; UpdateData then makes m_nLevel 30 and m_nMode 1.
      app->SetSetTransparencyRatio(m_nLevel);
      slider->setValue(app->GetCancelTransparencyRatio());
    } else {
      app->SetCancelTransparencyRatio(m_nLevel);
      slider->setValue(app->GetSetTransparencyRatio());
    }
    UpdateData(TRUE);
  }
  UpdateToolTips();
  if (m_pView) m_pView->SetMode(b);
}

BOOL CPictureTransparencyDialog::OnCommand(int id, int code) {
  if (code == BN_CLICKED) {
    if (id >= kFirstToolId && id < kFirstToolId + kToolCount) {
      // Reads the radio group into m_nTool and, through DoDataExchange, selects that tool in the
      // view.
      Guarded([this] { UpdateData(TRUE); });
      return TRUE;
    }
    if (id == kModeId) {
      Guarded([this] { OnModeClicked(); });
      return TRUE;
    }
    // Also reached from FilterInput, which turns Ctrl+Z into this command.
    if (id == kUndoId) {
      if (m_pView) Guarded([this] { m_pView->Undo(); });
      return TRUE;
    }
    if (id == kCheckerId) {
      if (m_pView)
        Guarded([this] {
          m_pView->SetCheckerBackground(IsDlgButtonChecked(kCheckerId) == BST_CHECKED);
        });
      return TRUE;
    }
  }
  return CPictureEditorDialog::OnCommand(id, code);
}

void CPictureTransparencyDialog::OnHScroll(int id, int code, int pos) {
  if (id == kBlurSliderId || id == kLevelSliderId) Guarded([this] { UpdateData(TRUE); });
  CPictureEditorDialog::OnHScroll(id, code, pos);
}

void CPictureTransparencyDialog::OnOK() {
  if (!m_pView) return;
  // A commit that failed has been reported and ended the dialog with 3; it must not become OK.
  if (!m_pView->Commit()) {
    // The failure may already have closed the dialog, so it is ended here only while still
    // visible.
    if (isVisible()) EndDialog(kFailed);
    return;
  }
  CPictureEditorDialog::OnOK();
}

void CPictureTransparencyDialog::LayoutControls() {
  // The line keeps its left margin on the right as well: at x 7 in a window 400 wide it becomes
  // 386 wide, and never less than 1.
  if (QWidget* line = GetDlgItemWidget(kFullWidthLineId))
    line->resize(std::max(width() - 2 * line->x(), 1), line->height());
  PlaceButtonsAndView(m_pView);
}

void CPictureTransparencyDialog::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (!m_pView) return;
  // Only the direction counts: one event scrolls one page, however far the wheel was turned.
  const int code = event->angleDelta().y() > 0 ? CTransparencyPictureView::SB_PAGEUP
                                               : CTransparencyPictureView::SB_PAGEDOWN;
  m_pView->SendMessage(CTransparencyPictureView::WM_VSCROLL, static_cast<WPARAM>(code), 0);
}

bool CPictureTransparencyDialog::eventFilter(QObject* watched, QEvent* event) {
  if (m_bFiltering && FilterInput(watched, event)) return true;
  // The base class waits here for the window's first exposure to finish placing it, so unconsumed
  // events must reach it.
  return CPictureEditorDialog::eventFilter(watched, event);
}

bool CPictureTransparencyDialog::FilterInput(QObject* watched, QEvent* event) {
  auto* target = qobject_cast<QWidget*>(watched);
  // The filter sees the whole application, so events for other windows and for objects that are
  // not widgets are let through untouched.
  if (!target || !m_pView || (target != this && !isAncestorOf(target))) return false;
  const QEvent::Type type = event->type();
  const bool captured = QWidget::mouseGrabber() == m_pView->viewport();
  // The drawing state counts only while the view's viewport holds the mouse; otherwise it is taken
  // as 0, and keys work as usual.
  const int state = captured ? m_pView->GetInputState() : 0;
  if (IsKeyEvent(type)) {
    if (state == 1 || state == 2) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
        if (state == 1)
          Guarded([this] { m_pView->CancelPolygon(); });
        else
          Guarded([this] { m_pView->CancelStroke(); });
      }
      // While a polygon (1) or stroke (2) is drawn, keys of every kind stop here, so Escape
      // cancels the drawing and not the dialog, and Enter cannot press OK.
      return true;
    }
    // The rubber band's own loop takes its keys unfiltered.
    if (m_pView->IsTracking()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl must be the only one of the three modifiers: Ctrl+Shift+Z is not an undo and goes on to
    // the widget.
    const bool undoKey = key->key() == Qt::Key_Z &&
                         (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                              Qt::ShiftModifier)) == Qt::ControlModifier;
    if (!undoKey) return false;
    // Undo runs on the press alone; the matching override and release are consumed without effect.
    if (type == QEvent::KeyPress) OnCommand(kUndoId, BN_CLICKED);
    return true;
  }
  // A right press during a stroke cancels it and is kept from the view.
  if (type == QEvent::MouseButtonPress && state == 2 &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    Guarded([this] { m_pView->CancelStroke(); });
    return true;
  }
  // During a polygon the right press goes on to the view, but its release ends here.
  if (type == QEvent::MouseButtonRelease && state == 1 &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
    return true;
  return false;
}

void CPictureTransparencyDialog::OnModalEnded() {
  // The filter goes first, because FilterInput asks the view for its state and the view is deleted
  // below.
  if (m_bFiltering) {
    QCoreApplication::instance()->removeEventFilter(this);
    m_bFiltering = false;
  }
  CZUFEditorApp* app = GetZUFEditorApp();
  if (m_pView) {
    // The zoom has to be read before the view is deleted; it is kept after Cancel too.
    if (GetItem()) Memory() = EditorMemory{GetItem()->GetImagePath(), m_pView->GetZoom()};
    m_pView->hide();
    delete m_pView;
    m_pView = nullptr;
  }
  // Settings never read (a failed start) are not written back over the stored ones.
  if (app && m_bSettingsRead) {
    app->SetGaussianRatio(m_nBlur);
    app->SetSetTransparency(m_nMode);
    // Only the current mode's level is written; the other mode's was stored when the user switched
    // away from it.
    if (m_nMode == 0)
      app->SetSetTransparencyRatio(m_nLevel);
    else
      app->SetCancelTransparencyRatio(m_nLevel);
  }
  m_bSettingsRead = false;
}

RECT CPictureTransparencyDialog::GetStoredWindowRect() const {
  const CZUFEditorApp* app = GetZUFEditorApp();
  // Four kNotSaved values tell PlaceAtStoredRect that there is no place to restore.
  return app ? app->GetTransparentWindowRect()
             : RECT{CZUFEditorApp::kNotSaved, CZUFEditorApp::kNotSaved, CZUFEditorApp::kNotSaved,
                    CZUFEditorApp::kNotSaved};
}

void CPictureTransparencyDialog::StoreWindowRect(const RECT& rect) {
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->SetTransparentWindowRect(&rect);
}
