/*
 * Edits a text together with its font, colours, shadow, background and vertical setting. DoModal
 * copies the caller's fields into members, and only IDOK copies them back. m_lf is the working
 * font: the Select methods show it in the lists, the Take methods write the user's choices into
 * it, and OnOK derives m_lfResult from it. While m_nChanging is above zero the dialog is changing
 * its own controls, and OnCommand ignores what they report. The last accepted face and size texts
 * are kept so that unusable typing can be undone when a list loses the focus.
 */
#include "dialogs/StringItemFontDialog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QFontMetricsF>
#include <QPainter>

#include "dialogs/DataExchange.h"
#include "dialogs/DialogPainting.h"
#include "dialogs/FontListCombo.h"
#include "dialogs/HoldableText.h"
#include "dialogs/SetShadowDialog.h"
#include "foundation/FontCallbacks.h"
#include "foundation/FoundationServices.h"
#include "foundation/ModalServices.h"
#include "layout/LayoutServices.h"
#include "platform/Geometry.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/GdiObject.h"

namespace {

constexpr RECT R(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

const DialogTemplate kTemplate{
    CStringItemFontDialog::kTemplateId,
    370,
    250,
    "文字列の設定",
    {
        {CStringItemFontDialog::kTextGroupId, ControlKind::GroupBox, R(72, 4, 292, 36), "文字列", 0},
        {CStringItemFontDialog::kTextId, ControlKind::Edit, R(80, 16, 276, 14), "",
         kGroup | kTabStop},
        {2031, ControlKind::Static, R(72, 46, 120, 10), "フォント名(&F):", kGroup},
        {CStringItemFontDialog::kFaceListId, ControlKind::ComboBox, R(72, 58, 130, 14), "",
         kTabStop},
        {2032, ControlKind::Static, R(208, 46, 80, 10), "スタイル(&Y):", 0},
        {CStringItemFontDialog::kStyleListId, ControlKind::ComboBox, R(208, 58, 84, 14), "",
         kTabStop},
        {2033, ControlKind::Static, R(298, 46, 60, 10), "サイズ(&S):", 0},
        {CStringItemFontDialog::kSizeListId, ControlKind::ComboBox, R(298, 58, 60, 14), "",
         kTabStop},
        {2034, ControlKind::Static, R(72, 80, 120, 10), "文字セット(&R):", 0},
        {CStringItemFontDialog::kScriptListId, ControlKind::ComboBox, R(72, 92, 130, 14), "",
         kTabStop},
        {CStringItemFontDialog::kVerticalId, ControlKind::CheckBox, R(208, 94, 120, 10),
         "縦書き(&V)", kTabStop},
        {CStringItemFontDialog::kTextSwatchId, ControlKind::Static, R(72, 118, 26, 16), "", 0},
        {CStringItemFontDialog::kTextColourId, ControlKind::PushButton, R(102, 118, 90, 16),
         "文字の色(&C)...", kTabStop},
        {CStringItemFontDialog::kShadowId, ControlKind::CheckBox, R(72, 142, 90, 10),
         "影をつける(&H)", kTabStop},
        {CStringItemFontDialog::kShadowSwatchId, ControlKind::Static, R(166, 140, 26, 16), "", 0},
        {CStringItemFontDialog::kShadowSettingsId, ControlKind::PushButton, R(196, 140, 90, 16),
         "影の設定(&D)...", kTabStop},
        {CStringItemFontDialog::kBackgroundId, ControlKind::CheckBox, R(72, 164, 90, 10),
         "背景色をつける(&B)", kTabStop},
        {CStringItemFontDialog::kBackgroundSwatchId, ControlKind::Static, R(166, 162, 26, 16), "",
         0},
        {CStringItemFontDialog::kBackgroundColourId, ControlKind::PushButton, R(196, 162, 90, 16),
         "背景色(&K)...", kTabStop},
        {2035, ControlKind::Static, R(72, 184, 80, 10), "サンプル", 0},
        {CStringItemFontDialog::kSampleId, ControlKind::Static, R(72, 196, 292, 26),
         "AaBbYyZz あア亜", kHidden},
        {IDOK, ControlKind::PushButton, R(256, 230, 52, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(312, 230, 52, 14), "キャンセル", kTabStop},
    },
};

// The sizes the chooser offers for scalable faces, in points.
constexpr std::array<int, 16> kSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A weight and italic pair behind one entry of the style list; the list's row number is the index
// into kStyles, so both must keep the same order.
struct StyleRow {
  const char* name;
  LONG weight;
  BYTE italic;
};
// Scalable faces take every style, made up by the renderer where the face lacks it.
constexpr std::array<StyleRow, 4> kStyles{{
    {"標準", FW_NORMAL, 0},
    {"斜体", FW_NORMAL, 1},
    {"太字", FW_BOLD, 0},
    {"太字 斜体", FW_BOLD, 1},
}};

// Ties a writing system Qt reports for a face to the character set stored in the LOGFONT. The
// charset travels as the list item's data, since rows are left out for faces that lack the system.
struct ScriptRow {
  QFontDatabase::WritingSystem system;
  BYTE charset;
  const char* name;
};
constexpr std::array<ScriptRow, 12> kScripts{{
    {QFontDatabase::Latin, 0, "欧文"},
    {QFontDatabase::Japanese, 128, "日本語"},
    {QFontDatabase::Korean, 129, "ハングル"},
    {QFontDatabase::SimplifiedChinese, 134, "簡体字中国語"},
    {QFontDatabase::TraditionalChinese, 136, "繁体字中国語"},
    {QFontDatabase::Greek, 161, "ギリシャ語"},
    {QFontDatabase::Vietnamese, 163, "ベトナム語"},
    {QFontDatabase::Hebrew, 177, "ヘブライ語"},
    {QFontDatabase::Arabic, 178, "アラビア語"},
    {QFontDatabase::Cyrillic, 204, "キリル言語"},
    {QFontDatabase::Thai, 222, "タイ語"},
    {QFontDatabase::Symbol, 2, "シンボル"},
}};

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
  // A zero divisor gives -1 instead of a division fault. Otherwise half the divisor is added
  // before dividing: 13 * 96 / 72 is (1248 + 36) / 72 = 17, where plain division of 17.33 also
  // gives 17, while 11 * 96 / 72 = 14.67 becomes 15. The product is 64-bit, so it cannot overflow.
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long q = c < 0 ? -static_cast<long long>(c) : c;
  const long long n = ((p < 0 ? -p : p) + q / 2) / q;
  return static_cast<int>(((p < 0) != (c < 0)) ? -n : n);
}

// Clears the whole field first, so no tail of a longer old name remains and the last byte stays
// zero. A name too long for the field is cut.
void SetFace(LOGFONT* lf, const std::string& face) {
  std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
  std::memcpy(lf->lfFaceName, face.data(), std::min(face.size(), sizeof lf->lfFaceName - 1));
}

// The bounded length also copes with a name that fills the field without a terminating zero.
std::string FaceOf(const LOGFONT& lf) {
  return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
}

// A face fits a LOGFONT when its code page 932 form, or its UTF-8 form where it has none, holds
// at most 31 bytes.
bool FitsFaceField(const std::string& face) {
  // Both tests must hold: the UTF-8 bytes need room for a terminating zero in the field, and the
  // code page 932 count must stay below LF_FACESIZE.
  return face.size() < sizeof(LOGFONT::lfFaceName) && Cp932ByteCount(face) < LF_FACESIZE;
}

}  // namespace

const DialogTemplate& CStringItemFontDialog::Template() { return kTemplate; }

CStringItemFontDialog::CStringItemFontDialog(const LOGFONT* initial, DWORD flags, void*,
                                             QWidget* parent)
    : CDialog(&kTemplate, parent), m_dwFlags(flags) {
  if (initial) m_lf = *initial;
}

// The lists hold callbacks that capture this, so they are detached while this object's members
// still exist.
CStringItemFontDialog::~CStringItemFontDialog() {
  if (m_pFaceList) m_pFaceList->Detach();
  if (m_pSizeList) m_pSizeList->Detach();
}

// Returns -1 for null fields without showing anything. On any result but IDOK the caller's fields
// stay untouched; on IDOK the font comes back in m_lfResult, and m_lfInitial keeps what the caller
// gave.
int CStringItemFontDialog::DoModal(StringFontDialogFields* fields) {
  if (!fields) return -1;
  m_lf = fields->m_lfInitial;
  m_dwFlags = fields->m_dwFlags;
  m_strText = fields->m_strText;
  m_crText = fields->m_crText;
  m_ptShadowOffset = fields->m_ptShadowOffset;
  m_crShadow = fields->m_crShadow;
  m_bShadow = fields->m_bShadow;
  m_crBackground = fields->m_crBackground;
  m_bBackground = fields->m_bBackground;
  m_bVertical = fields->m_bVertical;
  const int result = DoModal();
  if (result != IDOK) return result;
  fields->m_strText = m_strText;
  fields->m_crText = m_crText;
  fields->m_ptShadowOffset = m_ptShadowOffset;
  fields->m_crShadow = m_crShadow;
  fields->m_bShadow = m_bShadow;
  fields->m_crBackground = m_crBackground;
  fields->m_bBackground = m_bBackground;
  fields->m_bVertical = m_bVertical;
  fields->m_lfResult = m_lfResult;
  return result;
}

std::vector<std::string> CStringItemFontDialog::AvailableFaces() {
  std::vector<std::string> faces;
  for (const FontFace& face : InstalledFontFaces()) {
    // Names starting with @ are the vertical variants of a face. They stay out of the list because
    // OnOK adds the @ itself when the vertical box is checked.
    if (!face.scalable || face.name.empty() || face.name[0] == '@') continue;
    if (FitsFaceField(face.name)) faces.push_back(face.name);
  }
  std::sort(faces.begin(), faces.end(),
            [](const std::string& a, const std::string& b) { return CompareFontNames(a, b) < 0; });
  return faces;
}

// The face and size lists become FontListCombo widgets, and their pointers are kept for the other
// methods; the rest is left to CDialog. For the size list, one callback records the current text
// and the other calls OnSizeCloseUp, which compares against that record.
QWidget* CStringItemFontDialog::CreateControlWidget(const ControlTemplate& t) {
  if (t.id == kFaceListId || t.id == kSizeListId) {
    const int id = t.id;
    auto* combo = new FontListCombo(
        this, [this, id] { if (id == kSizeListId) m_strSizeText = GetDlgItemText(kSizeListId); },
        [this, id] { if (id == kSizeListId) OnSizeCloseUp(); });
    combo->setEditable(true);
    // Typed text must not become a list entry, nor be completed while typing; the focus handlers
    // decide what it means.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    if (id == kSizeListId) combo->TakeNumbersOnly();
    (id == kFaceListId ? m_pFaceList : m_pSizeList) = combo;
    return combo;
  }
  return CDialog::CreateControlWidget(t);
}

// The fallback of 96 keeps the result positive, which matters because SelectSizeOf and OnOK divide
// by it.
int CStringItemFontDialog::ScreenDpiY() const {
  const int dpi = GetScreenResolution().cy;
  return dpi > 0 ? dpi : 96;
}

RECT CStringItemFontDialog::ControlRect(int id) const {
  const QWidget* w = GetDlgItemWidget(id);
  if (!w) return RECT{};
  const QRect g = w->geometry();
  return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

// ---- the lists --------------------------------------------------------------------------------

void CStringItemFontDialog::FillFaceList() {
  if (!m_pFaceList) return;
  // Filling a combo box makes it report selection changes. The counter makes OnCommand drop them,
  // and being a count rather than a flag it allows nested changes.
  ++m_nChanging;
  m_pFaceList->clear();
  for (const std::string& face : AvailableFaces()) m_pFaceList->addItem(QString::fromStdString(face));
  // Qt selects the first item added to an empty combo box; this takes that selection away, so no
  // face looks chosen before SelectFaceOf runs.
  m_pFaceList->setCurrentIndex(-1);
  if (auto* sizes = m_pSizeList) {
    sizes->clear();
    for (int points : kSizes) sizes->addItem(QString::number(points));
  }
  if (auto* styles = GetDlgItemAs<QComboBox>(kStyleListId)) {
    styles->clear();
    for (const StyleRow& s : kStyles) styles->addItem(QString::fromUtf8(s.name));
  }
  --m_nChanging;
}

// Offers only the scripts the face in m_lf supports, so it has to run again whenever that face
// changes. When none of the rows match, the list stays empty and SelectScriptOf leaves the charset
// alone.
void CStringItemFontDialog::FillScriptList() {
  auto* scripts = GetDlgItemAs<QComboBox>(kScriptListId);
  if (!scripts) return;
  ++m_nChanging;
  scripts->clear();
  const QList<QFontDatabase::WritingSystem> systems =
      QFontDatabase::writingSystems(ToolkitFamilyOf(FaceOf(m_lf)));
  for (const ScriptRow& s : kScripts)
    if (systems.contains(s.system)) scripts->addItem(QString::fromUtf8(s.name), int{s.charset});
  --m_nChanging;
}

void CStringItemFontDialog::SelectFaceOf(const LOGFONT& lf) {
  if (!m_pFaceList) return;
  ++m_nChanging;
  const int row = FaceRow(FaceOf(lf));
  m_pFaceList->setCurrentIndex(row);
  // A face that is not listed leaves the edit blank, rather than a name that does not belong to
  // the font.
  if (row < 0) m_pFaceList->setEditText(QString());
  --m_nChanging;
}

// Returns the list row of a face, or -1. The first search ignores case, as Qt::MatchFixedString
// does by default; only when it fails are the face's other names tried.
int CStringItemFontDialog::FaceRow(const std::string& face) const {
  if (!m_pFaceList || face.empty()) return -1;
  const int row = m_pFaceList->findText(QString::fromStdString(face), Qt::MatchFixedString);
  if (row >= 0) return row;
  // A face named in another language, or by a name it has besides the listed one.
  const FontFace* known = FindFontFace(face);
  // Even a known face can be missing from the list, for instance when it is not scalable, so this
  // search may still give -1.
  return known ? m_pFaceList->findText(QString::fromStdString(known->name), Qt::MatchFixedString)
               : -1;
}

void CStringItemFontDialog::SelectStyleOf(const LOGFONT& lf) {
  auto* styles = GetDlgItemAs<QComboBox>(kStyleListId);
  if (!styles) return;
  // Weights are reduced to bold or not at 600, so a weight of 500 with italic set selects the
  // second row. The four rows cover each combination, so one matches. Only the list changes here;
  // m_lf keeps 500 until TakeStyle runs.
  const bool bold = lf.lfWeight >= 600;
  for (std::size_t i = 0; i < kStyles.size(); ++i) {
    if ((kStyles[i].weight >= 600) == bold && (kStyles[i].italic != 0) == (lf.lfItalic != 0)) {
      ++m_nChanging;
      styles->setCurrentIndex(static_cast<int>(i));
      --m_nChanging;
      return;
    }
  }
}

void CStringItemFontDialog::SelectSizeOf(const LOGFONT& lf) {
  if (!m_pSizeList) return;
  ++m_nChanging;
  // Height 0 names no particular size, so the list shows none.
  if (lf.lfHeight == 0) {
    m_pSizeList->setCurrentIndex(-1);
    m_pSizeList->setEditText(QString());
  } else {
    // Height to points, whatever its sign: -16 at 96 dpi is 16 * 72 / 96 = 12 points.
    const int points = MulDiv(std::abs(lf.lfHeight), 72, ScreenDpiY());
    const int row = m_pSizeList->findText(QString::number(points));
    m_pSizeList->setCurrentIndex(row);
    // Set after the index, because selecting a row replaces the edit text. A size outside the
    // list, such as 13, has row -1 but still shows its number.
    m_pSizeList->setEditText(QString::number(points));
  }
  --m_nChanging;
}

// Unlike the other Select methods this one may change m_lf: a charset without a row falls back to
// the first listed one. DEFAULT_CHARSET, which is 1, has no row in kScripts, so a font that comes
// in with it leaves with the charset of the first script its face supports.
void CStringItemFontDialog::SelectScriptOf(const LOGFONT& lf) {
  auto* scripts = GetDlgItemAs<QComboBox>(kScriptListId);
  if (!scripts) return;
  ++m_nChanging;
  int row = scripts->findData(int{lf.lfCharSet});
  if (row < 0 && scripts->count() > 0) row = 0;
  scripts->setCurrentIndex(row);
  --m_nChanging;
  if (row >= 0) m_lf.lfCharSet = static_cast<BYTE>(scripts->itemData(row).toInt());
}

// Makes lf the working font and shows it in all four lists. m_lf has to be assigned first, because
// FillScriptList reads the face from it, and the script list must be rebuilt before a charset can
// be selected in it.
void CStringItemFontDialog::SetCurrentLogFont(const LOGFONT& lf) {
  m_lf = lf;
  SelectFaceOf(m_lf);
  SelectStyleOf(m_lf);
  SelectSizeOf(m_lf);
  FillScriptList();
  SelectScriptOf(m_lf);
}

// Works only for a selected row; a name that is merely typed has no row and waits for
// OnFaceKillFocus. A new face may support other scripts, so the script list is rebuilt and the
// charset may change with it.
void CStringItemFontDialog::TakeFace() {
  if (!m_pFaceList || m_pFaceList->currentIndex() < 0) return;
  SetFace(&m_lf, m_pFaceList->currentText().toStdString());
  FillScriptList();
  SelectScriptOf(m_lf);
}

// Replaces the weight with exactly FW_NORMAL or FW_BOLD, so an in-between weight is lost once a
// style is picked.
void CStringItemFontDialog::TakeStyle() {
  auto* styles = GetDlgItemAs<QComboBox>(kStyleListId);
  const int row = styles ? styles->currentIndex() : -1;
  if (row < 0 || row >= static_cast<int>(kStyles.size())) return;
  m_lf.lfWeight = kStyles[static_cast<std::size_t>(row)].weight;
  m_lf.lfItalic = kStyles[static_cast<std::size_t>(row)].italic;
}

// Stores the size as a negative height, which in a LOGFONT means character height rather than cell
// height: 12 points at 96 dpi become -16. Text without a leading number reads as 0, and anything
// outside 1 to 999 leaves the old height in place.
void CStringItemFontDialog::TakeSize(const std::string& text) {
  const int points = std::atoi(text.c_str());
  if (points >= 1 && points <= 999) m_lf.lfHeight = -MulDiv(points, ScreenDpiY(), 72);
}

void CStringItemFontDialog::TakeScript() {
  auto* scripts = GetDlgItemAs<QComboBox>(kScriptListId);
  if (scripts && scripts->currentIndex() >= 0)
    m_lf.lfCharSet = static_cast<BYTE>(scripts->currentData().toInt());
}

// ---- initialisation ---------------------------------------------------------------------------

BOOL CStringItemFontDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  // Taken before the lists can replace the face, since OnOK may have to give this name back
  // unchanged.
  m_strInitialFace = FaceOf(m_lf);
  m_bFaceChosen = FALSE;
  FillFaceList();
  SetCurrentLogFont(m_lf);
  // The text's face is not in the list, so the first listed one stands in for display and editing.
  // m_bFaceChosen stays FALSE, so without a choice by the user OnOK still returns the original
  // name.
  if (m_pFaceList && m_pFaceList->currentIndex() < 0 && m_pFaceList->count() > 0) {
    LOGFONT lf = m_lf;
    SetFace(&lf, m_pFaceList->itemText(0).toStdString());
    SetCurrentLogFont(lf);
  }
  if (m_pSizeList && m_pSizeList->lineEdit()) m_pSizeList->lineEdit()->setMaxLength(kSizeTextLimit);
  // This limit counts characters, while the real one counts code page 932 bytes; OnTextChanged
  // enforces the latter.
  if (auto* edit = GetDlgItemAs<QLineEdit>(kTextId)) edit->setMaxLength(kMaxTextBytes);
  if (QWidget* b = GetDlgItemWidget(kShadowSettingsId)) b->setEnabled(m_bShadow != FALSE);
  if (QWidget* b = GetDlgItemWidget(kBackgroundColourId)) b->setEnabled(m_bBackground != FALSE);
  RefreshSample();
  // The starting point for undoing bad input: the focus handlers put these texts back when what
  // was typed cannot be used.
  m_strFaceText = GetDlgItemText(kFaceListId);
  m_strSizeText = GetDlgItemText(kSizeListId);
  EnableOk();
  return TRUE;
}

// Only the text and the three check boxes are exchanged here. The font lists write to m_lf as they
// change, so UpdateData does not touch the font.
void CStringItemFontDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kTextId, m_strText);
  DDX_Check(dx, kShadowId, m_bShadow);
  DDX_Check(dx, kBackgroundId, m_bBackground);
  DDX_Check(dx, kVerticalId, m_bVertical);
}

// Looks at m_strText, not at the edit, so UpdateData(TRUE) has to come first after a change.
void CStringItemFontDialog::EnableOk() {
  if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(!m_strText.empty());
}

// ---- events -----------------------------------------------------------------------------------

BOOL CStringItemFontDialog::OnCommand(int id, int code) {
  // Reports caused by the dialog's own changes end here as handled; OK and Cancel still get
  // through.
  if (m_nChanging > 0 && id != IDOK && id != IDCANCEL) return TRUE;
  const auto chooseColour = [this](COLORREF* colour) {
    // The chooser works on a copy, so the member changes, and the swatches are repainted, only
    // when a colour was accepted.
    COLORREF chosen = *colour;
    ModalServices* modal = GetModalServices();
    if (modal && modal->ChooseColor(this, *colour, &chosen)) {
      *colour = chosen;
      update();
    }
  };
  switch (id) {
    case kTextColourId:
      if (code == BN_CLICKED) chooseColour(&m_crText);
      return TRUE;
    case kBackgroundColourId:
      if (code == BN_CLICKED) chooseColour(&m_crBackground);
      return TRUE;
    case kShadowSettingsId:
      if (code == BN_CLICKED) {
        // The shadow dialog works on copies of the settings, which come back only on its IDOK;
        // cancelling it changes nothing here.
        CSetShadowDialog shadow(this);
        shadow.m_nOffsetX = m_ptShadowOffset.x;
        shadow.m_nOffsetY = m_ptShadowOffset.y;
        shadow.m_crShadow = m_crShadow;
        if (shadow.DoModal() == IDOK) {
          m_ptShadowOffset = POINT{shadow.m_nOffsetX, shadow.m_nOffsetY};
          m_crShadow = shadow.m_crShadow;
          update();
        }
      }
      return TRUE;
    case kShadowId:
    case kBackgroundId:
      if (code == BN_CLICKED) {
        // Brings the new check states into the members, from which the two buttons are then
        // enabled or disabled.
        UpdateData(TRUE);
        if (QWidget* b = GetDlgItemWidget(kShadowSettingsId)) b->setEnabled(m_bShadow != FALSE);
        if (QWidget* b = GetDlgItemWidget(kBackgroundColourId)) b->setEnabled(m_bBackground != FALSE);
      }
      return TRUE;
    case kTextId:
      if (code == EN_CHANGE) OnTextChanged();
      return TRUE;
    case kFaceListId:
      if (code == CBN_SELCHANGE) {
        TakeFace();
        // Picking from the list counts as a choice even for the row already shown; OnOK then
        // checks whether it is really a different face.
        m_bFaceChosen = TRUE;
        m_strFaceText = GetDlgItemText(kFaceListId);
        RefreshSample();
      } else if (code == CBN_KILLFOCUS) {
        OnFaceKillFocus();
      }
      return TRUE;
    case kSizeListId:
      if (code == CBN_SELCHANGE) {
        TakeSize(GetDlgItemText(kSizeListId));
        m_strSizeText = GetDlgItemText(kSizeListId);
        RefreshSample();
      } else if (code == CBN_KILLFOCUS) {
        OnSizeKillFocus();
      }
      return TRUE;
    case kStyleListId:
    case kScriptListId:
      if (code == CBN_SELCHANGE) {
        if (id == kStyleListId)
          TakeStyle();
        else
          TakeScript();
        RefreshSample();
      }
      return TRUE;
    default:
      return CDialog::OnCommand(id, code);
  }
}

void CStringItemFontDialog::OnTextChanged() {
  // The dialog showing its members is no edit by the user.
  if (m_nChanging > 0 || IsLoading()) return;
  UpdateData(TRUE);
  auto* edit = GetDlgItemAs<QLineEdit>(kTextId);
  // The edit admits kMaxTextBytes characters, but a Japanese character usually takes two bytes in
  // code page 932, so a full edit can be far over the limit.
  if (edit && Cp932ByteCount(m_strText) > kMaxTextBytes) {
    // Each removed character makes the edit report a change again; the counter keeps those reports
    // from re-entering this method.
    ++m_nChanging;
    while (Cp932ByteCount(edit->text().toStdString()) > kMaxTextBytes && !edit->text().isEmpty()) {
      // The character just typed (before the caret) goes; with the caret at the start, the last.
      if (edit->cursorPosition() > 0)
        edit->backspace();
      else
        edit->setText(edit->text().chopped(1));
    }
    --m_nChanging;
    // m_strText still holds the overlong text from the first transfer, so it is read again after
    // trimming.
    UpdateData(TRUE);
  }
  EnableOk();
}

// Settles a typed face name. An unknown name is replaced by the last accepted one and the font
// stays as it was; a known one is shown in its listed spelling and becomes the working face.
void CStringItemFontDialog::OnFaceKillFocus() {
  if (!m_pFaceList) return;
  const std::string typed = m_pFaceList->currentText().toStdString();
  const int row = FaceRow(typed);
  ++m_nChanging;
  if (row < 0) {
    const int last = m_pFaceList->findText(QString::fromStdString(m_strFaceText), Qt::MatchFixedString);
    m_pFaceList->setCurrentIndex(last);
    m_pFaceList->setEditText(QString::fromStdString(m_strFaceText));
    // This early return needs its own decrement; without it OnCommand would ignore the lists from
    // then on.
    --m_nChanging;
    return;
  }
  m_pFaceList->setCurrentIndex(row);
  --m_nChanging;
  const std::string listed = m_pFaceList->itemText(row).toStdString();
  // Leaving the list on the face it showed is no choice of a face.
  if (listed != m_strFaceText) m_bFaceChosen = TRUE;
  m_strFaceText = listed;
  // Starting from m_lf keeps size, weight and italic, and only the face is exchanged.
  // SetCurrentLogFont then also refreshes the scripts.
  LOGFONT lf = m_lf;
  SetFace(&lf, m_strFaceText);
  SetCurrentLogFont(lf);
  RefreshSample();
}

// Settles a typed size. Values outside 1 to 999 bring back the last accepted text and its height;
// others are written in plain form, so 012 becomes 12.
void CStringItemFontDialog::OnSizeKillFocus() {
  if (!m_pSizeList) return;
  const std::string typed = GetDlgItemText(kSizeListId);
  const int points = std::atoi(typed.c_str());
  ++m_nChanging;
  if (points < 1 || points > 999) {
    const int last = m_pSizeList->findText(QString::fromStdString(m_strSizeText));
    m_pSizeList->setCurrentIndex(last);
    m_pSizeList->setEditText(QString::fromStdString(m_strSizeText));
    --m_nChanging;
    // With an empty last text, as for a font of height 0, TakeSize reads 0 and leaves the height
    // alone.
    TakeSize(m_strSizeText);
    return;
  }
  m_strSizeText = std::to_string(points);
  if (typed != m_strSizeText) m_pSizeList->setEditText(QString::fromStdString(m_strSizeText));
  --m_nChanging;
  TakeSize(m_strSizeText);
  RefreshSample();
}

void CStringItemFontDialog::OnSizeCloseUp() {
  const std::string now = GetDlgItemText(kSizeListId);
  // An unchanged text means no new size was picked, or the selection report has already handled
  // it, so there is nothing to apply.
  if (now == m_strSizeText) return;
  m_strSizeText = now;
  TakeSize(now);
  RefreshSample();
}

// Shows the face in the text edit at the fixed kSamplePoints, so typing stays legible whatever
// size is chosen, and asks for a repaint of the sample, which paintEvent draws from m_lf with its
// real size and style.
void CStringItemFontDialog::RefreshSample() {
  const std::string face = FaceOf(m_lf);
  if (face.empty()) return;
  auto font = std::make_unique<QFont>(QString::fromStdString(face));
  font->setPointSize(kSamplePoints);
  if (QWidget* edit = GetDlgItemWidget(kTextId)) edit->setFont(*font);
  m_pSampleFont = std::move(font);
  const RECT r = ControlRect(kSampleId);
  update(QRect(r.left, r.top, RectWidth(r), RectHeight(r)));
}

// Returning false hands the event on to the list but bypasses CDialog's filter. The event type is
// tested first because the cast to QFocusEvent holds only for focus events.
bool CStringItemFontDialog::eventFilter(QObject* watched, QEvent* event) {
  // Opening a list's drop-down moves the focus into it; the list is not being left.
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason &&
      (watched == m_pFaceList || watched == m_pSizeList))
    return false;
  return CDialog::eventFilter(watched, event);
}

// ---- painting and OK --------------------------------------------------------------------------

void CStringItemFontDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawCornerPicture(&painter, this, kPictureId);
  DrawSwatch(&painter, ControlRect(kTextSwatchId), m_crText);
  DrawSwatch(&painter, ControlRect(kShadowSwatchId), m_crShadow);
  DrawSwatch(&painter, ControlRect(kBackgroundSwatchId), m_crBackground);

  // The sample control is created hidden and only lends its rectangle and text; the sample itself
  // is painted here.
  const RECT sample = ControlRect(kSampleId);
  if (RectWidth(sample) <= 0 || RectHeight(sample) <= 0) return;
  painter.fillRect(sample.left, sample.top, RectWidth(sample), RectHeight(sample),
                   ToQColor(GetSysColor(COLOR_3DFACE)));
  DrawSunkenFrame(&painter, sample);
  const RECT in = SwatchInside(sample);
  Font font(m_lf);
  painter.setFont(font.Qt());
  painter.setPen(ToQColor(m_crText));
  painter.setClipRect(in.left, in.top, RectWidth(in), RectHeight(in));
  const QString text = QString::fromStdString(GetDlgItemText(kSampleId));
  const QRectF box(in.left, in.top, RectWidth(in), RectHeight(in));
  // A text larger than the box is shown whole, made smaller to fit with a pixel to spare on
  // each side, rather than cut at the box's edges.
  const QFontMetricsF metrics(font.Qt());
  const QRectF ink = metrics.tightBoundingRect(text);
  // Slanted or overhanging strokes can reach beyond the advance width, so the larger of the two
  // measures counts. The 2 is one spare pixel on each side.
  const qreal needWidth = std::max(metrics.horizontalAdvance(text), ink.width()) + 2;
  const qreal needHeight = std::max(metrics.height(), ink.height()) + 2;
  // The tighter direction decides: a box of 100 by 20 for a need of 200 by 25 gives min(0.5, 0.8)
  // = 0.5.
  const qreal fit = std::min(box.width() / needWidth, box.height() / needHeight);
  // Text that fits is drawn at its true size and never enlarged. A box with no inside gives 0,
  // which must not reach scale().
  if (fit >= 1.0 || fit <= 0.0) {
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  // With the origin moved to the box's centre before scaling, the text shrinks around that point,
  // and the rectangle below can lie evenly about zero.
  painter.translate(box.center());
  painter.scale(fit, fit);
  const QRectF whole(-needWidth / 2, -needHeight / 2, needWidth, needHeight);
  painter.drawText(whole, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void CStringItemFontDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  // A refused text leaves the dialog open, with m_lfResult not yet written.
  if (!AcceptHoldableText(this, kTextId, m_strText)) return;
  m_lfResult = m_lf;
  // The text keeps its face, under the name its file gives, unless the user chose another.
  if (!m_strInitialFace.empty() &&
      (!m_bFaceChosen || SameFontFace(FaceOf(m_lf), m_strInitialFace)))
    SetFace(&m_lfResult, m_strInitialFace);
  // Vertical text uses the @ variant of the face, but only if the name fits and enumeration finds
  // it; otherwise the plain face is returned while m_bVertical stays set.
  if (m_bVertical) {
    const std::string vertical = "@" + FaceOf(m_lfResult);
    if (FitsFaceField(vertical)) {
      LOGFONT probe{};
      // DEFAULT_CHARSET lets the enumeration match the name in any character set.
      probe.lfCharSet = DEFAULT_CHARSET;
      SetFace(&probe, vertical);
      BOOL found = FALSE;
      EnumFontFamiliesEx(nullptr, &probe, FontExistsProc, reinterpret_cast<LPARAM>(&found), 0);
      if (found) SetFace(&m_lfResult, vertical);
    }
  }
  // Converts the height from the screen's resolution to 96 dpi: 12 points at 120 dpi are -20, and
  // -20 * 96 / 120 = -16. Only the result is scaled; m_lf keeps its screen height.
  m_lfResult.lfHeight = m_lfResult.lfHeight * 96 / ScreenDpiY();
  EndDialog(IDOK);
}
