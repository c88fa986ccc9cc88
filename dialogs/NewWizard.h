#pragma once
// The new-layout wizard: a sheet of pages through which a new single frame or a new camera frame
// set is started, or an existing frame is opened. The pages do the work on Finish; the wizard
// itself only holds them.
//
//   mode                    pages (index)
//   WIZARD_START            start 0, single paper 1, camera paper 2, existing layout 3
//   WIZARD_NEW_FRAME        single paper
//   WIZARD_NEW_DSC_FRAME    camera paper
//   WIZARD_OPEN_FRAME       existing layout
//
// Outside the start-up mode Back is hidden. A mode outside 0 to 3 has no page and shows nothing.
#include <functional>
#include <memory>
#include <string>

#include "dialogs/PropertySheet.h"
#include "dialogs/WizardMode.h"

class CWizardDialog;

class CNewWizard : public CPropertySheet {
  Q_OBJECT

 public:
  static constexpr int kStartPageId = 131;
  static constexpr int kPaperPageId = 132;
  static constexpr int kDSCPaperPageId = 505;
  static constexpr int kExistsLayoutPageId = 133;

  // Makes the existing-layout page for one run (null: none).
  using PageFactory = std::function<std::unique_ptr<CWizardDialog>()>;

  CNewWizard(const std::string& caption, QWidget* parent, int startPage);
  ~CNewWizard() override;

  // Builds the pages the mode asks for, runs the sheet and destroys the pages again: the
  // sheet's result (ID_WIZFINISH or IDCANCEL), or -1 with nothing shown when the mode has no
  // page. Afterwards the main frame shows the active document (the layout a page made).
  virtual int DoModal(int mode);
  // A wizard runs only in a mode: 0 and nothing shown.
  int DoModal() override;
  int GetMode() const { return m_nMode; }

  // The sheet's set-up after the start page is active: placement and texts from section 100,
  // Back hidden outside the start-up mode, no close box, centred over the parent.
  BOOL OnInitDialog() override;

  // Ends the wizard after a page has opened a file: the pages hear Cancel, so that they stop
  // their work, but the start page keeps the choices the user made (a real Cancel puts them
  // back).
  void CloseAfterOpen();
  // True while the pages hear the Cancel of CloseAfterOpen.
  bool IsClosingAfterOpen() const { return m_bClosingAfterOpen; }

  // The maker of the existing-layout page, installed by that page's module (none: the page is
  // left out of its modes).
  static void SetExistsLayoutPageFactory(PageFactory factory);

 protected:
  // After the sheet has gone: the initial update of the main frame's view of the active
  // document.
  void OnDestroy();

 private:
  int m_nMode = 0;
  bool m_bClosingAfterOpen = false;
};
