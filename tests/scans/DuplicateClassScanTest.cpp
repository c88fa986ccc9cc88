// Two classes of one name in one program break the one-definition rule without a word from the
// linker: the program silently uses one class's inline members and layout for the other's. The
// scan lists every class, struct and union defined at namespace scope (anonymous namespaces and
// function bodies are private to their file) and fails on a name defined in two files of the
// program, or of a test suite together with the program.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/common/SourceText.h"

namespace {

struct Token {
  std::string text;
  int line;
};

std::vector<Token> Tokens(const std::string& code) {
  std::vector<Token> tokens;
  int line = 1;
  for (std::size_t i = 0; i < code.size();) {
    const unsigned char c = static_cast<unsigned char>(code[i]);
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(c)) {
      ++i;
    } else if (c == '#') {  // a preprocessor line, with its continuations
      while (i < code.size() && code[i] != '\n') {
        if (code[i] == '\\' && i + 1 < code.size() && code[i + 1] == '\n') {
          ++line;
          ++i;
        }
        ++i;
      }
    } else if (std::isalnum(c) || c == '_') {
      std::size_t end = i;
      while (end < code.size() &&
             (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_')) {
        ++end;
      }
      tokens.push_back({code.substr(i, end - i), line});
      i = end;
    } else if (c == ':' && i + 1 < code.size() && code[i + 1] == ':') {
      tokens.push_back({"::", line});
      i += 2;
    } else {
      tokens.push_back({std::string(1, code[i]), line});
      ++i;
    }
  }
  return tokens;
}

bool IsIdentifier(const std::string& t) {
  return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

// Skips a balanced group opened at tokens[i] (one of "(<["); returns the index after it.
std::size_t SkipGroup(const std::vector<Token>& tokens, std::size_t i) {
  const std::string open = tokens[i].text;
  const std::string close = open == "(" ? ")" : open == "<" ? ">" : "]";
  int depth = 0;
  for (; i < tokens.size(); ++i) {
    if (tokens[i].text == open) ++depth;
    if (tokens[i].text == close && --depth == 0) return i + 1;
  }
  return i;
}

struct Definition {
  std::string name;  // qualified by its named namespaces: "zuf::Thing"
  int line;
};

// The classes the code (comments and literals blanked) defines at namespace scope.
std::vector<Definition> ClassDefinitions(const std::string& code) {
  const std::vector<Token> t = Tokens(code);
  std::vector<Definition> found;
  // One entry per open brace: the namespace's name, or "" for a scope private to the file or
  // not at namespace level (anonymous namespace, class body, function body, initializer).
  struct Scope {
    bool named;
    std::string name;
  };
  std::vector<Scope> scopes;
  std::string pendingNamespace;
  bool namespaceOpening = false;
  auto atNamespaceScope = [&] {
    for (const Scope& s : scopes) {
      if (!s.named) return false;
    }
    return true;
  };
  auto qualified = [&](const std::string& name) {
    std::string q;
    for (const Scope& s : scopes) q += s.name + "::";
    return q + name;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string& w = t[i].text;
    if (w == "{") {
      scopes.push_back({namespaceOpening && !pendingNamespace.empty(), pendingNamespace});
      namespaceOpening = false;
      pendingNamespace.clear();
      continue;
    }
    if (w == "}") {
      if (!scopes.empty()) scopes.pop_back();
      continue;
    }
    if (w == ";") namespaceOpening = false;
    if (w == "namespace") {
      // "namespace a::b {" or "namespace {" ("namespace x = y;" ends at the semicolon).
      namespaceOpening = true;
      pendingNamespace.clear();
      for (std::size_t j = i + 1; j < t.size() && t[j].text != "{" && t[j].text != ";"; ++j) {
        pendingNamespace += t[j].text;
      }
      continue;
    }
    if ((w != "class" && w != "struct" && w != "union") || !atNamespaceScope()) continue;
    if (i > 0 && (t[i - 1].text == "enum" || t[i - 1].text == "friend")) continue;
    // class [[attr]] alignas(n) Name[<args>] [final] [: bases] {
    std::size_t j = i + 1;
    while (j < t.size()) {
      if (t[j].text == "[") j = SkipGroup(t, j);
      else if (t[j].text == "alignas" && j + 1 < t.size() && t[j + 1].text == "(") j = SkipGroup(t, j + 1);
      else break;
    }
    if (j >= t.size() || !IsIdentifier(t[j].text)) continue;
    std::string name = t[j].text;
    const int line = t[j].line;
    ++j;
    while (j + 1 < t.size() && t[j].text == "::" && IsIdentifier(t[j + 1].text)) {
      name += "::" + t[j + 1].text;
      j += 2;
    }
    if (j < t.size() && t[j].text == "<") {  // a specialization: its arguments are its name
      const std::size_t end = SkipGroup(t, j);
      for (; j < end; ++j) name += t[j].text;
    }
    if (j < t.size() && t[j].text == "final") ++j;
    if (j < t.size() && t[j].text == ":") {
      while (j < t.size() && t[j].text != "{" && t[j].text != ";" && t[j].text != "(") {
        j = t[j].text == "<" ? SkipGroup(t, j) : j + 1;
      }
    }
    if (j < t.size() && t[j].text == "{") found.push_back({qualified(name), line});
  }
  return found;
}

std::vector<std::string> Names(const std::string& text) {
  std::vector<std::string> names;
  for (const Definition& d : ClassDefinitions(zuftest::CodeOnly(text))) names.push_back(d.name);
  return names;
}

// Where each class name of the given files is defined: name -> "file:line" of each file.
using Places = std::map<std::string, std::vector<std::string>>;
void AddDefinitions(Places* places, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const std::string text = zuftest::ReadSource(std::string(ZUF_SOURCE_ROOT) + "/" + file);
    std::set<std::string> seen;  // a name twice in one file is the compiler's business
    for (const Definition& d : ClassDefinitions(zuftest::CodeOnly(text))) {
      if (seen.insert(d.name).second) (*places)[d.name].push_back(file + ":" + std::to_string(d.line));
    }
  }
}

// The names defined in more than one file; with a prefix, only those with a place under it.
// The files with the test headers they include from other test folders, followed to the end.
std::vector<std::string> WithIncludedTestHeaders(std::vector<std::string> files) {
  std::set<std::string> seen(files.begin(), files.end());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string text = zuftest::ReadSource(std::string(ZUF_SOURCE_ROOT) + "/" + files[i]);
    const std::string code = zuftest::CodeOnly(text);
    for (std::size_t at = code.find("#include"); at != std::string::npos;
         at = code.find("#include", at + 1)) {
      const std::size_t open = text.find('"', at);
      const std::size_t end = text.find('\n', at);
      if (open == std::string::npos || (end != std::string::npos && open > end)) continue;
      const std::size_t close = text.find('"', open + 1);
      if (close == std::string::npos) continue;
      const std::string target = text.substr(open + 1, close - open - 1);
      if (target.rfind("tests/", 0) == 0 && seen.insert(target).second) files.push_back(target);
    }
  }
  return files;
}

std::string Duplicates(const Places& places, const std::string& involving = "") {
  std::string list;
  for (const auto& [name, where] : places) {
    if (where.size() < 2) continue;
    bool involved = involving.empty();
    for (const std::string& w : where) involved = involved || w.rfind(involving, 0) == 0;
    if (!involved) continue;
    list += "\n  " + name + ":";
    for (const std::string& w : where) list += " " + w;
  }
  return list;
}

}  // namespace

TEST(DuplicateClassScan, TheScanSeesNamespaceScopeDefinitionsAndNothingElse) {
  const struct {
    const char* why;
    const char* code;
    std::vector<std::string> names;
  } cases[] = {
      {"a class", "class CImage {\n int x;\n};", {"CImage"}},
      {"a struct with bases", "struct Fake : public Services, private Other<int, 2> { };", {"Fake"}},
      {"final, attributes and alignment", "class [[nodiscard]] alignas(16) Block final {};", {"Block"}},
      {"in a named namespace", "namespace fs { namespace detail { struct Handle {}; } }",
       {"fs::detail::Handle"}},
      {"in a nested namespace name", "namespace a::b { class C {}; }", {"a::b::C"}},
      {"a nested class defined outside", "struct CZUFEditorApp::IntRow { int a; };",
       {"CZUFEditorApp::IntRow"}},
      {"a specialization", "namespace std { template <> struct hash<Key> { }; }",
       {"std::hash<Key>"}},
      {"a template", "template <typename T, class U> class Ring { };", {"Ring"}},
      {"a forward declaration", "class Window;\nstruct stat st;", {}},
      {"an anonymous namespace", "namespace { struct Row { int a; }; }", {}},
      {"a class body", "class A { struct Inner { }; };", {"A"}},
      {"a function body", "void f() { struct Local { }; }", {}},
      {"an enum class", "enum class Kind { kA, kB };", {}},
      {"a friend", "class A { friend class B; };", {"A"}},
      {"a namespace alias", "namespace stdfs = std::filesystem;\nclass X {};", {"X"}},
      {"in a comment or a string", "// class A {}\nconst char* s = \"struct B {}\";", {}},
      {"a macro line", "#define DECLARE(x) class x {}\nclass Y {};", {"Y"}},
      {"an elaborated return type", "struct tm* Convert(time_t t) { return nullptr; }", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Names(c.code), c.names) << c.code;
  }
}

TEST(DuplicateClassScan, NoClassNameIsDefinedTwiceInOneProgram) {
  std::vector<std::string> program;
  for (const char* folder : zuftest::kModuleFolders) {
    for (const std::string& f : zuftest::SourceFiles(ZUF_SOURCE_ROOT, folder)) program.push_back(f);
  }
  ASSERT_GT(program.size(), 100u) << "the source tree was not found at " ZUF_SOURCE_ROOT;
  Places programPlaces;
  AddDefinitions(&programPlaces, program);
  EXPECT_GT(programPlaces.size(), 200u) << "the scan found too few classes to be reading the code";
  EXPECT_EQ(Duplicates(programPlaces), "") << "class names defined in two files of the program";

  // Each test suite is linked with the program's modules and its own shared test files.
  std::vector<std::string> common = zuftest::SourceFiles(ZUF_SOURCE_ROOT, "tests/common");
  for (const char* suite : {"platform", "gdi", "foundation", "filters", "imaging", "layout",
                            "script", "package", "sdk", "editor", "scans"}) {
    const std::vector<std::string> files =
        zuftest::SourceFiles(ZUF_SOURCE_ROOT, std::string("tests/") + suite);
    if (files.empty()) continue;
    Places places = programPlaces;
    AddDefinitions(&places, common);
    std::vector<std::string> suiteFiles = WithIncludedTestHeaders(files);
    for (const std::string& f : common) std::erase(suiteFiles, f);
    AddDefinitions(&places, suiteFiles);
    SCOPED_TRACE(suite);
    EXPECT_EQ(Duplicates(places, "tests/"), "")
        << "class names defined in two files of the tests/" << suite << " suite (with the program)";
  }
}
