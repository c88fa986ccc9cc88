#pragma once
// The camera-paper page of the new-layout wizard (template 505): only the orientation (1034
// portrait, 1035 landscape), since a camera frame set's papers are fixed. It opens with the saved
// camera default; Finish starts a new camera frame set in the active document and stores the
// orientation as the new default.
#include "dialogs/WizardDialog.h"

class CDSCPaperSettingDialog : public CWizardDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 505;
  static constexpr int kPageBitmapId = 527;
  static constexpr int kTitleTextId = 29;
  static constexpr int kPortraitId = 1034;
  static constexpr int kLandscapeId = 1035;
  static constexpr int kPortraitIconId = 2010;
  static constexpr int kLandscapeIconId = 2011;
  static constexpr int kOrientationGroupId = 2030;

  CDSCPaperSettingDialog();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Back goes to the start page, whatever lies between.
  LRESULT OnWizardBack() override;
  // Refused when the data are refused or there is no active document.
  BOOL OnWizardFinish() override;

  int m_nOrientation = -1;

 protected:
  void OnPaint(CDC* dc) override;
};
