#pragma once
// The default drag rectangle on screen: a widget laid over the tracking (or clip) widget for
// one drag, passing the mouse through, that shows a one-pixel frame of alternating dark and
// light dots, visible on any picture.
#include <optional>

#include <QWidget>

#include "picture/Tracker.h"

class TrackerOverlay : public QWidget, public TrackerCanvas {
  Q_OBJECT

 public:
  // Covers over's client area and stays above its other children.
  explicit TrackerOverlay(QWidget* over);

  void ShowDragRect(const RECT* rect) override;
  // The frame shown, if any.
  const std::optional<RECT>& Shown() const { return m_shown; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<RECT> m_shown;
};
