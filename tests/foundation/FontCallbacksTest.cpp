/*
 * Tests the font enumeration callbacks, first called directly with made-up fonts, then through
 * EnumFontFamiliesEx. A callback returns 0 to end the enumeration and 1 to go on, and hands its
 * result back through the LPARAM, which points to a BOOL for the existence checks and to a list of
 * names for the collector.
 */
#include "foundation/FontCallbacks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/Font.h"

namespace {

// strcpy checks no length, so the name must fit both buffers with its terminator.
ENUMLOGFONTEX Named(const char* name) {
  ENUMLOGFONTEX f;
  std::strcpy(f.elfFullName, name);
  std::strcpy(f.elfLogFont.lfFaceName, name);
  return f;
}

TEST(FontCallbacksTest, ExistenceCallbacksStopAtTheRightFont) {
  ENUMLOGFONTEX f = Named("A");
  BOOL found = FALSE;
  EXPECT_EQ(FontExistsProc(&f, nullptr, RASTER_FONTTYPE, reinterpret_cast<LPARAM>(&found)), 0);
  EXPECT_TRUE(found);

  // Reset, or the TRUE left by the first call would hide whether the next one sets it.
  found = FALSE;
  EXPECT_EQ(TrueTypeFontExistsProc(&f, nullptr, RASTER_FONTTYPE, reinterpret_cast<LPARAM>(&found)), 1);
  EXPECT_FALSE(found);
  EXPECT_EQ(TrueTypeFontExistsProc(&f, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&found)), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(FontExistsProc(&f, nullptr, 0, 0), 0);  // no flag to set
}

TEST(FontCallbacksTest, CollectKeepsASortedListWithoutCaseDuplicates) {
  std::list<std::string> list;
  const LPARAM data = reinterpret_cast<LPARAM>(&list);
  const struct {
    const char* name;
    DWORD type;
  } fonts[] = {
      {"Mincho", TRUETYPE_FONTTYPE}, {"arial", TRUETYPE_FONTTYPE}, {"Bitmap", RASTER_FONTTYPE},
      {"@Mincho", TRUETYPE_FONTTYPE}, {"", TRUETYPE_FONTTYPE},   {"ARIAL", TRUETYPE_FONTTYPE},
      {"Zeta", TRUETYPE_FONTTYPE},   {"_under", TRUETYPE_FONTTYPE}, {"ゴシック", TRUETYPE_FONTTYPE},
      {"Courier", TRUETYPE_FONTTYPE},
  };
  // Ten names go in and six stay: Bitmap is no TrueType font, @Mincho starts with @, one name is
  // empty, and ARIAL repeats arial, whose first spelling is kept.
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.name);
    ENUMLOGFONTEX f = Named(font.name);
    EXPECT_EQ(CollectTrueTypeFontsProc(&f, nullptr, font.type, data), 1);  // always goes on
  }
  // Letters fold to lower case, so "_" (0x5F) sorts before them; the CP932 lead byte of a
  // Japanese name (0x83) sorts after every ASCII name.
  const std::list<std::string> expected{"_under", "arial", "Courier", "Mincho", "Zeta", "ゴシック"};
  EXPECT_EQ(list, expected);
}

TEST(FontCallbacksTest, CollectOverTheRealFontList) {
  std::list<std::string> list;
  LOGFONT lf;
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesEx(nullptr, &lf, CollectTrueTypeFontsProc, reinterpret_cast<LPARAM>(&list), 0);
  // The installed fonts differ by machine, so only the order and the names' form are checked. The
  // loop's std::next needs at least one element, hence the ASSERT.
  ASSERT_FALSE(list.empty());
  for (auto it = list.begin(), next = std::next(it); next != list.end(); ++it, ++next)
    EXPECT_LT(CompareFontNames(*it, *next), 0) << *it << " / " << *next;
  for (const std::string& name : list) EXPECT_NE(name[0], '@');
}

}  // namespace
