#pragma once
// The text item's dialog (template 1543): the text, its font (face, style, size, script),
// vertical writing, the text colour, an optional shadow with its offset and colour and an
// optional background colour, with a sample of the text in the chosen font. The font lists
// work as the desktop's font chooser does: typing an unknown face or a size outside 1 to 999
// and leaving the list brings the last accepted value back.
//
// Heights are in screen pixels while the dialog runs (the caller converts the item's font to
// the screen); OK hands the chosen font back at 96 dots per inch, integer-divided, with the
// vertical "@" form of the face when vertical writing is on and that form exists. The faces are
// listed by the names files use; a face the user did not change keeps the name it came with,
// also when that face is not installed here.
#include <memory>
#include <string>
#include <vector>

#include <QFont>

#include "dialogs/CDialog.h"

struct StringFontDialogFields;
class FontListCombo;

class CStringItemFontDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 1543;
  static constexpr int kPictureId = 412;
  static constexpr int kFaceListId = 1136;
  static constexpr int kStyleListId = 1137;
  static constexpr int kSizeListId = 1138;
  static constexpr int kScriptListId = 1140;
  static constexpr int kTextGroupId = 2030;
  static constexpr int kTextId = 1471;
  static constexpr int kVerticalId = 1132;
  static constexpr int kShadowId = 1130;
  static constexpr int kBackgroundId = 1131;
  static constexpr int kTextSwatchId = 2140;
  static constexpr int kShadowSwatchId = 2141;
  static constexpr int kBackgroundSwatchId = 2142;
  static constexpr int kTextColourId = 1220;
  static constexpr int kShadowSettingsId = 1211;
  static constexpr int kBackgroundColourId = 1213;
  static constexpr int kSampleId = 1092;
  static constexpr int kMaxTextBytes = 128;  // code page 932
  static constexpr int kSizeTextLimit = 3;
  static constexpr int kSamplePoints = 9;

  CStringItemFontDialog(const LOGFONT* initial, DWORD flags, void* printerDC = nullptr,
                        QWidget* parent = nullptr);
  ~CStringItemFontDialog() override;

  using CDialog::DoModal;
  // Runs the dialog on the layout model's fields: they fill the font, the flags and the members,
  // and after IDOK the members and the chosen font go back into them. The modal result.
  int DoModal(StringFontDialogFields* fields);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;

  // The font the lists show now (the chooser's current font).
  const LOGFONT& GetCurrentLogFont() const { return m_lf; }
  // Shows lf in the lists and makes it the current font.
  void SetCurrentLogFont(const LOGFONT& lf);
  const QFont* GetSampleFont() const { return m_pSampleFont.get(); }
  DWORD GetFlags() const { return m_dwFlags; }

  // The faces offered: scalable, not the vertical "@" forms, and short enough for a LOGFONT.
  static std::vector<std::string> AvailableFaces();
  static const DialogTemplate& Template();

  std::string m_strText;
  BOOL m_bShadow = FALSE;
  BOOL m_bBackground = FALSE;
  BOOL m_bVertical = FALSE;
  LOGFONT m_lfResult{};
  COLORREF m_crText = 0;
  POINT m_ptShadowOffset{0, 0};
  COLORREF m_crShadow = 0;
  COLORREF m_crBackground = 0xFFFFFF;
  std::string m_strFaceText;
  std::string m_strSizeText;

 protected:
  QWidget* CreateControlWidget(const ControlTemplate& t) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The chooser's own reactions to its lists.
  void FillFaceList();
  void FillScriptList();
  void SelectFaceOf(const LOGFONT& lf);
  // The row of the face list that shows face (named by any of its names), or -1.
  int FaceRow(const std::string& face) const;
  void SelectStyleOf(const LOGFONT& lf);
  void SelectSizeOf(const LOGFONT& lf);
  void SelectScriptOf(const LOGFONT& lf);
  void TakeFace();
  void TakeStyle();
  void TakeSize(const std::string& text);
  void TakeScript();

  void OnFaceKillFocus();
  void OnSizeKillFocus();
  void OnSizeCloseUp();
  void OnTextChanged();
  void RefreshSample();
  void EnableOk();
  int ScreenDpiY() const;
  RECT ControlRect(int id) const;

  LOGFONT m_lf{};
  DWORD m_dwFlags = 0;
  std::string m_strInitialFace;  // the face the dialog was opened with, as it was named
  BOOL m_bFaceChosen = FALSE;    // the user picked a face from the list or typed one
  std::unique_ptr<QFont> m_pSampleFont;
  int m_nChanging = 0;  // the dialog itself is changing list or text contents
  FontListCombo* m_pFaceList = nullptr;
  FontListCombo* m_pSizeList = nullptr;
};
