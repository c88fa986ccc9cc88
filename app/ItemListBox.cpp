/*
 * Shows layout items as a scrolling column of rows, each with a visibility box, a thumbnail and a
 * name, and turns mouse and key input into selection, visibility, reordering and edit calls. The
 * item list is borrowed: Refresh with rebuild copies plain pointers from it into m_entries, and
 * painting, hit testing and selection work on those rows. The scroll bar's value is the top row. A
 * left press may leave its work pending in the press fields, which moving and releasing read to
 * tell a click, a box toggle and a drag apart. The selected state lives in the items themselves.
 */
#include "app/ItemListBox.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/ActiveDocument.h"
#include "app/EditorCommands.h"
#include "app/MainFrameLink.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorView.h"
#include "dialogs/ImagePainting.h"
#include "foundation/Text.h"
#include "layout/ChangeStateUndoInfo.h"
#include "layout/ImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/MacroStringItem.h"
#include "picture/IconImage.h"
#include "platform/gdi/Icon.h"
#include "platform/Window.h"

namespace {

QColor Qc(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

POINT Pt(const QPoint& p) { return POINT{p.x(), p.y()}; }

// The right and bottom edges are outside, so rectangles that touch share no pixel: with left 0 and
// right 21, x = 20 is inside and x = 21 is not.
bool Inside(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The text cut at the end on a word boundary, with an ellipsis, to fit width.
QString WordEllipsis(const QFontMetrics& fm, const QString& text, int width) {
  if (fm.horizontalAdvance(text) <= width) return text;
  const QString dots = QStringLiteral("...");
  QString cut = text;
  // Each pass drops the last word and measures with the dots added: "a long name" is tried as "a
  // long..." and then as "a...". Without a space past position 0, single characters go instead;
  // cutting at a leading space would empty the text at once.
  while (!cut.isEmpty()) {
    const int space = cut.lastIndexOf(QLatin1Char(' '));
    cut = space > 0 ? cut.left(space) : cut.left(cut.size() - 1);
    if (fm.horizontalAdvance(cut + dots) <= width) return cut + dots;
  }
  // Reached when not even the dots alone fit.
  return fm.elidedText(text, Qt::ElideRight, width);
}

constexpr UINT kCmdDeleteItems = 32781;

}  // namespace

CItemListBox::CItemListBox(QWidget* parent) : QAbstractScrollArea(parent) {
  const QPalette pal;
  const QColor text = pal.color(QPalette::WindowText), back = pal.color(QPalette::Base);
  const QColor selText = pal.color(QPalette::HighlightedText), selBack = pal.color(QPalette::Highlight);
  m_crText = RGB(text.red(), text.green(), text.blue());
  m_crBack = RGB(back.red(), back.green(), back.blue());
  m_crSelText = RGB(selText.red(), selText.green(), selText.blue());
  m_crSelBack = RGB(selBack.red(), selBack.green(), selBack.blue());
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The scroll bar counts rows, not pixels, so a single step is one entry.
  verticalScrollBar()->setSingleStep(1);
  // Qt no longer clears the background, so paintEvent has to cover the whole viewport, including
  // the room below the last row.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

CItemListBox::~CItemListBox() = default;

void CItemListBox::SetColors(COLORREF text, COLORREF back, COLORREF selectedText,
                             COLORREF selectedBack) {
  m_crText = text;
  m_crBack = back;
  m_crSelText = selectedText;
  m_crSelBack = selectedBack;
  viewport()->update();
}

CZUFEditorDoc* CItemListBox::Document() const { return GetActiveDocument(); }

CLayoutManager* CItemListBox::Page() const {
  CZUFEditorDoc* doc = Document();
  return doc ? doc->GetLayoutManager() : nullptr;
}

void CItemListBox::SetItemList(std::list<std::unique_ptr<CLayoutItem>>* items) {
  // m_entries keeps the old list's items until Refresh(TRUE) runs, so that call must follow before
  // the rows are used again.
  m_pItemList = items;
  m_pAnchorItem = nullptr;
}

void CItemListBox::Refresh(BOOL rebuild) {
  if (rebuild) {
    const int oldTop = GetTopIndex();
    m_entries.clear();
    // Macro strings get no row, so a row index is not a position in the item list.
    if (m_pItemList)
      for (const auto& item : *m_pItemList)
        if (item && !dynamic_cast<CMacroStringItem*>(item.get())) m_entries.push_back(item.get());
    // The anchor's item may be gone by now. FindItem compares addresses only, so a stale anchor is
    // dropped without being read.
    if (m_pAnchorItem && FindItem(m_pAnchorItem) < 0) m_pAnchorItem = nullptr;
    // This comes before any SetTopIndex: the scroll bar clamps its value to the range, and an
    // outdated range could stop the scroll short.
    UpdateScrollRange();
    const int first = FindItem(GetFirstSelectedItem());
    // Scrolls just far enough to show the first selected row. With top row 0 and row 4 the last in
    // full view, a selection at row 7 gives 0 + 7 - 4 = 3, so rows 3 to 7 show.
    if (first >= 0) {
      if (first < GetTopIndex())
        SetTopIndex(first);
      else if (first > GetLastFullyVisible())
        SetTopIndex(GetTopIndex() + first - GetLastFullyVisible());
    } else if (oldTop < GetCount()) {
      SetTopIndex(oldTop);
    }
  }
  viewport()->update();
}

CLayoutItem* CItemListBox::GetFirstSelectedItem() const {
  for (CLayoutItem* item : m_entries)
    if (item->IsSelected()) return item;
  return nullptr;
}

CLayoutItem* CItemListBox::GetItemAt(int index) const {
  return index >= 0 && index < GetCount() ? m_entries[static_cast<std::size_t>(index)] : nullptr;
}

int CItemListBox::FindItem(const CLayoutItem* item) const {
  if (!item) return -1;
  const auto it = std::find(m_entries.begin(), m_entries.end(), item);
  return it == m_entries.end() ? -1 : static_cast<int>(it - m_entries.begin());
}

int CItemListBox::GetTopIndex() const { return verticalScrollBar()->value(); }

void CItemListBox::SetTopIndex(int index) {
  verticalScrollBar()->setValue(std::max(0, index));
  viewport()->update();
}

// At least one row counts as fitting, however low the viewport is. An empty list gives -1.
int CItemListBox::GetLastFullyVisible() const {
  const int full = std::max(1, viewport()->height() / kEntryHeight);
  return std::min(GetCount() - 1, GetTopIndex() + full - 1);
}

void CItemListBox::UpdateScrollRange() {
  const int full = std::max(1, viewport()->height() / kEntryHeight);
  // With 12 entries and room for 5, the top row can go up to 7, which shows rows 7 to 11. A list
  // that fits gets the range 0 to 0 and so no scroll bar.
  verticalScrollBar()->setRange(0, std::max(0, GetCount() - full));
  verticalScrollBar()->setPageStep(full);
}

RECT CItemListBox::GetEntryRect(int index) const {
  // In viewport coordinates: with top row 3, entry 5 starts at 2 * kEntryHeight, and entries
  // scrolled off above get a negative top.
  const int top = (index - GetTopIndex()) * kEntryHeight;
  return RECT{0, top, viewport()->width(), top + kEntryHeight};
}

int CItemListBox::HitTest(POINT pt, int* index) const {
  if (index) *index = -1;
  // A negative y must be turned away before the division below, which rounds toward zero and would
  // put a point just above the list on the top row.
  if (pt.x < 0 || pt.y < 0 || pt.x >= viewport()->width() || pt.y >= viewport()->height()) return kZoneNone;
  const int i = GetTopIndex() + pt.y / kEntryHeight;
  if (i < 0 || i >= GetCount()) return kZoneNone;
  if (index) *index = i;
  const RECT e = GetEntryRect(i);
  // Across a row, x 0 to 20 is the box, 23 to 72 the thumbnail and 75 onward the text. The gaps
  // between them are kZoneRest, which still sets index. DrawEntry uses the same offsets, so both
  // must change together.
  if (Inside(RECT{e.left, e.top, e.left + 21, e.bottom - 1}, pt)) return kZoneBox;
  if (Inside(RECT{e.left + 23, e.top + 2, e.left + 73, e.bottom - 3}, pt)) return kZoneThumbnail;
  if (Inside(RECT{e.left + 75, e.top + 2, e.right, e.bottom - 3}, pt)) return kZoneText;
  return kZoneRest;
}

void CItemListBox::SelectRange(int a, int b, BOOL deselectOthers) {
  // A missing end (-1) collapses the range onto the other one, so an anchor without a row selects
  // just the clicked row. With both missing nothing changes, not even under deselectOthers.
  if (a < 0) a = b;
  if (b < 0) b = a;
  if (a < 0) return;
  const int lo = std::min(a, b), hi = std::max(a, b);
  for (int i = 0; i < GetCount(); ++i) {
    if (i >= lo && i <= hi)
      m_entries[static_cast<std::size_t>(i)]->SetSelected(TRUE);
    else if (deselectOthers)
      m_entries[static_cast<std::size_t>(i)]->SetSelected(FALSE);
  }
}

bool CItemListBox::IsFixedBackItem(int index) const {
  CZUFEditorDoc* doc = Document();
  // The last row is fixed only if it is also the last item of the list. When a macro string ends
  // the list, it has no row and no row is fixed.
  return doc && doc->IsDSCFrame() && index >= 0 && index == GetCount() - 1 && m_pItemList &&
         !m_pItemList->empty() && m_pItemList->back().get() == GetItemAt(index);
}

bool CItemListBox::IsBackItemSelectedInDSC() const {
  return IsFixedBackItem(GetCount() - 1) && GetItemAt(GetCount() - 1)->IsSelected();
}

int CItemListBox::BoxIconOf(int index) const {
  const CLayoutItem* item = GetItemAt(index);
  if (!item) return 0;
  return IsFixedBackItem(index) ? kIconFixed : item->IsVisible() ? kIconVisible : kIconHidden;
}

// Code 1 reports a switched visibility and carries the item; code 2 goes out after presses and
// selection changes, with 0.
void CItemListBox::Notify(WPARAM code, LPARAM lParam) {
  if (m_pNotify) m_pNotify->SendMessage(WM_ITEMLIST_CHANGED, code, lParam);
}

// ---- drawing ----------------------------------------------------------------------------------

void CItemListBox::DrawEntry(QPainter& p, int index) {
  const RECT e = GetEntryRect(index);
  const int w = e.right - e.left;
  // Straight onto the list, so that the entries have the screen's resolution and meet without
  // a seam at any scale.
  p.save();
  // From here on drawing has y = 0 at the row's top, while anything compared with m_ptLast stays
  // in viewport coordinates.
  p.translate(0, e.top);
  p.setClipRect(0, 0, w, kEntryHeight);
  CLayoutItem* item = GetItemAt(index);
  if (!item) {
    p.fillRect(0, 0, w, kEntryHeight, Qt::white);
  } else {
    const bool selected = item->IsSelected() != FALSE;
    p.fillRect(0, 0, w, kEntryHeight, Qc(selected ? m_crSelBack : m_crBack));
    // The visibility box.
    const QPalette pal = palette();
    const QRect box(0, 0, 21, kEntryHeight - 1);
    p.fillRect(box, pal.color(QPalette::Button));
    bool pressed = false;
    // The box looks pressed only while the pointer is on it, matching OnLButtonUp, which toggles
    // only on a release there.
    if (m_bCapture && m_nPressedBox == index) {
      RECT b{e.left, e.top, e.left + 21, e.bottom - 1};
      pressed = Inside(b, m_ptLast);
    }
    const QColor light = pressed ? pal.color(QPalette::Mid) : pal.color(QPalette::Light);
    const QColor shade = pal.color(QPalette::Mid);
    p.fillRect(box.left(), box.top(), box.width(), 1, light);
    p.fillRect(box.left(), box.top(), 1, box.height(), light);
    p.fillRect(box.left(), box.bottom(), box.width(), 1, shade);
    p.fillRect(box.right(), box.top(), 1, box.height(), shade);
    const int iconId = BoxIconOf(index);
    HICON handle = LoadIconById(iconId, devicePixelRatioF());
    const QImage icon = handle ? IconToImage(handle) : QImage();
    if (handle) DestroyIcon(handle);
    // The icon is loaded for the screen's scale, so it is centred by its logical size, not by its
    // pixel count.
    const QSize iconSize = icon.deviceIndependentSize().toSize();
    if (!icon.isNull())
      p.drawImage(box.left() + (box.width() - iconSize.width()) / 2, (box.height() - iconSize.height()) / 2, icon);
    // The separator, or the drop mark while dragging.
    int markTop = kEntryHeight - 1, markHeight = 1;
    // A drop goes before the row under the pointer, so the row above carries the mark: with the
    // pointer on row 4, row 3 draws it at its bottom. The top row on screen has none above it and
    // draws the mark on its own upper edge. For the room below the list, the last row draws it at
    // its bottom.
    if (m_nDragIndex >= 0) {
      int over = -1;
      const int zone = HitTest(m_ptLast, &over);
      bool below = false;
      const bool allowed = DropAllowed(m_ptLast, &below);
      if (allowed && zone != kZoneNone && over == index + 1) {
        markTop = kEntryHeight - 3, markHeight = 3;
      } else if (allowed && zone != kZoneNone && over == index && index == GetTopIndex()) {
        markTop = 0, markHeight = 3;
      } else if (allowed && below && index == GetCount() - 1) {
        markTop = kEntryHeight - 3, markHeight = 3;
      }
    }
    p.fillRect(0, markTop, w, markHeight, Qc(selected ? m_crSelText : m_crText));
    // The name, and the picture's size.
    std::string name;
    GetLineText(item->GetName(), 0, &name);
    if (name.size() > 260) name.resize(260);
    QString size;
    if (auto* picture = dynamic_cast<CImageFrameItem*>(item);
        picture && !picture->GetImagePath().empty() && picture->GetImage()->IsValid()) {
      const SIZE s = picture->GetImageSize();
      size = QStringLiteral("%1 x %2 pixel").arg(s.cx).arg(s.cy);
    }
    p.setFont(font());
    p.setPen(Qc(selected ? m_crSelText : m_crText));
    const QRect text(75, 2, std::max(0, w - 75), kEntryHeight - 5);
    const QFontMetrics fm(font());
    const QString first = WordEllipsis(fm, QString::fromStdString(name), text.width());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (size.isEmpty()) {
      p.drawText(text, flags, first);
    } else {
      // The lower half takes the odd pixel: a height of 45 splits into 22 and 23.
      const int half = text.height() / 2;
      p.drawText(QRect(text.left(), text.top(), text.width(), half), flags, first);
      p.drawText(QRect(text.left(), text.top() + half, text.width(), text.height() - half), flags,
                 WordEllipsis(fm, size, text.width()));
    }
    DrawImage(&p, item->GetThumbnail(), 23, 2);
  }
  p.restore();
}

void CItemListBox::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  int y = 0;
  // A row cut off by the lower edge is drawn as well.
  for (int i = GetTopIndex(); i < GetCount() && y < viewport()->height(); ++i, y += kEntryHeight)
    DrawEntry(painter, i);
  if (y < viewport()->height())
    painter.fillRect(0, y, viewport()->width(), viewport()->height() - y, palette().color(QPalette::Base));
}

void CItemListBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // How many rows fit depends on the height, so the highest top row changes with it.
  UpdateScrollRange();
}

void CItemListBox::scrollContentsBy(int, int) { viewport()->update(); }

// ---- mouse and keys -----------------------------------------------------------------------------

bool CItemListBox::DropAllowed(POINT pt, bool* below) const {
  *below = false;
  // A row counts as a drop target only when it is in full view.
  const int last = GetLastFullyVisible();
  int index = -1;
  if (HitTest(pt, &index) != kZoneNone && index >= GetTopIndex() && index <= last) return true;
  const RECT lastRect = GetEntryRect(last);
  // In a DSC frame the room below is refused, so nothing lands behind the fixed back item.
  // Dropping on that row still works, as it inserts before it.
  const bool dsc = Document() && Document()->IsDSCFrame();
  if (!dsc && pt.y >= lastRect.bottom && pt.y < viewport()->height() && pt.x >= 0 &&
      pt.x < viewport()->width()) {
    *below = true;
    return true;
  }
  return false;
}

void CItemListBox::OnLButtonDown(bool shift, bool ctrl, POINT pt) {
  m_nPressedBox = m_nDragIndex = m_nPressIndex = -1;
  // Without m_bCapture the moves and the release that follow are ignored.
  if (m_entries.empty()) return;
  m_bCapture = true;
  m_ptLast = pt;
  int index = -1;
  const int zone = HitTest(pt, &index);
  if (zone == kZoneBox) {
    if (!IsFixedBackItem(index)) m_nPressedBox = index;
  } else if (zone != kZoneNone) {
    CLayoutItem* item = GetItemAt(index);
    // Shift keeps the anchor, so repeated Shift clicks extend from the same row: with the anchor
    // on row 2, a click on row 5 selects 2 to 5, and one on row 3 then leaves 2 and 3. Ctrl with
    // Shift adds the range without clearing the rest.
    if (!(shift && m_pAnchorItem)) m_pAnchorItem = item;
    const int anchor = FindItem(m_pAnchorItem);
    if (ctrl && shift) {
      SelectRange(anchor, index, FALSE);
    } else if (ctrl) {
      // The toggle waits for the release, so a Ctrl press that turns into a drag does not switch
      // the row off.
      m_bToggleOnUp = TRUE;
    } else if (shift) {
      SelectRange(anchor, index, TRUE);
    } else if (item->IsSelected()) {
      // Pressing a selected row leaves the selection alone until the release, so several selected
      // rows can be dragged together.
      m_bSelectOnUp = TRUE;
    } else {
      SelectRange(index, index, TRUE);
    }
    m_nPressIndex = index;
  } else if (!shift && !ctrl) {
    // m_nPressIndex stays -1 here, which sends the release down the path that deselects
    // everything.
    m_bSelectOnUp = TRUE;
  }
  viewport()->update();
  Notify(2, 0);
  setFocus();
  if (index >= 0) m_nCaret = index;
}

void CItemListBox::OnMouseMove(POINT pt) {
  if (!m_bCapture) return;
  m_ptLast = pt;
  if (m_nPressedBox >= 0) {
    viewport()->update();
    return;
  }
  bool below = false;
  const bool allowed = DropAllowed(pt, &below);
  // Scrolls one row per mouse move outside the list, before the hit test below, which therefore
  // sees the new top row.
  if (pt.y < 0 && GetTopIndex() > 0) SetTopIndex(GetTopIndex() - 1);
  if (pt.y >= viewport()->height() && GetLastFullyVisible() < GetCount() - 1) SetTopIndex(GetTopIndex() + 1);
  if (m_nPressIndex >= 0 && m_nDragIndex < 0) {
    int over = -1;
    HitTest(pt, &over);
    // Leaving the pressed row starts the drag. It is refused while the fixed back item is
    // selected, because a drop moves the selection, not just the pressed row.
    if (over != m_nPressIndex && !IsBackItemSelectedInDSC()) {
      m_nDragIndex = m_nPressIndex;
      m_bToggleOnUp = m_bSelectOnUp = FALSE;
      CLayoutItem* dragged = GetItemAt(m_nDragIndex);
      // After a Ctrl press the row may still be unselected, its toggle having just been cancelled;
      // it must be selected to move with the rest.
      if (!dragged->IsSelected()) {
        dragged->SetSelected(TRUE);
        Notify(2, 0);
      }
    }
  }
  if (m_nDragIndex >= 0)
    viewport()->setCursor(CursorToQCursor(LoadCursorById(allowed ? kCursorDropAllowed : kCursorDropRefused)));
  viewport()->update();
}

void CItemListBox::OnLButtonUp(POINT pt) {
  if (!m_bCapture) return;
  m_bCapture = false;
  m_ptLast = pt;
  viewport()->unsetCursor();
  int index = -1;
  const int zone = HitTest(pt, &index);
  CLayoutManager* lm = Page();
  if (m_nPressedBox >= 0) {
    CLayoutItem* item = GetItemAt(m_nPressedBox);
    if (zone == kZoneBox && index == m_nPressedBox && item) {
      if (lm) {
        lm->ClearUndoInfo();
        // The record is filled before SetVisible, so it takes the item in its state before the
        // change. Without a page the item is still switched, but with no undo.
        auto record = std::make_unique<CChangeStateUndoInfo>();
        if (record->AddItem(item)) lm->SetUndoInfo(std::move(record));
      }
      item->SetVisible(!item->IsVisible());
      Notify(1, reinterpret_cast<LPARAM>(item));
      MainFrameLink* link = GetMainFrameLink();
      if (Window* view = link ? link->GetActiveViewWindow() : nullptr)
        view->SendMessage(WM_LAYOUT_CHANGED, kLayoutDocumentChanged, 0);
    }
    viewport()->update();
  } else if (m_nDragIndex >= 0) {
    bool below = false;
    const bool allowed = DropAllowed(pt, &below);
    if (allowed) {
      // A null target stands for the room below the last row. Dropping a row on itself changes
      // nothing.
      CLayoutItem* target = below ? nullptr : GetItemAt(index);
      CLayoutItem* dragged = GetItemAt(m_nDragIndex);
      if (target != dragged && lm) {
        lm->MoveSelectionBefore(target);
        m_pAnchorItem = dragged;
      }
    }
    viewport()->update();
  } else if (m_bToggleOnUp) {
    if (zone != kZoneNone && index == m_nPressIndex) {
      CLayoutItem* item = GetItemAt(index);
      item->SetSelected(!item->IsSelected());
    }
    viewport()->update();
    Notify(2, 0);
  } else if (m_bSelectOnUp) {
    // A release on the pressed row selects it alone. A release elsewhere, or after a press on
    // empty room, clears the selection.
    if (zone != kZoneNone && index == m_nPressIndex && index >= 0)
      SelectRange(index, index, TRUE);
    else if (lm)
      lm->SelectAll(FALSE);
    else
      for (CLayoutItem* item : m_entries) item->SetSelected(FALSE);
    viewport()->update();
    Notify(2, 0);
  }
  // Pending work is cleared whichever branch ran, so the next press starts from nothing.
  m_nPressedBox = m_nDragIndex = m_nPressIndex = -1;
  m_bToggleOnUp = m_bSelectOnUp = FALSE;
}

void CItemListBox::OnRButtonDown(bool shift, bool ctrl, POINT pt) {
  int index = -1;
  const int zone = HitTest(pt, &index);
  if (zone == kZoneNone) {
    if (!shift && !ctrl) {
      if (CLayoutManager* lm = Page()) lm->SelectAll(FALSE);
      else for (CLayoutItem* item : m_entries) item->SetSelected(FALSE);
    }
  } else if (zone != kZoneBox) {
    CLayoutItem* item = GetItemAt(index);
    // A right click on a selected row keeps the whole selection for the context menu, and on an
    // unselected one selects it alone. Ctrl by itself leaves the selection as it is and only sets
    // a missing anchor.
    if (shift || !ctrl) {
      m_pAnchorItem = item;
      if (!item->IsSelected()) SelectRange(index, index, TRUE);
    } else if (!m_pAnchorItem) {
      m_pAnchorItem = item;
    }
  }
  viewport()->update();
  Notify(2, 0);
  setFocus();
  if (index >= 0) m_nCaret = index;
}

void CItemListBox::mousePressEvent(QMouseEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (event->button() == Qt::LeftButton) OnLButtonDown(shift, ctrl, Pt(event->position().toPoint()));
  else if (event->button() == Qt::RightButton) OnRButtonDown(shift, ctrl, Pt(event->position().toPoint()));
}

void CItemListBox::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(Pt(event->position().toPoint())); }

void CItemListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonUp(Pt(event->position().toPoint()));
}

// The press handler does not run for the second press of a double click, so m_bCapture stays false
// and the release after it does nothing.
void CItemListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  int index = -1;
  const int zone = HitTest(Pt(event->position().toPoint()), &index);
  if (zone == kZoneNone || zone == kZoneBox) return;
  if (CLayoutManager* lm = Page()) lm->EditItemProperties(GetItemAt(index));
}

void CItemListBox::contextMenuEvent(QContextMenuEvent* event) {
  int index = -1;
  if (HitTest(Pt(event->pos()), &index) == kZoneBox) return;
  // The menu belongs to the first selected row, which need not be the one under the pointer. A
  // plain right click on empty room has cleared the selection by then, so no menu opens.
  CLayoutItem* first = GetFirstSelectedItem();
  CLayoutManager* lm = Page();
  if (!first || !lm) return;
  lm->ShowItemContextMenu(first, event->globalPos().x(), event->globalPos().y());
}

void CItemListBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // The tool box takes arrow keys and does nothing with them.
      event->accept();
      // Returning here keeps arrow keys from the base class, which would scroll the list.
      return;
    case Qt::Key_Delete: {
      MainFrameLink* link = GetMainFrameLink();
      if (EditorCommands* commands = link ? link->GetCommands() : nullptr) commands->Execute(kCmdDeleteItems);
      break;
    }
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}
