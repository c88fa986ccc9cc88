#pragma once
// The detail view of the toolkit's file chooser with its columns readable: the size, type and
// date columns as wide as their longest text (and their titles), the name column the rest of
// the view, never narrower than its title. The toolkit sizes them from English samples, which
// cuts the Japanese texts ("35 バイト", the type names, "2026/12/16 8:20").
class QFileDialog;
class QTreeView;

// The chooser's detail view; null when it has none (a native chooser).
QTreeView* ChooserDetailView(const QFileDialog* chooser);
// Fits the columns to what is listed now.
void FitChooserColumns(QFileDialog* chooser);
// Fits them now and again whenever the chooser shows another folder or what it lists changes.
void KeepChooserColumnsFitted(QFileDialog* chooser);
