#pragma once
// The existing-layout page's list: one 64-pixel row per listed frame file, drawn by the list
// itself (the thumbnail at the left, then three lines "label : value" for the file name, the
// title and the paper). A row's text is the file's path and its record (LayoutFileInfo) is the
// row's data. Presses and double clicks count only on a row; the space below the last row is
// filled with the rows' colour.
#include <string>

#include <QListWidget>

#include "platform/Types.h"

class CLayoutImageList;
struct LayoutFileInfo;

class CLayoutList : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kRecordRole = Qt::UserRole + 1;
  static constexpr int kRowHeight = 64;
  static constexpr int kFileNameLabelId = 26;
  static constexpr int kTitleLabelId = 27;
  static constexpr int kPaperLabelId = 28;
  static constexpr COLORREF kSelectedColour = 0x996633;
  static constexpr COLORREF kRowColour = 0xDCC8C8;

  // Reads the three labels from the localization file.
  explicit CLayoutList(QWidget* parent = nullptr);

  // The thumbnails the rows show (not owned; null: none).
  void SetImageList(const CLayoutImageList* images);
  const CLayoutImageList* GetImageList() const { return m_pImageList; }

  // Adds a row with the path as its text and record as its data; the row's index.
  int AddRow(const std::string& path, LayoutFileInfo* record);
  LayoutFileInfo* GetRecord(int row) const;
  std::string GetRowText(int row) const;

  // Key 0 sorts by title (ASCII letters without regard to case, bytes of the code page 932
  // form), key 1 by paper order; TRUE for those, FALSE (nothing moved) for another key. A
  // selection sort that moves the best row forward, so that rows equal under the key keep their
  // order: a sort by paper after one by title leaves rows of one paper in title order.
  BOOL SortItems(int key, BOOL ascending);
  // The visible row under a screen point, or -1.
  int ItemFromScreenPoint(POINT screen) const;

  // Draws one row's picture: the row's size, the row colour or the selected colour, the
  // thumbnail at the top left, the three text lines.
  QImage DrawRow(int row, int width) const;

  const std::string& GetLabel(int i) const { return m_labels[i]; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  class RowDelegate;
  bool OnRow(const QPoint& viewportPoint) const;

  const CLayoutImageList* m_pImageList = nullptr;
  std::string m_labels[3];
};
