/*
 * Drives a wizard-style property sheet with button clicks and key presses and reads the order of
 * its page handlers from one shared log. Each page records the handler called and gives the answer
 * the test has set in its fields. Most tests run the sheet modally and act from a zero timer once
 * its event loop is going; the last one only creates the sheet, to check the life of pages against
 * its own.
 */
#include "dialogs/PropertySheet.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/editor/DialogFixture.h"

namespace {

// Takes a width and height where RECT wants the far edges: R(5, 5, 100, 12) is {5, 5, 105, 17}.
constexpr RECT R(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// The edit gets the id after the template's, so page 133 has edit 134.
DialogTemplate PageTemplate(int id) {
  return DialogTemplate{id, 200, 150, "", {{id + 1, ControlKind::Edit, R(5, 5, 100, 12), "", kTabStop}}};
}

// A page that logs every handler as "<template id>:<handler>" and answers as told.
class LoggingPage : public CPropertyPage {
 public:
  LoggingPage(const DialogTemplate* t, std::vector<std::string>* log) : CPropertyPage(t), m_log(log) {}

  BOOL OnInitDialog() override {
    Log("init");
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnSetActive() override {
    Log("active");
    // The buttons reach the sheet only here, so a change to the field needs a new activation to
    // take effect.
    if (GetSheet()) GetSheet()->SetWizardButtons(buttons);
    return TRUE;
  }
  BOOL OnKillActive() override {
    Log("leave");
    return allowLeave;
  }
  LRESULT OnWizardNext() override {
    Log("next");
    return nextAnswer;
  }
  LRESULT OnWizardBack() override {
    Log("back");
    return backAnswer;
  }
  BOOL OnWizardFinish() override {
    Log("finish");
    return allowFinish;
  }
  void OnCancel() override { Log("cancel"); }

  DWORD buttons = PSWIZB_BACK | PSWIZB_NEXT;
  BOOL allowLeave = TRUE;
  BOOL allowFinish = TRUE;
  // In these two answers 0 moves to the neighbouring page, -1 stays, and a value such as 133 names
  // the page to go to by its template id.
  LRESULT nextAnswer = 0;
  LRESULT backAnswer = 0;

 private:
  void Log(const char* what) { m_log->push_back(std::to_string(GetTemplateId()) + ":" + what); }
  std::vector<std::string>* m_log;
};

class PropertySheetTest : public DialogFixture {
 protected:
  void SetUp() override {
    WriteIni("[Caption]\r\n161=エディタ\r\n");
    for (int i = 0; i < 3; ++i) {
      pages_.push_back(std::make_unique<LoggingPage>(&templates_[i], &log_));
      sheet_.AddPage(pages_.back().get());
    }
    pages_[2]->buttons = PSWIZB_BACK | PSWIZB_FINISH;
  }

  // The action runs inside DoModal's event loop. DoModal returns only when the sheet ends, so the
  // action has to finish, cancel or close it.
  int Run(std::function<void()> action) {
    QTimer::singleShot(0, &sheet_, [action] { action(); });
    return sheet_.DoModal();
  }
  void Press(int id) { QTest::mouseClick(sheet_.GetDlgItemWidget(id), Qt::LeftButton); }

  DialogTemplate templates_[3] = {PageTemplate(131), PageTemplate(132), PageTemplate(133)};
  std::vector<std::string> log_;
  CPropertySheet sheet_{"", nullptr, 0};
  // Declared after sheet_, so the pages are destroyed first, while the sheet still exists and
  // holds them.
  std::vector<std::unique_ptr<LoggingPage>> pages_;
};

using Log = std::vector<std::string>;

TEST_F(PropertySheetTest, PagesAreMadeOnFirstActivationAndFinishEnds) {
  const int result = Run([&] {
    EXPECT_EQ(log_, (Log{"131:init", "131:active"}));
    EXPECT_FALSE(pages_[1]->IsCreated());
    Press(ID_WIZNEXT);
    Press(ID_WIZBACK);
    Press(ID_WIZNEXT);  // made once only
    Press(ID_WIZNEXT);
    EXPECT_TRUE(sheet_.GetDlgItemWidget(ID_WIZFINISH)->isVisible());
    EXPECT_FALSE(sheet_.GetDlgItemWidget(ID_WIZNEXT)->isVisible());
    QWidget* edit = pages_[2]->GetDlgItemWidget(134);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);  // Enter in a page is the sheet's default: Finish
  });
  EXPECT_EQ(result, ID_WIZFINISH);
  // The Next or Back handler is asked before the page is left, and init appears once for each
  // page. Finish ends the sheet without a leave.
  EXPECT_EQ(log_, (Log{"131:init", "131:active", "131:next", "131:leave", "132:init", "132:active",
                       "132:back", "132:leave", "131:active", "131:next", "131:leave", "132:active",
                       "132:next", "132:leave", "133:init", "133:active", "133:finish"}));
}

TEST_F(PropertySheetTest, HandlersMayRefuseOrChooseThePage) {
  const int result = Run([&] {
    pages_[0]->nextAnswer = 133;  // straight to the last page by its template id
    Press(ID_WIZNEXT);
    EXPECT_EQ(sheet_.GetActiveIndex(), 2);
    pages_[2]->allowFinish = FALSE;
    Press(ID_WIZFINISH);
    EXPECT_TRUE(sheet_.isVisible());
    // Here OnWizardBack answers 0 and the refusal comes from OnKillActive; further down leaving is
    // allowed and the answer -1 alone keeps the page.
    pages_[2]->allowLeave = FALSE;
    Press(ID_WIZBACK);
    EXPECT_EQ(sheet_.GetActiveIndex(), 2);
    pages_[2]->allowLeave = TRUE;
    pages_[2]->backAnswer = -1;
    Press(ID_WIZBACK);
    EXPECT_EQ(sheet_.GetActiveIndex(), 2);
    EXPECT_TRUE(sheet_.SetActivePage(0));
    EXPECT_FALSE(sheet_.SetActivePage(7));
    // Back is disabled on a page that does not offer it: pressing it does nothing.
    pages_[0]->buttons = PSWIZB_NEXT;
    // Activated again so that OnSetActive hands the changed buttons to the sheet.
    sheet_.SetActivePage(0);
    Press(ID_WIZBACK);
    EXPECT_EQ(sheet_.GetActiveIndex(), 0);
    QTest::keyClick(&sheet_, Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(pages_[1]->IsCreated());
}

TEST_F(PropertySheetTest, CancelReachesEveryMadePageAndTheCloseBoxIsCancel) {
  const int result = Run([&] {
    pages_[0]->nextAnswer = 133;
    Press(ID_WIZNEXT);
    log_.clear();
    sheet_.close();
  });
  EXPECT_EQ(result, IDCANCEL);
  // Pages 131 and 133 were made; 132 never was and hears nothing.
  EXPECT_EQ(log_, (Log{"131:cancel", "133:cancel"}));
}

TEST_F(PropertySheetTest, SheetLocalizesFromSection100AndHoldsItsPages) {
  // Entry 100 gives the sheet caption 161 and the size 497 x 360. Entry 12324 places the Next
  // button with its last four numbers: x 314, y 322, 80 wide and 24 high.
  WriteIni("[Caption]\r\n161=エディタ\r\n[100]\r\n100=161,497,360\r\n12324=0,314,322,80,24\r\n");
  const int result = Run([&] {
    sheet_.Localize(nullptr);
    EXPECT_EQ(sheet_.size(), QSize(497, 360));
    EXPECT_EQ(sheet_.windowTitle().toStdString(), "エディタ");
    EXPECT_EQ(sheet_.GetDlgItemWidget(ID_WIZNEXT)->geometry(), QRect(314, 322, 80, 24));
    EXPECT_EQ(sheet_.GetDlgItemAs<QPushButton>(ID_WIZNEXT)->text().toStdString(), "次へ(&N) >");
    // The made page is a window of the sheet, with the sheet as its parent.
    std::vector<Window*> children = sheet_.GetChildren();
    EXPECT_EQ(children.back(), pages_[0].get());
    EXPECT_EQ(pages_[0]->GetParent(), &sheet_);
    EXPECT_FALSE(pages_[0]->isWindow());
    Press(IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
}

TEST(PropertySheetLifetime, PagesMayDieBeforeOrAfterTheSheet) {
  DialogTemplate t = PageTemplate(140);
  std::vector<std::string> log;
  auto early = std::make_unique<LoggingPage>(&t, &log);
  LoggingPage late(&t, &log);
  {
    CPropertySheet sheet("", nullptr, 0);
    sheet.AddPage(early.get());
    sheet.AddPage(&late);
    ASSERT_TRUE(sheet.Create());
    sheet.SetActivePage(0);
    sheet.SetActivePage(1);
    early.reset();
    // The dead page keeps its slot as a null entry, so the index of the page after it does not
    // move.
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(0), nullptr);
  }
  // late is on the stack, and Qt deletes the children of a widget that is destroyed, so the sheet
  // must let go of the page first.
  EXPECT_EQ(late.GetSheet(), nullptr);
  EXPECT_EQ(late.parentWidget(), nullptr);
}

}  // namespace
