#pragma once
// The tool box's position readout: a square standing for the selection, its width and height
// inside, and four dimension lines carrying its distances from the paper edges, in the user's
// unit. The values come from the active document's page each time the readout is painted.
#include <string>

#include <QWidget>

#include "platform/Types.h"

class CLayoutManager;
class CZUFEditorDoc;

// The six values in the unit (0 dots, 1 millimetres, 2 inches; any other unit shows dots).
struct PositionInfoValues {
  bool numbers = false;  // false: the diagram only
  int unit = 0;
  float left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
};

// The readout's texts: "w\r\nx\r\nh" and the four distances.
struct PositionInfoTexts {
  std::string size, left, top, right, bottom;
};

// From the page and (for camera frame sets) the document; doc may be null, lm too (no numbers).
PositionInfoValues ComputePositionInfo(CLayoutManager* lm, CZUFEditorDoc* doc, int unit);
PositionInfoTexts FormatPositionInfo(const PositionInfoValues& values);

class CPositionInfoArea : public QWidget {
  Q_OBJECT

 public:
  explicit CPositionInfoArea(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
