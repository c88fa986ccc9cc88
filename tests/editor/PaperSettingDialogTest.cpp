#include "dialogs/PaperSettingDialog.h"

#include <QComboBox>

#include "dialogs/DSCPaperSettingDialog.h"
#include "dialogs/PaperSettingRules.h"
#include "ImageProcessing/Image.h"
#include "tests/editor/WizardFixture.h"

namespace {

class PaperSettingDialogTest : public WizardTest {};

constexpr int kOptionIds[] = {1030, 1031, 1032, 1033};  // standard, maximum, borderless, roll

// What selecting a paper does with each margin option checked before: the option checked after,
// and which options (and the auto cutter, with roll paper) can be chosen.
struct PaperRuleCase {
  const char* why;
  int paperId;
  int after[4];  // option checked after, for standard, maximum, borderless, roll before
  bool standard, maximum, borderless, roll;
};

const PaperRuleCase kPaperRules[] = {
    {"A6: no borderless, no roll", 1, {0, 1, 1, 1}, true, true, false, false},
    {"4x6: standard alone", 2, {0, 0, 0, 0}, true, false, false, false},
    {"roll 89", 6, {3, 3, 3, 3}, false, false, false, true},
    {"roll 100", 7, {3, 3, 3, 3}, false, false, false, true},
    {"roll A4", 8, {3, 3, 3, 3}, false, false, false, true},
    {"roll A3N", 9, {3, 3, 3, 3}, false, false, false, true},
    {"roll 5 inch", 10, {3, 3, 3, 3}, false, false, false, true},
    {"the unnamed roll row", 11, {3, 3, 3, 3}, false, false, false, true},
    {"business card: maximum or borderless", 22, {1, 1, 2, 1}, false, true, true, false},
    {"wallet: maximum or borderless", 23, {1, 1, 2, 1}, false, true, true, false},
    {"A4: anything but roll", 3, {0, 1, 2, 1}, true, true, true, false},
};

class PaperRuleTest : public PaperSettingDialogTest {
 protected:
  // Checks option the way a user can: on A4 for the sheet options, on a roll paper for roll
  // (which that paper forces).
  void PrepareOption(CPaperSettingDialog& page, int option) {
    if (option == kMarginRoll) {
      SelectPaper(page, 6);
    } else {
      SelectPaper(page, 3);
      Click(page, kOptionIds[option]);
    }
    ASSERT_EQ(page.IsDlgButtonChecked(kOptionIds[option]), BST_CHECKED);
  }
};

TEST_F(PaperRuleTest, EachPaperForcesItsMarginAndEnablesItsOptions) {
  app_.showAutoCutter = 1;
  Run(WIZARD_NEW_FRAME, [&] {
    auto* page = Active<CPaperSettingDialog>();
    ASSERT_NE(page, nullptr);
    for (const PaperRuleCase& c : kPaperRules) {
      if (c.paperId == 11) continue;  // not offered (below); the rule itself is checked alone
      for (int before = 0; before < 4; ++before) {
        SCOPED_TRACE(std::string(c.why) + ", option " + std::to_string(before) + " before");
        PrepareOption(*page, before);
        SelectPaper(*page, c.paperId);
        EXPECT_EQ(page->GetSelectedPaperId(), c.paperId);
        for (int option = 0; option < 4; ++option)
          EXPECT_EQ(page->IsDlgButtonChecked(kOptionIds[option]),
                    option == c.after[before] ? BST_CHECKED : BST_UNCHECKED)
              << "option " << option;
        EXPECT_EQ(Enabled(*page, 1030), c.standard);
        EXPECT_EQ(Enabled(*page, 1031), c.maximum);
        EXPECT_EQ(Enabled(*page, 1032), c.borderless);
        EXPECT_EQ(Enabled(*page, 1033), c.roll);
        EXPECT_EQ(Enabled(*page, 1102), c.roll);
      }
    }
  });
}

TEST_F(PaperRuleTest, NoOptionCheckedStaysSo) {
  for (const PaperRuleCase& c : kPaperRules) {
    SCOPED_TRACE(c.why);
    const PaperMarginRule rule = ApplyPaperMarginRule(c.paperId, -1);
    EXPECT_EQ(rule.option, -1);
    EXPECT_FALSE(rule.forced);
    EXPECT_EQ(rule.roll, c.roll);
  }
}

// The orientation icons show roll paper: they change when a paper forces roll paper, and the
// column they stand in is what is redrawn.
TEST_F(PaperSettingDialogTest, TheOrientationIconsFollowRollPaper) {
  Run(WIZARD_NEW_FRAME, [&] {
    auto* page = Active<CPaperSettingDialog>();
    ASSERT_NE(page, nullptr);
    const RECT column = page->GetOrientationIconColumn();
    EXPECT_EQ(column.left, 142);
    EXPECT_EQ(column.top, 120);
    EXPECT_EQ(column.right, 180);
    EXPECT_EQ(column.bottom, 98 + 210 - 3);
    auto iconCentre = [&](int staticId) {
      const QImage shot = page->grab().toImage();
      const QWidget* at = page->GetDlgItemWidget(staticId);
      return shot.pixel(at->x() + 16, at->y() + 16);
    };
    auto iconColour = [](int iconId) {
      CImage icon;
      EXPECT_TRUE(icon.LoadIconResource(iconId));
      CImage canvas;
      canvas.Create(32, 32);
      icon.DrawIconToImage(&canvas, 0, 0);
      const COLORREF c = ::GetPixel(canvas.GetDC()->GetSafeHdc(), 16, 16);
      return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    ASSERT_FALSE(Near(iconColour(252), iconColour(256)));
    ASSERT_FALSE(Near(iconColour(253), iconColour(255)));
    SelectPaper(*page, 3);
    EXPECT_TRUE(Near(iconCentre(2010), iconColour(252)));
    EXPECT_TRUE(Near(iconCentre(2011), iconColour(253)));
    SelectPaper(*page, 8);
    EXPECT_TRUE(Near(iconCentre(2010), iconColour(256)));
    EXPECT_TRUE(Near(iconCentre(2011), iconColour(255)));
  });
}

// The page as it opens from the saved defaults.
struct OpenCase {
  const char* why;
  int savedPaper, savedDirection, savedMargin, showAutoCutter;
  int selectedPaper;
  int checkedOption;  // -1 none
  bool cutterShown, cutterChecked;
};

const OpenCase kOpenCases[] = {
    {"saved A3 landscape borderless", 4, 1, 5, 0, 4, 1032, false, false},
    {"a paper not in the list: the first entry", 24, 0, 1, 0, 3, 1030, false, false},
    {"roll with cutter, cutter offered", 8, 0, 4, 1, 8, 1033, true, true},
    {"roll with cutter, cutter not offered", 8, 0, 4, 0, 8, 1033, false, false},
    {"plain roll, cutter offered", 8, 0, 3, 1, 8, 1033, true, false},
    {"maximum", 22, 0, 0, 0, 22, 1031, false, false},
    {"a margin kind beyond 6: no option", 3, 0, 7, 0, 3, -1, false, false},
};

// An old store may hold a margin kind the setter refuses today.
class StoredMarginApp : public WizardApp {
 public:
  using WizardApp::WizardApp;
  int GetSingleZUFDefaultPaperMargin() const override { return margin; }
  int margin = 0;
};

TEST_F(PaperSettingDialogTest, ThePageOpensWithTheSavedDefaults) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.why);
    StoredMarginApp stored(&log_);
    ASSERT_TRUE(stored.SetSingleZUFDefaultPaperSize(c.savedPaper));
    ASSERT_TRUE(stored.SetSingleZUFDefaultPaperDirection(c.savedDirection));
    stored.showAutoCutter = c.showAutoCutter;
    stored.margin = c.savedMargin;
    SetZUFEditorApp(&stored);
    Run(WIZARD_NEW_FRAME, [&] {
      auto* page = Active<CPaperSettingDialog>();
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->GetSelectedPaperId(), c.selectedPaper);
      EXPECT_EQ(page->IsDlgButtonChecked(c.savedDirection == 0 ? 1034 : 1035), BST_CHECKED);
      for (int id : kOptionIds)
        EXPECT_EQ(page->IsDlgButtonChecked(id), id == c.checkedOption ? BST_CHECKED : BST_UNCHECKED)
            << id;
      EXPECT_EQ(Shown(*page, 1102), c.cutterShown);
      EXPECT_EQ(page->IsDlgButtonChecked(1102), c.cutterChecked ? BST_CHECKED : BST_UNCHECKED);
    });
    SetZUFEditorApp(&app_);
  }
}

// What Finish creates for a margin option on a paper, and the defaults it stores.
struct FinishCase {
  const char* why;
  int savedMargin;  // the page opens with this kind's option
  int paperId;      // then this paper is chosen (roll papers force roll)
  int option;       // then this option is clicked (-1: none)
  bool cutter;      // the auto cutter is clicked
  int showAutoCutter;
  int kind;         // the margin kind created
};

const FinishCase kFinishCases[] = {
    {"standard", 0, 3, kMarginStandard, false, 0, 1},
    {"maximum", 1, 3, kMarginMaximum, false, 0, 0},
    {"borderless on A3", 0, 4, kMarginBorderless, false, 0, 5},
    {"borderless on A3N", 0, 5, kMarginBorderless, false, 0, 5},
    {"borderless on a business card", 0, 22, kMarginBorderless, false, 0, 6},
    {"borderless on a wallet", 0, 23, kMarginBorderless, false, 0, 6},
    {"borderless on A4", 0, 3, kMarginBorderless, false, 0, 2},
    {"roll with the cutter offered", 0, 6, -1, true, 1, 4},
    {"roll without the cutter checked", 0, 6, -1, false, 1, 3},
    {"roll, cutter not offered, saved with cutter", 4, 6, -1, false, 0, 3},
    {"a saved kind beyond 6 checks nothing", 7, 3, -1, false, 0, 0},
};

TEST_F(PaperSettingDialogTest, FinishCreatesTheFrameAndStoresTheDefaults) {
  for (const FinishCase& c : kFinishCases) {
    for (const int direction : {0, 1}) {
      SCOPED_TRACE(std::string(c.why) + (direction ? ", landscape" : ", portrait"));
      StoredMarginApp stored(&log_);
      stored.margin = c.savedMargin;
      stored.showAutoCutter = c.showAutoCutter;
      SetZUFEditorApp(&stored);
      log_.clear();
      frame_.calls.clear();
      const int result = Run(WIZARD_NEW_FRAME, [&] {
        auto* page = Active<CPaperSettingDialog>();
        ASSERT_NE(page, nullptr);
        SelectPaper(*page, c.paperId);
        if (c.option >= 0) Click(*page, kOptionIds[c.option]);
        if (c.cutter) Click(*page, 1102);
        Click(*page, direction ? 1035 : 1034);
        Press(ID_WIZFINISH);
      });
      SetZUFEditorApp(&app_);
      EXPECT_EQ(result, ID_WIZFINISH);
      const std::string created = "NewSingleFrame(" + std::to_string(c.paperId) + "," +
                                  std::to_string(direction) + "," + std::to_string(c.kind) + ")";
      EXPECT_EQ(log_, (Log{created, "SetDSCFrame(FALSE)"}));
      EXPECT_EQ(frame_.calls, Log{"InitialUpdateActiveView"});
      EXPECT_EQ(stored.GetSingleZUFDefaultPaperSize(), c.paperId);
      EXPECT_EQ(stored.GetSingleZUFDefaultPaperDirection(), direction);
      // The getter stands for an old store; what Finish stored is in the setting itself.
      EXPECT_EQ(stored.CZUFEditorApp::GetSingleZUFDefaultPaperMargin(), c.kind);
    }
  }
}

TEST_F(PaperSettingDialogTest, APaperNoPageCanBeSetUpOnIsNotOffered) {
  // Paper 11 has a size but no key: a page on it could not be set up, so Finish would give
  // another paper than the one chosen. Every other paper of the file is offered, in its order.
  Run(WIZARD_NEW_FRAME, [&] {
    auto* page = Active<CPaperSettingDialog>();
    ASSERT_NE(page, nullptr);
    auto* list = page->GetDlgItemAs<QComboBox>(1340);
    ASSERT_NE(list, nullptr);
    std::vector<int> offered;
    for (int i = 0; i < list->count(); ++i) offered.push_back(list->itemData(i).toInt());
    EXPECT_EQ(offered, (std::vector<int>{3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 22, 23, 0}));
  });
}

TEST_F(PaperSettingDialogTest, WithoutAPaperFinishIsRefused) {
  WriteIni(WizardIni("[PaperSizeString]\r\n").c_str());
  ASSERT_TRUE(app_.SetSingleZUFDefaultPaperSize(4));
  ASSERT_TRUE(app_.SetSingleZUFDefaultPaperMargin(5));
  Run(WIZARD_NEW_FRAME, [&] {
    auto* page = Active<CPaperSettingDialog>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetSelectedPaperId(), -1);
    Press(ID_WIZFINISH);
    EXPECT_TRUE(wizard_.isVisible());
    EXPECT_EQ(wizard_.GetActivePage(), page);
  });
  // Cancelled in the end: nothing was created or stored.
  EXPECT_EQ(log_, Log{});
  EXPECT_EQ(app_.GetSingleZUFDefaultPaperSize(), 4);
  EXPECT_EQ(app_.GetSingleZUFDefaultPaperMargin(), 5);
}

TEST_F(PaperSettingDialogTest, WithoutADocumentFinishIsRefused) {
  SetActiveDocument(nullptr);
  Run(WIZARD_NEW_FRAME, [&] {
    Press(ID_WIZFINISH);
    EXPECT_TRUE(wizard_.isVisible());
  });
  EXPECT_EQ(log_, Log{});
}

TEST_F(PaperSettingDialogTest, TheCameraPageStartsACameraFrameSet) {
  for (const int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    ASSERT_TRUE(app_.SetDSCZUFDefaultPaperDirection(1 - direction));
    log_.clear();
    const int result = Run(WIZARD_NEW_DSC_FRAME, [&] {
      auto* page = Active<CDSCPaperSettingDialog>();
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->IsDlgButtonChecked(direction ? 1034 : 1035), BST_CHECKED);  // the saved one
      log_.clear();
      Click(*page, direction ? 1035 : 1034);
      Press(ID_WIZFINISH);
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    const std::string d = std::to_string(direction);
    EXPECT_EQ(log_, (Log{"NewDSCFrame(" + d + ")", "SetDSCZUFDefaultPaperDirection(" + d + ")",
                         "SetDSCFrame(TRUE)"}));
    EXPECT_EQ(app_.GetDSCZUFDefaultPaperDirection(), direction);
  }
}

TEST_F(PaperSettingDialogTest, BackOrCancelLeavesTheDocumentAlone) {
  Run(WIZARD_START, [&] {
    for (int option : {1020, 1022}) {
      Click(*wizard_.GetPage(0), option);
      Press(ID_WIZNEXT);
      Press(ID_WIZBACK);
      EXPECT_EQ(wizard_.GetActiveIndex(), 0);
    }
    Press(ID_WIZNEXT);
    Press(IDCANCEL);
  });
  EXPECT_EQ(log_, Log{});
}

}  // namespace
