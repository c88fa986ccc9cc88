#include "dialogs/ChooserColumns.h"

#include <algorithm>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTimer>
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
  // Whenever the shown folder changes, or its rows come or get their sizes, types and dates
  // (through queued updates, after the listing itself, and not at all again for a folder the
  // model has listed before), the columns are fitted once those updates have been handled. A
  // fit still pending when the chooser goes is dropped with it.
  auto* pending = new QTimer(chooser);
  pending->setSingleShot(true);
  pending->setInterval(0);
  QObject::connect(pending, &QTimer::timeout, chooser, [chooser] { FitChooserColumns(chooser); });
  const auto fit = [pending] { pending->start(); };
  const auto shown = [view](const QModelIndex& parent) { return parent == view->rootIndex(); };
  QObject::connect(model, &QFileSystemModel::directoryLoaded, pending, fit);
  QObject::connect(chooser, &QFileDialog::directoryEntered, pending, fit);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, pending,
                   [fit, shown](const QModelIndex& parent) { if (shown(parent)) fit(); });
  QObject::connect(model, &QAbstractItemModel::dataChanged, pending,
                   [fit, shown](const QModelIndex& topLeft) { if (shown(topLeft.parent())) fit(); });
  QObject::connect(model, &QAbstractItemModel::layoutChanged, pending, fit);
  FitChooserColumns(chooser);
}
