#pragma once
// The wizard's first page (template 131): what to do — a new single frame (1020), a new camera
// frame set (1022) or open an existing frame (1021) — and whether the wizard opens at the next
// start (1101). The "EditableFrameType" switch hides the option of the kind that cannot be
// edited; the two options left are spaced evenly each time the page is shown.
//
// The show-at-next-start choice is stored when the page is left and put back to the value it had
// when the page opened when the wizard is cancelled.
#include "dialogs/WizardDialog.h"

class CSelectStartDialog : public CWizardDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 131;
  static constexpr int kPageBitmapId = 407;
  static constexpr int kTitleTextId = 31;
  static constexpr int kNewFrameId = 1020;
  static constexpr int kOpenFrameId = 1021;
  static constexpr int kNewDSCFrameId = 1022;
  static constexpr int kShowAtStartId = 1101;
  // Hidden statics where the options' icons are painted.
  static constexpr int kNewFrameIconId = 2022;
  static constexpr int kOpenFrameIconId = 2023;
  static constexpr int kNewDSCFrameIconId = 2024;
  static constexpr int kNewFrameIcon = 250;
  static constexpr int kOpenFrameIcon = 251;
  static constexpr int kNewDSCFrameIcon = 257;

  CSelectStartDialog();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  // The page of the checked option: the single-paper, camera-paper or existing-layout page.
  LRESULT OnWizardNext() override;
  void OnCancel() override;

  BOOL m_bShowAtStart = FALSE;
  BOOL m_bShowAtStartSaved = FALSE;

 protected:
  DWORD WizardButtons() const override { return PSWIZB_NEXT; }
  void OnPaint(CDC* dc) override;

 private:
  // Moves a control and its icon static up (negative dy) or down.
  void Shift(int optionId, int iconId, int dy);

  int m_nEditableFrameType = 0;  // the "UISetting" switch, read at initialisation
};
