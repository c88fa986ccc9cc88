#pragma once
// The picture chooser's folder tree: the namespace root, the drive roots below it and their
// folders, each level listed the first time it is expanded and sorted by name. Each item keeps
// a record of its own folder and its ID lists, freed when the item goes. A folder whose path is
// longer than the program holds is left out (it could be neither listed nor remembered); a
// read-only line after its fitting siblings, or alone, says that some were left out and why.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QIcon>
#include <QTreeWidget>

#include "dialogs/FolderNamespace.h"

struct FolderItemData {
  std::shared_ptr<ShellFolder> pFolder;  // the item's own folder
  LPITEMIDLIST pidl = nullptr;           // its ID, relative to the parent
  LPITEMIDLIST pidlAbs = nullptr;        // its absolute ID list
  ULONG attributes = 0;
};

class CFolderTreeCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  // The icons of the tree's image list.
  enum IconIndex { kIconRoot = 0, kIconDrive = 1, kIconFolder = 2, kIconFolderOpen = 3 };
  // The text id a note line holds (0 on a folder's item).
  static constexpr int kNoteTextIdRole = Qt::UserRole + 1;

  explicit CFolderTreeCtrl(QWidget* parent = nullptr);
  ~CFolderTreeCtrl() override;

  // Sets up the icons and inserts the root item.
  void Initialize();
  // Selects the item of a Windows-form folder path, expanding the items on the way; FALSE (the
  // root expanded) when the path is empty or cannot be found.
  BOOL SelectPath(const char* path);
  // Scrolls the current item into view, down and across, so that its name can be read, and
  // when it is open the line of folders left out below it as far as the item stays in view: at
  // once when the tree is shown, else as soon as it is (before that it has no size to fit).
  void EnsureCurrentVisible();
  // Every scroll to an item (a click, the keys, a path selected) brings its name in across
  // too; the toolkit's own scroll would take the view back to the column's start.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  // The Windows-form path of the selected item; "" when none is selected or it is the root.
  std::string GetSelectedPath() const;
  // The item of an absolute ID list, walked from the root one ID at a time; null when a step
  // finds nothing.
  QTreeWidgetItem* FindItemByIDList(LPCITEMIDLIST absolute);
  // The first child of parent whose ID parent's folder finds equal to id (an unknown order
  // counts as equal).
  QTreeWidgetItem* FindChildItem(QTreeWidgetItem* parent, LPCITEMIDLIST id);
  // The normal and open icons of an absolute list.
  void GetItemIcons(LPCITEMIDLIST absolute, int* normal, int* open) const;
  // The order of two children of parent; an unknown order counts as equal.
  static int CompareFolderItems(const FolderItemData* a, const FolderItemData* b,
                                const ShellFolder* parent);

  FolderItemData* GetItemData(const QTreeWidgetItem* item) const;
  bool IsExpandedOnce(const QTreeWidgetItem* item) const;
  // The text id of a note line; 0 for a folder's item and for null.
  static int GetNoteTextId(const QTreeWidgetItem* item);
  // Expands item, listing its children the first time.
  void ExpandItem(QTreeWidgetItem* item);
  QTreeWidgetItem* GetRootItem() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }

  // Called when the selection changes.
  std::function<void()> onSelectionChanged;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  friend class FolderTreeItem;
  // Scrolls an item's icon and name into view across, or its start when the view is narrower.
  void ScrollAcrossTo(const QModelIndex& index);
  // Lists item's children the first time it expands (clearing its expand button when it has
  // none), sorted.
  void OnItemExpanding(QTreeWidgetItem* item);
  // Frees an item's record: its folder and its two ID lists.
  static void OnDeleteItem(FolderItemData* data);
  // A new item for child id of parentFolder, or null when it is no folder, cannot be named or
  // (tooLong set) lies deeper than a path can go.
  QTreeWidgetItem* MakeFolderItem(const std::shared_ptr<ShellFolder>& parentFolder,
                                  LPCITEMIDLIST id, LPCITEMIDLIST parentAbs, bool* tooLong);
  // The read-only line that says folders were left out for their paths' length.
  QTreeWidgetItem* MakeTooLongNote() const;

  std::vector<QIcon> m_imageList;
  bool m_bEnsureCurrentOnShow = false;
};
