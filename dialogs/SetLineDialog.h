#pragma once
// The line-width dialog (template 145): a width in points other than the menu's fixed widths.
// The caller sets m_nWidth (the current width in dots / 5, at least 1) and on IDOK uses
// m_nWidth x 5 dots. OK refuses a width outside 1 to 256 points with message 164, and one the
// active layout's selected lines cannot take (CLayoutManager::CheckLineWidth) with message 160;
// the dialog then stays open. Without an active layout nothing can be measured, and a width in
// 1 to 256 is taken.
#include "dialogs/CDialog.h"

class CDigitEdit;

class CSetLineDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 145;
  static constexpr int kWidthId = 1460;
  static constexpr int kMaxPoints = 256;
  static constexpr int kDotsPerPoint = 5;

  explicit CSetLineDialog(QWidget* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;

  CDigitEdit* GetWidthEdit() const { return m_pWidthEdit; }

  int m_nWidth = 1;  // points

 protected:
  QWidget* CreateControlWidget(const ControlTemplate& t) override;

 private:
  CDigitEdit* m_pWidthEdit = nullptr;  // Qt child of the dialog
};
