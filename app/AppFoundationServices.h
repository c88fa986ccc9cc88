#pragma once
// The application's answers to the foundation: the localization file beside the executable and
// the user-interface font the shell chose (not owned; null until the shell sets one, which
// means the system's font).
#include <string>

#include "foundation/FoundationServices.h"

class AppFoundationServices : public FoundationServices {
 public:
  // "<executable's folder>\Localize.ini", or "" when the executable's folder is unknown.
  std::string GetLocalizeFilePath() override;
  HFONT GetUIFont() override { return m_uiFont; }

  // The font stays the caller's and must outlive its use here.
  void SetUIFont(HFONT font) { m_uiFont = font; }

 private:
  HFONT m_uiFont = nullptr;
};
