/*
 * Converts a picture, line or photo-information text record to a list of argument texts and back.
 * Each writer and its reader agree only through position, so a field moved or added in one must
 * move in the other. The readers index the list without looking at its size, so the caller hands
 * over at least nine, eight or thirteen elements.
 */
#pragma once
// The draw-line arguments both layout scripts begin with, written and read for either script's
// records. Failures are thrown as the integer 0, like every step inside a script operation.
#include <string>
#include <vector>

#include "Script/DrawLineArguments.h"
#include "Script/LayoutScript.h"
#include "Script/ScriptGuard.h"

template <typename Picture>
std::vector<std::string> CLayoutScript::PictureArguments(const Picture& p) {
  using drawline::Int;
  SCRIPT_REQUIRE(FitsPathName(p.file));
  return {drawline::Quote(p.file), Int(p.frameNumber), Int(p.left), Int(p.top), Int(p.right),
          Int(p.bottom), Int(p.rotation), Int(p.placement), Int(p.pictureCode)};
}

template <typename Line>
std::vector<std::string> CLayoutScript::LineArguments(const Line& l) {
  using drawline::Int;
  return {Int(l.left), Int(l.top), Int(l.right), Int(l.bottom), Int(l.width),
          Int(l.red), Int(l.green), Int(l.blue)};
}

template <typename Strings>
std::vector<std::string> CLayoutScript::StringsArguments(const Strings& s) {
  using drawline::Int;
  using drawline::Quote;
  return {Quote(s.file), Int(s.frameNumber), Quote(s.macroText), Int(s.left), Int(s.top),
          Int(s.right), Int(s.bottom), Int(s.direction), Quote(s.fontName), Int(s.fontSize),
          Int(s.red), Int(s.green), Int(s.blue)};
}

template <typename Picture>
void CLayoutScript::ReadPictureArguments(const std::vector<std::string>& a, Picture* p) const {
  using drawline::Number;
  using drawline::NumberIn;
  StoreReadPath(p->file, drawline::Unquoted(a[0]));
  p->frameNumber = Number(a[1]);
  p->left = Number(a[2]);
  p->top = Number(a[3]);
  p->right = Number(a[4]);
  // The text N is stored as -1, which the check below exempts from the order rule: top 100 passes
  // with N but throws with bottom 50.
  p->bottom = a[5] == "N" ? -1 : Number(a[5]);
  // The fields are already stored when a check throws, so the record is then half filled; ReadPage
  // frees the whole block.
  SCRIPT_REQUIRE(p->right >= p->left);
  SCRIPT_REQUIRE(p->bottom == -1 || p->bottom >= p->top);
  p->rotation = NumberIn(a[6], 0, 4);
  p->placement = NumberIn(a[7], 0, 2);
  p->pictureCode = NumberIn(a[8], 0, 8);
}

template <typename Line>
void CLayoutScript::ReadLineArguments(const std::vector<std::string>& a, Line* l) {
  using drawline::Number;
  l->left = Number(a[0]);
  l->top = Number(a[1]);
  l->right = Number(a[2]);
  l->bottom = Number(a[3]);
  // Equal edges pass, so left 10 with right 10 is a vertical line; right 9 would throw.
  SCRIPT_REQUIRE(l->right >= l->left && l->bottom >= l->top);
  l->width = Number(a[4]);
  l->red = drawline::Byte(a[5]);
  l->green = drawline::Byte(a[6]);
  l->blue = drawline::Byte(a[7]);
}

template <typename Strings>
void CLayoutScript::ReadStringsArguments(const std::vector<std::string>& a, Strings* s) {
  using drawline::Number;
  using drawline::NumberIn;
  using drawline::Unquoted;
  // Stored as the file gives it, without the folder StoreReadPath joins, so this reader needs no
  // member and can be static.
  StoreScriptField(s->file, kScriptPathBytes, Unquoted(a[0]));
  s->frameNumber = Number(a[1]);
  StoreScriptField(s->macroText, kScriptMacroTextBytes, Unquoted(a[2]));
  s->left = Number(a[3]);
  s->top = Number(a[4]);
  s->right = Number(a[5]);
  s->bottom = Number(a[6]);
  // -1 has no special meaning here, unlike in a picture: top 0 with bottom -1 throws.
  SCRIPT_REQUIRE(s->right >= s->left && s->bottom >= s->top);
  s->direction = NumberIn(a[7], 0, 3);
  StoreScriptField(s->fontName, kScriptFontNameBytes, Unquoted(a[8]));
  s->fontSize = NumberIn(a[9], 0, 1);
  s->red = drawline::Byte(a[10]);
  s->green = drawline::Byte(a[11]);
  s->blue = drawline::Byte(a[12]);
}
