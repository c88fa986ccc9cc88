#pragma once
// The common base of the new-layout wizard's pages: a banner with the page title across the top
// (picture 405 at the right, the title on white to its left) and the page's own picture at the
// bottom left. Every activation sets the sheet's buttons, places the page from the sheet's
// section of the localization file (key = the page's template id) and localizes the page's
// controls again, so that a page that moves its controls starts from the same layout each time.
#include <string>

#include "dialogs/PropertySheet.h"
#include "platform/gdi/ClassLib.h"

class CNewWizard;

class CWizardDialog : public CPropertyPage {
  Q_OBJECT

 public:
  static constexpr int kBannerBitmapId = 405;
  static constexpr int kTitleFontId = 2;  // the "Font" entry the title is drawn in, bold
  static constexpr int kTitleLeft = 10;

  explicit CWizardDialog(int templateId);
  // A template of the caller's (kept by reference; it must outlive the page).
  explicit CWizardDialog(const DialogTemplate* dialogTemplate);

  BOOL OnInitDialog() override;
  // The buttons (WizardButtons), the placement and the controls' texts; TRUE.
  BOOL OnSetActive() override;

  // Paints the banner, the title and the page picture on the page's client area.
  void DrawPage(CDC* dc);

  // The sheet as the wizard, or null when the page is in another sheet or none.
  CNewWizard* GetWizard() const;

  std::string m_strTitle;  // drawn in the banner
  int m_nPageBitmap = 0;   // bitmap at the bottom left; 0: none

 protected:
  // Next only on the first page; the other pages offer Finish, and Back when the wizard runs in
  // its start-up mode.
  virtual DWORD WizardButtons() const;
  // The page's painting on an off-screen picture of the client area; by default DrawPage.
  virtual void OnPaint(CDC* dc);
  void paintEvent(QPaintEvent* event) override;
  // A text of the localization file's "Caption" section ("" when missing).
  static std::string LoadCaption(int textId);
  // Icon or bitmap resource id drawn with its top-left corner at that of control id.
  void DrawIconAt(CDC* dc, int iconId, int controlId);
  void DrawBitmapAt(CDC* dc, int bitmapId, int controlId);
};
