#pragma once
// The box that names drives by the folders they are mounted on. Such a folder is often longer
// than the box can be made ("/run/media/<user>/<card label>/"): the closed box then shows it
// shortened in the middle, its last name kept whole ("/run/media/…/EOS_DIGITAL/"), since the
// last name is the card's label, which tells one card from another. The open list and the
// entries themselves keep the whole folders.
#include <QComboBox>
#include <QString>

class QFontMetrics;

class MountFolderBox : public QComboBox {
  Q_OBJECT

 public:
  explicit MountFolderBox(QWidget* parent = nullptr) : QComboBox(parent) {}

  // What the closed box shows of the current entry: the entry whole when it fits its text room,
  // else shortened as above.
  QString ShownText() const;

  // folder (native, with or without its trailing '/') within room pixels of metrics: whole when
  // it fits; else as much of its beginning as fits, "…" and the last name with its slash; when
  // not even that fits, that cut at its end.
  static QString ShortenKeepingLastName(const QString& folder, const QFontMetrics& metrics, int room);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int TextRoom() const;
};
