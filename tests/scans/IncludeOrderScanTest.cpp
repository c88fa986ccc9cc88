// Lower modules never include higher ones, and no model module (everything below the editor)
// includes a Qt Widgets header. The scan reads the #include lines of every module's sources,
// with comments taken out.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/SourceText.h"

namespace {

// The modules from the lowest up; a module may include its own headers and lower ones.
struct Module {
  const char* name;
  // Each prefix ends at a slash or a dot, so "Script/LocalizeScript." takes the .h and .cpp of
  // that name but not a Script/LocalizeScriptX.h.
  std::vector<const char*> prefixes;  // paths from the project root that belong to it
};
// A module's position in this list is its rank, so a new module must stand above everything it may
// include. Overlapping prefixes such as platform/ and platform/gdi/ need no special order, because
// RankOf settles them by length.
const std::vector<Module>& Modules() {
  static const std::vector<Module> modules = {
      {"platform", {"platform/"}},
      {"gdi", {"platform/gdi/"}},
      {"foundation", {"foundation/", "Script/LocalizeScript."}},
      {"filters", {"filters/"}},
      {"imaging", {"ImageProcessing/", "CUtilFilter/"}},
      {"layout", {"layout/"}},
      {"script", {"Script/"}},
      {"package", {"package/"}},
      {"sdk", {"sdk/"}},
      {"editor", {"app/", "dialogs/", "picture/"}},
  };
  return modules;
}
// The index of "editor" in Modules(), kept by hand: platform is 0 and editor is 9. Inserting or
// removing a module shifts it, and the widget rule in IncludeViolations would then end at the
// wrong rank.
constexpr int kEditor = 9;

// The rank of the module a root-relative path belongs to (the longest prefix wins), or -1.
int RankOf(const std::string& path) {
  int rank = -1;
  std::size_t longest = 0;
  for (std::size_t m = 0; m < Modules().size(); ++m) {
    for (const char* prefix : Modules()[m].prefixes) {
      const std::string p(prefix);
      // "platform/gdi/Font.h" matches platform/ with 9 characters and platform/gdi/ with 13, so it
      // gets rank 1 whatever the list order. A path shorter than the prefix compares unequal and
      // is passed over.
      if (path.compare(0, p.size(), p) == 0 && p.size() > longest) {
        longest = p.size();
        rank = static_cast<int>(m);
      }
    }
  }
  return rank;
}

// The Qt Widgets headers by the names they are included under.
const std::set<std::string>& WidgetHeaders() {
  static const std::set<std::string> names = [] {
    std::set<std::string> found;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty set instead of an
    // exception; the first test asserts that QWidget is in the set, so this does not go unnoticed.
    for (const auto& e : std::filesystem::directory_iterator(ZUF_QT_WIDGETS_INCLUDE, ec)) {
      found.insert(e.path().filename().string());
    }
    return found;
  }();
  return names;
}

bool IsWidgetHeader(const std::string& target) {
  // The module header and paths through its folder are matched by their text, since the set holds
  // bare file names such as QWidget.
  if (target == "QtWidgets" || target.rfind("QtWidgets/", 0) == 0) return true;
  return WidgetHeaders().count(target) > 0;
}

// "line: why" for each #include of text (the file at path) that breaks the order.
std::vector<std::string> IncludeViolations(const std::string& path, const std::string& text) {
  std::vector<std::string> found;
  const int rank = RankOf(path);
  // A file outside the modules, such as one under tests/, has no rank and may include what it
  // likes.
  if (rank < 0) return found;
  // The two streams are read in step: the code-only text decides whether a line is a real
  // #include, the original supplies the target. This relies on CodeOnly keeping line breaks and
  // columns where they were.
  std::istringstream code(zuftest::CodeOnly(text));
  std::istringstream original(text);
  std::string line, shown;
  for (int n = 1; std::getline(code, line) && std::getline(original, shown); ++n) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') continue;
    i = line.find_first_not_of(" \t", i + 1);
    // Blanks are allowed before and after the hash, so "#  include" is found as well. The search
    // for the target then starts right behind these seven letters.
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
    // The target is blanked in the code-only line when quoted; read it from the original.
    const std::size_t open = shown.find_first_of("\"<", i + 7);
    if (open == std::string::npos) continue;
    const std::size_t close = shown.find(shown[open] == '"' ? '"' : '>', open + 1);
    if (close == std::string::npos) continue;
    const std::string target = shown.substr(open + 1, close - open - 1);
    // Only quoted targets are paths from the project root. An angle-bracket target, or a quoted
    // one in no module, gets -1, which is below every valid rank and so never counts as higher.
    const int targetRank = shown[open] == '"' ? RankOf(target) : -1;
    if (targetRank > rank) {
      found.push_back(std::to_string(n) + ": " + Modules()[rank].name + " includes the higher " +
                      Modules()[targetRank].name + " (" + target + ")");
    }
    // This check is separate from the rank check and covers both quoted and angle-bracket targets,
    // because Qt headers have no rank of their own.
    if (rank < kEditor && IsWidgetHeader(target)) {
      found.push_back(std::to_string(n) + ": the model module " + Modules()[rank].name +
                      " includes Qt Widgets (" + target + ")");
    }
  }
  return found;
}

}  // namespace

TEST(IncludeOrderScan, TheScanSeesUpwardIncludesAndWidgetsAndNothingElse) {
  ASSERT_TRUE(WidgetHeaders().count("QWidget")) << "no Qt Widgets headers at " ZUF_QT_WIDGETS_INCLUDE;
  const struct {
    const char* why;
    const char* file;
    const char* code;
    bool found;
  } cases[] = {
      {"foundation includes layout", "foundation/Text.cpp", "#include \"layout/Item.h\"", true},
      {"platform includes gdi", "platform/fs_open.cpp", "#include \"platform/gdi/Font.h\"", true},
      {"gdi includes platform", "platform/gdi/Font.cpp", "#include \"platform/Types.h\"", false},
      {"the localization reader is foundation", "foundation/Localizers.cpp",
       "#include \"Script/LocalizeScript.h\"", false},
      {"the localization reader includes the script module", "Script/LocalizeScript.cpp",
       "#include \"Script/Script.h\"", true},
      {"a script includes the layout", "Script/ZUFScript.cpp", "#include \"layout/Item.h\"", false},
      {"the image wrappers are imaging", "CUtilFilter/X.cpp", "#include \"layout/Item.h\"", true},
      {"the editor includes everything", "app/X.cpp", "#include \"sdk/ZUFLayout.h\"", false},
      {"a model module includes a widget", "ImageProcessing/X.cpp", "#include <QWidget>", true},
      {"a model module includes the widgets module", "layout/X.h", "#include <QtWidgets/QMenu>",
       true},
      {"a model module includes Qt Gui", "platform/gdi/Font.cpp", "#include <QFont>", false},
      {"the editor includes a widget", "dialogs/X.cpp", "#include <QDialog>", false},
      {"spaces after the hash", "filters/X.cpp", "#  include \"ImageProcessing/Image.h\"", true},
      {"in a comment", "filters/X.cpp", "// #include \"ImageProcessing/Image.h\"", false},
      {"in a block comment", "filters/X.cpp", "/*\n#include \"ImageProcessing/Image.h\"\n*/", false},
      {"the filters may use the foundation", "filters/X.cpp", "#include \"foundation/Check.h\"",
       false},
      {"a system header", "filters/X.cpp", "#include <vector>", false},
      {"a test is no module", "tests/filters/X.cpp", "#include \"app/X.h\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // One violation or more counts as found here; the exact wording and line number are compared
    // once, after the loop.
    EXPECT_EQ(!IncludeViolations(c.file, c.code).empty(), c.found) << c.file << ": " << c.code;
  }
  EXPECT_EQ(IncludeViolations("foundation/Text.cpp", "#include <string>\n\n#include \"sdk/X.h\"\n"),
            std::vector<std::string>{"3: foundation includes the higher sdk (sdk/X.h)"});
}

TEST(IncludeOrderScan, NoModuleIncludesAHigherOneOrQtWidgetsBelowTheEditor) {
  std::size_t scanned = 0;
  std::string list;
  for (const char* folder : zuftest::kModuleFolders) {
    for (const std::string& file : zuftest::SourceFiles(ZUF_SOURCE_ROOT, folder)) {
      ++scanned;
      const std::string text = zuftest::ReadSource(std::string(ZUF_SOURCE_ROOT) + "/" + file);
      // The violation starts with its line number, so an entry reads "path:3: foundation includes
      // ...". All files are gathered first, so one run lists every violation.
      for (const std::string& v : IncludeViolations(file, text)) list += "\n  " + file + ":" + v;
    }
  }
  EXPECT_TRUE(list.empty()) << "includes against the module order:" << list;
  // A wrong source root would also leave the list empty, so the number of files read has to show
  // that there was something to scan.
  EXPECT_GT(scanned, 100u) << "the source tree was not found at " ZUF_SOURCE_ROOT;
}
