/*
 * Builds and lays out the floating tool box and shows the paper data of the active document in it.
 * Create has to succeed before InitControls, which makes the buttons that LayoutControls then
 * places. A resize stores the frame's rectangle and runs the layout again; the layout rebuilds the
 * information text and its column rectangles, which paintEvent only reads. Button clicks go out
 * through OnCommand, while the buttons' enabled state comes back from the commands' QAction
 * objects.
 */
#include "app/ToolBoxBar.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include "app/ActiveDocument.h"
#include "app/BitmapButton.h"
#include "app/EditorCommands.h"
#include "app/ItemListBox.h"
#include "app/MainFrameLink.h"
#include "app/PaperNames.h"
#include "app/PositionInfoArea.h"
#include "app/RadioButton.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorView.h"
#include "dialogs/DataExchange.h"
#include "dialogs/ImagePainting.h"
#include "foundation/FoundationServices.h"
#include "foundation/ModalServices.h"
#include "foundation/Units.h"
#include "ImageProcessing/Image.h"
#include "layout/LayoutManager.h"
#include "Script/LocalizeScript.h"

namespace {

// One tool button: the command it sends, the tool code that SetTool looks up and stores in the
// layout manager, and the resource ids of its three pictures.
struct ToolRow {
  UINT command;
  int tool;
  int normal, checked, third;
};
// In button order: photo frame, background picture, string, line, select.
constexpr ToolRow kTools[5] = {
    {32850, 6, 430, 435, 514}, {32840, 7, 431, 436, 515}, {32830, 5, 429, 434, 517},
    {32810, 4, 428, 433, 516}, {32857, 3, 432, 437, 513},
};
constexpr UINT kFirstOrderCommand = 32781;  // delete, to front, forward, backward, to back
// Each is the first of five consecutive picture ids, so order button 2 uses 440, 445 and 450.
constexpr int kOrderUp = 438, kOrderDown = 443, kOrderDisabled = 448;
constexpr int kSeparatorTools = 2053, kSeparatorReadout = 2054, kSeparatorInfo = 2055;
constexpr int kEdge = 2;  // the width and height of a sunken edge

// Drawn for the screen of a device pixel ratio, shown at its logical size.
QPixmap ResourcePicture(int id, double ratio) {
  CImage image;
  if (!image.LoadBitmapResource(id, ratio)) return {};
  return QPixmap::fromImage(ToQImage(&image));
}

std::string Caption(CLocalizeScript& script, int id) {
  std::string text;
  script.GetCaption(id, &text);
  return text;
}

// std::to_chars writes no terminating null, so the string ends at r.ptr; the decimal sign is a
// point whatever the locale.
std::string OneDecimal(double value) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  return std::string(buffer, r.ptr);
}

// The paper is looked at first, since papers 1, 2, 22 and 23 have captions for only some margin
// kinds. A pairing not listed keeps id 0 and gives an empty string: margin 0 has no text on paper
// 2 but caption 39 on paper 3.
std::string MarginText(CLocalizeScript& script, int paper, int margin) {
  int id = 0;
  if (paper == 1) id = margin == 0 ? 39 : margin == 1 ? 38 : 0;
  else if (paper == 2) id = margin == 1 ? 38 : 0;
  else if (paper == 22 || paper == 23) id = margin == 0 ? 39 : margin == 6 ? 40 : 0;
  else if (margin == 0) id = 39;
  else if (margin == 1) id = 38;
  else if (margin == 3 || margin == 4) id = 41;
  else if (margin == 2 || margin == 5) id = 40;
  return id ? Caption(script, id) : std::string();
}

// A RECT's right and bottom lie one past the last pixel, so the plain differences are the width
// and height.
QRect Q(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

QColor Qc(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

// Each column is one string of three lines, so that it can be drawn in one call and the rows line
// up: paper name, orientation, then the margin or, for roll paper, the length.
LayoutInfoTexts BuildLayoutInfoTexts(CZUFEditorDoc* doc, int unit) {
  LayoutInfoTexts t;
  CLayoutManager* lm = doc ? doc->GetLayoutManager() : nullptr;
  if (!lm) return t;
  CLocalizeScript script(GetLocalizeFilePath());
  int paper = lm->m_nPaperSize, margin = lm->m_nPaperMargin;
  // Here the paper comes from the print area entry instead of the layout manager. Below mode 2, or
  // when no entry is found, both values become -1, which shows as dashes.
  if (doc->IsDSCFrame()) {
    PrintAreaEntry e;
    const int mode = doc->GetPrintAreaMode();
    if (mode >= 2 && doc->GetPrintAreaEntry(mode, &e)) {
      paper = e.paperIndex;
      margin = e.marginKind;
    } else {
      paper = margin = -1;
    }
  }
  const int orientation = lm->GetOrientation();
  const bool roll = paper >= 6 && paper <= 11;
  const std::string separator = Caption(script, 183);
  t.separators = separator + "\n" + separator + "\n" + separator + "\n";
  t.labels = Caption(script, 184) + "\n" + Caption(script, 185) + "\n" + Caption(script, roll ? 187 : 186) + "\n";
  const std::string name = paper < 0 ? "-----" : GetPaperSizeName(paper);
  std::string second, third;
  // A paper without a name leaves the second and third rows empty too.
  if (!name.empty()) {
    second = Caption(script, orientation == 0 ? 36 : 37);
    if (paper < 0) {
      third = "-----";
    } else if (roll) {
      // A float copy, because the conversions write their result through the pointer and the
      // layout manager's own length in dots must stay as it is.
      float length = static_cast<float>(lm->m_nRollPaperLength);
      if (unit == 1) {
        PixelsToMillimeters(360, &length);
        third = OneDecimal(length) + " " + Caption(script, 199);
      } else if (unit == 2) {
        PixelsToInches(360, &length);
        third = OneDecimal(length) + " " + Caption(script, 200);
      } else {
        // Dots, also for a unit outside the three known ones.
        third = std::to_string(lm->m_nRollPaperLength) + " " + Caption(script, 104);
      }
    } else {
      third = MarginText(script, paper, margin);
    }
  }
  t.values = name + "\n" + second + "\n" + third;
  return t;
}

CToolBoxBar::CToolBoxBar() : CDialogBar(kTemplateId) {}

// The tool buttons were given pointers into m_toolPictures, so they are removed here, while that
// array still exists.
CToolBoxBar::~CToolBoxBar() { m_tools.RemoveAll(TRUE); }

// Puts the program's own widgets in place of two template controls and keeps their pointers; the
// other controls come from the base class, and the three separators among them become sunken
// lines.
QWidget* CToolBoxBar::CreateControlWidget(const ControlTemplate& t) {
  if (t.id == kItemListId) return m_pItemList = new CItemListBox(this);
  if (t.id == kPositionInfoId) return m_pPositionInfo = new CPositionInfoArea(this);
  QWidget* w = CDialogBar::CreateControlWidget(t);
  // Mouse events over the information area pass through to the bar beneath it.
  if (t.id == kInfoAreaId) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (auto* label = qobject_cast<QLabel*>(w);
      label && (t.id == kSeparatorTools || t.id == kSeparatorReadout || t.id == kSeparatorInfo))
    label->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  return w;
}

BOOL CToolBoxBar::Create(QWidget* mainWindow) {
  // The two pointers are set by CreateControlWidget. A template lacking either control makes
  // Create fail, which is why InitControls can use m_pItemList unchecked.
  if (!CreateBar(mainWindow) || !m_pItemList || !m_pPositionInfo) return FALSE;
  m_pItemList->SetNotifyTarget(this);
  m_nFloatHeight = std::max(height(), kMinHeight);
  if (CMiniDockFrameWndEx* frame = GetDockingFrame()) {
    frame->setFixedWidth(kWidth);
    frame->setMinimumHeight(kMinHeight);
    const RECT work = GetWorkArea();
    // On a work area lower than 377 no maximum is set, as it would fall below the minimum just
    // given.
    if (work.bottom - work.top >= kMinHeight) frame->setMaximumHeight(work.bottom - work.top);
  }
  SetBarSize(kWidth, m_nFloatHeight);
  return TRUE;
}

// Only a vertical request changes the remembered height; otherwise the last one is returned. The
// minimum is applied after the work area and so wins: a request of 500 on a work area 300 high
// gives 377.
SIZE CToolBoxBar::CalcDynamicLayout(int length, BOOL vertical) {
  if (vertical) {
    const RECT work = GetWorkArea();
    int h = std::min(length, static_cast<int>(work.bottom - work.top));
    m_nFloatHeight = std::max(h, kMinHeight);
  }
  return SIZE{kWidth, m_nFloatHeight};
}

void CToolBoxBar::InitControls() {
  Localize(GetUIFont());
  m_pItemList->SetColors(kListText, kListBack, kListSelText, kListSelBack);
  // Entries 0 to 4 hold the normal pictures, 5 to 9 the checked and 10 to 14 the third ones, so
  // tool 2 uses 2, 7 and 12. They are loaded before the buttons are made, which receive pointers
  // to these entries.
  for (int i = 0; i < 5; ++i) {
    m_toolPictures[static_cast<std::size_t>(i)] = ResourcePicture(kTools[i].normal, devicePixelRatioF());
    m_toolPictures[static_cast<std::size_t>(5 + i)] = ResourcePicture(kTools[i].checked, devicePixelRatioF());
    m_toolPictures[static_cast<std::size_t>(10 + i)] = ResourcePicture(kTools[i].third, devicePixelRatioF());
  }
  MainFrameLink* link = GetMainFrameLink();
  EditorCommands* commands = link ? link->GetCommands() : nullptr;
  // The command's update rule enables the button, on idle as for the menu.
  const auto followRule = [commands](QAbstractButton* button, int id) {
    if (!commands) return;
    commands->AddIdleCommand(static_cast<UINT>(id));
    QAction* action = commands->Action(static_cast<UINT>(id));
    // The state is taken over at once, because changed() reports only later changes. The button is
    // the connection's context, so the connection ends when the button is destroyed.
    button->setEnabled(action->isEnabled());
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
  };
  m_tools.SetParent(this);
  for (int i = 0; i < 5; ++i) {
    auto* button = new CRadioButton(kTools[i].command, &m_toolPictures[static_cast<std::size_t>(i)],
                                    &m_toolPictures[static_cast<std::size_t>(5 + i)],
                                    &m_toolPictures[static_cast<std::size_t>(10 + i)]);
    m_tools.Add(button);
    const int id = static_cast<int>(kTools[i].command);
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id, BN_CLICKED); });
    followRule(button, id);
  }
  for (int i = 0; i < 5; ++i) {
    const int id = static_cast<int>(kFirstOrderCommand) + i;
    auto* button = new CBitmapButton(ResourcePicture(kOrderUp + i, devicePixelRatioF()),
                                     ResourcePicture(kOrderDown + i, devicePixelRatioF()),
                                     ResourcePicture(kOrderDisabled + i, devicePixelRatioF()), this);
    // The template's control lends its place and then stays hidden; the tool tip text is read by
    // the same id below.
    if (QWidget* standIn = GetDlgItemWidget(id)) {
      button->setGeometry(standIn->geometry());
      standIn->hide();
    }
    button->setToolTip(QString::fromStdString(CutToCp932Bytes(GetDlgItemText(id), kToolTipBytes)));
    button->show();
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id, BN_CLICKED); });
    followRule(button, id);
    m_order[static_cast<std::size_t>(i)] = button;
  }
  for (int i = 0; i < 5; ++i)
    if (QWidget* standIn = GetDlgItemWidget(static_cast<int>(kTools[i].command))) standIn->hide();
  CLocalizeScript script(GetLocalizeFilePath());
  LocalizeDialogInfo info;
  // Without a dialog entry or a height in it, the height held so far stays.
  if (script.GetDialogInfo(kTemplateId, &info) && info.height > 0)
    m_nFloatHeight = std::max(static_cast<int>(info.height), kMinHeight);
  SetFrameCaptionFromLocalization();
  SetBarSize(kWidth, m_nFloatHeight);
  // Only the button is selected here; unlike SetTool, this line stores no tool code in the active
  // document.
  m_tools.Select(0, TRUE);
  LayoutControls();
}

// Null for an index outside 0 to 4, and for each index before InitControls has filled the array.
CBitmapButton* CToolBoxBar::GetOrderButton(int index) const {
  return index >= 0 && index < 5 ? m_order[static_cast<std::size_t>(index)] : nullptr;
}

// Finds the button through kTools: code 6 is button 0, code 3 is button 4. Without an active
// document the button is still checked and only the storing is skipped.
void CToolBoxBar::SetTool(int toolCode) {
  int index = -1;
  for (int i = 0; i < 5; ++i)
    if (kTools[i].tool == toolCode) index = i;
  if (index < 0) return;
  m_tools.Select(index, TRUE);
  if (CZUFEditorDoc* doc = GetActiveDocument())
    if (CLayoutManager* lm = doc->GetLayoutManager()) lm->m_nTool = toolCode;
}

// update() queues a repaint, so several calls in a row are merged into one; the argument has no
// effect.
void CToolBoxBar::InvalidatePositionInfo(BOOL) {
  if (m_pPositionInfo) m_pPositionInfo->update();
}

// Read from the widget at each call, so it follows the last layout. Without the control the
// rectangle is all zero and paintEvent stops before drawing the text.
RECT CToolBoxBar::GetInfoArea() const {
  const QWidget* area = GetDlgItemWidget(kInfoAreaId);
  if (!area) return {};
  const QRect g = area->geometry();
  return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// The columns are measured from the information widget's geometry and the current font, so
// LayoutControls places that widget before it calls this.
void CToolBoxBar::UpdateLayoutInfo(BOOL) {
  m_info = BuildLayoutInfoTexts(GetActiveDocument(), GetAppUnit());
  const RECT info = GetInfoArea();
  const RECT a{info.left + 2, info.top + 2, info.right - 1, info.bottom - 2};
  const QFontMetrics fm(font());
  const auto widest = [&fm](const std::string& text) {
    int w = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      w = std::max(w, fm.horizontalAdvance(QString::fromStdString(line)));
    return w;
  };
  const int sepWidth = widest(m_info.separators);
  const int sepLeft = a.left + ((a.right - a.left) - sepWidth) / 2;
  m_rcSeparators = RECT{sepLeft, a.top, sepLeft + sepWidth, a.bottom};
  // The labels start a sixth of the way in, or further left if they would come closer than 2
  // pixels to the separators, but not left of the area. With a from 12 to 267 and separators 5
  // wide, sepLeft is 137; labels 60 wide start at min(54, 75) = 54, labels 90 wide at min(54, 45)
  // = 45.
  const int labelLeft = std::max(static_cast<int>(a.left),
                                 std::min(static_cast<int>(a.left + (a.right - a.left) / 6),
                                          sepLeft - widest(m_info.labels) - 2));
  m_rcLabels = RECT{labelLeft, a.top, sepLeft - 2, a.bottom};
  m_rcValues = RECT{m_rcSeparators.right + 2, a.top, a.right, a.bottom};
  update(Q(a));
}

// Stacks the button rows down from the top and the information and readout up from the bottom; the
// item list takes what remains. With a height of 377 and 15-pixel text lines, infoTop is 318,
// readoutTop 169 and sepReadoutTop 163, which leaves the list 51 pixels from 108.
void CToolBoxBar::LayoutControls() {
  // A resize can arrive before InitControls has made the buttons; nothing is placed then.
  if (!m_tools.GetAt(0)) return;
  const int w = kWidth;
  for (int i = 0; i < 5; ++i) m_tools.GetAt(i)->setGeometry(10 + 52 * i, 10, 50, 50);
  const int sepTop = 10 + 50 + 4;
  if (QWidget* s = GetDlgItemWidget(kSeparatorTools)) s->setGeometry(10, sepTop, w - 20, 2);
  const int orderTop = sepTop + 2 + 4;
  for (int i = 0; i < 5; ++i)
    if (m_order[static_cast<std::size_t>(i)]) m_order[static_cast<std::size_t>(i)]->setGeometry(10 + 36 * i, orderTop, 34, 34);
  const int lineHeight = QFontMetrics(font()).height();
  const int infoHeight = 3 * lineHeight + 2 * kEdge;
  const int infoTop = height() - 10 - infoHeight;
  if (QWidget* info = GetDlgItemWidget(kInfoAreaId)) info->setGeometry(10, infoTop, w - 20, infoHeight);
  UpdateLayoutInfo(FALSE);
  const int sepInfoTop = infoTop - 6;
  if (QWidget* s = GetDlgItemWidget(kSeparatorInfo)) s->setGeometry(10, sepInfoTop, w - 20, 2);
  const int readoutBottom = sepInfoTop - 4, readoutTop = readoutBottom - w / 2;
  if (m_pPositionInfo) m_pPositionInfo->setGeometry(10, readoutTop, w - 20, w / 2);
  const int sepReadoutTop = readoutTop - 6;
  if (QWidget* s = GetDlgItemWidget(kSeparatorReadout)) s->setGeometry(10, sepReadoutTop, w - 20, 2);
  const int listTop = orderTop + 34 + 4;
  // On a bar too low for everything the list shrinks to nothing instead of getting a negative
  // height.
  int listHeight = std::max(0, sepReadoutTop - 4 - listTop);
  // A remainder of 4 means whole entries plus the upper and lower edge; the list then gets one
  // pixel more.
  if (listHeight % CItemListBox::kEntryHeight == 2 * kEdge) ++listHeight;
  if (m_pItemList) m_pItemList->setGeometry(10, listTop, w - 20, listHeight);
  // Covers all that lies below the list, so that edges and text painted at their former place
  // disappear.
  update(0, listTop + listHeight, width(), height() - listTop - listHeight);
}

void CToolBoxBar::paintEvent(QPaintEvent* event) {
  CDialogBar::paintEvent(event);
  QPainter p(this);
  const QRect area = Q(GetInfoArea());
  if (area.isEmpty()) return;
  const QPalette pal = palette();
  // Darker lines at the top and left and lighter ones at the bottom and right make the area look
  // sunken. QRect's right() and bottom() are the last pixels inside, so the lines stay within it.
  p.fillRect(area.left(), area.top(), area.width(), 1, pal.color(QPalette::Mid));
  p.fillRect(area.left(), area.top(), 1, area.height(), pal.color(QPalette::Mid));
  p.fillRect(area.left(), area.bottom(), area.width(), 1, pal.color(QPalette::Light));
  p.fillRect(area.right(), area.top(), 1, area.height(), pal.color(QPalette::Light));
  p.setPen(Qc(kInfoTextColor));
  p.setFont(font());
  const auto draw = [&p](const RECT& r, int align, const std::string& text) {
    p.drawText(Q(r), align | Qt::AlignTop, QString::fromStdString(text));
  };
  draw(m_rcLabels, Qt::AlignLeft, m_info.labels);
  draw(m_rcSeparators, Qt::AlignHCenter, m_info.separators);
  draw(m_rcValues, Qt::AlignLeft, m_info.values);
}

// A minimized or maximized frame is skipped, which keeps the last normal rectangle. Without a
// docking frame the bar's own rectangle is stored.
void CToolBoxBar::StoreFrameRect() {
  if (FrameIsMinOrMax()) return;
  CZUFEditorApp* app = GetZUFEditorApp();
  if (!app) return;
  const QWidget* frame = GetDockingFrame() ? static_cast<QWidget*>(GetDockingFrame()) : this;
  const QRect g = frame->frameGeometry();
  const RECT r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  app->SetToolBoxWindowRect(&r);
}

void CToolBoxBar::resizeEvent(QResizeEvent* event) {
  CDialogBar::resizeEvent(event);
  // Takes over a height the user has dragged, so that CalcDynamicLayout returns it for a request
  // that is not vertical.
  m_nFloatHeight = std::max(height(), kMinHeight);
  StoreFrameRect();
  LayoutControls();
}

// Codes 1 and 2 also repaint the position readout. Every code goes on to the active view if there
// is one, and the view's answer is dropped.
LRESULT CToolBoxBar::OnItemListChanged(WPARAM code, LPARAM lParam) {
  if (code == 1 || code == 2) InvalidatePositionInfo(FALSE);
  MainFrameLink* link = GetMainFrameLink();
  if (Window* view = link ? link->GetActiveViewWindow() : nullptr) view->SendMessage(WM_ITEMLIST_CHANGED, code, lParam);
  return 0;
}

LRESULT CToolBoxBar::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SAVE_FLOAT_POS) {
    StoreFrameRect();
    return 0;
  }
  if (message == WM_ITEMLIST_CHANGED) return OnItemListChanged(wParam, lParam);
  return CDialogBar::SendMessage(message, wParam, lParam);
}
