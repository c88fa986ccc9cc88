#pragma once
// Whether a file chooser's detail view shows every column whole.
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>

// What a detail view shows that does not read whole: a column's title or a cell's text wider
// than its column, or a column that reaches past the view's right edge.
inline std::vector<std::string> ClippedColumns(QTreeView* view) {
  std::vector<std::string> found;
  const QAbstractItemModel* model = view->model();
  const QHeaderView* header = view->header();
  if (!model) return {"no model"};
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c)) continue;
    const int width = view->columnWidth(c);
    const std::string title = model->headerData(c, Qt::Horizontal).toString().toStdString();
    if (header->sectionSizeHint(c) > width) found.push_back("title \"" + title + "\" is wider than its column");
    if (header->sectionViewportPosition(c) + width > view->viewport()->width())
      found.push_back("column \"" + title + "\" reaches past the view");
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
      const QModelIndex cell = model->index(r, c, view->rootIndex());
      if (view->sizeHintForIndex(cell).width() > width)
        found.push_back("\"" + cell.data().toString().toStdString() + "\" is cut in column \"" + title + "\"");
    }
  }
  return found;
}
