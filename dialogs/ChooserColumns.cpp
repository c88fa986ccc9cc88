#include "dialogs/ChooserColumns.h"

#include <algorithm>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

QTreeView* ChooserDetailView(const QFileDialog* chooser) {
  return chooser ? chooser->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
}

void FitChooserColumns(QFileDialog* chooser) {
  QTreeView* view = ChooserDetailView(chooser);
  if (!view || !view->model()) return;
  QHeaderView* header = view->header();
  const int columns = header->count();
  if (columns < 1) return;
  int others = 0;
  for (int c = 1; c < columns; ++c) {
    if (header->isSectionHidden(c)) continue;
    view->resizeColumnToContents(c);
    others += header->sectionSize(c);
  }
  const int room = view->viewport()->width() - others;
  header->resizeSection(0, std::max(room, header->sectionSizeHint(0)));
}

void KeepChooserColumnsFitted(QFileDialog* chooser) {
  QTreeView* view = ChooserDetailView(chooser);
  auto* model = chooser ? chooser->findChild<QFileSystemModel*>() : nullptr;
  if (!view || !model) return;
  // The rows of a listed folder get their sizes, types and dates through queued updates;
  // fitting once those have been handled sees the texts as they are shown. A call still queued
  // when the chooser goes is dropped with it.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, chooser, [chooser] {
    QMetaObject::invokeMethod(chooser, [chooser] { FitChooserColumns(chooser); }, Qt::QueuedConnection);
  });
  FitChooserColumns(chooser);
}
