/*
 * Builds a Qt dialog from a dialog template and makes it behave like a Win32 one. Create scales
 * the template's rectangles to pixels, makes a widget and a DialogControl for each entry and
 * connects the widgets' signals, which arrive in OnCommand or OnHScroll with Win32 notification
 * codes. DoModal and CreateModeless run Create first, then OnInitDialog, and only then show the
 * window, unless EndDialog was called meanwhile. Values travel through UpdateData and
 * DoDataExchange, with m_loading raised for the duration. Enter, Esc and the look of the default
 * button are settled by the outermost dialog, to which a page inside it defers.
 */
#include "dialogs/CDialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>

#include "dialogs/DataExchange.h"
#include "dialogs/WholeAreaButtons.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/Localizers.h"
#include "foundation/ModalServices.h"
#include "foundation/FoundationServices.h"

namespace {

// a * b / c rounded half away from zero, as the platform's MulDiv.
int MulDiv(int a, int b, int c) {
  // A zero divisor gives -1, as the platform's function does.
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long q = c;
  // Half the divisor is added to the magnitude and the sign put back at the end: 7 * 6 / 4 is
  // 10.5, (42 + 2) / 4 gives 11, and -7 * 6 / 4 gives -11. The product is formed in 64 bits, so it
  // cannot overflow.
  const long long half = (q < 0 ? -q : q) / 2;
  const bool negative = (p < 0) != (q < 0);
  const long long n = ((p < 0 ? -p : p) + half) / (q < 0 ? -q : q);
  return static_cast<int>(negative ? -n : n);
}

// Create shows the dialog in this font and MapDialogRect measures with it, so both must keep using
// it or texts and rectangles no longer fit each other. A null template, a null face or a size of 0
// falls back to the defaults.
QFont TemplateFont(const DialogTemplate* t) {
  QFont font(QString::fromUtf8(t && t->face ? t->face : "IPAPGothic"));
  font.setPointSize(t && t->pointSize > 0 ? t->pointSize : 9);
  return font;
}

// Translates a Qt slider action to the trackbar code. Adding counts as down, as on the platform;
// -1 marks an action without a code, which Connect drops.
int SliderCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      return TB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
      return TB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
      return TB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
      return TB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
      return TB_TOP;
    case QAbstractSlider::SliderToMaximum:
      return TB_BOTTOM;
    case QAbstractSlider::SliderMove:
      return TB_THUMBTRACK;
    default:
      return -1;
  }
}

}  // namespace

// Only looks the template up. No control exists until Create has run, and an id without a template
// shows itself there as FALSE.
CDialog::CDialog(int templateId, QWidget* parent)
    : QDialog(parent), m_templateId(templateId), m_template(FindDialogTemplate(templateId)) {}

// Keeps the pointer, not a copy, so the template must outlive the dialog.
CDialog::CDialog(const DialogTemplate* dialogTemplate, QWidget* parent)
    : QDialog(parent),
      m_templateId(dialogTemplate ? dialogTemplate->id : 0),
      m_template(dialogTemplate) {}

CDialog::~CDialog() = default;

// Converts dialog units to pixels in place: a horizontal unit is a quarter of the average letter
// width, a vertical one an eighth of the font height. It measures with the template's font, so a
// later SetFont does not change the scale.
void CDialog::MapDialogRect(RECT* rect) const {
  if (!rect) return;
  const QFontMetrics fm(TemplateFont(m_template));
  const int average =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Rounded average over 52 letters: a width of 364 gives 364 / 26 = 14, then (14 + 1) / 2 = 7.
  const int baseX = (average / 26 + 1) / 2;
  const int baseY = fm.height();
  rect->left = MulDiv(rect->left, baseX, 4);
  rect->right = MulDiv(rect->right, baseX, 4);
  rect->top = MulDiv(rect->top, baseY, 8);
  rect->bottom = MulDiv(rect->bottom, baseY, 8);
}

QWidget* CDialog::CreateControlWidget(const ControlTemplate& t) {
  const bool pushLike = (t.flags & kPushLike) != 0;
  switch (t.kind) {
    case ControlKind::Static: {
      auto* label = new QLabel(this);
      label->setWordWrap(!(t.flags & kIcon));
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::GroupBox:
      return new QGroupBox(this);
    case ControlKind::PushButton: {
      auto* button = new QPushButton(this);
      // Without this, Qt would make a push button in a dialog the default by itself when it gets
      // the focus; UpdateDefaultLook decides that here.
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      QAbstractButton* button;
      // A push-like check box or radio button is a checkable push button. It has no third state,
      // and GetFocusedPushButton leaves it out because it is checkable.
      if (pushLike) {
        auto* push = new QPushButton(this);
        push->setAutoDefault(false);
        button = push;
      } else if (t.kind == ControlKind::CheckBox) {
        button = new WholeAreaCheckBox(this);
      } else {
        button = new WholeAreaRadioButton(this);
      }
      button->setCheckable(true);
      // Qt would otherwise let radio buttons with the same parent exclude each other across
      // groups. Create's button groups do this per group instead.
      button->setAutoExclusive(false);
      return button;
    }
    case ControlKind::Edit:
      return new QLineEdit(this);
    case ControlKind::ListBox:
      return new QListWidget(this);
    case ControlKind::ComboBox:
      return new QComboBox(this);
    case ControlKind::Slider:
      return new QSlider(Qt::Horizontal, this);
    case ControlKind::Progress:
      return new QProgressBar(this);
  }
  return new QWidget(this);
}

// Makes the controls once; later calls return TRUE without touching them. FALSE means there is no
// template.
BOOL CDialog::Create() {
  if (m_created) return TRUE;
  if (!m_template) return FALSE;
  m_caption = m_template->caption ? m_template->caption : "";
  setWindowTitle(QString::fromStdString(m_caption));
  QDialog::setFont(TemplateFont(m_template));
  RECT client{0, 0, m_template->width, m_template->height};
  MapDialogRect(&client);
  resize(client.right, client.bottom);

  QButtonGroup* group = nullptr;
  for (const ControlTemplate& t : m_template->controls) {
    // A control flagged kGroup ends the radio group before it. The radio buttons from there to the
    // next flag share one group, even with other controls between them, and the group is made when
    // its first radio button turns up.
    if (t.flags & kGroup) group = nullptr;
    QWidget* widget = CreateControlWidget(t);
    if (!widget) continue;
    if (widget->parentWidget() != this) widget->setParent(this);
    auto control = std::make_unique<DialogControl>(this, t, widget);
    // The edges are scaled, not the width, so controls that share an edge in units share it in
    // pixels. With a base of 7, edges 5 and 55 become 9 and 96: 87 pixels wide, where 50 units
    // alone would give 88.
    RECT r = t.rect;
    MapDialogRect(&r);
    widget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    widget->setFocusPolicy((t.flags & kTabStop) ? Qt::StrongFocus
                           : t.kind == ControlKind::Static || t.kind == ControlKind::GroupBox
                               ? Qt::NoFocus
                               : Qt::ClickFocus);
    if (t.kind == ControlKind::RadioButton) {
      if (!group) {
        group = new QButtonGroup(this);
        group->setExclusive(true);
        m_radioGroups.push_back(group);
      }
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        group->addButton(button, t.id);
        m_groupOf[t.id] = group;
      }
    }
    if (t.flags & kDefault) {
      m_defId = t.id;
      if (auto* push = qobject_cast<QPushButton*>(widget)) push->setDefault(true);
    }
    widget->setVisible(!(t.flags & kHidden));
    widget->installEventFilter(this);
    Connect(control.get());
    // Points into the object that m_controls owns. Moving the unique_ptr on the next line does not
    // move the control, so the pointer stays good.
    m_byId.emplace(t.id, control.get());
    m_controls.push_back(std::move(control));
  }
  // Group boxes are frames behind the controls they surround.
  for (const auto& c : m_controls)
    if (c->Kind() == ControlKind::GroupBox) c->Widget()->lower();
  GiveLabelsTheirControls();
  m_created = true;
  return TRUE;
}

void CDialog::GiveLabelsTheirControls() {
  // A label's key takes the focus to the first control after it that can hold the focus, as
  // the platform's statics do.
  for (std::size_t i = 0; i < m_controls.size(); ++i) {
    DialogControl* c = m_controls[i].get();
    auto* label = qobject_cast<QLabel*>(c->Widget());
    if (!label || c->Kind() != ControlKind::Static || (c->Flags() & kIcon)) continue;
    for (std::size_t j = i + 1; j < m_controls.size(); ++j) {
      QWidget* next = m_controls[j]->Widget();
      // A control that takes the focus only by click also qualifies, since only NoFocus is passed
      // over. The search depends on m_controls keeping the template's order.
      if (next->focusPolicy() == Qt::NoFocus) continue;
      label->setBuddy(next);
      c->SetWindowText(c->GetWindowText());  // shown again, its key now marked
      break;
    }
  }
}

// Routes a widget's signals to the virtual handlers. The dialog is the context of each connection,
// so none of them fires after it is gone.
void CDialog::Connect(DialogControl* control) {
  const int id = control->GetDlgCtrlID();
  QWidget* w = control->Widget();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    // clicked comes from the user or from click(), not from setChecked, so CheckDlgButton raises
    // no command.
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id, BN_CLICKED); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // textChanged also fires when the program sets the text, so a handler of EN_CHANGE must be
    // ready for calls while values are being loaded.
    connect(edit, &QLineEdit::textChanged, this, [this, id] { OnCommand(id, EN_CHANGE); });
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    connect(list, &QListWidget::currentRowChanged, this, [this, id] {
      // The row also changes while UpdateData fills the list; those changes are held back.
      if (!IsLoading()) OnCommand(id, LBN_SELCHANGE);
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, id] { OnCommand(id, LBN_DBLCLK); });
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    connect(combo, &QComboBox::activated, this, [this, id] { OnCommand(id, CBN_SELCHANGE); });
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    // Qt emits this before value() follows, while sliderPosition() is already the new one, so the
    // position is what gets passed on.
    connect(slider, &QAbstractSlider::actionTriggered, this, [this, id, slider](int action) {
      const int code = SliderCode(action);
      if (code < 0) return;
      OnHScroll(id, code, slider->sliderPosition());
      // A key step or a click on the track is complete at once and ends here. A drag sends
      // TB_THUMBTRACK repeatedly and gets its end from sliderReleased.
      if (code != TB_THUMBTRACK) OnHScroll(id, TB_ENDTRACK, slider->sliderPosition());
    });
    connect(slider, &QAbstractSlider::sliderReleased, this, [this, id, slider] {
      OnHScroll(id, TB_THUMBPOSITION, slider->sliderPosition());
      OnHScroll(id, TB_ENDTRACK, slider->sliderPosition());
    });
  }
}

bool CDialog::eventFilter(QObject* watched, QEvent* event) {
  // Alt with a letter is a key of the dialog's controls; one that no control takes is dropped,
  // never typed into a field or taken as a search in a list.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers();
    // Keys with Ctrl or Meta held pass, which layouts that type characters with Ctrl+Alt need. Alt
    // with an arrow or function key has no printable text and passes too.
    if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
        !key->text().isEmpty() && key->text().front().isPrint())
      return true;
  }
  if (event->type() == QEvent::FocusIn && watched->isWidgetType())
    SelectOnFocusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
  // Both directions matter, because the button that Enter would press depends on which control has
  // the focus.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) UpdateDefaultLook();
  if (event->type() == QEvent::FocusOut) {
    for (const auto& c : m_controls) {
      if (c->Widget() != watched) continue;
      // Controls of the other kinds, buttons included, report EN_KILLFOCUS. The filter runs ahead
      // of the widget, so the handler is called before the widget has dealt with the loss of focus
      // itself.
      OnCommand(c->GetDlgCtrlID(), c->Kind() == ControlKind::ComboBox ? CBN_KILLFOCUS : EN_KILLFOCUS);
      break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CDialog::showEvent(QShowEvent* event) {
  // Only a window shown by the program counts as opening. A spontaneous event comes from the
  // window system, for instance on restoring a minimised window.
  if (isWindow() && !event->spontaneous()) m_opening = true;
  QDialog::showEvent(event);
}

void CDialog::SelectOnFocusIn(QWidget* control, Qt::FocusReason reason) {
  // The window's first focus is the one it opens with (a page's controls open with the sheet);
  // later the window coming back gives the focus back with its caret.
  auto* host = qobject_cast<CDialog*>(window());
  const bool opening = host && host->m_opening && reason == Qt::ActiveWindowFocusReason;
  // Cleared by the first focus whatever its reason, so a later return to the window cannot pass
  // for the opening.
  if (host) host->m_opening = false;
  if (!opening && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
      reason != Qt::ShortcutFocusReason)
    return;
  QLineEdit* edit = qobject_cast<QLineEdit*>(control);
  if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
  if (edit) edit->selectAll();
}

BOOL CDialog::CreateModeless(QWidget* parent) {
  // The flags are handed over because setParent without them would turn the dialog into an
  // embedded widget.
  if (parent != parentWidget()) setParent(parent, windowFlags());
  if (!Create()) return FALSE;
  setModal(false);
  // Reset before OnInitDialog, which may call EndDialog. The dialog is then never shown, yet the
  // result is still TRUE.
  m_endedEarly = false;
  OnInitDialog();
  if (!m_endedEarly) show();
  return TRUE;
}

int CDialog::DoModal() {
  if (!Create()) return -1;
  // Made without a parent, it belongs to the window the user is working in while it runs: it
  // opens over that window, as the platform makes the application's window a dialog's owner.
  // The loan ends with the run, so that the window never outlives the dialog's object.
  QPointer<QWidget> borrowed;
  if (!parentWidget()) {
    QWidget* owner = ActiveOwnerWindow();
    // The dialog itself or one of its own children cannot become its parent, as that would close a
    // cycle.
    if (owner && owner != this && !isAncestorOf(owner)) borrowed = owner;
    if (borrowed) setParent(borrowed, windowFlags());
  }
  setResult(0);
  m_endedEarly = false;
  OnInitDialog();
  // exec() would show a dialog that OnInitDialog has already ended and wait for a second ending,
  // so the stored result is returned instead.
  const int result = m_endedEarly ? m_endResult : exec();
  // Undone only if the borrowed parent is still in place; a parent set during the run is kept.
  if (borrowed && parentWidget() == borrowed) setParent(nullptr, windowFlags());
  return result;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

// FALSE loads the controls, TRUE reads and checks them. A CDataExchangeFailure thrown by
// DoDataExchange becomes FALSE here. m_loading is a counter rather than a flag, so a nested call
// does not end the loading state of the outer one.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  ++m_loading;
  BOOL ok = TRUE;
  try {
    DoDataExchange(&dx);
  } catch (const CDataExchangeFailure&) {
    ok = FALSE;
  }
  --m_loading;
  return ok;
}

void CDialog::OnOK() {
  // When the values are refused, the dialog stays open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(int id, int code) {
  // The code is tested before the id: an OK button that loses the focus arrives here as IDOK with
  // EN_KILLFOCUS and must not close the dialog.
  if (code != BN_CLICKED) return FALSE;
  if (id == IDOK) {
    OnOK();
    return TRUE;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

void CDialog::OnHScroll(int, int, int) {}

void CDialog::EndDialog(int result) {
  // Read before done(), which hides the window. Still invisible means OnInitDialog ended the
  // dialog, and DoModal and CreateModeless look at this flag.
  m_endedEarly = !isVisible();
  m_endResult = result;
  QDialog::done(result);
}

// Qt's own ways of ending, such as the window's close button calling reject(), go through the same
// handlers as the OK and Cancel buttons. EndDialog calls QDialog::done directly, so this does not
// loop.
void CDialog::accept() { OnOK(); }
void CDialog::reject() { OnCancel(); }

// Null for an unknown id and for every id before Create; the helpers built on it then do nothing
// or return an empty value.
DialogControl* CDialog::GetDlgItem(int id) const {
  auto it = m_byId.find(id);
  return it == m_byId.end() ? nullptr : it->second;
}

QWidget* CDialog::GetDlgItemWidget(int id) const {
  DialogControl* c = GetDlgItem(id);
  return c ? c->Widget() : nullptr;
}

std::string CDialog::GetDlgItemText(int id) const {
  DialogControl* c = GetDlgItem(id);
  return c ? c->GetWindowText() : std::string();
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
  if (DialogControl* c = GetDlgItem(id)) c->SetWindowText(text);
}

void CDialog::CheckDlgButton(int id, UINT check) {
  QWidget* w = GetDlgItemWidget(id);
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    if (check == BST_INDETERMINATE) box->setTristate(true);
    box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                       : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
    return;
  }
  auto* button = qobject_cast<QAbstractButton*>(w);
  if (!button) return;
  QButtonGroup* group = GetRadioGroup(id);
  if (group && check != BST_CHECKED && button->isChecked()) {
    // An exclusive group cannot uncheck its checked button by itself.
    group->setExclusive(false);
    button->setChecked(false);
    group->setExclusive(true);
    return;
  }
  // Checking a button of a group unchecks the others through the group. For anything but a
  // QCheckBox, BST_INDETERMINATE counts as unchecked.
  button->setChecked(check == BST_CHECKED);
}

UINT CDialog::IsDlgButtonChecked(int id) const {
  QWidget* w = GetDlgItemWidget(id);
  if (auto* box = qobject_cast<QCheckBox*>(w))
    return box->checkState() == Qt::Checked            ? BST_CHECKED
           : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                       : BST_UNCHECKED;
  auto* button = qobject_cast<QAbstractButton*>(w);
  return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

QButtonGroup* CDialog::GetRadioGroup(int radioId) const {
  auto it = m_groupOf.find(radioId);
  return it == m_groupOf.end() ? nullptr : it->second;
}

// Any member's id names the group. The ids come back in template order, and an id outside a group
// gives an empty list.
std::vector<int> CDialog::GetRadioGroupIds(int radioId) const {
  std::vector<int> ids;
  QButtonGroup* group = GetRadioGroup(radioId);
  if (!group) return ids;
  for (const auto& c : m_controls)
    if (GetRadioGroup(c->GetDlgCtrlID()) == group) ids.push_back(c->GetDlgCtrlID());
  return ids;
}

void CDialog::SetDefID(int id) {
  if (auto* old = qobject_cast<QPushButton*>(GetDlgItemWidget(m_defId))) old->setDefault(false);
  // Set before UpdateDefaultLook, which reads it to find the button to draw.
  m_defId = id;
  if (auto* now = qobject_cast<QPushButton*>(GetDlgItemWidget(id))) now->setDefault(true);
  UpdateDefaultLook();
}

// Moves the drawn default to the button that Enter would press now, or back to m_defId's button
// when there is none. m_defId itself is not changed, so the look returns once the focus moves on.
void CDialog::UpdateDefaultLook() {
  if (!isWindow()) {
    if (auto* owner = qobject_cast<CDialog*>(parentWidget())) owner->UpdateDefaultLook();
    return;
  }
  // A dialog without a default button (a bar) draws none.
  auto* def = qobject_cast<QPushButton*>(GetDlgItemWidget(m_defId));
  if (!def) return;
  QPushButton* drawn = GetEnterButton();
  if (!drawn) drawn = def;
  // The pages' buttons are children of the sheet as well.
  for (QPushButton* button : findChildren<QPushButton*>())
    if (button != drawn && button->isDefault()) button->setDefault(false);
  drawn->setDefault(true);
}

void CDialog::GotoDlgCtrl(int id) {
  QWidget* w = GetDlgItemWidget(id);
  if (!w) return;
  w->setFocus(Qt::OtherFocusReason);
  // SelectOnFocusIn does not react to OtherFocusReason, so the text is selected here.
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

QWidget* CDialog::GetFirstTabStop() const {
  for (const auto& c : m_controls) {
    QWidget* w = c->Widget();
    // Asks isHidden, not isVisible, because before the dialog is shown none of its controls is
    // visible yet.
    if (!(w->focusPolicy() & Qt::TabFocus) || w->isHidden() || !w->isEnabled()) continue;
    // Tab enters a radio group at its checked button, so that one is returned in place of the
    // group's first, unless it is hidden or disabled.
    if (QButtonGroup* group = GetRadioGroup(c->GetDlgCtrlID())) {
      QAbstractButton* checked = group->checkedButton();
      if (checked && !checked->isHidden() && checked->isEnabled()) return checked;
    }
    return w;
  }
  return nullptr;
}

QPushButton* CDialog::GetFocusedPushButton() const {
  // The window remembers its focus widget even while it is inactive, so the answer does not change
  // when the user switches away.
  const QWidget* focus = window()->focusWidget();
  for (const auto& c : m_controls) {
    auto* push = qobject_cast<QPushButton*>(c->Widget());
    if (push && push == focus && !push->isCheckable()) return push;
  }
  return nullptr;
}

void CDialog::Localize(HFONT font) {
  LocalizeDialog(m_templateId, this, GetLocalizeFilePath(), font);
}

// Centres over the given widget, else the parent, else the work area. A widget that is hidden or
// minimised counts as none, and without a work area either the dialog stays where it is.
void CDialog::CenterWindow(const QWidget* over) {
  if (!over) over = parentWidget();
  const RECT work = GetWorkArea();
  const bool haveWork = work.right > work.left && work.bottom > work.top;
  RECT target = work;
  if (over && over->isVisible() && !over->window()->isMinimized())
    target = WidgetWindowRect(over);
  else if (!haveWork)
    return;
  const RECT mine = WidgetWindowRect(this);
  const int w = mine.right - mine.left;
  const int h = mine.bottom - mine.top;
  int x = target.left + ((target.right - target.left) - w) / 2;
  int y = target.top + ((target.bottom - target.top) - h) / 2;
  if (haveWork) {
    // The left edge is applied last and wins: a dialog 1000 wide in a work area from 0 to 800 is
    // first pushed to -200, then back to 0, so its top left corner stays reachable.
    x = std::max(std::min(x, static_cast<int>(work.right) - w), static_cast<int>(work.left));
    y = std::max(std::min(y, static_cast<int>(work.bottom) - h), static_cast<int>(work.top));
  }
  MoveWidgetWindow(this, x, y, w, h);
}

void CDialog::PressEnter() {
  if (QPushButton* focused = GetEnterButton()) {
    focused->click();
    return;
  }
  if (DialogControl* def = GetDlgItem(m_defId)) {
    // A default button that is disabled or hidden makes Enter do nothing. If no control has the
    // id, the command is still sent.
    if (!def->Widget()->isEnabled() || def->Widget()->isHidden()) return;
  }
  OnCommand(m_defId, BN_CLICKED);
}

void CDialog::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool escape = key == Qt::Key_Escape;
  if (!enter && !escape) {
    QDialog::keyPressEvent(event);
    return;
  }
  if (!isWindow()) {  // a page inside a sheet: the sheet answers Enter and Esc
    event->ignore();
    return;
  }
  // Enter and Esc are not passed to QDialog, which would press its own default button or reject a
  // second time.
  event->accept();
  if (enter)
    PressEnter();
  else
    OnCommand(IDCANCEL, BN_CLICKED);
}

LRESULT CDialog::SendMessage(UINT, WPARAM, LPARAM) { return 0; }

Window* CDialog::GetParent() const {
  // A dialog that is its own window returns null even when it has an owner; only a page inside
  // another window has a parent in this sense.
  if (isWindow()) return nullptr;
  return dynamic_cast<Window*>(parentWidget());
}

std::vector<Window*> CDialog::GetChildren() const {
  std::vector<Window*> children;
  for (const auto& c : m_controls) children.push_back(c.get());
  for (Window* w : GetExtraChildren()) children.push_back(w);
  return children;
}

RECT CDialog::GetWindowRect() const { return WidgetWindowRect(this); }
RECT CDialog::GetClientRect() const { return WidgetClientRect(this); }
POINT CDialog::GetClientOrigin() const { return WidgetClientOrigin(this); }

void CDialog::MoveWindow(int x, int y, int width, int height) {
  MoveWidgetWindow(this, x, y, width, height);
}

void CDialog::SetClientSize(int width, int height) { resize(std::max(width, 0), std::max(height, 0)); }

std::string CDialog::GetWindowText() const { return m_caption; }

void CDialog::SetWindowText(const std::string& text) {
  m_caption = text;
  setWindowTitle(QString::fromStdString(text));
}

void CDialog::SetFont(const LOGFONT* font, bool) { SetWidgetFont(this, font); }
