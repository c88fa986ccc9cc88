/*
 * Turns values into the argument text of draw lines and back. A writer makes arguments with Int
 * and Quote and puts them together with Join; a reader cuts the list with Split and converts each
 * piece with the other functions.
 */
#include "Script/DrawLineArguments.h"

#include "Script/Script.h"
#include "Script/ScriptGuard.h"
#include "Script/ScriptNumber.h"

namespace drawline {

std::string Join(const std::vector<std::string>& args) {
  std::string s;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) s += ',';
    s += args[i];
  }
  return s;
}

std::string Int(long long value) { return FormatScriptInt(value); }

std::string Quote(const std::string& text) {
  SCRIPT_REQUIRE(CScript::IsQuotableText(text));
  std::string s = text;
  CScript::QuoteString(&s);
  return s;
}

std::vector<std::string> Split(const std::string& list, std::size_t minCount, std::size_t maxCount) {
  std::vector<std::string> args;
  std::string rest = list;
  for (;;) {
    std::string arg;
    const int next = CScript::SplitArgument(rest, &arg);
    SCRIPT_REQUIRE(next > 0 && !arg.empty());
    // The returned count includes the delimiter. For "1,2)" the first round gives 2, the argument
    // "1" and a comma; the second ends at ")" and leaves rest empty.
    const char delimiter = rest[static_cast<std::size_t>(next) - 1];
    rest.erase(0, static_cast<std::size_t>(next));
    args.push_back(std::move(arg));
    if (delimiter == ')') break;
    // A comma promises another argument, so having maxCount already is a failure.
    SCRIPT_REQUIRE(args.size() < maxCount);
  }
  SCRIPT_REQUIRE(args.size() >= minCount && rest.empty());
  return args;
}

int Number(const std::string& text) {
  int value = 0;
  SCRIPT_REQUIRE(ParseScriptInt(text, &value));
  return value;
}

int NumberIn(const std::string& text, int low, int high) {
  const int value = Number(text);
  SCRIPT_REQUIRE(value >= low && value <= high);
  return value;
}

// 256 gives 0 and -1 gives 255.
BYTE Byte(const std::string& text) { return static_cast<BYTE>(Number(text) & 0xFF); }

std::string Unquoted(std::string text) {
  SCRIPT_REQUIRE(CScript::UnquoteString(&text));
  return text;
}

}  // namespace drawline
