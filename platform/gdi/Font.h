#pragma once
// Fonts made from a LOGFONT. Faces are UTF-8; a face beginning with "@" is the vertical-writing
// form of the face without it: along its baseline, full-width characters lie turned a quarter
// counter-clockwise, so that a line turned a quarter clockwise (escapement -900) reads downward
// with upright full-width glyphs; the long vowel mark, dashes, ellipses and brackets keep lying
// along the line, which is their vertical form.
#include <memory>
#include <string>

#include "platform/gdi/GdiObject.h"

class QFont;

class Font : public GdiObject {
 public:
  explicit Font(const LOGFONT& lf);
  ~Font() override;

  const LOGFONT& Log() const { return m_log; }
  bool IsVertical() const { return m_log.lfFaceName[0] == '@'; }
  // The Qt font at the pixel size the LOGFONT height asks for (no antialiasing).
  const QFont& Qt() const;
  // Cell metrics in pixels.
  int Ascent() const;
  int Descent() const;
  int Height() const { return Ascent() + Descent(); }
  int InternalLeading() const;
  // The same font with its height (and width) times ratio: what it looks like in the pixels of
  // a device of that ratio. Made once per ratio asked last; owned by this font.
  const Font& AtScale(double ratio) const;

 private:
  void Resolve() const;

  LOGFONT m_log;
  mutable std::unique_ptr<QFont> m_font;
  mutable int m_ascent = 0;
  mutable int m_descent = 0;
  mutable int m_em = 0;
  mutable std::unique_ptr<Font> m_scaled;
  mutable double m_scaledRatio = 0;
};

HFONT CreateFontIndirect(const LOGFONT* lf);

// Calls proc for the fonts matching lf's face (every family when the face is empty) and
// character set (every one for DEFAULT_CHARSET). Each family that writes Japanese is reported a
// second time as its "@" vertical form. The last answer of proc, or 1 when nothing matched.
int EnumFontFamiliesEx(HDC dc, const LOGFONT* lf, FONTENUMPROC proc, LPARAM data, DWORD flags);

// Makes sure a Qt application object exists so that fonts can be used (one per process).
void EnsureFontSystem();
