#pragma once
// The range editor: the whole picture of an inserted-photo frame in a CRangePictureView with
// its used range, three push-like mode buttons (draw, zoom in, zoom out), OK and Cancel. The
// window is resizable (never below its first size), its place is kept in the settings, and the
// zoom it closed at is reused when the same picture is edited again in the same run. OK writes
// the range into the frame unless the range is too thin to be printed.
#include <memory>

#include "picture/PictureEditorDialog.h"

class CRangePictureView;

class CPictureRangeDialog : public CPictureEditorDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 136;
  static constexpr int kSmallIconId = 260;
  static constexpr int kDrawAreaId = 2100;
  static constexpr int kModeIds[3] = {1050, 1051, 1052};
  static constexpr int kModeIconIds[3] = {246, 240, 241};
  static constexpr int kThinRangeTextId = 84;
  static constexpr int kTooltipMaxChars = 80;

  explicit CPictureRangeDialog(QWidget* parent = nullptr);
  ~CPictureRangeDialog() override;

  using CPictureEditorDialog::DoModal;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;

  CRangePictureView* GetView() const { return m_pView; }
  int GetMode() const { return m_nMode; }
  QSize GetMinTrackSize() const { return m_minSize; }

  // The template of dialog 136, in dialog units.
  static const DialogTemplate& Template();

 protected:
  bool AcceptsItem(CImageFrameItem* item) const override;
  void OnModalEnded() override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Initialize();
  RECT GetStoredWindowRect() const override;
  void StoreWindowRect(const RECT& rect) override;
  void LayoutControls() override;

  CRangePictureView* m_pView = nullptr;  // a Qt child; deleted when the run ends
  int m_nMode = 0;
  // Measured at initialisation.
  QSize m_minSize;
};
