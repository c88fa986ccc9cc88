#pragma once
// The shadow dialog (template 142): the shadow's offset, dragged with a tracker over a preview
// of a sample text and its shadow, and the shadow's colour. The preview moves in steps of 2
// pixels, at most 20 pixels from the centre; 2 pixels are 5 dots of offset, so the offset takes
// multiples of 5 dots up to 50 each way. The caller sets the three members before the modal run
// and reads them after IDOK.
#include "dialogs/CDialog.h"
#include "picture/Tracker.h"

class CSetShadowDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 142;
  static constexpr int kInstructionId = 1512;
  static constexpr int kPreviewGroupId = 2101;
  static constexpr int kSwatchId = 2140;
  static constexpr int kColourId = 1220;
  static constexpr int kTextPictureId = 426;
  static constexpr int kShadowPictureId = 427;
  // The preview is the sample picture grown by this much on every side.
  static constexpr int kPreviewMargin = 40;
  static constexpr int kMaxSteps = 10;  // of 2 pixels each way

  explicit CSetShadowDialog(QWidget* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL OnCommand(int id, int code) override;
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Offsets in dots and their distance on the preview in pixels, per axis.
  static int OffsetToPixels(int dots) { return dots / 5 * 2; }
  static int PixelsToOffset(int pixels) { return pixels * 5 / 2; }

  static const DialogTemplate& Template();

  RECT m_rcPreview{};
  POINT m_ptCentre{};
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
  COLORREF m_crShadow = 0;
  CTracker m_tracker;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Keeps the tracker's rectangle on the 2-pixel grid within the allowed distance.
  void ConstrainTracker(const RECT& previous, CTracker* tracker);
  SIZE m_sizeSample{};
};
