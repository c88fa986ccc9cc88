/*
 * Widens the sidebar of a file chooser by resizing the splitter that holds it.
 * KeepChooserPlacesWhole fits once at once and leaves a PlacesFitter on the chooser, which turns
 * show events and model changes into one delayed call of FitChooserPlaces. The views are looked up
 * again by object name on each fit, and a missing one ends the fit without a change.
 */
#include "dialogs/ChooserPlaces.h"

#include <algorithm>

#include <QEvent>
#include <QFileDialog>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>

namespace {

QSplitter* ChooserSplitter(const QFileDialog* chooser) {
  return chooser ? chooser->findChild<QSplitter*>(QStringLiteral("splitter")) : nullptr;
}

// The width the list needs to show its longest entry whole.
int NeededWidth(QListView* places) {
  const QAbstractItemModel* model = places->model();
  int widest = 0;
  for (int r = 0; r < model->rowCount(places->rootIndex()); ++r)
    widest = std::max(widest, places->sizeHintForIndex(model->index(r, 0, places->rootIndex())).width());
  int needed = widest + 2 * places->frameWidth() + 2 * places->spacing();
  if (places->verticalScrollBar() && places->verticalScrollBar()->isVisible())
    needed += places->verticalScrollBar()->width();
  return needed;
}

// Fits the list once what the show or the change started has been handled.
class PlacesFitter : public QObject {
 public:
  explicit PlacesFitter(QFileDialog* chooser) : QObject(chooser), m_chooser(chooser) {
    // Zero interval and single shot: several changes in a row restart the timer and end in one
    // fit, run from the event loop.
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, [this] { FitChooserPlaces(m_chooser); });
  }
  void Later() { m_pending.start(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sees the show before the chooser handles it, so measuring here would be too
    // early.
    if (event->type() == QEvent::Show) Later();
    return QObject::eventFilter(watched, event);
  }

 private:
  QFileDialog* m_chooser;
  QTimer m_pending;
};

}  // namespace

QListView* ChooserPlacesView(const QFileDialog* chooser) {
  return chooser ? chooser->findChild<QListView*>(QStringLiteral("sidebar")) : nullptr;
}

void FitChooserPlaces(QFileDialog* chooser) {
  QListView* places = ChooserPlacesView(chooser);
  QSplitter* splitter = ChooserSplitter(chooser);
  if (!places || !places->model() || !splitter || splitter->count() < 2) return;
  QList<int> sizes = splitter->sizes();
  const int at = splitter->indexOf(places);
  // indexOf gives -1 when the list is not itself a pane of the splitter; the pane after it must
  // exist to give up the width.
  if (at < 0 || at + 1 >= sizes.size()) return;
  const int needed = NeededWidth(places);
  if (sizes[at] >= needed) return;
  // With sizes 90 and 400 and 130 needed, 40 moves over, giving 130 and 360. A list already wide
  // enough is never narrowed.
  const int more = needed - sizes[at];
  sizes[at] = needed;
  sizes[at + 1] = std::max(0, sizes[at + 1] - more);
  splitter->setSizes(sizes);
}

void KeepChooserPlacesWhole(QFileDialog* chooser) {
  QListView* places = ChooserPlacesView(chooser);
  if (!places || !places->model()) return;
  // Owned by the chooser, so the fitter, its timer and its connections go with it.
  auto* fitter = new PlacesFitter(chooser);
  chooser->installEventFilter(fitter);
  const auto later = [fitter] { fitter->Later(); };
  QObject::connect(places->model(), &QAbstractItemModel::rowsInserted, fitter, later);
  QObject::connect(places->model(), &QAbstractItemModel::dataChanged, fitter, later);
  QObject::connect(places->model(), &QAbstractItemModel::modelReset, fitter, later);
  FitChooserPlaces(chooser);
}
