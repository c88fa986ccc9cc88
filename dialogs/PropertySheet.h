#pragma once
// The page host for wizard sheets: one dialog (template 100) with the Back, Next, Finish and
// Cancel buttons and the pages shown in it one at a time. A page is made when it is first
// activated. Switching pages asks the page being left (OnKillActive, which may refuse) and then
// the new page (OnSetActive). Cancel, Esc and the window's close box all call OnCancel of every
// page made so far and end the sheet with IDCANCEL; Finish ends it with ID_WIZFINISH when the
// active page agrees.
#include <string>
#include <vector>

#include <QPointer>

#include "dialogs/CDialog.h"

constexpr int kWizardSheetTemplateId = 100;
constexpr int ID_WIZBACK = 12323;
constexpr int ID_WIZNEXT = 12324;
constexpr int ID_WIZFINISH = 12325;

constexpr DWORD PSWIZB_BACK = 0x1;
constexpr DWORD PSWIZB_NEXT = 0x2;
constexpr DWORD PSWIZB_FINISH = 0x4;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;

class CPropertySheet;

class CPropertyPage : public CDialog {
  Q_OBJECT

 public:
  explicit CPropertyPage(int templateId);
  explicit CPropertyPage(const DialogTemplate* dialogTemplate);

  // The sheet the page was added to, or null.
  CPropertySheet* GetSheet() const { return m_sheet; }

  // The page is about to be shown; FALSE keeps the page that was active.
  virtual BOOL OnSetActive();
  // The page is being left; takes the page's data (UpdateData), FALSE keeps it shown.
  virtual BOOL OnKillActive();
  // Next or Back pressed: 0 goes to the following or preceding page, -1 stays, any other value
  // is the template id of the page to go to.
  virtual LRESULT OnWizardNext();
  virtual LRESULT OnWizardBack();
  // Finish pressed: FALSE keeps the sheet open.
  virtual BOOL OnWizardFinish();
  // The sheet is cancelled; every page made so far hears it. The sheet ends by itself.
  void OnCancel() override;
  // Enter belongs to the sheet; a page does not end by itself.
  void OnOK() override;

 private:
  friend class CPropertySheet;
  CPropertySheet* m_sheet = nullptr;
};

class CPropertySheet : public CDialog {
  Q_OBJECT

 public:
  // The pages are added later and stay the caller's.
  CPropertySheet(const std::string& caption, QWidget* parent, int startPage);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  // Takes page index out of the sheet (the page stays the caller's); nothing for a bad index.
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  int GetActiveIndex() const { return m_active; }
  CPropertyPage* GetActivePage() const { return GetPage(m_active); }

  // Shows page index (made on first activation); FALSE when the index does not exist or the
  // page being left or the new page refused.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  // Back enabled with PSWIZB_BACK; with PSWIZB_FINISH (enabled) or PSWIZB_DISABLEDFINISH the
  // Finish button shows in place of Next, otherwise Next shows, enabled with PSWIZB_NEXT.
  // The one shown is the default button; a focus on a button these flags hide or disable
  // moves to it.
  void SetWizardButtons(DWORD flags);

  // Runs the sheet from the start page: ID_WIZFINISH or IDCANCEL, -1 when it cannot be made.
  int DoModal() override;
  // Makes and activates the start page (page 0 when the start page refuses or does not exist).
  BOOL OnInitDialog() override;
  BOOL OnCommand(int id, int code) override;
  void OnCancel() override;

 protected:
  std::vector<Window*> GetExtraChildren() const override;
  // The focused push button, the sheet's or the active page's (Enter presses it).
  QPushButton* GetEnterButton() const override;

 private:
  void Step(bool forward);
  bool IsSheetButton(const QWidget* w) const;
  void Finish();
  bool MakePage(CPropertyPage* page);

  std::string m_sheetCaption;
  int m_startPage = 0;
  int m_active = -1;
  std::vector<QPointer<CPropertyPage>> m_pages;
};
