#pragma once
// The transparency editor: a background picture in a CTransparencyPictureView with fifteen
// push-like tools (shapes, brushes, zoom), the blur and level sliders, the set/cancel mode
// button, the checkerboard and undo buttons, OK and Cancel. The window is resizable (never
// below its first size) and its place is kept in the settings; blur, mode and each mode's level
// are stored whenever the dialog closes; the zoom it closed at is reused when the same picture
// is edited again in the same run. OK writes the mask into the item; Cancel leaves it as it was.
//
// While a polygon or a brush stroke is entered the dialog takes no key: Esc cancels the input
// (the dialog stays), the right button cancels a stroke. Ctrl+Z is the undo button.
#include <map>
#include <string>

#include <QPoint>
#include <QSize>

#include "picture/PictureEditorDialog.h"
#include "platform/Types.h"

class CTransparencyPictureView;

class CPictureTransparencyDialog : public CPictureEditorDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 137;
  static constexpr int kSmallIconId = 262;
  static constexpr int kFirstToolId = 1000;  // 1000 to 1014: tools 0 to 14
  static constexpr int kToolCount = 15;
  static constexpr int kModeId = 1103;
  static constexpr int kCheckerId = 1100;
  static constexpr int kUndoId = 1201;
  static constexpr int kBlurSliderId = 1400;
  static constexpr int kLevelSliderId = 1401;
  static constexpr int kModeIndicatorId = 2050;
  static constexpr int kLevelLabelId = 2052;
  static constexpr int kFullWidthLineId = 2055;
  static constexpr int kDrawAreaId = 2100;
  // The level label's texts and the mode button's tooltips.
  static constexpr int kSetLevelTextId = 5;
  static constexpr int kCancelLevelTextId = 190;
  static constexpr int kSetModeTipId = 188;
  static constexpr int kCancelModeTipId = 189;
  // A tooltip holds at most this many CP932 bytes (a buffer of 80 with its terminating zero).
  static constexpr int kToolTipMaxBytes = 79;

  explicit CPictureTransparencyDialog(QWidget* parent = nullptr);
  ~CPictureTransparencyDialog() override;

  using CPictureEditorDialog::DoModal;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;
  void OnHScroll(int id, int code, int pos) override;

  // The icons of the shape buttons, the mode indicator and the mode button for mode 0 (set) or
  // 1 (cancel).
  void SetToolIcons(int mode);
  // The mode button was pressed: icons, level label, each mode's own level, the view's mode.
  void OnModeClicked();
  // The tooltip a control shows: none for OK, Cancel, the sliders and the view; 188 or 189 for
  // the mode button by its state; otherwise its text, cut to 79 CP932 bytes at a whole
  // character.
  std::string GetToolTipText(int id) const;

  CTransparencyPictureView* GetView() const { return m_pView; }
  int GetTool() const { return m_nTool; }
  int GetBlur() const { return m_nBlur; }
  int GetLevel() const { return m_nLevel; }
  int GetChecker() const { return m_nChecker; }
  int GetMode() const { return m_nMode; }
  QSize GetMinTrackSize() const { return m_minSize; }
  // The icon resource a control shows now (0: none).
  int GetIconId(int id) const;

 protected:
  bool AcceptsItem(CImageFrameItem* item) const override;
  void OnModalEnded() override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Initialize();
  RECT GetStoredWindowRect() const override;
  void StoreWindowRect(const RECT& rect) override;
  void LayoutControls() override;
  void SetIcon(int id, int iconId);
  void SetLevelLabel(int mode);
  void UpdateToolTips();
  // The input filter: TRUE when the event is swallowed.
  bool FilterInput(QObject* watched, QEvent* event);

  CTransparencyPictureView* m_pView = nullptr;  // a Qt child; deleted when the run ends
  int m_nTool = 0;
  int m_nBlur = 50;
  int m_nLevel = 100;
  int m_nChecker = 0;
  int m_nMode = 0;
  // Measured at initialisation.
  QSize m_minSize;
  // The settings were read into the fields: only then are they stored when the dialog closes.
  bool m_bSettingsRead = false;
  bool m_bFiltering = false;
  std::map<int, int> m_iconIds;  // control id -> icon resource shown
};
