// Faces by every name the font system gives them. The suite runs under C and under
// ja_JP.UTF-8, where the toolkit reports the Japanese faces by their Japanese names; the
// answers here must be the same under both.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QList>
#include <QStringList>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/FontFaces.h"

namespace {

struct Reported {
  std::string face;
  BYTE charset;
  DWORD type;
};

int Record(const ENUMLOGFONTEX* font, const TEXTMETRIC*, DWORD type, LPARAM data) {
  reinterpret_cast<std::vector<Reported>*>(data)->push_back(
      {font->elfLogFont.lfFaceName, font->elfLogFont.lfCharSet, type});
  return 1;
}

std::vector<Reported> Enumerate(const char* face, BYTE charset) {
  LOGFONT lf{};
  lf.lfCharSet = charset;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  std::vector<Reported> out;
  EnumFontFamiliesEx(nullptr, &lf, Record, reinterpret_cast<LPARAM>(&out), 0);
  return out;
}

}  // namespace

TEST(FontFaces, EveryNameOfAFaceFindsItListedByItsEnglishName) {
  EnsureFontSystem();
  const struct {
    const char* name;
    const char* listed;  // null: no face
  } cases[] = {
      {"IPAPGothic", "IPAPGothic"},
      {"IPA Pゴシック", "IPAPGothic"},
      {"ipa pゴシック", "IPAPGothic"},
      {"IPAゴシック", "IPAGothic"},
      {"ipagothic", "IPAGothic"},
      {"IPA明朝", "IPAMincho"},
      {"IPA P明朝", "IPAPMincho"},
      {"IPAGothic [UKWN]", "IPAGothic"},  // the toolkit's name for one foundry's face
      {"IPA明朝 [misc]", "IPAMincho"},
      {"No Such Face", nullptr},
      {"IPAGothic Extra", nullptr},
      {"IPAゴシ", nullptr},
      {" [UKWN]", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FontFace* face = FindFontFace(c.name);
    if (!c.listed) {
      EXPECT_EQ(face, nullptr);
      continue;
    }
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->name, c.listed);
    EXPECT_TRUE(face->scalable);
  }
  EXPECT_TRUE(SameFontFace("IPA Pゴシック", "ipapgothic"));
  EXPECT_TRUE(SameFontFace("IPA明朝", "IPAMincho [UKWN]"));
  EXPECT_FALSE(SameFontFace("IPAGothic", "IPAPGothic"));
  EXPECT_FALSE(SameFontFace("IPAゴシック", "IPA Pゴシック"));
  // Faces nobody has installed are the same only when spelled the same.
  EXPECT_TRUE(SameFontFace("No Such Face", "no such face"));
  EXPECT_FALSE(SameFontFace("No Such Face", "Other Face"));
}

TEST(FontFaces, EachFaceIsListedOnceWithoutFoundryTagsUnderTheToolkitsFamily) {
  EnsureFontSystem();
  const std::vector<FontFace>& faces = InstalledFontFaces();
  ASSERT_FALSE(faces.empty());
  std::set<std::string> listed;
  QStringList toolkit;
  for (QString family : QFontDatabase::families()) {
    const qsizetype tag = family.lastIndexOf(QLatin1String(" ["));
    if (tag > 0) family.truncate(tag);
    toolkit << family;
  }
  for (const FontFace& face : faces) {
    SCOPED_TRACE(face.name);
    ASSERT_FALSE(face.names.empty());
    EXPECT_EQ(face.names.front(), face.name);
    EXPECT_EQ(face.name.find(" ["), std::string::npos);
    EXPECT_TRUE(listed.insert(ascii::Lower(face.name)).second) << "listed twice";
    EXPECT_EQ(FindFontFace(face.name), &face);
    // The toolkit knows the face by one of its names, whatever the locale.
    EXPECT_TRUE(toolkit.contains(ToolkitFamilyOf(face.name), Qt::CaseInsensitive))
        << ToolkitFamilyOf(face.name).toStdString();
  }
  // A Japanese name is a name of a face, not a face of its own.
  EXPECT_EQ(listed.count("ipa pゴシック"), 0u);
  EXPECT_EQ(listed.count("ipapgothic"), 1u);
  // The writing systems come from the toolkit's family, so Japanese is seen under any locale.
  EXPECT_TRUE(QFontDatabase::writingSystems(ToolkitFamilyOf("IPAPGothic")).contains(QFontDatabase::Japanese));
}

TEST(FontFaces, EnumerationFindsAFaceByAnyNameAndReportsTheNameAskedFor) {
  EnsureFontSystem();
  const struct {
    const char* asked;
    BYTE charset;
    const char* reported;  // null: nothing reported
  } cases[] = {
      {"IPA Pゴシック", SHIFTJIS_CHARSET, "IPA Pゴシック"},
      {"IPAPGothic", SHIFTJIS_CHARSET, "IPAPGothic"},
      {"IPAPGothic", DEFAULT_CHARSET, "IPAPGothic"},
      {"@IPA明朝", DEFAULT_CHARSET, "@IPA明朝"},
      {"@IPAMincho", SHIFTJIS_CHARSET, "@IPAMincho"},
      {"IPAGothic [UKWN]", DEFAULT_CHARSET, "IPAGothic [UKWN]"},
      {"No Such Face", DEFAULT_CHARSET, nullptr},
      {"@No Such Face", DEFAULT_CHARSET, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const std::vector<Reported> got = Enumerate(c.asked, c.charset);
    if (!c.reported) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].face, c.reported);
    EXPECT_EQ(got[0].charset, SHIFTJIS_CHARSET);
    EXPECT_EQ(got[0].type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
  }

  // Every face once by its listed name, the Japanese ones again in their vertical form.
  const std::vector<Reported> all = Enumerate("", DEFAULT_CHARSET);
  std::multiset<std::string> names;
  for (const Reported& r : all) names.insert(r.face);
  for (const char* face : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho", "@IPAPGothic"})
    EXPECT_EQ(names.count(face), 1u) << face;
  for (const char* face : {"IPA Pゴシック", "@IPA Pゴシック", "IPA明朝"}) EXPECT_EQ(names.count(face), 0u) << face;
  for (const std::string& name : names) EXPECT_EQ(name.find(" ["), std::string::npos) << name;
}

TEST(FontFaces, AFontNamedInEitherLanguageDrawsWithTheSameFace) {
  EnsureFontSystem();
  for (const auto& pair : {std::pair<const char*, const char*>{"IPAPGothic", "IPA Pゴシック"},
                           {"IPAMincho", "IPA明朝"}}) {
    SCOPED_TRACE(pair.first);
    LOGFONT lf{};
    lf.lfHeight = -32;
    std::strcpy(lf.lfFaceName, pair.first);
    const Font english(lf);
    std::strcpy(lf.lfFaceName, pair.second);
    const Font japanese(lf);
    const QString drawn = QFontInfo(english.Qt()).family();
    EXPECT_EQ(QFontInfo(japanese.Qt()).family(), drawn);
    EXPECT_TRUE(SameFontFace(drawn.toStdString(), pair.first)) << drawn.toStdString();
  }
}
