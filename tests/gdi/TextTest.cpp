/*
 * The tests check text at three levels: which fonts a face name leads to, what the measuring calls
 * report, and where the ink lands. Exact glyph shapes are not compared; ink bounds are held
 * against measured extents, with some room where a font rounds. Vertical text comes from an "@"
 * face turned by -900, and the ratio of ink width to height tells whether a glyph stands or lies.
 * Fonts are swapped into a context, then swapped out and deleted.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QRawFont>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "tests/gdi/GdiTestUtil.h"

using zuftest::Surface;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

HFONT MakeFont(const char* face, int height, int escapement = 0) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, face);
  return CreateFontIndirect(&lf);
}

// Horizontal runs of ink in column band [x0, x1): the row ranges that hold ink.
std::vector<std::pair<int, int>> InkRows(const Surface& s, int x0, int x1, int h) {
  std::vector<std::pair<int, int>> runs;
  bool in = false;
  // The loop runs one row past the end. That row counts as empty, so a run that reaches the last
  // row is still closed, and the y < h test keeps At inside the bitmap.
  for (int y = 0; y <= h; ++y) {
    bool ink = false;
    for (int x = x0; y < h && x < x1 && !ink; ++x) ink = s.At(x, y) != kWhite;
    if (ink && !in) runs.push_back({y, y});
    if (in && !ink) runs.back().second = y;
    in = ink;
  }
  return runs;
}

}  // namespace

TEST(GdiText, JapaneseTextLandsInsideItsExtent) {
  const std::string text = "日本語の文字";
  for (const char* face : {"IPAGothic", "IPAMincho", "IPAPGothic"}) {
    Surface s(400, 80);
    HGDIOBJ old = SelectObject(s.dc, MakeFont(face, -32));
    SIZE ext;
    ASSERT_TRUE(GetTextExtentPoint32(s.dc, text.c_str(), -1, &ext));
    TEXTMETRIC tm;
    GetTextMetrics(s.dc, &tm);
    EXPECT_EQ(ext.cy, tm.tmHeight);
    // Six full-width characters at an em of 32 make 192 pixels; the margin lets the proportional
    // face differ a little.
    EXPECT_NEAR(ext.cx, 6 * 32, 12) << face;
    SetBkMode(s.dc, TRANSPARENT);
    SetTextColor(s.dc, RGB(0, 0, 0));
    TextOut(s.dc, 20, 10, text.c_str(), -1);
    RECT ink = s.InkBounds(kWhite);
    EXPECT_GE(ink.left, 20) << face;
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 20 + ext.cx);
    EXPECT_LE(ink.bottom, 10 + ext.cy);
    EXPECT_GT(ink.right - ink.left, ext.cx * 3 / 4);  // really drawn, across the extent
    EXPECT_GT(ink.bottom - ink.top, 20);
    // The text is black on white, so a pixel of any other colour can only come from smoothing.
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 400; ++x) {
        COLORREF c = s.At(x, y);
        ASSERT_TRUE(c == kWhite || c == RGB(0, 0, 0)) << "antialiased pixel at " << x << "," << y;
      }
    // Selecting the old font returns the test's own, which can be deleted once it is out of the
    // context.
    DeleteObject(SelectObject(s.dc, old));
  }
}

TEST(GdiText, PositiveHeightIsTheCellHeight) {
  // A positive height asks for the whole cell, ascent plus descent, while the negative heights
  // elsewhere ask for the em.
  Surface s(10, 10);
  HGDIOBJ old = SelectObject(s.dc, MakeFont("IPAGothic", 40));
  TEXTMETRIC tm;
  GetTextMetrics(s.dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 40, 1);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  DeleteObject(SelectObject(s.dc, old));
}

TEST(GdiText, VerticalFaceTurnedClockwiseStandsUprightInItsColumn) {
  const std::string text = "一一一";
  // Horizontal face: three bars side by side, each wider than tall.
  Surface h(200, 60);
  HGDIOBJ old = SelectObject(h.dc, MakeFont("IPAGothic", -40));
  SIZE ext;
  GetTextExtentPoint32(h.dc, text.c_str(), -1, &ext);
  SetBkMode(h.dc, TRANSPARENT);
  TextOut(h.dc, 0, 0, text.c_str(), -1);
  RECT bar = h.InkBounds(kWhite);
  EXPECT_GT(bar.right - bar.left, 3 * (bar.bottom - bar.top));
  DeleteObject(SelectObject(h.dc, old));

  // The "@" face at escapement -900, placed as the string items do: the line lands in the
  // by x bx cell at the origin and reads downward with upright glyphs.
  int bx = ext.cx, by = ext.cy;
  Surface v(bx + by + 10, bx + by + 10);
  old = SelectObject(v.dc, MakeFont("@IPAGothic", -40, -900));
  SIZE vext;
  GetTextExtentPoint32(v.dc, text.c_str(), -1, &vext);
  // Extents are measured along the line and not on the screen, so the turned vertical face must
  // report the same size as the horizontal one.
  EXPECT_EQ(vext.cx, bx);
  EXPECT_EQ(vext.cy, by);
  SetBkMode(v.dc, TRANSPARENT);
  RECT r{0, 0, bx + by, bx + by};
  // DT_RIGHT places the start of the line at x = (bx + by) - bx = by. From there a line turned by
  // -900 runs down and its height extends to the left, which fills columns 0 to by and rows 0 to
  // bx.
  DrawText(v.dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT);
  RECT ink = v.InkBounds(kWhite);
  EXPECT_GE(ink.left, 0);
  EXPECT_GE(ink.top, 0);
  EXPECT_LE(ink.right, by);
  EXPECT_LE(ink.bottom, bx);
  auto runs = InkRows(v, 0, by, bx + by + 10);
  ASSERT_EQ(runs.size(), 3u);  // three separate bars stacked downward
  for (const auto& run : runs) EXPECT_LT(run.second - run.first, (bar.right - bar.left) / 3);
  DeleteObject(SelectObject(v.dc, old));

  // The horizontal face at escapement 900 lies on its side: one tall bar.
  Surface t(bx + by + 10, bx + by + 10);
  old = SelectObject(t.dc, MakeFont("IPAGothic", -40, 900));
  SetBkMode(t.dc, TRANSPARENT);
  // DT_BOTTOM puts the start at y = (bx + by) - by = bx. A line turned by 900 runs up from there
  // and its height extends to the right, so it lands in the same cell as the vertical face.
  DrawText(t.dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_BOTTOM);
  RECT side = t.InkBounds(kWhite);
  EXPECT_LE(side.right, by);
  EXPECT_LE(side.bottom, bx);
  EXPECT_GT(side.bottom - side.top, 3 * (side.right - side.left));
  DeleteObject(SelectObject(t.dc, old));
}

TEST(GdiText, DrawTextAlignsAndMeasures) {
  Surface s(200, 100);
  HGDIOBJ old = SelectObject(s.dc, MakeFont("IPAGothic", -20));
  SIZE ext;
  GetTextExtentPoint32(s.dc, "ABC", 3, &ext);
  RECT calc{10, 10, 10, 10};
  EXPECT_EQ(DrawText(s.dc, "ABC\r\nAB", -1, &calc, DT_CALCRECT), 2 * ext.cy);
  // The measured rectangle keeps its left and top, takes the width of the longest line, "ABC", and
  // the height of two lines.
  EXPECT_EQ(calc, (RECT{10, 10, 10 + ext.cx, 10 + 2 * ext.cy}));
  SetBkMode(s.dc, OPAQUE);
  SetBkColor(s.dc, RGB(0, 0, 255));
  RECT r{0, 0, 200, 100};
  // Without DT_NOPREFIX a doubled "&" is drawn as one, which is why the width to expect is that of
  // "A&B".
  int height = DrawText(s.dc, "A&&B", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SIZE amp;
  GetTextExtentPoint32(s.dc, "A&B", 3, &amp);
  RECT cell{(200 - amp.cx) / 2, (100 - amp.cy) / 2, (200 - amp.cx) / 2 + amp.cx, (100 - amp.cy) / 2 + amp.cy};
  // With DT_VCENTER the result is the distance from the top of the rectangle to the bottom of the
  // text, not the text height. The top is 0 here, so it equals cell.bottom.
  EXPECT_EQ(height, cell.bottom);
  EXPECT_EQ(s.InkBounds(kWhite), cell);  // the opaque background fills exactly the cell
  // Clipped to the rectangle unless told otherwise.
  Surface c(100, 40);
  // The inner call puts the old font back into s and returns the test's font, which the outer call
  // selects into c. One font thus serves both surfaces and is deleted once, at the end.
  SelectObject(c.dc, SelectObject(s.dc, old));
  SetBkMode(c.dc, TRANSPARENT);
  RECT small{0, 0, 10, 40};
  // The clipped drawing goes first because ink adds up on the surface: after the unclipped one,
  // nothing could show that the clip had worked.
  DrawText(c.dc, "WWWW", -1, &small, DT_SINGLELINE);
  EXPECT_LE(c.InkBounds(kWhite).right, 10);
  DrawText(c.dc, "WWWW", -1, &small, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(c.InkBounds(kWhite).right, 10);
  DeleteObject(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)));
}

namespace {

// The LPARAM carries the address of the caller's vector. Returning 1 keeps the enumeration going.
int Collect(const ENUMLOGFONTEX* font, const TEXTMETRIC*, DWORD type, LPARAM data) {
  auto* names = reinterpret_cast<std::vector<std::pair<std::string, DWORD>>*>(data);
  names->push_back({font->elfFullName, type});
  return 1;
}

// Counts its calls through the LPARAM and returns 0, which ends the enumeration; that 0 is also
// what the enumerating call hands back.
int StopAtFirst(const ENUMLOGFONTEX*, const TEXTMETRIC*, DWORD, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  return 0;
}

}  // namespace

TEST(GdiText, FontEnumerationReportsFacesAndVerticalForms) {
  std::vector<std::pair<std::string, DWORD>> all;
  LOGFONT lf;
  lf.lfCharSet = DEFAULT_CHARSET;
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, Collect, reinterpret_cast<LPARAM>(&all), 0), 1);
  // The first entry with the name decides, so a face reported first with another font type counts
  // as absent.
  auto has = [&](const std::string& name) {
    for (const auto& n : all)
      if (n.first == name) return n.second == TRUETYPE_FONTTYPE;
    return false;
  };
  EXPECT_TRUE(has("IPAGothic"));
  EXPECT_TRUE(has("@IPAGothic"));
  EXPECT_TRUE(has("IPAMincho"));
  // The name is in small letters on purpose: the single call expected below shows that the match
  // ignores case and accepts the "@" form.
  std::strcpy(lf.lfFaceName, "@ipamincho");
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, StopAtFirst, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 1);
  std::strcpy(lf.lfFaceName, "No Such Face");
  calls = 0;
  // With no match the callback never runs, so the result is 1 and not the 0 that StopAtFirst would
  // give.
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, StopAtFirst, reinterpret_cast<LPARAM>(&calls), 0), 1);
  EXPECT_EQ(calls, 0);
}

TEST(GdiText, JapaneseFacesResolveToFontsHoldingEveryGlyph) {
  // The fonts' own glyph lookup: glyph 0 is the missing-glyph box.
  const QString text = QString::fromUtf8("日本語の写真「タイトル」ー、。ａｂ１２ABC");
  // The list mixes Latin and Japanese spellings, with and without "@"; each must lead to a real
  // IPA font and not to a substitute.
  for (const char* face : {"IPAGothic", "IPAMincho", "IPAPGothic", "IPAゴシック", "@IPAGothic", "@IPA明朝"}) {
    SCOPED_TRACE(face);
    HFONT font = MakeFont(face, -40);
    const QFont& qt = font->Qt();
    EXPECT_TRUE(QFontInfo(qt).family().startsWith(QStringLiteral("IPA"))) << QFontInfo(qt).family().toStdString();
    const QRawFont raw = QRawFont::fromFont(qt);
    ASSERT_TRUE(raw.isValid());
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    // QString counts UTF-16 units. Every character in the text is a single unit, so one glyph for
    // each is expected and index i names the character.
    ASSERT_EQ(glyphs.size(), text.size());
    for (qsizetype i = 0; i < glyphs.size(); ++i) EXPECT_NE(glyphs[i], 0u) << "character " << i;
    DeleteObject(font);
  }
}

TEST(GdiText, VerticalFaceTurnsTheLongVowelMarkWithTheLine) {
  // Down a column the kanji "one" stays a flat bar while the long vowel mark stands as a tall one.
  struct Case {
    const char* text;
    bool tall;
  } cases[] = {{"一", false}, {"ー", true}, {"―", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Surface v(120, 120);
    HGDIOBJ old = SelectObject(v.dc, MakeFont("@IPAGothic", -60, -900));
    SetBkMode(v.dc, TRANSPARENT);
    RECT r{0, 0, 120, 120};
    // As in the column test above, DT_RIGHT makes up for the turn: a glyph about 60 wide starts
    // near x = 120 - 60 = 60, and its body extends left from there.
    DrawText(v.dc, c.text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT);
    const RECT ink = v.InkBounds(kWhite);
    const int w = ink.right - ink.left, h = ink.bottom - ink.top;
    // InkBounds gives an all-zero rectangle for an empty picture, so this stops the case before
    // the ratios are judged on nothing.
    ASSERT_GT(w + h, 0);
    if (c.tall) {
      EXPECT_GT(h, 3 * w);
    } else {
      EXPECT_GT(w, 3 * h);
    }
    DeleteObject(SelectObject(v.dc, old));
  }
}
