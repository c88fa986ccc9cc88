#pragma once
// The opening logo: picture 402 on a borderless window with its own task-bar entry, centred on
// the desktop, shown modally at start-up. It ends with IDOK after three seconds, on a left
// click, or when it loses activation for the first time in the process (switching to another
// program at once closes it; a later logo stays up when deactivated).
#include <QTimer>

#include "ImageProcessing/Image.h"
#include "dialogs/CDialog.h"

class CLogoDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 130;
  static constexpr int kBitmapId = 402;
  static constexpr int kTimerInterval = 3000;  // ms

  explicit CLogoDialog(QWidget* parent = nullptr);
  ~CLogoDialog() override;

  // The modal run; the picture is released when it ends.
  int DoModal() override;
  BOOL OnInitDialog() override;

  // TRUE once a logo closed because it lost activation; it stays TRUE for the process.
  static BOOL ClosedOnDeactivation();

  const CImage& GetImage() const { return m_image; }
  // The three-second timer (its interval and whether it runs).
  QTimer* GetTimer() const { return m_timer; }

  void setVisible(bool visible) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnTimer();

  CImage m_image;
  QTimer* m_timer;
  bool m_hiding = false;  // from the start of a hide until it is shown again
};
