// Journals of the save's own shape beside real frames that this program's save did not write,
// or did not write so (a folder copied from a card, an archive, an earlier version), and the
// shapes a cut leaves on a file system without the no-replace rename: over every road (the
// start's list, the open, the save) the whole tree is what it should be, byte for byte. Recovery
// moves or removes only what it proves the cut-off save staged, moved in or set aside; anything
// else stays where it is, or goes back where it was when its place is free.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/FrameSave.h"
#include "foundation/InterruptedSaves.h"
#include "foundation/SaveJournal.h"
#include "platform/Fs.h"
#include "platform/FsRecordFile.h"
#include "platform/FsWriteFailure.h"
#include "tests/common/FileTree.h"
#include "tests/common/TempFolder.h"

namespace {

constexpr const char* kId = "0badc0de";

std::string Win(const std::string& native) { return fs::FromNativePath(native); }

using Tree = std::map<std::string, std::string>;

// The records of a journal, as the save writes them (written out here, so that each shape is
// what it is whatever the code that reads it).
std::string Identities(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out = "identities\n";
  for (const auto& [path, identity] : files) out += "file " + path + "\t" + identity + "\n";
  return out;
}
std::string StagingRecord(const std::string& native) {
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return "staging\nfolder none\n";
  return "staging\nfolder " + std::to_string(st.st_ino) + "\n";
}

const std::string kStaging = std::string(".zufsave-") + kId;
const std::string kAside = kStaging + ".old";

// What each row lays, in root/frames (and root/elsewhere), and what stands after.
struct Lay {
  std::string frame = "page.zuk";
  Tree files;                 // relative to root: "file <bytes>", "folder", "link <target>"
  bool journal = true;        // a journal stands (records() empty: one of no bytes)
  bool listed = true;         // the user's list names the save
  std::string listedOld;      // what the list says the frame file was; "" the frame as laid
};

Lay LayOf(const std::string& frame, const Tree& files) {
  Lay lay;
  lay.frame = frame;
  lay.files = files;
  return lay;
}

struct Row {
  const char* why;
  Lay lay;
  // The journal's records, once the tree is laid (an identity is read from the laid files).
  std::function<std::vector<std::string>(const std::string& frames)> records;
  // What stands after: the tree as laid with these entries moved (from -> to; to "" for gone).
  std::vector<std::pair<std::string, std::string>> changes;
  bool restores = false;  // the frame is told as put back to its old save (350)
  bool told = true;       // the user is told (once) what was found
  bool finishes = false;  // the frame is told as the new save (351): the plan's frame stands
};

std::string Id(const std::string& native) { return savejournal::FrameIdentity(Win(native)); }

std::string Begin(const std::string& frames, const std::string& frame) {
  return savejournal::BeginRecord(frame, Id(frames + "/" + frame));
}

savejournal::Journal Plan(const std::string& newIdentity) {
  savejournal::Journal plan;
  plan.ready = true;
  plan.newIdentity = newIdentity;
  return plan;
}

// A move-in of name into the companion folder, with no set-aside before it.
std::vector<std::string> MoveInOf(const std::string& frames, const std::string& name, bool identities) {
  savejournal::Journal plan = Plan("9 0000000000000009");
  plan.moves.push_back({kStaging + "\\page\\" + name, "page\\" + name});
  std::vector<std::string> records{Begin(frames, "page.zuk")};
  // Recorded as the save records what it staged: other bytes than the user's file has.
  if (identities) records.push_back(Identities({{kStaging + "\\page\\" + name, "16 00000000deadbeef"}}));
  records.push_back(savejournal::PlanRecord(plan));
  return records;
}

Tree CompanionWith(const std::string& name) {
  return {{"frames/page.zuk", "file the frame"},
          {"frames/page/" + name, "file the user's own"},
          {"frames/page/Image001.jpg", "file a picture"},
          {"frames/" + kStaging + "/page.zuk.zufnew", "file staged"}};
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const std::string name : {"Image003.jpg", "memo.txt", "memo.txt ", "\xff\x80\x81.jpg"}) {
    for (const bool identities : {false, true}) {
      rows.push_back({identities ? "a move-in of a file of the user's, with no set-aside before it, recorded as staged"
                                 : "a move-in of a file of the user's, with no set-aside before it, of the older shape",
                      LayOf("page.zuk", CompanionWith(name)),
                      [name, identities](const std::string& frames) { return MoveInOf(frames, name, identities); },
                      {}});
    }
  }
  // The move-in of a name an old file stood under, its set-aside never made.
  rows.push_back({"a move-in recorded as staged whose set-aside is not in its aside",
                  LayOf("page.zuk", CompanionWith("Image003.jpg")),
                  [](const std::string& frames) {
                    savejournal::Journal plan = Plan("9 0000000000000009");
                    plan.asideFolders.push_back("page\\" + kAside);
                    plan.moves.push_back({"page\\Image003.jpg", "page\\" + kAside + "\\Image003.jpg"});
                    plan.moves.push_back({kStaging + "\\page\\Image003.jpg", "page\\Image003.jpg"});
                    return std::vector<std::string>{
                        Begin(frames, "page.zuk"),
                        Identities({{kStaging + "\\page\\Image003.jpg", Id(frames + "/page/Image003.jpg")},
                                    {"page\\Image003.jpg", "5 0000000000000005"}}),
                        savejournal::PlanRecord(plan)};
                  },
                  {}});
  // Camera sets.
  const Tree sets{{"frames/AAAAAA__.usm", "file a set"},
                  {"frames/AAAAAAAB.usd", "file the set's page"},
                  {"frames/AAAAAA__/photo.jpg", "file the set's photo"},
                  {"frames/BBBBBB__.usm", "file another set"},
                  {"frames/BBBBBBAB.usd", "file another set's page"},
                  {"frames/" + kStaging + "/AAAAAA__.usm.zufnew", "file staged"}};
  for (const bool identities : {false, true}) {
    rows.push_back({"a camera set's move-in of another set's page", LayOf("AAAAAA__.usm", sets),
                    [identities](const std::string& frames) {
                      savejournal::Journal plan = Plan("9 0000000000000009");
                      plan.moves.push_back({kStaging + "\\BBBBBBAB.usd", "BBBBBBAB.usd"});
                      std::vector<std::string> records{Begin(frames, "AAAAAA__.usm")};
                      if (identities) records.push_back(Identities({{kStaging + "\\BBBBBBAB.usd", Id(frames + "/BBBBBBAB.usd")}}));
                      records.push_back(savejournal::PlanRecord(plan));
                      return records;
                    },
                    {}});
    rows.push_back({"a camera set's move-in of its own folder with no set-aside before it", LayOf("AAAAAA__.usm", sets),
                    [identities](const std::string& frames) {
                      savejournal::Journal plan = Plan("9 0000000000000009");
                      plan.moves.push_back({kStaging + "\\AAAAAA__", "AAAAAA__"});
                      std::vector<std::string> records{Begin(frames, "AAAAAA__.usm")};
                      if (identities)
                        records.push_back(Identities({{kStaging + "\\AAAAAA__", savejournal::EntryIdentity(Win(frames + "/AAAAAA__"))}}));
                      records.push_back(savejournal::PlanRecord(plan));
                      return records;
                    },
                    {}});
  }
  // A finish with no move-ins: the aside holds pictures the save never set aside.
  const Tree aside{{"frames/page.zuk", "file the frame"},
                   {"frames/page/Image001.jpg", "file a picture"},
                   {"frames/page/" + kAside + "/Image001.jpg", "file a picture kept by an earlier recovery"},
                   {"frames/page/" + kAside + "/Image002.jpg", "file a picture whose place is free"}};
  for (const bool identities : {false, true}) {
    rows.push_back({identities ? "a plan whose new frame is the frame now, with no move-ins"
                               : "a plan whose new frame is the frame now, with no move-ins, of the older shape",
                    LayOf("page.zuk", aside),
                    [identities](const std::string& frames) {
                      savejournal::Journal plan = Plan(Id(frames + "/page.zuk"));
                      plan.asideFolders.push_back("page\\" + kAside);
                      std::vector<std::string> records{savejournal::BeginRecord("page.zuk", "5 0000000000000005")};
                      if (identities) records.push_back(Identities({}));
                      records.push_back(savejournal::PlanRecord(plan));
                      return records;
                    },
                    // What the save never set aside goes back where its place is free.
                    identities ? std::vector<std::pair<std::string, std::string>>{{"frames/page/" + kAside + "/Image002.jpg",
                                                                                  "frames/page/Image002.jpg"}}
                               : std::vector<std::pair<std::string, std::string>>{}});
  }
  // A frame that is a link: beside the file it leads to, a folder of the user's under the
  // copy's name.
  const Tree linked{{"frames/page.zuk", "link ../elsewhere/real.zuk"},
                    {"elsewhere/real.zuk", "file the frame"},
                    {"elsewhere/" + kStaging + ".new/holiday.jpg", "file the user's holiday"}};
  for (const int shape : {0, 1, 2}) {
    Row row{shape == 0   ? "a linked frame's commit by copy onto a folder of the user's"
            : shape == 1 ? "a linked frame's plan with no commit-by-copy record"
                         : "a linked frame's journal of no bytes",
            LayOf("page.zuk", linked),
            [shape](const std::string& frames) {
              if (shape == 2) return std::vector<std::string>{};
              savejournal::Journal plan = Plan(Id(frames + "/page.zuk"));
              std::vector<std::string> records{savejournal::BeginRecord("page.zuk", "5 0000000000000005"), Identities({}),
                                               savejournal::PlanRecord(plan)};
              if (shape == 0) {
                const std::string copy = Win(std::filesystem::path(frames).parent_path().string() + "/elsewhere/" +
                                             kStaging + ".new");
                records.push_back(savejournal::CopyCommitRecord(copy));
              }
              return records;
            },
            {}};
    // That plan's new frame is the frame as it stands, and nothing else is to be done: the save
    // is finished, nothing of the user's touched.
    row.finishes = shape == 1;
    rows.push_back(row);
  }
  rows.push_back({"a journal of no bytes beside a staging folder holding a file of the user's",
                  LayOf("page.zuk", {{"frames/page.zuk", "file the frame"}, {"frames/" + kStaging + "/holiday.jpg", "file the user's"}}),
                  [](const std::string&) { return std::vector<std::string>{}; },
                  {}});
  rows.push_back({"a staging folder holding, beside what the plan recorded, a file of the user's",
                  LayOf("page.zuk", {{"frames/page.zuk", "file the frame"},
                                     {"frames/" + kStaging + "/page.zuk.zufnew", "file staged"},
                                     {"frames/" + kStaging + "/holiday.jpg", "file the user's"}}),
                  [](const std::string& frames) {
                    savejournal::Journal plan = Plan("9 0000000000000009");
                    return std::vector<std::string>{
                        Begin(frames, "page.zuk"),
                        Identities({{kStaging + "\\page.zuk.zufnew", Id(frames + "/" + kStaging + "/page.zuk.zufnew")}}),
                        savejournal::PlanRecord(plan)};
                  },
                  {{"frames/" + kStaging + "/page.zuk.zufnew", ""}}});
  rows.push_back({"a journal whose record names another frame",
                  LayOf("page.zuk", aside),
                  [](const std::string& frames) {
                    savejournal::Journal plan = Plan(Id(frames + "/page.zuk"));
                    plan.asideFolders.push_back("page\\" + kAside);
                    return std::vector<std::string>{savejournal::BeginRecord("other.zuk", "none"), Identities({}),
                                                    savejournal::PlanRecord(plan)};
                  },
                  {}});
  Row forget{"no journal, the list naming a save of a frame changed since",
             LayOf("page.zuk", {{"frames/page.zuk", "file the frame"}}),
             [](const std::string&) { return std::vector<std::string>{}; },
             {}};
  forget.lay.journal = false;
  forget.told = false;
  forget.lay.listedOld = "5 0000000000000005";
  rows.push_back(forget);
  // A cut inside the fallback of a file system without the no-replace rename and links: the
  // save's own empty claim of a name, its source still where it was.
  for (const bool atSetAside : {false, true}) {
    Tree cut{{"frames/page.zuk", "file the old frame"},
             {"frames/" + kStaging + "/page.zuk.zufnew", "file the new frame"},
             {"frames/" + kStaging + "/page/Image000.jpg", "file the new picture"}};
    if (atSetAside) {
      cut["frames/page/Image000.jpg"] = "file the old picture";
      cut["frames/page/" + kAside + "/Image000.jpg"] = "file ";
    } else {
      cut["frames/page/Image000.jpg"] = "file ";
      cut["frames/page/" + kAside + "/Image000.jpg"] = "file the old picture";
    }
    Row row{atSetAside ? "a cut between a set-aside's claim of its name and its rename"
                       : "a cut between a move-in's claim of its name and its rename",
            LayOf("page.zuk", cut),
            [atSetAside](const std::string& frames) {
              savejournal::Journal plan = Plan("18 0000000000000018");
              plan.asideFolders.push_back("page\\" + kAside);
              plan.moves.push_back({"page\\Image000.jpg", "page\\" + kAside + "\\Image000.jpg"});
              plan.moves.push_back({kStaging + "\\page\\Image000.jpg", "page\\Image000.jpg"});
              const std::string old = Id(atSetAside ? frames + "/page/Image000.jpg" : frames + "/page/" + kAside + "/Image000.jpg");
              return std::vector<std::string>{
                  Begin(frames, "page.zuk"), StagingRecord(frames + "/" + kStaging),
                  Identities({{kStaging + "\\page.zuk.zufnew", Id(frames + "/" + kStaging + "/page.zuk.zufnew")},
                              {kStaging + "\\page\\Image000.jpg", Id(frames + "/" + kStaging + "/page/Image000.jpg")},
                              {"page\\Image000.jpg", old}}),
                  savejournal::PlanRecord(plan)};
            },
            {},
            true};
    // The old save: the claim gone, the old picture where it was, no helper left.
    if (!atSetAside) row.changes.push_back({"frames/page/" + kAside + "/Image000.jpg", "frames/page/Image000.jpg"});
    else row.changes.push_back({"frames/page/" + kAside + "/Image000.jpg", ""});
    for (const std::string& gone : {"/page/" + kAside, "/" + kStaging + "/page.zuk.zufnew", "/" + kStaging + "/page/Image000.jpg",
                                   "/" + kStaging + "/page", "/" + kStaging})
      row.changes.push_back({"frames" + gone, ""});
    rows.push_back(row);
  }
  return rows;
}

enum class Road { kStart, kOpen, kSave };
const char* NameOf(Road road) {
  return road == Road::kStart ? "the start's list" : road == Road::kOpen ? "the open" : "the save";
}

class PlantedJournal : public testing::Test {
 protected:
  void SetUp() override {
    root_ = zuftest::TempFolder() + "/planted";
    frames_ = root_ + "/frames";
  }

  // The row laid; the journal's native path.
  std::string Plant(const Row& row) {
    zuftest::RemoveTree(root_);
    zuftest::RemoveTree(fs::ToNativePath(savejournal::ParentOf(savejournal::ListFolder())));
    std::filesystem::create_directories(frames_);
    for (const auto& [name, what] : row.lay.files) {
      const std::string path = root_ + "/" + name;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      if (what == "folder") {
        std::filesystem::create_directories(path);
      } else if (what.rfind("link ", 0) == 0) {
        EXPECT_EQ(symlink(what.substr(5).c_str(), path.c_str()), 0);
      } else {
        zuftest::WriteNativeFile(path, what.substr(5));
      }
    }
    const std::string journal = frames_ + "/" + savejournal::JournalName(row.lay.frame, kId);
    if (row.lay.journal) {
      const std::vector<std::string> records = row.records(frames_);
      if (records.empty()) {
        zuftest::WriteNativeFile(journal, "");
      } else {
        fs::RecordFile file;
        EXPECT_TRUE(file.Create(Win(journal), records[0]));
        for (std::size_t i = 1; i < records.size(); ++i) EXPECT_TRUE(file.Append(records[i]));
      }
    }
    if (row.lay.listed) {
      const std::string list = savejournal::ListFolder();
      std::filesystem::create_directories(fs::ToNativePath(list));
      fs::RecordFile entry;
      const std::string old = row.lay.listedOld.empty() ? Id(frames_ + "/" + row.lay.frame) : row.lay.listedOld;
      EXPECT_TRUE(entry.Create(list + "\\" + kId, savejournal::ListRecord(Win(frames_ + "/" + row.lay.frame), old)));
    }
    return journal;
  }

  std::vector<InterruptedSave> Take(Road road, const Row& row) {
    const std::string frame = Win(frames_ + "/" + row.lay.frame);
    switch (road) {
      case Road::kStart: return RecoverListedSaves();
      case Road::kOpen: return RecoverFrameSaves(frame);
      case Road::kSave: {
        std::vector<InterruptedSave> told = RecoverFrameSaves(frame);
        // The save then begins, and is given up: what it does is its own.
        FrameSave save(frame);
        try {
          save.Begin();
        } catch (const fs::WriteFailure& failure) {
          ADD_FAILURE() << "the save did not begin: " << failure.error;
        }
        return told;
      }
    }
    return {};
  }

  std::string root_, frames_;
};

Tree Without(Tree tree, const std::string& journal) {
  tree.erase(journal);
  return tree;
}

TEST_F(PlantedJournal, EveryRoadMovesOrRemovesOnlyWhatTheSaveProvesItsOwn) {
  int rows = 0, failures = 0;
  for (const Row& row : Rows()) {
    for (const Road road : {Road::kStart, Road::kOpen, Road::kSave}) {
      SCOPED_TRACE(std::string(row.why) + ", by " + NameOf(road));
      const std::string journal = Plant(row);
      const std::string journalName = std::filesystem::path(journal).lexically_relative(root_).string();
      Tree wanted = zuftest::EntryListing(root_);
      for (const auto& [from, to] : row.changes) {
        if (!to.empty()) wanted[to] = wanted.at(from);
        wanted.erase(from);
      }
      std::vector<InterruptedSave> told = Take(road, row);
      // The open after the start finishes what the start leaves for it.
      if (road == Road::kStart) {
        const std::vector<InterruptedSave> more = RecoverFrameSaves(Win(frames_ + "/" + row.lay.frame));
        told.insert(told.end(), more.begin(), more.end());
      }
      const Tree after = zuftest::EntryListing(root_);
      // The journal and the list are the save's own: they go, or stay for the user to be told.
      const bool treeRight = Without(after, journalName) == Without(wanted, journalName);
      EXPECT_TRUE(treeRight) << "after: " << testing::PrintToString(after)
                             << "\nwanted: " << testing::PrintToString(wanted);
      bool toldRight = !row.told || !told.empty();
      for (const InterruptedSave& t : told) {
        const bool restores = t.outcome == InterruptedSave::kOldSave || t.outcome == InterruptedSave::kNeverSaved;
        toldRight = toldRight && (t.outcome != InterruptedSave::kNewSave || row.finishes) && restores == row.restores;
      }
      EXPECT_TRUE(toldRight) << told.size() << " told, the first " << (told.empty() ? -1 : told[0].outcome);
      // Told once: the next open changes and tells nothing.
      const Tree once = zuftest::EntryListing(root_);
      const bool onceRight = RecoverFrameSaves(Win(frames_ + "/" + row.lay.frame)).empty() &&
                             zuftest::EntryListing(root_) == once;
      EXPECT_TRUE(onceRight);
      ++rows;
      failures += !(treeRight && toldRight && onceRight);
    }
  }
  std::printf("[ PLANTED  ] %d rows over three roads, %d failed\n", rows, failures);
}

}  // namespace
