#pragma once
// The single-paper page of the new-layout wizard (template 132): paper size (list 1340, each
// entry's item data its paper id), orientation (1034 portrait, 1035 landscape), margin kind
// (1030 standard, 1031 maximum, 1032 borderless, 1033 roll paper) and the roll paper's auto
// cutter (1102). It opens with the saved single-frame defaults; each paper allows only its
// margin kinds (PaperSettingRules.h). Finish starts a new single frame in the active document
// and stores the choice as the new defaults.
#include "dialogs/WizardDialog.h"

class QComboBox;

class CPaperSettingDialog : public CWizardDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 132;
  static constexpr int kPageBitmapId = 409;
  static constexpr int kTitleTextId = 29;
  static constexpr int kPaperListId = 1340;
  static constexpr int kPortraitId = 1034;
  static constexpr int kLandscapeId = 1035;
  static constexpr int kStandardId = 1030;
  static constexpr int kMaximumId = 1031;
  static constexpr int kBorderlessId = 1032;
  static constexpr int kRollId = 1033;
  static constexpr int kAutoCutterId = 1102;
  static constexpr int kPortraitIconId = 2010;
  static constexpr int kLandscapeIconId = 2011;
  static constexpr int kStandardPictureId = 2012;
  static constexpr int kMaximumPictureId = 2013;
  static constexpr int kBorderlessPictureId = 2014;
  static constexpr int kRollPictureId = 2015;
  static constexpr int kOrientationGroupId = 2030;
  static constexpr int kMarginGroupId = 2031;

  CPaperSettingDialog();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(int id, int code) override;
  // Back goes to the start page.
  LRESULT OnWizardBack() override { return 0; }
  // Refused when the data are refused, no paper is selected or there is no active document.
  BOOL OnWizardFinish() override;

  // The paper id of the selected entry, -1 for none.
  int GetSelectedPaperId() const;
  // The column the orientation icons are painted in: from the top left of static 2010 to the
  // left edge of radio 1034, down to 3 pixels above the bottom of group box 2030.
  RECT GetOrientationIconColumn() const;

  int m_nMarginRadio = -1;
  int m_nOrientation = -1;
  int m_nPaperIndex = -1;
  BOOL m_bAutoCutter = FALSE;
  QComboBox* m_paperList = nullptr;

 protected:
  void OnPaint(CDC* dc) override;

 private:
  // The paper-change rule: forces the margin option the selected paper needs and enables the
  // options it allows.
  void OnPaperChanged();
};
