#pragma once
// The new-layout wizard's tests: a localization file with the sheet's and the pages' sections,
// our own artwork, an application whose "UISetting" switches the test sets, a recording
// document and a recording main frame, all installed for the test's lifetime. The document's
// calls and the camera setter land in one log, so a test sees their order.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ActiveDocument.h"
#include "app/MainFrameLink.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/NewWizard.h"
#include "dialogs/WizardDialog.h"
#include "platform/Fs.h"
#include "tests/editor/DialogFixture.h"
#include "tests/editor/FakeMainFrameLink.h"
#include "tests/editor/FakeWizardDocument.h"

using Log = std::vector<std::string>;

class WizardApp : public CZUFEditorApp {
 public:
  explicit WizardApp(Log* log) : log_(log) {}
  int GetEditableFrameType() const override { return editableFrameType; }
  int GetShowAutoCutter() const override { return showAutoCutter; }
  int GetEnableRegisterTo() const override { return enableRegisterTo; }
  BOOL SetDSCZUFDefaultPaperDirection(int direction) override {
    log_->push_back("SetDSCZUFDefaultPaperDirection(" + std::to_string(direction) + ")");
    return CZUFEditorApp::SetDSCZUFDefaultPaperDirection(direction);
  }

  int editableFrameType = 0;
  int showAutoCutter = 0;
  int enableRegisterTo = 7;

 private:
  Log* log_;
};

// The paper list in an order of its own, so that an entry's index is not its paper id.
inline constexpr char kWizardPapers[] =
    "[PaperSizeString]\r\n"
    "1=3,A4\r\n2=1,A6\r\n3=2,4x6\r\n4=4,A3\r\n5=5,A3N\r\n6=6,R89\r\n7=7,R100\r\n8=8,RA4\r\n"
    "9=9,RA3N\r\n10=10,R5IN\r\n11=11,R4IN\r\n12=22,Card\r\n13=23,Wallet\r\n14=0,Postcard\r\n";

// The start page's options stand 40 pixels apart, their icon statics level with them.
inline std::string WizardIni(const char* papers = kWizardPapers) {
  return std::string(
             "[Caption]\r\n29=Paper\r\n30=Open\r\n31=How to begin\r\n161=caption\r\n"
             "[Font]\r\n1=9,IPAPGothic,128\r\n2=12,IPAPGothic,128\r\n") +
         papers +
         "[100]\r\n100=161,497,360\r\n131=0,0,0,497,312\r\n132=0,0,0,497,312\r\n"
         "505=0,0,0,497,312\r\n133=0,0,0,497,312\r\n"
         "12323=0,232,322,80,24\r\n12324=0,314,322,80,24\r\n12325=0,314,322,80,24\r\n"
         "2=0,406,322,80,24\r\n"
         "[131]\r\n1020=0,180,40,290,24\r\n1022=0,180,80,290,24\r\n1021=0,180,120,290,24\r\n"
         "2022=0,140,40,32,32\r\n2024=0,140,80,32,32\r\n2023=0,140,120,32,32\r\n"
         "1101=0,140,276,340,22\r\n"
         "[132]\r\n1340=0,214,66,220,24\r\n1034=0,180,124,56,20\r\n1035=0,180,204,56,20\r\n"
         "1030=0,262,176,104,20\r\n1031=0,374,176,104,20\r\n1032=0,262,262,104,20\r\n"
         "1033=0,374,262,104,20\r\n1102=0,374,284,110,20\r\n2010=0,142,120,32,32\r\n"
         "2011=0,142,200,32,32\r\n2012=0,283,114,60,60\r\n2013=0,395,114,60,60\r\n"
         "2014=0,283,200,60,60\r\n2015=0,409,214,32,32\r\n2030=0,130,98,110,210\r\n"
         "2031=0,250,98,240,210\r\n"
         "[505]\r\n1034=0,190,130,120,20\r\n1035=0,190,196,120,20\r\n2010=0,150,124,32,32\r\n"
         "2011=0,150,190,32,32\r\n2030=0,130,98,200,150\r\n";
}

// The existing-layout page as far as the wizard is concerned: Finish and Back in the start-up
// mode, Back to the start page, and a way to end the wizard as opening a file does.
class StandInExistsPage : public CWizardDialog {
 public:
  StandInExistsPage() : CWizardDialog(&Template()) {}
  LRESULT OnWizardBack() override { return CNewWizard::kStartPageId; }
  static const DialogTemplate& Template() {
    static const DialogTemplate t{CNewWizard::kExistsLayoutPageId, 300, 150, "", {}};
    return t;
  }
};

class WizardTest : public DialogFixture {
 protected:
  WizardTest() : art_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res")) {
    SetZUFEditorApp(&app_);
    SetActiveDocument(&doc_);
    previousProvider_ = GetResourceProvider();
    SetResourceProvider(&art_);
    CNewWizard::SetExistsLayoutPageFactory([] { return std::make_unique<StandInExistsPage>(); });
  }
  ~WizardTest() override {
    CNewWizard::SetExistsLayoutPageFactory(nullptr);
    SetResourceProvider(previousProvider_);
    SetActiveDocument(nullptr);
    SetZUFEditorApp(nullptr);
  }
  void SetUp() override { WriteIni(WizardIni().c_str()); }

  // Runs the wizard in mode; action runs once the sheet is up. A sheet the action left open is
  // cancelled, so that a failing check cannot hang the test.
  int Run(int mode, const std::function<void()>& action) {
    QTimer::singleShot(0, &wizard_, [this, action] {
      action();
      if (wizard_.isVisible()) wizard_.reject();
    });
    return wizard_.DoModal(mode);
  }
  void Press(int id) {
    QWidget* button = wizard_.GetDlgItemWidget(id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  template <typename Page>
  Page* Active() const {
    return dynamic_cast<Page*>(wizard_.GetActivePage());
  }
  static bool Shown(const CDialog& dialog, int id) {
    const QWidget* w = dialog.GetDlgItemWidget(id);
    return w && !w->isHidden();
  }
  static bool Enabled(const CDialog& dialog, int id) {
    const QWidget* w = dialog.GetDlgItemWidget(id);
    return w && w->isEnabled();
  }
  static int Top(const CDialog& dialog, int id) {
    const QWidget* w = dialog.GetDlgItemWidget(id);
    return w ? w->y() : -1;
  }
  // Chooses the entry of paperId in the page's list, as a pick from its drop-down does.
  static void SelectPaper(CDialog& page, int paperId) {
    auto* list = page.GetDlgItemAs<QComboBox>(1340);
    ASSERT_NE(list, nullptr);
    const int index = list->findData(paperId);
    ASSERT_GE(index, 0) << "paper " << paperId;
    list->setCurrentIndex(index);
    emit list->activated(index);
  }
  // A click on a check box's or radio button's mark (a radio answers only on its mark and text).
  static void Click(CDialog& page, int id) {
    QWidget* w = page.GetDlgItemWidget(id);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
  }
  // Colours as drawn on the screen, within the rounding of the window's pixel format.
  static bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
  }

  Log log_;
  WizardApp app_{&log_};
  FakeWizardDocument doc_{&log_};
  FakeMainFrameLink frame_;
  ArtworkResourceProvider art_;
  ResourceProvider* previousProvider_ = nullptr;
  CNewWizard wizard_{"", nullptr, 0};
};
