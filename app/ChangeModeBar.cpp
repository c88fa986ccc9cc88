#include "app/ChangeModeBar.h"

#include <cstdlib>

#include "app/ActiveDocument.h"
#include "app/RadioButton.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/FoundationServices.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "Script/LocalizeScript.h"

namespace {

constexpr const char* kPairKeys[4] = {"3.5x5", "HAGAKI", "100x150", "4x6NP"};
constexpr const char* kPictureKeys[CChangeModeBar::kModeCount] = {
    "PrintAreaBtnAll", "PrintAreaBtnAnd", "PrintAreaBtn1", "PrintAreaBtn2", "PrintAreaBtn3",
    "PrintAreaBtn4",   "PrintAreaBtn5",   "PrintAreaBtn6", "PrintAreaBtn7", "PrintAreaBtn8"};
constexpr int kButtonSide = 34;
constexpr int kButtonStep = 38;

QPixmap LoadPicture(CLocalizeScript& script, const std::string& key) {
  std::string path;
  CImage image;
  // Any bitmap file will do (the shipped ones are 24-bit); the loaders answer IMG_OK on success.
  if (!script.GetResourceFileName(key.c_str(), &path, TRUE) || image.LoadFile(path) != IMG_OK ||
      !image.IsValid())
    return {};
  return QPixmap::fromImage(ToQImage(&image));
}

}  // namespace

CChangeModeBar::CChangeModeBar() : CDialogBar(kTemplateId) {}

CChangeModeBar::~CChangeModeBar() { m_buttons.RemoveAll(TRUE); }

BOOL CChangeModeBar::IsPairShown(int pair) const {
  switch (pair) {
    case 0: return m_bShowL;
    case 1: return m_bShowHagaki;
    case 2: return m_bShow100x150;
    case 3: return m_bShow4x6NP;
    default: return FALSE;
  }
}

BOOL CChangeModeBar::Create(QWidget* mainWindow) {
  if (!CreateBar(mainWindow)) return FALSE;
  CLocalizeScript script(GetLocalizeFilePath());
  BOOL* flags[4] = {&m_bShowL, &m_bShowHagaki, &m_bShow100x150, &m_bShow4x6NP};
  int hidden = 0;
  for (int pair = 0; pair < 4; ++pair) {
    // The menu offers a pair for any positive value; the bar follows the same rule, so that a
    // mode chosen from the menu always has its button.
    if (script.GetDSCPaperFlag(kPairKeys[pair]) > 0) continue;
    *flags[pair] = FALSE;
    ++hidden;
    for (int k = 0; k < 2; ++k) {
      if (QWidget* w = GetDlgItemWidget(static_cast<int>(kFirstModeCommand) + 2 + 2 * pair + k)) {
        w->hide();
        w->setEnabled(false);
      }
    }
  }
  m_nWidth = kFullWidth - kPairWidth * hidden;
  m_nHeight = kHeight;
  SetBarSize(m_nWidth, m_nHeight);
  if (GetDockingFrame()) GetDockingFrame()->setFixedSize(m_nWidth, m_nHeight);
  return TRUE;
}

void CChangeModeBar::InitControls() {
  Localize(GetUIFont());
  SetBarSize(m_nWidth, m_nHeight);
  CLocalizeScript script(GetLocalizeFilePath());
  for (int i = 0; i < kModeCount; ++i) {
    m_normal[i] = LoadPicture(script, std::string(kPictureKeys[i]) + "U");
    m_checked[i] = LoadPicture(script, std::string(kPictureKeys[i]) + "D");
  }
  m_buttons.SetParent(this);
  for (int mode = 0; mode < kModeCount; ++mode) {
    if (mode >= 2 && !IsPairShown((mode - 2) / 2)) continue;
    auto* button = new CRadioButton(kFirstModeCommand + static_cast<UINT>(mode), &m_normal[mode],
                                    &m_checked[mode], &m_third[mode]);
    m_buttons.Add(button);
    const UINT id = button->GetID();
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(static_cast<int>(id), BN_CLICKED); });
  }
  SetFrameCaptionFromLocalization();
  m_buttons.Select(1, TRUE);
  LayoutButtons();
}

int CChangeModeBar::ButtonIndexOf(int mode) const {
  if (mode < 0 || mode >= kModeCount) return -1;
  if (mode >= 2 && !IsPairShown((mode - 2) / 2)) return -1;
  int index = mode;
  for (int p = 2; p <= 8; p += 2) {
    if (IsPairShown((p - 2) / 2)) continue;
    if (mode >= p) --index;
    if (mode >= p + 1) --index;
  }
  return index;
}

void CChangeModeBar::SelectMode(int mode) {
  const int index = ButtonIndexOf(mode);
  if (index >= 0 && index < m_buttons.GetCount()) m_buttons.Select(index, TRUE);
  if (CZUFEditorDoc* doc = GetActiveDocument()) doc->SetPrintAreaMode(mode);
}

void CChangeModeBar::LayoutButtons() {
  CRadioButton* all = m_buttons.GetAt(0);
  if (!all) return;
  all->setGeometry(6, 6, kButtonSide, kButtonSide);
  const int commonX = 6 + kButtonStep;
  if (CRadioButton* common = m_buttons.GetAt(1)) common->setGeometry(commonX, 6, kButtonSide, kButtonSide);
  if (QWidget* separator = GetDlgItemWidget(kSeparatorId))
    separator->setGeometry(commonX + kButtonStep, 6, 2, kButtonSide);
  int x = commonX + 44;
  for (int i = 2; i < m_buttons.GetCount(); ++i, x += kButtonStep)
    m_buttons.GetAt(i)->setGeometry(x, 6, kButtonSide, kButtonSide);
}

void CChangeModeBar::resizeEvent(QResizeEvent* event) {
  CDialogBar::resizeEvent(event);
  LayoutButtons();
}

namespace {

bool Near(const POINT& a, const POINT& b, LONG slack) {
  return std::abs(a.x - b.x) <= slack && std::abs(a.y - b.y) <= slack;
}

POINT OuterTopLeft(const QWidget* frame) {
  const RECT outer = WindowOuterRect(frame);
  return POINT{outer.left, outer.top};
}

}  // namespace

void CChangeModeBar::PlaceFrame(const RECT& outer) {
  QWidget* frame = GetDockingFrame();
  if (!frame) return;
  const POINT to{outer.left, outer.top};
  if (IsWindowFramed(frame) && Near(OuterTopLeft(frame), to, PlacementSlack(frame))) {
    // Already there: no move will be reported.
    m_pendingPlaces.clear();
  } else {
    m_pendingPlaces.push_back(to);
    // Never more than a few are under way; a long list would only hide the user's moves.
    if (m_pendingPlaces.size() > 8) m_pendingPlaces.erase(m_pendingPlaces.begin());
  }
  m_unexpectedMoves = 0;
  m_recentPlaces.push_back(to);
  if (m_recentPlaces.size() > kRecentPlacesKept) m_recentPlaces.erase(m_recentPlaces.begin());
  MoveWindowFrameTo(frame, outer);
}

void CChangeModeBar::OnSaveFloatPos() {
  if (FrameIsMinOrMax()) return;
  CZUFEditorApp* app = GetZUFEditorApp();
  QWidget* frame = GetDockingFrame();
  if (!app || !frame) return;
  // A hidden frame, or one not yet framed on the screen (its place is then told without its
  // frame), stands where nobody chose.
  if (m_bPlacing || !IsWindowFramed(frame)) return;
  const POINT corner = OuterTopLeft(frame);
  const LONG slack = PlacementSlack(frame);
  // The program's own moves are reported in the order they were made.
  for (std::size_t i = 0; i < m_pendingPlaces.size(); ++i) {
    if (Near(corner, m_pendingPlaces[i], slack)) {
      m_pendingPlaces.erase(m_pendingPlaces.begin(), m_pendingPlaces.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return;
    }
  }
  // While one is on its way, the window manager may report a step or two of its own (framing
  // the window); a user's drag goes on reporting.
  if (!m_pendingPlaces.empty() && ++m_unexpectedMoves <= kUnexpectedMovesTaken) return;
  m_pendingPlaces.clear();
  m_unexpectedMoves = 0;
  // A late report of a place the program chose lately is not the user's either.
  for (const POINT& placed : m_recentPlaces)
    if (Near(corner, placed, slack)) return;
  m_recentPlaces.clear();
  app->SetChangeModeWindowPos(&corner);
}

LRESULT CChangeModeBar::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SAVE_FLOAT_POS) {
    OnSaveFloatPos();
    return 0;
  }
  return CDialogBar::SendMessage(message, wParam, lParam);
}
