// Command sequences on pages with shooting-data texts: after every step the page and its undo
// record must be sound. Run under the sanitizer build, this is where a walk over freed items or
// a record pointing at a deleted item shows.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "tests/foundation/FakeModalServices.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/MemoryClipboard.h"
#include "tests/layout/PageInvariants.h"
#include "tests/layout/PageTestSupport.h"

using pagetest::MemoryClipboard;
using pagetest::Page;
using pagetest::TestShell;
using pagetest::PageIsSound;

namespace {

// Frames are named after their numbers ("F1", "F2", ...), so the names still fit after
// deletions renumber them.
void TwoFramesWithTexts(Page& page) {
  page.manager.m_strFrameNameFormat = "F%d";
  page.Text("S", RECT{100, 100, 400, 200});
  CInsertImageFrameItem* f1 = page.Frame("F1", 1, RECT{100, 300, 900, 900});
  page.Macro(f1, CMacroStringItem::kDateTime, "T1", RECT{100, 910, 400, 950}, 1);
  page.Macro(f1, CMacroStringItem::kFileName, "T2", RECT{100, 960, 600, 1000});
  page.Line("L", RECT{100, 1100, 900, 1100}, 5);
  CInsertImageFrameItem* f2 = page.Frame("F2", 2, RECT{1000, 300, 1800, 900});
  page.Macro(f2, CMacroStringItem::kExposure, "T3", RECT{1000, 910, 1400, 950});
  page.Frame("F3", 3, RECT{1000, 1000, 1400, 1300});
}

// The same with a frame that keeps its text in front, at the head of the list.
void FrameWithTextInFront(Page& page) {
  TwoFramesWithTexts(page);
  auto* f3 = static_cast<CInsertImageFrameItem*>(page.Find("F3"));
  f3->SetMacroInFront(TRUE);
  page.Macro(f3, CMacroStringItem::kDateTime, "T4", RECT{1000, 1310, 1300, 1350});
}

// One step of a sequence; FALSE when the step could not be run as written.
bool Step(Page& page, const std::string& step) {
  CLayoutManager& m = page.manager;
  const std::size_t colon = step.find(':');
  const std::string verb = step.substr(0, colon);
  const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
  if (verb == "sel") {
    m.SelectAll(FALSE);
    CLayoutItem* item = page.Find(arg);
    if (!item) return false;
    item->SetSelected(TRUE);
    return true;
  }
  if (verb == "add") {  // adds one more to the selection
    CLayoutItem* item = page.Find(arg);
    if (!item) return false;
    item->SetSelected(TRUE);
    return true;
  }
  if (verb == "all") return m.SelectAll(TRUE);
  if (verb == "none") return m.SelectAll(FALSE);
  if (verb == "delete") return m.DeleteSelection();
  if (verb == "cut") return m.Cut();
  if (verb == "copy") return m.Copy();
  if (verb == "paste") return m.Paste();
  if (verb == "undo") {
    m.Undo();
    return true;
  }
  if (verb == "front") return m.BringToFront();
  if (verb == "back") return m.SendToBack();
  if (verb == "forward") return m.BringForward();
  if (verb == "backward") return m.SendBackward();
  if (verb == "drop") return m.MoveSelectionBefore(page.Find(arg));
  if (verb == "rotate") {
    m.RotateSelection(TRUE);
    return true;
  }
  if (verb == "center") {
    m.CenterSelection(FALSE);
    return true;
  }
  if (verb == "width") {
    m.m_nLineWidth = 25;
    m.ApplyLineStyle(TRUE, TRUE);
    return true;
  }
  return false;
}

struct Sequence {
  const char* why;
  void (*build)(Page&);
  const char* steps;
  // The order the page ends in, front to back; null where soundness is all that is asked.
  const char* after = nullptr;
};

const Sequence kSequences[] = {
    {"delete a frame with texts, undo three times", TwoFramesWithTexts,
     "sel:F1 delete undo undo undo"},
    {"reorder the restored frame, undo the reorder and the restore", TwoFramesWithTexts,
     "sel:F1 delete undo front undo undo undo"},
    {"delete everything, undo, reorder all", TwoFramesWithTexts,
     "all delete undo all backward undo undo undo"},
    {"a text alone is not deleted, then its frame is", TwoFramesWithTexts,
     "sel:T1 delete sel:F1 delete undo undo"},
    {"delete the restored frame again by hand", TwoFramesWithTexts,
     "sel:F2 delete undo sel:F2 forward undo delete undo undo"},
    {"turn, delete, undo twice", TwoFramesWithTexts, "sel:F1 rotate delete undo undo sel:F1 undo"},
    {"centre a line, delete a frame, undo both ways", TwoFramesWithTexts,
     "sel:L center width sel:F1 delete undo undo"},
    {"drop on a frame, delete it, undo", TwoFramesWithTexts,
     "sel:S drop:F2 sel:F2 add:F3 delete undo undo undo"},
    {"delete two frames in one go, reorder, undo", TwoFramesWithTexts,
     "sel:F1 add:F3 delete front undo back undo undo"},
    {"in-front texts: delete, undo, reorder", FrameWithTextInFront,
     "sel:F3 delete undo front back undo undo undo"},
    {"in-front texts: every order command around a deletion", FrameWithTextInFront,
     "all forward backward front back sel:F2 delete undo drop:F1 undo undo"},
    // Cut deletes as Delete does, so its undo brings the frame back with its texts where they
    // stood; a paste's undo record is its addition, so undoing it leaves the page as before.
    {"cut a frame with its date and file-name texts, undo", TwoFramesWithTexts,
     "sel:F1 cut undo"},
    {"in-front texts: cut their frame, undo", FrameWithTextInFront, "sel:F3 cut undo"},
    {"copy and paste a frame, undo the paste", TwoFramesWithTexts, "sel:F1 copy paste undo",
     "S T1 T2 F1 L T3 F2 F3"},
    {"copy and paste a frame, undo, undo again", TwoFramesWithTexts,
     "sel:F1 copy paste undo undo"},
    {"cut a line, paste it, undo the paste", TwoFramesWithTexts, "sel:L cut paste undo",
     "S T1 T2 F1 T3 F2 F3"},
    {"cut, paste, reorder, undo", TwoFramesWithTexts, "sel:F1 cut paste back undo undo"},
    {"cut two frames, paste them, undo twice", TwoFramesWithTexts,
     "sel:F1 add:F2 cut paste undo undo"},
    {"in-front texts: copy everything, paste, reorder, undo", FrameWithTextInFront,
     "all copy paste front undo undo"},
};

TEST(EditSequenceTest, PageAndRecordStaySoundThroughEverySequence) {
  for (const Sequence& s : kSequences) {
    SCOPED_TRACE(s.why);
    TestShell services;
    FakeModalServices modal;
    MemoryClipboard clipboard;
    Page page;
    s.build(page);
    ASSERT_TRUE(PageIsSound(page.manager));
    std::istringstream steps(s.steps);
    std::string step;
    int index = 0;
    while (steps >> step) {
      SCOPED_TRACE("step " + std::to_string(++index) + " " + step);
      ASSERT_TRUE(Step(page, step));
      ASSERT_TRUE(PageIsSound(page.manager)) << page.Order();
    }
    if (s.after) {
      EXPECT_EQ(page.Order(), s.after);
    }
  }
}

}  // namespace
