/*
 * Turns a LOGFONT into a Qt font with its cell metrics, and lists installed faces through a
 * callback. A font keeps its LOGFONT from construction and does the Qt work when first asked:
 * Resolve fills the Qt font and the metrics together, and the accessors read that stored result.
 * Resolving and listing both first make sure a Qt application object exists, and both translate
 * face names through the catalogue of installed faces.
 */
#include "platform/gdi/Font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/FontFaces.h"

void EnsureFontSystem() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) return;
    // The shell makes its own application object first; tests and tools get this one.
    static int argc = 1;
    // Qt goes on referring to argc and argv while the application object lives, hence the static
    // storage.
    static char name[] = "zuf";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  });
}

namespace {

// Skipping the "@" moves the start one byte on, so the limit is one less than the field's size.
std::string FaceOf(const LOGFONT& lf) {
  const char* face = lf.lfFaceName;
  if (face[0] == '@') ++face;
  size_t n = strnlen(face, sizeof lf.lfFaceName - 1);
  return std::string(face, n);
}

}  // namespace

Font::Font(const LOGFONT& lf) : GdiObject(OBJ_FONT), m_log(lf) {
  m_log.lfFaceName[sizeof m_log.lfFaceName - 1] = '\0';
}

// Defined here because the header only declares QFont, and unique_ptr needs the full type to
// delete it.
Font::~Font() = default;

void Font::Resolve() const {
  if (m_font) return;
  EnsureFontSystem();
  auto f = std::make_unique<QFont>();
  std::string face = FaceOf(m_log);
  // The toolkit knows a face by one name per locale; a file may name it by another.
  f->setFamily(ToolkitFamilyOf(face.empty() ? "IPAPGothic" : face));
  f->setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferOutline));
  f->setHintingPreference(QFont::PreferFullHinting);
  f->setKerning(false);
  int weight = m_log.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(m_log.lfWeight, 1000);
  f->setWeight(static_cast<QFont::Weight>(weight));
  f->setItalic(m_log.lfItalic != 0);
  f->setUnderline(m_log.lfUnderline != 0);
  f->setStrikeOut(m_log.lfStrikeOut != 0);
  // A negative height is the character (em) height, a positive one the cell height.
  LONG h = m_log.lfHeight == 0 ? 16 : m_log.lfHeight;
  int em;
  if (h < 0) {
    em = static_cast<int>(std::min<long long>(-static_cast<long long>(h), 100000));
  } else {
    // Measures the face at 1000 pixels to learn its cell height per em. If ascent and descent add
    // up to 1250 there, a wanted cell of 20 gives 20 * 1000 / 1250, an em of 16.
    QFont probe = *f;
    probe.setPixelSize(1000);
    QFontMetricsF fm(probe);
    double cell = fm.ascent() + fm.descent();
    em = cell > 0 ? static_cast<int>(std::lround(std::min<double>(h, 100000) * 1000.0 / cell)) : h;
  }
  em = std::max(em, 1);
  f->setPixelSize(em);
  QFontMetrics fm(*f);
  m_em = em;
  m_ascent = fm.ascent();
  m_descent = fm.descent();
  // Stored last: a set m_font tells later calls that the metrics are filled too.
  m_font = std::move(f);
}

const QFont& Font::Qt() const {
  Resolve();
  return *m_font;
}

int Font::Ascent() const {
  Resolve();
  return m_ascent;
}

int Font::Descent() const {
  Resolve();
  return m_descent;
}

int Font::InternalLeading() const {
  Resolve();
  return std::max(0, m_ascent + m_descent - m_em);
}

// A call with a different ratio replaces the stored font, so a reference from an earlier call must
// not be kept across it.
const Font& Font::AtScale(double ratio) const {
  if (ratio == 1.0) return *this;
  if (!m_scaled || m_scaledRatio != ratio) {
    // The default of 16 is filled in before scaling, since a height left at 0 would mean 16 at any
    // ratio.
    LOGFONT lf = m_log;
    const LONG height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    const auto scaled = [ratio](LONG v) {
      // Halves round away from zero: -13 at 1.5 is -19.5 and gives -20. A nonzero value that
      // rounds to 0 becomes 1 or -1, since height 0 means the default.
      const long long s = std::llround(std::clamp<double>(v * ratio, -100000.0, 100000.0));
      return static_cast<LONG>(s == 0 && v != 0 ? (v < 0 ? -1 : 1) : s);
    };
    lf.lfHeight = scaled(height);
    lf.lfWidth = scaled(lf.lfWidth);
    m_scaled = std::make_unique<Font>(lf);
    m_scaledRatio = ratio;
  }
  return *m_scaled;
}

HFONT CreateFontIndirect(const LOGFONT* lf) { return lf ? new Font(*lf) : nullptr; }

int EnumFontFamiliesEx(HDC, const LOGFONT* lf, FONTENUMPROC proc, LPARAM data, DWORD) {
  if (!lf || !proc) return 0;
  EnsureFontSystem();
  std::string wanted(lf->lfFaceName, strnlen(lf->lfFaceName, sizeof lf->lfFaceName));
  bool wantVertical = !wanted.empty() && wanted[0] == '@';
  const std::string wantedFace = wantVertical ? wanted.substr(1) : wanted;
  // A face asked for by name is found by any of its names and reported by the name asked for,
  // so that a caller copying it keeps the name its file uses; every face is listed by its name.
  std::vector<const FontFace*> faces;
  if (wanted.empty()) {
    for (const FontFace& face : InstalledFontFaces()) faces.push_back(&face);
  } else if (const FontFace* face = FindFontFace(wantedFace)) {
    faces.push_back(face);
  }
  int answer = 1;
  for (const FontFace* found : faces) {
    const auto systems = QFontDatabase::writingSystems(ToolkitFamilyOf(found->name));
    bool japanese = systems.contains(QFontDatabase::Japanese);
    bool latin = systems.contains(QFontDatabase::Latin);
    BYTE charset = japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    // A face that writes both scripts answers to either set and reports the one asked for; a set
    // other than these two matches nothing.
    if (lf->lfCharSet != DEFAULT_CHARSET) {
      if (lf->lfCharSet == SHIFTJIS_CHARSET && !japanese) continue;
      if (lf->lfCharSet == ANSI_CHARSET && !latin) continue;
      if (lf->lfCharSet != SHIFTJIS_CHARSET && lf->lfCharSet != ANSI_CHARSET) continue;
      charset = lf->lfCharSet;
    }
    DWORD type = found->scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    const std::string& name = wanted.empty() ? found->name : wantedFace;
    // The first pass reports the plain face, the second its "@" form. A request by name takes just
    // the pass that fits: for "@X" the first is skipped.
    for (int vertical = 0; vertical < 2; ++vertical) {
      if (vertical && !japanese) break;
      if (!wanted.empty() && (vertical != 0) != wantVertical) continue;
      std::string face = (vertical ? "@" : "") + name;
      if (face.size() >= sizeof(LOGFONT::lfFaceName)) continue;
      ENUMLOGFONTEX elf;
      elf.elfLogFont.lfHeight = 16;
      elf.elfLogFont.lfWeight = FW_NORMAL;
      elf.elfLogFont.lfCharSet = charset;
      std::memcpy(elf.elfLogFont.lfFaceName, face.c_str(), face.size() + 1);
      std::memcpy(elf.elfFullName, face.c_str(), std::min(face.size() + 1, sizeof elf.elfFullName - 1));
      std::strcpy(elf.elfStyle, "Regular");
      std::strcpy(elf.elfScript, japanese ? "Japanese" : "Western");
      TEXTMETRIC tm;
      tm.tmHeight = 16;
      tm.tmWeight = FW_NORMAL;
      tm.tmCharSet = charset;
      tm.tmPitchAndFamily = type == TRUETYPE_FONTTYPE ? 0x07 : 0x01;
      answer = proc(&elf, &tm, type, data);
      if (!answer) return 0;
    }
  }
  return answer;
}
