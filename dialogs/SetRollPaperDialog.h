#pragma once
// The roll-paper dialog (template 147): the length of a roll-paper layout, set with an edit in
// the user's display unit (read from the application at construction) and a track bar in dots.
// The caller sets the range (SetRange) and m_nLength, and after IDOK takes GetLength(-1, FALSE)
// as the new length in dots.
//
// The track bar's steps work in the unit: 10 dots, 1 mm or 0.1 in a line, 100 dots, 10 mm or
// 1 in a page, always kept inside 500 to 15840 dots (35.278 to 1117.6 mm, 1.389 to 44 in). OK
// refuses an edit value below the dialog's minimum or above 15840 dots with message 164 naming
// the accepted range in the unit.
#include <string>

#include "dialogs/CDialog.h"

class CDigitEdit;

class CSetRollPaperDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 147;
  static constexpr int kTrackBarId = 1410;
  static constexpr int kLengthId = 1472;
  static constexpr int kUnitLabelId = 2111;
  static constexpr int kShortestLength = 500;   // dots
  static constexpr int kLongestLength = 15840;  // dots

  explicit CSetRollPaperDialog(QWidget* parent = nullptr);

  // The track bar's range: minimum raised to at least 500, maximum lowered to at most 15840.
  void SetRange(int minimum, int maximum);
  // m_nLength in millimetres (unit 1) or inches (unit 2), else in dots; with update and a made
  // dialog, the dialog's data are taken first.
  float GetLength(int unit, BOOL update);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;
  void OnHScroll(int id, int code, int pos) override;

  int GetUnit() const { return m_nUnit; }
  CDigitEdit* GetLengthEdit() const { return m_pLengthEdit; }

  int m_nLength = kShortestLength;  // dots
  int m_nMinLength = kShortestLength;
  int m_nMaxLength = kLongestLength;

 protected:
  QWidget* CreateControlWidget(const ControlTemplate& t) override;

 private:
  // Sets the edit up for the unit and shows m_nLength in it; nothing when it is shown.
  void ShowLengthInUnit();
  void SetTextInternally(const std::string& text);
  void OnLengthChanged();

  int m_nUnit;
  int m_nShownUnit = -1;
  BOOL m_bInternalChange = FALSE;
  CDigitEdit* m_pLengthEdit = nullptr;  // Qt child of the dialog
};
