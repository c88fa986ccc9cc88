#pragma once
// The list of places beside the toolkit's file chooser, wide enough for its longest entry. The
// toolkit gives it the width of its first entry, or the width the user left it at last time,
// which cuts longer names ("コンピュータ" becomes "コンピュ…").
class QFileDialog;
class QListView;

// The chooser's list of places; null when it has none (a native chooser).
QListView* ChooserPlacesView(const QFileDialog* chooser);
// Widens the list, at the expense of the file list beside it, when an entry does not fit.
void FitChooserPlaces(QFileDialog* chooser);
// Fits it whenever the chooser is shown and whenever its entries change.
void KeepChooserPlacesWhole(QFileDialog* chooser);
