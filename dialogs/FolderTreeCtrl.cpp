/*
 * Shows the folder namespace as a tree whose levels are listed the first time each is opened.
 * Initialize makes the root item; OnItemExpanding then fills an item with its sorted children,
 * whether the user opens it or FindItemByIDList walks down to a path. Each folder item owns a
 * record with its ShellFolder and ID lists. Folders whose paths are too long are left out, and a
 * note item tells of them. SelectPath finds folders only after Initialize, and scrolling waits
 * until the tree is visible.
 */
#include "dialogs/FolderTreeCtrl.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QSysInfo>

#include "Script/LocalizeScript.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"

// A tree item that owns its record.
class FolderTreeItem : public QTreeWidgetItem {
 public:
  explicit FolderTreeItem(FolderItemData* data) : m_data(data) {}
  // Qt deletes items in clear() or with the tree, so the record is freed here; other code must not
  // free the record of a live item.
  ~FolderTreeItem() override { CFolderTreeCtrl::OnDeleteItem(m_data); }
  FolderItemData* Data() const { return m_data; }
  // Set by the first OnItemExpanding, so that later openings keep the children already there.
  bool expandedOnce = false;

 private:
  FolderItemData* m_data;
};

namespace {

constexpr ULONG kAskedAttributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM |
                                   SFGAO_SHARE | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK |
                                   SFGAO_CANRENAME | SFGAO_CANDELETE;

FolderTreeItem* AsFolderItem(const QTreeWidgetItem* item) {
  // The note about long paths is a plain QTreeWidgetItem, so the cast gives null for it and it
  // counts as no folder.
  return const_cast<FolderTreeItem*>(dynamic_cast<const FolderTreeItem*>(item));
}

// The folder's path as the tree gives it (a drive root keeps its backslash) is longer than the
// program holds.
bool IsTooDeep(const ShellFolder& folder) {
  std::string path = folder.GetPath();
  // The closing backslash is not counted: "C:\Data\" is measured as "C:\Data", while "C:\" has
  // just 3 characters and stays whole.
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return IsPathTooLong(path) != FALSE;
}

int ItemCount(LPCITEMIDLIST pidl) {
  int n = 0;
  for (LPCITEMIDLIST item = pidl; GetItemIDSize(item) >= 2; item = GetNextItemID(item)) ++n;
  return n;
}

}  // namespace

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  // A folder deep down stands far right: the one column grows with its names and the tree
  // scrolls across rather than cutting them off.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    OnItemExpanding(item);
    int normal = kIconFolder, open = kIconFolderOpen;
    if (FolderItemData* d = GetItemData(item)) GetItemIcons(d->pidlAbs, &normal, &open);
    item->setIcon(0, m_imageList.empty() ? QIcon() : m_imageList[static_cast<std::size_t>(open)]);
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    int normal = kIconFolder, open = kIconFolderOpen;
    if (FolderItemData* d = GetItemData(item)) GetItemIcons(d->pidlAbs, &normal, &open);
    item->setIcon(0, m_imageList.empty() ? QIcon() : m_imageList[static_cast<std::size_t>(normal)]);
  });
  connect(this, &QTreeWidget::currentItemChanged, this, [this] {
    if (onSelectionChanged) onSelectionChanged();
  });
}

CFolderTreeCtrl::~CFolderTreeCtrl() {
  // The items go first, while the tree that frees their records still exists; that is no
  // change of selection for anyone to hear of.
  onSelectionChanged = nullptr;
  clear();
}

void CFolderTreeCtrl::Initialize() {
  clear();
  QStyle* style = QApplication::style();
  // The order must match the kIcon constants, which index this list.
  m_imageList = {style->standardIcon(QStyle::SP_ComputerIcon),
                 style->standardIcon(QStyle::SP_DriveHDIcon),
                 style->standardIcon(QStyle::SP_DirClosedIcon),
                 style->standardIcon(QStyle::SP_DirOpenIcon)};
  auto* data = new FolderItemData;
  data->pFolder = ShellFolder::GetDesktopFolder();
  // Two zero bytes are an empty list: the root has no ID of its own, and its children's absolute
  // lists start from this one.
  data->pidl = AllocIDList(2);
  data->pidlAbs = AllocIDList(2);
  data->attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
  if (!data->pidl || !data->pidlAbs) {
    OnDeleteItem(data);
    return;
  }
  auto* root = new FolderTreeItem(data);
  // The root stands for this computer, whose drives lie below it.
  const QString host = QSysInfo::machineHostName();
  root->setText(0, host.isEmpty() ? QStringLiteral("localhost") : host);
  root->setIcon(0, m_imageList[kIconRoot]);
  // Shows the expander although the drives are not read until the root is opened.
  root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  addTopLevelItem(root);
}

void CFolderTreeCtrl::OnDeleteItem(FolderItemData* data) {
  if (!data) return;
  data->pFolder.reset();
  FreeIDList(data->pidl);
  FreeIDList(data->pidlAbs);
  delete data;
}

FolderItemData* CFolderTreeCtrl::GetItemData(const QTreeWidgetItem* item) const {
  FolderTreeItem* f = AsFolderItem(item);
  return f ? f->Data() : nullptr;
}

bool CFolderTreeCtrl::IsExpandedOnce(const QTreeWidgetItem* item) const {
  FolderTreeItem* f = AsFolderItem(item);
  return f && f->expandedOnce;
}

// The depth is the number of items in the absolute list: 0 is the root, 1 a drive ("C:\"), 2 or
// more a folder ("C:\", "Data"). Only folders have a separate open icon.
void CFolderTreeCtrl::GetItemIcons(LPCITEMIDLIST absolute, int* normal, int* open) const {
  const int depth = ItemCount(absolute);
  const int n = depth == 0 ? kIconRoot : depth == 1 ? kIconDrive : kIconFolder;
  if (normal) *normal = n;
  if (open) *open = depth >= 2 ? kIconFolderOpen : n;
}

int CFolderTreeCtrl::GetNoteTextId(const QTreeWidgetItem* item) {
  return item ? item->data(0, kNoteTextIdRole).toInt() : 0;
}

QTreeWidgetItem* CFolderTreeCtrl::MakeTooLongNote() const {
  std::string text;
  CLocalizeScript script;
  // Without a caption the note is blank, but its role data still marks it as a note.
  if (!script.GetCaption(kPathTooLongTextId, &text)) text.clear();
  auto* note = new QTreeWidgetItem;
  note->setText(0, QString::fromStdString(text));
  note->setToolTip(0, note->text(0));
  note->setData(0, kNoteTextIdRole, kPathTooLongTextId);
  note->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
  // Read only: it cannot be selected, so no folder choice ever rests on it; it is a message
  // all the same, so not greyed.
  note->setFlags(Qt::NoItemFlags);
  note->setForeground(0, palette().brush(QPalette::Active, QPalette::Text));
  note->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  return note;
}

// Returns null for a file, for a child without a usable name and for one that cannot be opened;
// only an overlong path also sets tooLong. The flag is never cleared here, so one flag can serve a
// whole folder.
QTreeWidgetItem* CFolderTreeCtrl::MakeFolderItem(const std::shared_ptr<ShellFolder>& parentFolder,
                                                 LPCITEMIDLIST id, LPCITEMIDLIST parentAbs,
                                                 bool* tooLong) {
  const ULONG attributes = parentFolder->GetAttributesOf(id, kAskedAttributes);
  if (!(attributes & SFGAO_FOLDER)) return nullptr;
  std::string name;
  if (!GetItemDisplayName(parentFolder.get(), id, &name)) return nullptr;
  std::shared_ptr<ShellFolder> folder = parentFolder->BindToObject(id);
  if (!folder) return nullptr;
  if (IsTooDeep(*folder)) {
    *tooLong = true;
    return nullptr;
  }
  auto* data = new FolderItemData;
  data->pFolder = std::move(folder);
  data->attributes = attributes;
  data->pidlAbs = ConcatIDLists(parentAbs, id);
  data->pidl = CopyItemID(GetShellAllocator(), id);
  // The record is this method's to free until the item below takes it over.
  if (!data->pidlAbs || !data->pidl) {
    OnDeleteItem(data);
    return nullptr;
  }
  auto* item = new FolderTreeItem(data);
  item->setText(0, QString::fromStdString(name));
  int normal = kIconFolder, open = kIconFolderOpen;
  GetItemIcons(data->pidlAbs, &normal, &open);
  if (!m_imageList.empty()) item->setIcon(0, m_imageList[static_cast<std::size_t>(normal)]);
  item->setChildIndicatorPolicy((attributes & SFGAO_HASSUBFOLDER)
                                    ? QTreeWidgetItem::ShowIndicator
                                    : QTreeWidgetItem::DontShowIndicator);
  return item;
}

int CFolderTreeCtrl::CompareFolderItems(const FolderItemData* a, const FolderItemData* b,
                                        const ShellFolder* parent) {
  int order = 0;
  if (!a || !b || !parent || !parent->CompareIDs(a->pidl, b->pidl, &order)) return 0;
  return order;
}

void CFolderTreeCtrl::OnItemExpanding(QTreeWidgetItem* item) {
  FolderTreeItem* f = AsFolderItem(item);
  if (!f || f->expandedOnce) return;
  // Marked before reading, so that a repeated call returns at once. An empty folder is marked too
  // and is not read again.
  f->expandedOnce = true;
  FolderItemData* data = f->Data();
  CWaitCursor wait;
  std::vector<QTreeWidgetItem*> children;
  bool tooLong = false;
  // The listing includes files, which MakeFolderItem turns down because they lack SFGAO_FOLDER.
  for (const IDListPtr& id :
       data->pFolder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN)) {
    if (QTreeWidgetItem* child = MakeFolderItem(data->pFolder, id.get(), data->pidlAbs, &tooLong))
      children.push_back(child);
  }
  if (children.empty() && !tooLong) {
    // The expander may have promised children, but none could be shown, so it goes.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    return;
  }
  const ShellFolder* parent = data->pFolder.get();
  std::stable_sort(children.begin(), children.end(),
                   [this, parent](const QTreeWidgetItem* x, const QTreeWidgetItem* y) {
                     return CompareFolderItems(GetItemData(x), GetItemData(y), parent) < 0;
                   });
  // Added after the sort, so that it stays last, where EnsureCurrentVisible looks for it.
  if (tooLong) children.push_back(MakeTooLongNote());
  item->addChildren(QList<QTreeWidgetItem*>(children.begin(), children.end()));
}

void CFolderTreeCtrl::ExpandItem(QTreeWidgetItem* item) {
  if (!item) return;
  // Fills the item first; the itemExpanded signal from setExpanded then finds expandedOnce set and
  // only changes the icon.
  OnItemExpanding(item);
  item->setExpanded(true);
}

QTreeWidgetItem* CFolderTreeCtrl::FindChildItem(QTreeWidgetItem* parent, LPCITEMIDLIST id) {
  FolderItemData* data = GetItemData(parent);
  if (!data) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i) {
    QTreeWidgetItem* child = parent->child(i);
    FolderItemData* c = GetItemData(child);
    if (!c) continue;
    int order = 0;
    if (!data->pFolder->CompareIDs(c->pidl, id, &order) || order == 0) return child;
  }
  return nullptr;
}

// Follows one ID per level, expanding each parent so that its children exist before the search.
// For "C:\" and "Data" the root and the drive are opened, but not "Data" itself. A missing level
// gives null, an empty list the root.
QTreeWidgetItem* CFolderTreeCtrl::FindItemByIDList(LPCITEMIDLIST absolute) {
  QTreeWidgetItem* current = GetRootItem();
  for (LPCITEMIDLIST id = absolute; current && GetItemIDSize(id) >= 2; id = GetNextItemID(id)) {
    ExpandItem(current);
    current = FindChildItem(current, id);
  }
  return current;
}

BOOL CFolderTreeCtrl::SelectPath(const char* path) {
  QTreeWidgetItem* found = nullptr;
  if (path && *path) {
    if (FolderItemData* root = GetItemData(GetRootItem())) {
      IDListPtr absolute = root->pFolder->ParseDisplayName(path);
      if (absolute) found = FindItemByIDList(absolute.get());
    }
  }
  // The root is no folder to choose: a path that is empty or not found only opens the list of
  // drives, and no item is made current.
  if (!found || found == GetRootItem()) {
    ExpandItem(GetRootItem());
    return FALSE;
  }
  setCurrentItem(found);
  EnsureCurrentVisible();
  return TRUE;
}

void CFolderTreeCtrl::EnsureCurrentVisible() {
  QTreeWidgetItem* item = currentItem();
  if (!item) return;
  // The sizes that scrolling depends on are not settled in a hidden tree, so showEvent takes the
  // request up again.
  if (!isVisible()) {
    m_bEnsureCurrentOnShow = true;
    return;
  }
  m_bEnsureCurrentOnShow = false;
  // The column's width and the scroll ranges must be those of the items as they are now.
  executeDelayedItemsLayout();
  header()->resizeSections(QHeaderView::ResizeToContents);
  updateGeometries();
  // Through this class's scrollTo: the tree widget's scrollToItem passes it by. The line that
  // says some of its folders are left out comes into view too, the item itself first.
  if (item->isExpanded() && item->childCount() > 0 &&
      GetNoteTextId(item->child(item->childCount() - 1)) != 0)
    scrollTo(indexFromItem(item->child(item->childCount() - 1)));
  scrollTo(indexFromItem(item));
}

// Being virtual, this also serves Qt's own calls, as on a change of the current item. The
// horizontal position is settled last, after the base class has scrolled.
void CFolderTreeCtrl::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTreeWidget::scrollTo(index, hint);
  ScrollAcrossTo(index);
}

// Works in contents coordinates, the viewport's plus the scroll value, and moves no further than
// needed.
void CFolderTreeCtrl::ScrollAcrossTo(const QModelIndex& index) {
  const QRect cell = visualRect(index);
  if (!index.isValid() || cell.isEmpty()) return;
  QScrollBar* bar = horizontalScrollBar();
  // The cell runs to the column's end; the item itself is its icon and name.
  const int left = cell.left() + bar->value();
  const int right = left + std::min(cell.width(), sizeHintForIndex(index).width());
  const int view = viewport()->width();
  int value = bar->value();
  // With a view of 200 and value 0, an item from 150 to 290 moves the value to 90. One from 150 to
  // 400 gives 200, which the next step takes back to 150: the start of a name wins over its end.
  if (right > value + view) value = right - view;
  if (left < value) value = left;
  bar->setValue(value);
}

// The queued call tests the flag again, since another EnsureCurrentVisible may have cleared it by
// then; with the tree as its context, it is dropped if the tree is destroyed first.
void CFolderTreeCtrl::showEvent(QShowEvent* event) {
  QTreeWidget::showEvent(event);
  // Its scroll bars are shown after it and change the room; what they start from is settled
  // once the events of the showing are through.
  if (m_bEnsureCurrentOnShow)
    QMetaObject::invokeMethod(this, [this] { if (m_bEnsureCurrentOnShow) EnsureCurrentVisible(); },
                              Qt::QueuedConnection);
}

// Empty when nothing is current, for the root, whose list has no items, and for a path that
// SHGetPathFromIDList refuses.
std::string CFolderTreeCtrl::GetSelectedPath() const {
  FolderItemData* data = GetItemData(currentItem());
  std::string path;
  if (!data || !SHGetPathFromIDList(data->pidlAbs, &path)) return std::string();
  return path;
}
