#pragma once
// The print-area mode bar of camera frame sets: the whole paper, the area common to all print
// areas, and two buttons (borderless, with a border) for each paper the localization file
// offers (section "DSCPaperFlag", a positive value, as the menu uses). Its pictures are the
// bitmap files named in section "Resources".
#include <array>
#include <vector>

#include <QPixmap>

#include "app/DialogBar.h"
#include "app/RadioButtonManager.h"

class CChangeModeBar : public CDialogBar {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 149;
  static constexpr UINT kFirstModeCommand = 32880;
  static constexpr int kModeCount = 10;
  static constexpr int kFullWidth = 394;
  static constexpr int kPairWidth = 76;
  static constexpr int kHeight = 44;
  static constexpr int kSeparatorId = 2053;

  CChangeModeBar();
  ~CChangeModeBar() override;

  // Makes the bar in its floating frame over mainWindow and hides the pairs the localization
  // file does not offer; the bar is 394 - 76 per hidden pair wide and 44 high.
  BOOL Create(QWidget* mainWindow);
  // Localizes the bar, loads the pictures, makes the buttons (whole paper, common area, the
  // shown pairs), captions the frame and checks the common-area button.
  void InitControls();
  // Checks the button of mode (0..9) when it is shown, and gives the mode to the active
  // document in any case.
  void SelectMode(int mode);
  // The button index of a mode; -1 when its button is not shown or the mode is outside 0..9.
  int ButtonIndexOf(int mode) const;
  void LayoutButtons();

  BOOL IsPairShown(int pair) const;  // 0 "3.5x5", 1 "HAGAKI", 2 "100x150", 3 "4x6NP"
  int GetBarWidth() const { return m_nWidth; }
  int GetBarHeight() const { return m_nHeight; }
  CRadioButtonManager& GetButtons() { return m_buttons; }

  // Moves the floating frame's outer top-left to outer's for the program. A place the program
  // chose is not the user's: the moves it causes leave the kept place as it is.
  void PlaceFrame(const RECT& outer);
  // While the program is still placing the frame (until it is framed and placed by its whole
  // size), its moves are none of the user's.
  void SetPlacing(bool placing) { m_bPlacing = placing; }

  // WM_SAVE_FLOAT_POS stores the frame's outer top-left corner as the kept place when the user
  // moved the shown frame there, not when the program did.
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL m_bShowL = TRUE;
  BOOL m_bShowHagaki = TRUE;
  BOOL m_bShow100x150 = TRUE;
  BOOL m_bShow4x6NP = TRUE;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnSaveFloatPos();

  CRadioButtonManager m_buttons;
  std::array<QPixmap, kModeCount> m_normal;
  std::array<QPixmap, kModeCount> m_checked;
  std::array<QPixmap, kModeCount> m_third;  // left empty: the buttons are never disabled
  // Moves the window manager reports of its own while the program's are on their way.
  static constexpr int kUnexpectedMovesTaken = 3;
  // The program's moves of the frame not reported yet, oldest first, and the other moves
  // reported while some were on their way.
  std::vector<POINT> m_pendingPlaces;
  // The last places the program put the frame at, until the user moves it.
  static constexpr std::size_t kRecentPlacesKept = 4;
  std::vector<POINT> m_recentPlaces;
  bool m_bPlacing = false;
  int m_unexpectedMoves = 0;
  int m_nWidth = kFullWidth;
  int m_nHeight = kHeight;
};
