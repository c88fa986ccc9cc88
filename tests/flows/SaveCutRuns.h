#pragma once
// Runs of the save-cut stand-in (harness/SaveCutEditor.cpp) for the cut-save tests, as root or
// as the nobody user, and what they leave: every entry of a folder by name, a file by its bytes.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "tests/common/AnotherUser.h"
#include "tests/common/NobodyUser.h"
#include "tests/common/TempFolder.h"

namespace savecut {

// Every entry below a folder by its path from there: a folder as "folder", a link as "link", a
// file by its size and a hash of its bytes. Hidden entries count: nothing may stay behind.
using Entries = std::map<std::string, std::string>;
inline Entries Tree(const std::string& folder) {
  Entries entries;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = std::filesystem::relative(it->path(), folder).string();
    if (it->is_symlink()) {
      entries[name] = "link";
    } else if (it->is_directory()) {
      entries[name] = "folder";
    } else {
      const std::string bytes = zuftest::ReadNativeFile(it->path().string());
      entries[name] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
  }
  return entries;
}

// Whether a new save's entries are those of a reference save of the same page: the same names,
// and the same bytes, except in the files that hold the time they were written (EFF pictures,
// packages), which must have the same size.
inline bool SameSave(const Entries& a, const Entries& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [name, what] : a) {
    const auto other = b.find(name);
    if (other == b.end()) return false;
    const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
    const bool stamped = ext == ".eff" || ext == ".fdp";
    if (stamped ? what.substr(0, what.find(',')) != other->second.substr(0, other->second.find(','))
                : what != other->second)
      return false;
  }
  return true;
}

// What a folder holds beside the old and the new save, for a failure's message.
inline std::string Difference(const Entries& now, const Entries& old, const Entries& fresh) {
  std::ostringstream out;
  for (const auto& [name, what] : now) {
    const bool inOld = old.count(name) && old.at(name) == what;
    const bool inNew = fresh.count(name) && fresh.at(name) == what;
    out << "\n  " << name << " (" << what << ")" << (inOld ? " as old" : "") << (inNew ? " as new" : "")
        << (!inOld && !inNew ? " IN NEITHER" : "");
  }
  for (const auto& [name, what] : old) {
    if (!now.count(name)) out << "\n  missing: " << name << " of the old save";
  }
  return out.str();
}

inline void CopyFolder(const std::string& from, const std::string& to) {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// The entries of the per-user list of saves under way in a data folder.
inline std::vector<std::string> ListedSaves(const std::string& data) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(data + "/Morva/TORVANEX2.2/SavesInProgress", ec))
    names.push_back(e.path().filename().string());
  return names;
}

// One run of the stand-in: whether it was killed, and its lines.
struct CutRun {
  bool killed = false;
  std::vector<std::string> lines;

  std::string Output() const {
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    return all;
  }
  std::vector<std::string> With(const std::string& head) const {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
      if (line.compare(0, head.size() + 2, head + ": ") == 0) found.push_back(line.substr(head.size() + 2));
    }
    return found;
  }
  std::string Said(const std::string& head) const {
    const std::vector<std::string> found = With(head);
    return found.empty() ? std::string() : found.back();
  }
  std::vector<std::string> Messages() const { return With("message"); }
  std::vector<std::string> Items() const { return With("item"); }
  int Steps() const { return static_cast<int>(With("step").size()); }
  // What step n (from 1) was: "write", "sync", "rename"...
  std::string StepKind(int n) const {
    const std::vector<std::string> steps = With("step");
    if (n < 1 || n > static_cast<int>(steps.size())) return {};
    std::istringstream in(steps[n - 1]);
    int number = 0;
    std::string what;
    in >> number >> what;
    return what;
  }
  // The number of the first step of the kind after step after.
  int FirstStep(const std::string& kind, int after = 0) const {
    for (int n = after + 1; n <= Steps(); ++n) {
      if (StepKind(n) == kind) return n;
    }
    return 0;
  }
};

// Starts the stand-in from the folder laid out as the program's own, as root or, given a shared
// folder, as the nobody user with the XDG folders and the temporary folder of that user's.
class Runner {
 public:
  Runner() : exe_(ZUF_SAVE_CUT_EDITOR_EXE), root_(zuftest::TempFolder()) {}
  explicit Runner(const zuftest::SharedTmpFolder& shared) : nobody_(true), tmp_(shared.Tmp()) {
    const std::filesystem::path built(ZUF_SAVE_CUT_EDITOR_EXE);
    // The program's folder: the stand-in, its localization file and its pictures.
    const std::string program = shared.Folder() + "/program";
    std::filesystem::create_directories(program);
    chmod(program.c_str(), 0755);
    const std::string copied = zuftest::CopyForEveryone(built.string(), program);
    if (copied.empty() || chmod(copied.c_str(), 0755) != 0) return;
    if (zuftest::CopyForEveryone((built.parent_path() / "Localize.ini").string(), program).empty()) return;
    if (zuftest::CopyForEveryone((built.parent_path() / "res").string(), program).empty()) return;
    root_ = shared.Folder() + "/work";
    std::filesystem::create_directories(root_ + "/config");
    std::filesystem::create_directories(root_ + "/runtime");
    chmod((root_ + "/runtime").c_str(), 0700);
    GiveToNobody(root_);
    exe_ = copied;
  }
  bool Ready() const { return !exe_.empty(); }
  const std::string& Root() const { return root_; }

  // A folder the runs are to write in.
  void Prepare(const std::string& folder) const {
    if (nobody_) GiveToNobody(folder);
  }
  void Forget(const std::string& folder) const { zuftest::RemoveTree(folder); }

  CutRun Start(const QStringList& arguments, const std::string& data, int cutAt) const {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", QString::fromStdString(data));
    env.insert("ZUF_SAVE_CUT_AT", QString::number(cutAt));
    if (nobody_) {
      env.insert("XDG_CONFIG_HOME", QString::fromStdString(root_ + "/config"));
      env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root_ + "/runtime"));
      env.insert("TMPDIR", QString::fromStdString(tmp_));
      env.insert("HOME", QString::fromStdString(root_));
      program.setChildProcessModifier([] {
        if (!zuftest::BecomeNobody()) _exit(126);
      });
    }
    for (const auto& [name, value] : extraEnvironment_) env.insert(QString::fromStdString(name), QString::fromStdString(value));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QString::fromStdString(exe_), arguments);
    CutRun run;
    EXPECT_TRUE(program.waitForStarted(30000)) << "the stand-in did not start";
    EXPECT_TRUE(program.waitForFinished(300000)) << "the stand-in did not end";
    run.killed = program.exitStatus() == QProcess::CrashExit;
    std::istringstream out(program.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    return run;
  }
  // Set for the runs from now on (the power-cut runs name the file system to stop).
  void SetEnvironment(const std::string& name, const std::string& value) { extraEnvironment_[name] = value; }

 private:
  static void GiveToNobody(const std::string& folder) {
    lchown(folder.c_str(), zuftest::kNobody, zuftest::kNobody);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      lchown(it->path().c_str(), zuftest::kNobody, zuftest::kNobody);
  }

  std::string exe_;
  std::string root_;
  bool nobody_ = false;
  std::string tmp_;
  std::map<std::string, std::string> extraEnvironment_;
};

}  // namespace savecut
