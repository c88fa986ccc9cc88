// Every text the program can show has words in res/Localize.ini, so no box is ever empty: the
// text numbers the sources hand to the message and caption calls (literal numbers, and the
// constants they are given or that name a text), the texts the dialog sections label controls
// with, and every menu entry's own text. The file is CP932; its keys, numbers, '=', ',' and line
// ends are ASCII bytes no CP932 character contains, so the scan reads it as bytes.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/SourceText.h"

namespace {

using Section = std::map<std::string, std::string>;
using Ini = std::map<std::string, Section>;

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

Ini ReadIni(const std::string& path) {
  Ini ini;
  std::istringstream in(zuftest::ReadSource(path));
  std::string line;
  Section* section = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = &ini[line.substr(1, line.size() - 2)];
      continue;
    }
    const auto equals = line.find('=');
    if (section && equals != std::string::npos)
      (*section)[Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
  }
  return ini;
}

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Where a text number comes from, for the failure message.
using Uses = std::map<int, std::set<std::string>>;

// The text numbers of one source file (code only): every call of a text function whose first
// argument is a number, a constant of the file or a choice between them, and every constant
// whose name says it holds a text.
void CollectFromSource(const std::string& file, const std::string& code,
                       const std::set<std::string>& textFunctions, Uses* uses) {
  std::map<std::string, int> constants;
  static const std::regex constant(R"(constexpr\s+(?:int|UINT)\s+(k\w+)\s*=\s*(\d+)\s*;)");
  static const std::regex textSuffix(R"(^k\w+(Text|TextId|Message|MessageId|Question)$)");
  static const std::regex textPrefix(R"(^k(Text|Message)\w*$)");
  static const std::regex notText(R"((Id|Bytes)$)");
  for (std::sregex_iterator it(code.begin(), code.end(), constant), end; it != end; ++it) {
    const std::string name = (*it)[1];
    const int value = std::stoi((*it)[2]);
    constants[name] = value;
    if (std::regex_search(name, textSuffix) ||
        (std::regex_match(name, textPrefix) && !std::regex_search(name, notText)))
      (*uses)[value].insert(file + ": " + name);
  }
  static const std::regex call(R"(\b(\w+)\s*\(\s*([^,()]+?)\s*[,)])");
  for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
    const std::string function = (*it)[1];
    if (!textFunctions.count(function)) continue;
    // A choice "cond ? a : b" offers both of its branches.
    std::string argument = (*it)[2];
    std::vector<std::string> branches;
    const auto question = argument.find('?');
    if (question != std::string::npos) argument = argument.substr(question + 1);
    std::size_t start = 0;
    for (;;) {
      const auto colon = argument.find(':', start);
      branches.push_back(Trim(argument.substr(start, colon - start)));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    for (const std::string& branch : branches) {
      if (IsNumber(branch)) {
        (*uses)[std::stoi(branch)].insert(file + ": " + function + "(" + branch + ")");
      } else if (constants.count(branch)) {
        (*uses)[constants[branch]].insert(file + ": " + function + "(" + branch + ")");
      }
    }
  }
}

TEST(MessageTextsScan, EveryTextTheProgramShowsHasWords) {
  const std::string root = ZUF_SOURCE_ROOT;
  const Ini ini = ReadIni(root + "/res/Localize.ini");
  ASSERT_TRUE(ini.count("Caption")) << "res/Localize.ini has no [Caption] section";
  const Section& captions = ini.at("Caption");

  std::map<std::string, std::string> codes;
  for (const char* folder : zuftest::kModuleFolders)
    for (const std::string& file : zuftest::SourceFiles(root, folder))
      codes[file] = zuftest::CodeOnly(zuftest::ReadSource(root + "/" + file));
  // The functions that show or read a text by its number: the message boxes and the caption
  // reader, and every function of ours whose first parameter is a text number.
  std::set<std::string> textFunctions{"LocalizedMessageBox", "ShowLocalizedMessage",
                                      "ShowLayoutMessage",   "ShowFormattedMessage",
                                      "ShowMessage",         "GetCaption"};
  static const std::regex takesText(R"(\b(\w+)\s*\(\s*(?:const\s+)?int\s+textId\b)");
  for (const auto& [file, code] : codes)
    for (std::sregex_iterator it(code.begin(), code.end(), takesText), end; it != end; ++it)
      textFunctions.insert((*it)[1]);

  Uses uses;
  for (const auto& [file, code] : codes) CollectFromSource(file, code, textFunctions, &uses);
  // The dialog sections (named by their template) label controls and captions with text
  // numbers in the first field; 0 keeps the control's own text.
  for (const auto& [name, section] : ini) {
    if (!IsNumber(name)) continue;
    for (const auto& [key, value] : section) {
      const std::string field = value.substr(0, value.find(','));
      if (IsNumber(field) && std::stoi(field) != 0)
        uses[std::stoi(field)].insert("Localize.ini [" + name + "] " + key);
    }
  }
  // The file must name what the program shows; a handful of numbers is a broken scan.
  ASSERT_GT(uses.size(), 100u);
  for (int expected : {25, 146, 156, 179, 241, 291, 296, 297})
    EXPECT_TRUE(uses.count(expected)) << "the scan no longer finds text " << expected;

  for (const auto& [id, from] : uses) {
    const auto text = captions.find(std::to_string(id));
    std::string where;
    for (const std::string& use : from) where += "\n  " + use;
    EXPECT_TRUE(text != captions.end() && !text->second.empty())
        << "text " << id << " has no words in [Caption], used by:" << where;
  }

  // A menu entry is "command,text": every entry but a separator (command 0) shows its text,
  // and a submenu (a negative command) has its section.
  for (const auto& [name, section] : ini) {
    if (name.rfind("Menu_", 0) != 0 && name.rfind("PopupMenu_", 0) != 0) continue;
    for (const auto& [key, value] : section) {
      const auto comma = value.find(',');
      const std::string command = Trim(value.substr(0, comma));
      const std::string text = comma == std::string::npos ? "" : Trim(value.substr(comma + 1));
      if (command == "0") continue;
      EXPECT_FALSE(text.empty()) << "[" << name << "] " << key << " has no text";
      if (!command.empty() && command[0] == '-') {
        EXPECT_TRUE(ini.count("PopupMenu_" + command.substr(1)))
            << "[" << name << "] " << key << " names a missing submenu";
      }
    }
  }
}

}  // namespace
