/*
 * Carries the single-paper choices from the saved settings to the controls, and from there into a
 * new frame and back to the settings. OnInitDialog fills the members, sends them to the controls
 * and calls OnPaperChanged, which fits the margin option to the paper; a new list selection takes
 * the same route. OnWizardFinish reads the controls back and converts the result. The members hold
 * list and radio indices, not paper ids or margin kinds, so those are obtained through
 * GetSelectedPaperId and the functions of PaperSettingRules.
 */
#include "dialogs/PaperSettingDialog.h"

#include <QComboBox>

#include "Script/LocalizeScript.h"
#include "app/ActiveDocument.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/DataExchange.h"
#include "dialogs/PaperSettingRules.h"
#include "layout/PaperTable.h"

namespace {

constexpr int kPortraitIcon = 252;
constexpr int kLandscapeIcon = 253;
constexpr int kRollPortraitIcon = 256;
constexpr int kRollLandscapeIcon = 255;
constexpr int kStandardBitmap = 414;
constexpr int kMaximumBitmap = 415;
constexpr int kBorderlessBitmap = 416;
constexpr int kRollIcon = 254;


}  // namespace

CPaperSettingDialog::CPaperSettingDialog() : CWizardDialog(kTemplateId) {
  m_nPageBitmap = kPageBitmapId;
  m_strTitle = LoadCaption(kTitleTextId);
}

BOOL CPaperSettingDialog::OnInitDialog() {
  CWizardDialog::OnInitDialog();
  const CZUFEditorApp& settings = GetAppSettings();
  // The saved direction serves unconverted as the index in the radio group that begins with
  // kPortraitId, and Finish stores it in the same form.
  m_nOrientation = settings.GetSingleZUFDefaultPaperDirection();

  m_paperList = GetDlgItemAs<QComboBox>(kPaperListId);
  m_nPaperIndex = -1;
  if (m_paperList) {
    m_paperList->clear();
    PaperSizeStringList papers;
    CLocalizeScript script;
    script.GetPaperSizeStrings(&papers);
    const int saved = settings.GetSingleZUFDefaultPaperSize();
    for (const auto& entry : papers) {
      // A paper without a key (the unnamed roll row) cannot be set up as a page: not offered.
      if (!GetPaperKeyName(entry->paperId)) continue;
      // The count before addItem is the index this entry is about to get. It differs from the
      // position in papers once a row was skipped: after one skipped row, the fourth paper has
      // index 2. The test for a negative index keeps the first match if the saved id occurs twice.
      if (entry->paperId == saved && m_nPaperIndex < 0) m_nPaperIndex = m_paperList->count();
      m_paperList->addItem(QString::fromStdString(entry->text), entry->paperId);
    }
    // A saved paper that is not offered gives way to the first entry.
    if (m_nPaperIndex < 0 && m_paperList->count() > 0) m_nPaperIndex = 0;
  }

  const int savedMargin = settings.GetSingleZUFDefaultPaperMargin();
  // For example, saved kind 4 checks roll paper here and the auto cutter below, while kind 6
  // checks borderless.
  m_nMarginRadio = MarginOptionOfKind(savedMargin);
  if (settings.GetShowAutoCutter() == 0) {
    if (QWidget* cutter = GetDlgItemWidget(kAutoCutterId)) cutter->hide();
    m_bAutoCutter = FALSE;
  } else {
    m_bAutoCutter = savedMargin == 4 ? TRUE : FALSE;
  }
  // Must come before OnPaperChanged, which starts by reading the controls and would otherwise
  // overwrite the members just set.
  UpdateData(FALSE);
  OnPaperChanged();
  return TRUE;
}

void CPaperSettingDialog::DoDataExchange(CDataExchange* dx) {
  DDX_CBIndex(dx, kPaperListId, m_nPaperIndex);
  DDX_Radio(dx, kPortraitId, m_nOrientation);
  DDX_Radio(dx, kStandardId, m_nMarginRadio);
  DDX_Check(dx, kAutoCutterId, m_bAutoCutter);
}

BOOL CPaperSettingDialog::OnCommand(int id, int code) {
  if (id == kPaperListId && code == CBN_SELCHANGE) {
    OnPaperChanged();
    return TRUE;
  }
  return CWizardDialog::OnCommand(id, code);
}

int CPaperSettingDialog::GetSelectedPaperId() const {
  if (!m_paperList) return -1;
  const int index = m_paperList->currentIndex();
  if (index < 0) return -1;
  bool ok = false;
  // The ok flag tells item data that is no number from a real id of 0.
  const int id = m_paperList->itemData(index).toInt(&ok);
  return ok ? id : -1;
}

RECT CPaperSettingDialog::GetOrientationIconColumn() const {
  const QWidget* icon = GetDlgItemWidget(kPortraitIconId);
  const QWidget* radio = GetDlgItemWidget(kPortraitId);
  const QWidget* group = GetDlgItemWidget(kOrientationGroupId);
  if (!icon || !radio || !group) return RECT{0, 0, 0, 0};
  return RECT{icon->x(), icon->y(), radio->x(), group->y() + group->height() - 3};
}

void CPaperSettingDialog::OnPaperChanged() {
  // Fetches the margin the user has checked now, so that the rule judges it and not the one from
  // the last exchange.
  UpdateData(TRUE);
  const PaperMarginRule rule = ApplyPaperMarginRule(GetSelectedPaperId(), m_nMarginRadio);
  const std::pair<int, bool> enabled[] = {{kStandardId, rule.standard},
                                          {kMaximumId, rule.maximum},
                                          {kBorderlessId, rule.borderless},
                                          {kRollId, rule.roll},
                                          {kAutoCutterId, rule.roll}};
  // Disabling the cutter does not uncheck it. A check left over from roll paper does no harm on
  // other papers, as MarginKindOnFinish looks at it for the roll option alone.
  for (const auto& [id, on] : enabled)
    if (QWidget* w = GetDlgItemWidget(id)) w->setEnabled(on);
  // Taking a checked option onto or off roll paper always forces a new one, so leaving here does
  // not miss the icon repaint such a change needs.
  if (!rule.forced) return;
  m_nMarginRadio = rule.option;
  UpdateData(FALSE);
  // The orientation icons show roll paper differently.
  const RECT column = GetOrientationIconColumn();
  update(column.left, column.top, column.right - column.left, column.bottom - column.top);
}

void CPaperSettingDialog::OnPaint(CDC* dc) {
  DrawPage(dc);
  // Asks the control, since m_nMarginRadio follows the user's clicks only at the next UpdateData.
  const bool roll = IsDlgButtonChecked(kRollId) == BST_CHECKED;
  DrawIconAt(dc, roll ? kRollPortraitIcon : kPortraitIcon, kPortraitIconId);
  DrawIconAt(dc, roll ? kRollLandscapeIcon : kLandscapeIcon, kLandscapeIconId);
  DrawBitmapAt(dc, kStandardBitmap, kStandardPictureId);
  DrawBitmapAt(dc, kMaximumBitmap, kMaximumPictureId);
  DrawBitmapAt(dc, kBorderlessBitmap, kBorderlessPictureId);
  DrawIconAt(dc, kRollIcon, kRollPictureId);
}

BOOL CPaperSettingDialog::OnWizardFinish() {
  // FALSE keeps the wizard open: CPropertySheet::Finish ends the dialog only after the page
  // agrees.
  if (!UpdateData(TRUE)) return FALSE;
  const int paperId = GetSelectedPaperId();
  CZUFEditorDoc* doc = GetActiveDocument();
  // Without a paper there is nothing the page could lay out.
  if (paperId < 0 || !doc) return FALSE;
  const int kind = MarginKindOnFinish(paperId, m_nMarginRadio, m_bAutoCutter != FALSE,
                                      GetAppSettings().GetShowAutoCutter());
  doc->NewSingleFrame(paperId, m_nOrientation, kind);
  doc->SetDSCFrame(FALSE);
  // The defaults are written last, so a refused Finish leaves the saved ones as they were. The
  // kind is stored, not the radio index, which is why OnInitDialog converts it back.
  if (CZUFEditorApp* app = GetZUFEditorApp()) {
    app->SetSingleZUFDefaultPaperSize(paperId);
    app->SetSingleZUFDefaultPaperDirection(m_nOrientation);
    app->SetSingleZUFDefaultPaperMargin(kind);
  }
  return TRUE;
}
