/*
 * Draws the pages on an off-screen canvas and sets them up again at every activation. paintEvent
 * makes the canvas at the widget's pixel ratio, lays the window colour under it, lets OnPaint draw
 * and then copies the result to the widget. OnPaint is the hook for derived pages: they can call
 * DrawPage and add icons or bitmaps at the places of controls. Pictures are loaded for the
 * canvas's ratio, while positions and sizes stay in logical pixels.
 */
#include "dialogs/WizardDialog.h"

#include <cstdio>

#include <QPainter>

#include "ImageProcessing/Image.h"
#include "Script/LocalizeScript.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/NewWizard.h"
#include "foundation/FoundationServices.h"
#include "platform/gdi/DeviceContext.h"

namespace {

// Points to pixels at 96 dots per inch, rounded half away from zero.
LONG PointsToPixels(int points) {
  const long long p = static_cast<long long>(points) * 96;
  // Half of the divisor 72 is added to the magnitude before dividing, and the sign is put back
  // afterwards: 11 points give (1056 + 36) / 72 = 15 pixels, -11 give -15.
  const long long magnitude = ((p < 0 ? -p : p) + 36) / 72;
  return static_cast<LONG>(p < 0 ? -magnitude : magnitude);
}

// The device pixel ratio of the canvas a page is drawn on: its pictures are made for it.
double RatioOf(CDC* dc) {
  const Bitmap* target = dc && dc->GetSafeHdc() ? dc->GetSafeHdc()->Target() : nullptr;
  return target ? target->DevicePixelRatio() : 1.0;
}

void FillWhite(HDC dc, int left, int top, int right, int bottom) {
  // Callers pass edges they have computed, which cross when a picture is larger than the room for
  // it; nothing is filled then.
  if (right <= left || bottom <= top) return;
  const RECT r{left, top, right, bottom};
  ::FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

}  // namespace

CWizardDialog::CWizardDialog(int templateId) : CPropertyPage(templateId) {}
CWizardDialog::CWizardDialog(const DialogTemplate* dialogTemplate)
    : CPropertyPage(dialogTemplate) {}

BOOL CWizardDialog::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  return TRUE;
}

CNewWizard* CWizardDialog::GetWizard() const { return dynamic_cast<CNewWizard*>(GetSheet()); }

DWORD CWizardDialog::WizardButtons() const {
  const CNewWizard* wizard = GetWizard();
  const bool startMode = wizard && wizard->GetMode() == WIZARD_START;
  return PSWIZB_FINISH | (startMode ? PSWIZB_BACK : 0);
}

BOOL CWizardDialog::OnSetActive() {
  // A refusal by the base class leaves the buttons, the placement and the texts as they were.
  if (!CPropertyPage::OnSetActive()) return FALSE;
  // The buttons belong to the sheet and are shared by its pages, so each page has to set its own
  // when it becomes active.
  if (CPropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(WizardButtons());
  CLocalizeScript script;
  LocalizeControlInfo place;
  if (script.GetControlInfo(kWizardSheetTemplateId, GetTemplateId(), &place))
    MoveWindow(place.x, place.y, place.width, place.height);
  Localize(GetUIFont());
  return TRUE;
}

std::string CWizardDialog::LoadCaption(int textId) {
  std::string text;
  CLocalizeScript script;
  // Cleared on failure so that nothing a failed lookup may have written reaches the caller.
  if (!script.GetCaption(textId, &text)) text.clear();
  return text;
}

void CWizardDialog::DrawPage(CDC* dc) {
  HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
  if (!hdc) return;
  const int clientWidth = width();
  const int clientHeight = height();

  const double ratio = RatioOf(dc);
  // Stays 0 when the banner cannot be loaded; the title is then left out too, and the white above
  // the page picture starts at the top edge.
  int bannerHeight = 0;
  CImage banner;
  if (banner.LoadBitmapResource(kBannerBitmapId, ratio) && banner.IsValid()) {
    const int bw = banner.GetLogicalWidth();
    bannerHeight = banner.GetLogicalHeight();
    const int bannerLeft = clientWidth - bw;

    LOGFONT lf;
    LocalizeFont entry;
    CLocalizeScript script;
    if (script.GetFont(kTitleFontId, &entry)) {
      // A negative height asks for the character height without the internal leading: 12 points
      // become -16.
      lf.lfHeight = -PointsToPixels(entry.pointSize);
      // Cuts a face name that is too long and still ends it with a zero.
      std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", entry.faceName);
      lf.lfCharSet = static_cast<BYTE>(entry.charSet);
    }
    lf.lfWeight = FW_BOLD;

    banner.BitBltToDC(dc, bannerLeft, 0, bw, bannerHeight, 0, 0, SRCCOPY);
    FillWhite(hdc, 0, 0, bannerLeft, bannerHeight);

    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ previousFont = font ? SelectObject(hdc, font) : nullptr;
    const int previousMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(hdc, RGB(0, 0, 0));
    RECT titleRect{kTitleLeft, 0, bannerLeft, bannerHeight};
    if (!m_strTitle.empty())
      ::DrawText(hdc, m_strTitle.c_str(), -1, &titleRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The device context is used further after this, so its colour, mode and font are put back.
    // The font has to be selected out before DeleteObject, since a selected one must not be
    // deleted.
    SetTextColor(hdc, previousColour);
    SetBkMode(hdc, previousMode);
    if (previousFont) SelectObject(hdc, previousFont);
    if (font) DeleteObject(font);
  }

  CImage picture;
  if (m_nPageBitmap > 0 && picture.LoadBitmapResource(m_nPageBitmap, ratio) && picture.IsValid()) {
    const int pw = picture.GetLogicalWidth();
    const int ph = picture.GetLogicalHeight();
    // The picture stands on the bottom edge and the strip between it and the banner turns white:
    // height 400, picture 300 and banner 60 fill rows 60 to 100. A picture reaching up into the
    // banner is drawn over it, without a strip.
    const int pictureTop = clientHeight - ph;
    FillWhite(hdc, 0, bannerHeight, pw, pictureTop);
    picture.BitBltToDC(dc, 0, pictureTop, pw, ph, 0, 0, SRCCOPY);
  }
}

void CWizardDialog::OnPaint(CDC* dc) { DrawPage(dc); }

void CWizardDialog::DrawIconAt(CDC* dc, int iconId, int controlId) {
  const QWidget* at = GetDlgItemWidget(controlId);
  // The control only marks the place. Its x and y count from its parent, so they match the page's
  // coordinates only for a direct child of the page.
  CImage icon;
  if (!at || !icon.LoadIconResource(iconId, RatioOf(dc))) return;
  icon.DrawIconToDC(dc, at->x(), at->y());
}

void CWizardDialog::DrawBitmapAt(CDC* dc, int bitmapId, int controlId) {
  const QWidget* at = GetDlgItemWidget(controlId);
  CImage picture;
  if (!at || !picture.LoadBitmapResource(bitmapId, RatioOf(dc)) || !picture.IsValid()) return;
  picture.BitBltToDC(dc, at->x(), at->y(), picture.GetLogicalWidth(), picture.GetLogicalHeight(), 0, 0,
                     SRCCOPY);
}

void CWizardDialog::paintEvent(QPaintEvent*) {
  // At the screen's own pixels: the title in the font at its size, the pictures from their
  // vector sources.
  CImage canvas;
  if (width() <= 0 || height() <= 0 || !canvas.CreateAtRatio(width(), height(), devicePixelRatioF())) return;
  // OnPaint need not cover the whole page, so the rest shows the window colour.
  const QColor face = palette().color(QPalette::Window);
  canvas.FillRect(0, 0, width(), height(),
                  RGB(static_cast<BYTE>(face.red()), static_cast<BYTE>(face.green()),
                      static_cast<BYTE>(face.blue())));
  OnPaint(canvas.GetDC());
  QPainter painter(this);
  DrawImage(&painter, &canvas, 0, 0);
}
