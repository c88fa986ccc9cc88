#pragma once
// The grid dialog (template 143): whether the page grid is shown and snapped to, and the grid's
// cell width and height. The caller sets the four members before DoModal and reads them after
// IDOK. Lengths are printer dots; the edits show them in the user's display unit (read from the
// application at construction), and OK refuses a cell outside 1 to 256 dots (0.5 to 256.5 dots
// in millimetres and inches) with message 164 naming the accepted range.
#include "dialogs/CDialog.h"

class CDigitEdit;

class CSetGridDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 143;
  static constexpr int kShowGridId = 1110;
  static constexpr int kSnapGridId = 1111;
  static constexpr int kWidthId = 1462;
  static constexpr int kHeightId = 1461;
  static constexpr int kWidthUnitId = 1537;
  static constexpr int kHeightUnitId = 2112;
  // A cell narrower or lower than 1 dot opens at this size.
  static constexpr int kDefaultGridSize = 64;

  explicit CSetGridDialog(QWidget* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;

  int GetUnit() const { return m_nUnit; }
  CDigitEdit* GetWidthEdit() const { return m_pWidthEdit; }
  CDigitEdit* GetHeightEdit() const { return m_pHeightEdit; }

  BOOL m_bShowGrid = FALSE;
  BOOL m_bSnapGrid = FALSE;
  int m_nGridWidth = 0;
  int m_nGridHeight = 0;

 protected:
  QWidget* CreateControlWidget(const ControlTemplate& t) override;

 private:
  // Sets the edits up for the unit and shows both lengths in it; nothing when it is shown.
  void ShowLengthsInUnit();
  // A text written by the dialog itself, whose change notification is not the user's.
  void SetTextInternally(CDigitEdit* edit, const std::string& text);
  void CommitInternally(CDigitEdit* edit);
  void OnLengthChanged(int id);

  int m_nUnit;
  int m_nShownUnit = -1;
  BOOL m_bInternalChange = FALSE;
  CDigitEdit* m_pWidthEdit = nullptr;   // Qt child of the dialog
  CDigitEdit* m_pHeightEdit = nullptr;
};
