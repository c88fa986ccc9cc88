#pragma once
// The cursors of a picture editor's client area: the system arrow and cross, and the zoom-in,
// zoom-out and no-zoom cursors of the program's resources, each made a Qt cursor once.
#include <map>

#include <QCursor>

#include "platform/gdi/Cursor.h"

class QWidget;

// The platform's arrow and cross cursors, by their system ids.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_CROSS = 32515;

class ZoomCursors {
 public:
  static constexpr int kZoomIn = 300;
  static constexpr int kZoomOut = 301;
  static constexpr int kNoZoom = 303;

  // Loads the three zoom cursors; false when one is missing.
  bool Load();
  // Forgets the cursors and the Qt cursors made of them.
  void Clear();
  // Shows cursor id (an IDC_... or a k... id) over client.
  void Apply(QWidget* client, int id);

 private:
  HCURSOR m_hZoomIn = nullptr;
  HCURSOR m_hZoomOut = nullptr;
  HCURSOR m_hNoZoom = nullptr;
  std::map<int, QCursor> m_made;
};
