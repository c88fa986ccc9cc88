#include "dialogs/FrameNameProposal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Accepts what the test lists and records what it was asked.
struct Check {
  std::vector<std::string> accepted;
  // A pointer, so that the const call operator can log and copies of the check write to the same
  // list; the vector has to outlive the check.
  std::vector<std::string>* asked;
  // Follows the convention that 0 accepts a name; 3 serves here as the refusal.
  int operator()(const std::string& name) const {
    asked->push_back(name);
    for (const std::string& a : accepted)
      if (a == name) return 0;
    return 3;
  }
};

struct NameCase {
  const char* why;
  const char* path;
  bool camera;
  const char* expected;
};

// The extension has to suit the kind: usd or fdp for a single frame, usm or fdp for a camera set.
// Otherwise the proposal is empty.
const NameCase kNames[] = {
    {"single frame", "Z:\\f\\FRAME1.usd", false, "FRAME1"},
    {"single frame from a package, upper-case extension", "Z:\\f\\FRAME1.FDP", false, "FRAME1"},
    {"single frame from a set path", "Z:\\f\\ABCDEF_0.usm", false, ""},
    {"single frame from a document script", "Z:\\f\\FRAME1.zuk", false, ""},
    {"single frame the check refuses", "Z:\\f\\BAD.usd", false, ""},
    {"camera set keeps six characters", "Z:\\f\\ABCDEF_0.usm", true, "ABCDEF"},
    {"camera set from a package", "Z:\\f\\ABCDEF_0.fdp", true, "ABCDEF"},
    {"camera set from a single-frame path", "Z:\\f\\ABCDEF_0.usd", true, ""},
    {"no path", "", false, ""},
};

TEST(FrameNameProposal, OnlyNamesOfTheKindThatTheCheckAcceptsAreProposed) {
  std::vector<std::string> asked;
  const Check check{{"FRAME1", "ABCDEF_0"}, &asked};
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ProposeFrameName(c.path, c.camera, check), c.expected);
  }
  // The check sees the whole title, "_0" included, before the six characters are taken.
  EXPECT_EQ(asked, (std::vector<std::string>{"FRAME1", "FRAME1", "BAD", "ABCDEF_0", "ABCDEF_0"}));
}

TEST(FrameNameProposal, APackagedSaveStaysOutOfTheSharedFolders) {
  std::vector<std::string> asked;
  const Check check{{"FRAME1"}, &asked};
  // Name and folder are decided separately: a shared folder is swapped for the documents folder
  // but the name stays, and a refused name still leaves the folder. The root stays "D:\" because
  // "D:" alone means the current directory of that drive.
  const struct {
    const char* why;
    const char* path;
    bool shared;
    const char* name;
    const char* folder;
  } cases[] = {
      {"own folder", "Z:\\home\\u\\work\\FRAME1.usd", false, "FRAME1", "Z:\\home\\u\\work"},
      {"shared folder", "Z:\\share\\UDL\\FRAME1.usd", true, "FRAME1", "Z:\\home\\u\\Documents"},
      {"a drive root keeps its backslash", "D:\\FRAME1.usd", false, "FRAME1", "D:\\"},
      {"never saved", "", false, "", "Z:\\home\\u\\Documents"},
      {"a name the check refuses still gives the folder", "Z:\\w\\x.usd", false, "", "Z:\\w"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const PackagedSaveProposal p =
        ProposePackagedSave(c.path, false, c.shared, "Z:\\home\\u\\Documents", check);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.folder, c.folder);
  }
}

}  // namespace
