#pragma once
// The floating frame of a bar: a top-level tool window with a title and nothing else (no close,
// minimize or maximize; the user's close request is ignored, the program's own close is not). After each move it tells the windows
// inside (WM_SAVE_FLOAT_POS) so that the bar stores its place; a left press activates it.
#include <QWidget>

#include "platform/Types.h"
#include "platform/Window.h"

// Sent by the floating frame to every window inside it after a move.
constexpr UINT WM_SAVE_FLOAT_POS = 0x1634;

class CMiniDockFrameWndEx : public QWidget {
  Q_OBJECT

 public:
  // parent: the main window (null allowed), which the frame stays above.
  explicit CMiniDockFrameWndEx(QWidget* parent = nullptr);
  ~CMiniDockFrameWndEx() override;

  // The bar inside; its widget becomes the frame's child (owned by it) and follows the frame's
  // size, and the frame takes the bar's present size.
  void SetBar(QWidget* barWidget, Window* bar);
  Window* GetBar() const { return m_pBar; }

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Window* m_pBar = nullptr;
  QWidget* m_pBarWidget = nullptr;
};

// Sends the message to window and all windows inside it, parents before their children.
void SendMessageToDescendants(Window* window, UINT message, WPARAM wParam, LPARAM lParam);
