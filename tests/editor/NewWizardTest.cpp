/*
 * Runs the new-frame wizard modally and checks which pages and buttons it shows, where Next and
 * Back lead, and what is left once it has closed. DoModal blocks, so the checks on an open sheet
 * run inside its event loop, from a timer queued beforehand or from the function given to Run. The
 * pages exist only during a run, and the start page is the one that decides where Next goes. The
 * fixture's application, frame and active document are shared with the wizard, so tests set them
 * before a run and read them again after it.
 */
#include "dialogs/NewWizard.h"

#include <QAbstractButton>
#include <QCheckBox>

#include "dialogs/DSCPaperSettingDialog.h"
#include "dialogs/PaperSettingDialog.h"
#include "dialogs/SelectStartDialog.h"
#include "tests/editor/WizardFixture.h"

namespace {

// Adds nothing to WizardTest; it gives the tests here a suite name of their own.
class NewWizardTest : public WizardTest {};

// The page kind at each index of a sheet.
std::vector<int> PageIds(const CNewWizard& wizard) {
  std::vector<int> ids;
  // Outside a run the list is empty, as DoModal leaves no pages behind, so callers ask while the
  // sheet is up.
  for (int i = 0; i < wizard.GetPageCount(); ++i) ids.push_back(wizard.GetPage(i)->GetTemplateId());
  return ids;
}

struct ModeCase {
  const char* why;
  int mode;
  // Template ids in index order; the index is what GetActiveIndex returns, so 505 at place 2 is
  // the page that option 1022 leads to.
  std::vector<int> pages;
  bool backShown;
  bool finishShown;  // on the first page; else Next
};

// A mode with a single page has nowhere to go on to, so it shows Finish at once and hides Back.
const ModeCase kModes[] = {
    {"start-up: every page, Next only on the start page", WIZARD_START, {131, 132, 505, 133}, true,
     false},
    {"new single frame", WIZARD_NEW_FRAME, {132}, false, true},
    {"new camera frame set", WIZARD_NEW_DSC_FRAME, {505}, false, true},
    {"open a frame", WIZARD_OPEN_FRAME, {133}, false, true},
};

TEST_F(NewWizardTest, EachModeHoldsItsPagesAndButtons) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.why);
    log_.clear();
    frame_.calls.clear();
    CNewWizard wizard("", nullptr, 0);
    // Queued before DoModal, which does not return until the sheet closes. The timer fires in the
    // sheet's own event loop, and the reject at its end is what lets DoModal return IDCANCEL.
    QTimer::singleShot(0, &wizard, [&] {
      EXPECT_EQ(wizard.GetMode(), c.mode);
      EXPECT_EQ(PageIds(wizard), c.pages);
      EXPECT_EQ(wizard.GetActiveIndex(), 0);
      EXPECT_EQ(Shown(wizard, ID_WIZBACK), c.backShown);
      EXPECT_FALSE(Enabled(wizard, ID_WIZBACK));  // nothing lies before the first page
      EXPECT_EQ(Shown(wizard, ID_WIZFINISH), c.finishShown);
      EXPECT_EQ(Shown(wizard, ID_WIZNEXT), !c.finishShown);
      EXPECT_TRUE(Enabled(wizard, c.finishShown ? ID_WIZFINISH : ID_WIZNEXT));
      // Placed and sized from section 100, with no close box.
      EXPECT_EQ(wizard.size(), QSize(497, 360));
      // The page takes the full width but 312 of the 360 pixels in height, which leaves a strip of
      // 48 below it.
      EXPECT_EQ(wizard.GetActivePage()->geometry(), QRect(0, 0, 497, 312));
      EXPECT_FALSE(wizard.windowFlags() & Qt::WindowCloseButtonHint);
      wizard.reject();
    });
    EXPECT_EQ(wizard.DoModal(c.mode), IDCANCEL);
    // The pages lived for the run only; the frame then shows the active document.
    EXPECT_EQ(wizard.GetPageCount(), 0);
    EXPECT_EQ(log_, Log{});
    EXPECT_EQ(frame_.calls, Log{"InitialUpdateActiveView"});
  }
}

TEST_F(NewWizardTest, AModeWithoutPagesShowsNothing) {
  bool shown = false;
  // Would close a sheet that came up, so the test cannot hang on it.
  QTimer::singleShot(0, [&shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  EXPECT_EQ(wizard_.DoModal(7), -1);
  EXPECT_EQ(wizard_.DoModal(-1), -1);
  EXPECT_EQ(wizard_.DoModal(), 0);
  // Without the existing-layout page there is nothing to open a frame with.
  CNewWizard::SetExistsLayoutPageFactory(nullptr);
  // The factory belongs to the class, so clearing it also affects wizard_, which was built before.
  // Its only page gone, this mode is refused with -1 like an unknown one.
  EXPECT_EQ(wizard_.DoModal(WIZARD_OPEN_FRAME), -1);
  // Lets the queued timer run now, while shown still exists; without it the check below would pass
  // without the timer having looked.
  QTest::qWait(0);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(wizard_.isVisible());
  // The mode is stored even when the run is refused.
  EXPECT_EQ(wizard_.GetMode(), WIZARD_OPEN_FRAME);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(frame_.calls.empty());
}

TEST_F(NewWizardTest, AfterTheRunTheViewShowsTheDocumentWhenThereIsOne) {
  const struct {
    const char* why;
    bool document;
    BOOL view;
    bool updated;
  } cases[] = {
      {"a document and a view", true, TRUE, true},
      {"no view yet", true, FALSE, false},
      {"no document", false, TRUE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    frame_.calls.clear();
    frame_.hasView = c.view;
    SetActiveDocument(c.document ? &doc_ : nullptr);
    Run(WIZARD_NEW_DSC_FRAME, [] {});
    // The view is updated once per run, and only when both the document and the view are there.
    EXPECT_EQ(frame_.CallsOf("InitialUpdateActiveView").size(), c.updated ? 1u : 0u);
  }
  // The last case left no active document. Setting it again makes the missing main window the only
  // thing that differs.
  SetActiveDocument(&doc_);
  // No main window at all: nothing to update, and nothing goes wrong.
  SetMainFrameLink(nullptr);
  EXPECT_EQ(Run(WIZARD_NEW_FRAME, [] {}), IDCANCEL);
  SetMainFrameLink(&frame_);
}

TEST_F(NewWizardTest, TheWizardRunsAgainWithNewPages) {
  EXPECT_EQ(Run(WIZARD_NEW_FRAME, [] {}), IDCANCEL);
  EXPECT_EQ(Run(WIZARD_START, [&] {
              // The same object ran with page 132 alone just before; pages kept from that run
              // would show up here as extra entries.
              EXPECT_EQ(PageIds(wizard_), (std::vector<int>{131, 132, 505, 133}));
              EXPECT_NE(Active<CSelectStartDialog>(), nullptr);
              EXPECT_TRUE(Shown(wizard_, ID_WIZBACK));
            }),
            IDCANCEL);
}

// Where each option of the start page stands once the page is shown, for each
// "EditableFrameType": the fixture puts 1020, 1022 and 1021 (and their icons) at 40, 80, 120.
struct StartCase {
  const char* why;
  int editableFrameType;
  bool singleShown, cameraShown;
  int checked;
  // The tops expected for all three options. A hidden option keeps its place, as 1020 does at 40
  // in the second case.
  int singleTop, cameraTop, openTop;
  int nextIndex;
};

// The two options left keep their distance of 40 and stay centred on 80: 80 and 120 become 60 and
// 100, or 40 and 120 become 60 and 100. The first kind offered is the checked one, and it decides
// the index that Next reaches.
const StartCase kStartCases[] = {
    {"both kinds", 0, true, true, 1020, 40, 80, 120, 1},
    {"camera sets only: the two left close up", 1, false, true, 1022, 40, 60, 100, 2},
    {"single frames only: the two left close up", 2, true, false, 1020, 60, 80, 100, 1},
};

TEST_F(NewWizardTest, TheStartPageOffersTheEditableKindsEvenlySpaced) {
  for (const StartCase& c : kStartCases) {
    SCOPED_TRACE(c.why);
    app_.editableFrameType = c.editableFrameType;
    Run(WIZARD_START, [&] {
      auto* start = Active<CSelectStartDialog>();
      ASSERT_NE(start, nullptr);
      auto checkLayout = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Shown(*start, 1020), c.singleShown);
        EXPECT_EQ(Shown(*start, 1022), c.cameraShown);
        EXPECT_TRUE(Shown(*start, 1021));
        EXPECT_EQ(Top(*start, 1020), c.singleTop);
        // 2022, 2024 and 2023 are the icons of 1020, 1022 and 1021, and must move along with them.
        EXPECT_EQ(Top(*start, 2022), c.singleTop);
        EXPECT_EQ(Top(*start, 1022), c.cameraTop);
        EXPECT_EQ(Top(*start, 2024), c.cameraTop);
        EXPECT_EQ(Top(*start, 1021), c.openTop);
        EXPECT_EQ(Top(*start, 2023), c.openTop);
      };
      checkLayout("first shown");
      EXPECT_EQ(start->IsDlgButtonChecked(c.checked), BST_CHECKED);
      // The page is shown again on each Back. A shift of 20 applied anew each time would take the
      // camera option from 60 to 40, so the layout is checked after two returns.
      for (const char* round : {"after one Next and Back", "after two"}) {
        Press(ID_WIZNEXT);
        EXPECT_EQ(wizard_.GetActiveIndex(), c.nextIndex);
        EXPECT_TRUE(Enabled(wizard_, ID_WIZBACK));
        EXPECT_TRUE(Shown(wizard_, ID_WIZFINISH));
        Press(ID_WIZBACK);
        ASSERT_EQ(wizard_.GetActiveIndex(), 0);
        checkLayout(round);
      }
    });
  }
}

TEST_F(NewWizardTest, NextFollowsTheCheckedOptionAndBackReturnsToTheStart) {
  const struct {
    int option;
    int index;
  } routes[] = {{1020, 1}, {1022, 2}, {1021, 3}};
  Run(WIZARD_START, [&] {
    for (const auto& r : routes) {
      SCOPED_TRACE(r.option);
      Click(*Active<CSelectStartDialog>(), r.option);
      Press(ID_WIZNEXT);
      EXPECT_EQ(wizard_.GetActiveIndex(), r.index);
      Press(ID_WIZBACK);
      EXPECT_EQ(wizard_.GetActiveIndex(), 0);
    }
  });
}

// How the wizard ends after the show-at-next-start box was cleared, and what the setting is
// then.
struct ShowAtStartCase {
  const char* why;
  // Must close the wizard itself; the test checks right afterwards that it is no longer visible.
  std::function<void(CNewWizard&)> end;
  BOOL setting;
};

TEST_F(NewWizardTest, TheShowAtStartChoiceIsUndoneOnlyByARealCancel) {
  const ShowAtStartCase cases[] = {
      {"Cancel button",
       [](CNewWizard& w) { QTest::mouseClick(w.GetDlgItemWidget(IDCANCEL), Qt::LeftButton); },
       TRUE},
      {"Esc", [](CNewWizard& w) { QTest::keyClick(&w, Qt::Key_Escape); }, TRUE},
      {"the window closed", [](CNewWizard& w) { w.close(); }, TRUE},
      {"Cancel on a later page",
       [](CNewWizard& w) {
         // Next has already stored the cleared choice when Cancel comes, so here the old setting
         // has to be put back.
         QTest::mouseClick(w.GetDlgItemWidget(ID_WIZNEXT), Qt::LeftButton);
         QTest::mouseClick(w.GetDlgItemWidget(IDCANCEL), Qt::LeftButton);
       },
       TRUE},
      {"a page opened a file",
       [](CNewWizard& w) {
         // Both options are set by hand, the old one off and the new one on, so that Next goes to
         // index 3 and not to index 1.
         w.GetPage(0)->CheckDlgButton(1020, BST_UNCHECKED);
         w.GetPage(0)->CheckDlgButton(1021, BST_CHECKED);
         QTest::mouseClick(w.GetDlgItemWidget(ID_WIZNEXT), Qt::LeftButton);
         EXPECT_EQ(w.GetActiveIndex(), 3);
         w.CloseAfterOpen();
       },
       FALSE},
      {"a new frame finished",
       [](CNewWizard& w) {
         QTest::mouseClick(w.GetDlgItemWidget(ID_WIZNEXT), Qt::LeftButton);
         QTest::mouseClick(w.GetDlgItemWidget(ID_WIZFINISH), Qt::LeftButton);
       },
       FALSE},
  };
  for (const ShowAtStartCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Set for each case anew, since a case that ends without a cancel leaves the setting at FALSE.
    ASSERT_TRUE(app_.SetShowNewWizardOnStartUp(TRUE));
    Run(WIZARD_START, [&] {
      auto* start = Active<CSelectStartDialog>();
      ASSERT_NE(start, nullptr);
      EXPECT_EQ(start->IsDlgButtonChecked(1101), BST_CHECKED);
      Click(*start, 1101);
      EXPECT_EQ(start->IsDlgButtonChecked(1101), BST_UNCHECKED);
      c.end(wizard_);
      EXPECT_FALSE(wizard_.isVisible());
    });
    EXPECT_EQ(app_.GetShowNewWizardOnStartUp(), c.setting);
  }
}

TEST_F(NewWizardTest, LeavingTheStartPageStoresTheChoice) {
  // The opposite direction to the test above: the setting starts at FALSE and the click turns it
  // on, so a cancel must bring back the earlier value and not simply TRUE.
  ASSERT_TRUE(app_.SetShowNewWizardOnStartUp(FALSE));
  Run(WIZARD_START, [&] {
    Click(*Active<CSelectStartDialog>(), 1101);
    EXPECT_EQ(app_.GetShowNewWizardOnStartUp(), FALSE);  // not before the page is left
    Press(ID_WIZNEXT);
    EXPECT_EQ(app_.GetShowNewWizardOnStartUp(), TRUE);
    wizard_.reject();
  });
  // Cancelled: back to what it was when the wizard opened.
  EXPECT_EQ(app_.GetShowNewWizardOnStartUp(), FALSE);
}

}  // namespace
