// The one decision of recovery, DecideRecovery, over every finding there is, against the table
// InterruptedSaves.h shows, written out here row for row: the first row that matches gives the
// step. And the code's own rows are those rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/InterruptedSaves.h"

namespace {

using F = SaveFindings;
using S = RecoveryStep;

// A row as the header shows it: each column a test of the findings, or none for "any".
struct Shown {
  const char* row;
  bool (*matches)(const F&);
  S step;
};

bool Whole(const F& f) { return f.movedIn && (!f.staged || f.copyCommit); }
bool Leftovers(const F& f) { return f.asides || f.staging; }

const Shown kShown[] = {
    {"held by another run", [](const F& f) { return f.journal == F::kHeld; }, S::kWait},
    {"not obeyed", [](const F& f) { return f.journal == F::kNotObeyed; }, S::kRefuse},
    {"of another frame whose name is cut alike", [](const F& f) { return f.journal == F::kOtherFrame; }, S::kNothing},
    {"plan, the new frame, all moved in and staged gone (or the copy in)",
     [](const F& f) { return f.journal == F::kPlanned && f.frame == F::kFrameNew && Whole(f); }, S::kFinish},
    {"plan, taken back or the beginning, the old frame",
     [](const F& f) {
       return (f.journal == F::kPlanned || f.journal == F::kTakenBack || f.journal == F::kBegun) &&
              f.frame == F::kFrameOld;
     },
     S::kTakeBack},
    {"damaged or cut short", [](const F& f) { return f.journal == F::kUnreadable; }, S::kPutBack},
    {"none, leftovers, by the list alone",
     [](const F& f) { return f.journal == F::kNoJournal && Leftovers(f) && f.byList; }, S::kNothing},
    {"none, leftovers", [](const F& f) { return f.journal == F::kNoJournal && Leftovers(f) && !f.byList; }, S::kPutBack},
    {"none, listed, no leftovers", [](const F& f) { return f.journal == F::kNoJournal && f.listed && !Leftovers(f); },
     S::kForget},
    {"none, not listed, no leftovers",
     [](const F& f) { return f.journal == F::kNoJournal && !f.listed && !Leftovers(f); }, S::kNothing},
    {"anything else", [](const F&) { return true; }, S::kPutBack},
};

// Every finding there is, each flag both ways.
std::vector<F> EveryFinding() {
  std::vector<F> all;
  for (int journal = F::kNoJournal; journal <= F::kOtherFrame; ++journal) {
    for (int frame = F::kFrameOld; frame <= F::kFrameOther; ++frame) {
      for (unsigned bits = 0; bits < (1u << 8); ++bits) {
        F f;
        f.journal = static_cast<F::Journal>(journal);
        f.frame = static_cast<F::Frame>(frame);
        f.staged = bits & 1;
        f.copyCommit = bits & 2;
        f.movedIn = bits & 4;
        f.listed = bits & 8;
        f.asides = bits & 16;
        f.staging = bits & 32;
        f.byList = bits & 64;
        if (bits & 128) continue;
        all.push_back(f);
      }
    }
  }
  return all;
}

TEST(RecoveryTable, EveryFindingTakesTheStepOfTheFirstRowTheHeaderShowsForIt) {
  std::vector<int> used(std::size(kShown), 0);
  for (const F& f : EveryFinding()) {
    std::size_t row = 0;
    while (!kShown[row].matches(f)) ++row;
    ++used[row];
    EXPECT_EQ(DecideRecovery(f), kShown[row].step)
        << "row \"" << kShown[row].row << "\": journal " << f.journal << ", frame " << f.frame << ", staged "
        << f.staged << ", copy " << f.copyCommit << ", moved in " << f.movedIn << ", listed " << f.listed
        << ", asides " << f.asides << ", staging " << f.staging << ", by list " << f.byList;
  }
  // Every row decides some finding: none is hidden behind an earlier one.
  for (std::size_t row = 0; row < used.size(); ++row) EXPECT_GT(used[row], 0) << kShown[row].row;
}

TEST(RecoveryTable, TheCodesRowsAreTheRowsTheHeaderShows) {
  const std::vector<RecoveryRow>& rows = RecoveryRows();
  ASSERT_EQ(rows.size(), std::size(kShown));
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].step, kShown[i].step) << kShown[i].row;
}

}  // namespace
