/*
 * Runs RewriteRemarkRunTypes on small tasks built from concatenated line snippets and compares the
 * task's shape, one string per line, in which the digit after "Rem" is the remark's type. A run
 * opens at a type-2 remark with text that follows another line, and its remarks become type 0 if a
 * Select, a blank type-2 remark or the end of the unit closes it. An Update directly after the run
 * leaves the types as they were.
 */
#include "refinements/remark_runs_before_selects.h"

#include <gtest/gtest.h>

#include "refinements/record_main_fixture.h"

namespace tavelin {
namespace {

using test::RecordMainTask;
using test::Remark;
using test::Select;
using test::Update;
using Shape = std::vector<std::string>;

TEST(RemarkRunsBeforeSelects, RewritesOnlyRunsThatReachASelectOrTheEnd) {
  struct Case {
    const char* what;
    std::string lines;
    Shape expected;
  };
  const std::vector<Case> cases = {
      {"a run of remarks up to a Select",
       Update("u") + Remark("2", "note") + Remark("0", "plain") + Select("A", 1),
       {"Update u", "Rem0 note", "Rem0 plain", "Sel A"}},
      {"an operation before the Select closes the run",
       Update("u") + Remark("2", "note") + Update("v") + Select("A", 1),
       {"Update u", "Rem2 note", "Update v", "Sel A"}},
      {"a text remark on the first line opens no run",
       Remark("2", "note") + Select("A", 1),
       {"Rem2 note", "Sel A"}},
      {"remarks after the last operation reach the end",
       Update("u") + Remark("2", "one") + Remark("2", "two"),
       {"Update u", "Rem0 one", "Rem0 two"}},
      {"a blank type-2 remark ends the run and keeps its type",
       Update("u") + Remark("2", "note") + Remark("2", " ") + Update("v"),
       {"Update u", "Rem0 note", "Rem2", "Update v"}},
      {"a remark of another type opens no run",
       Update("u") + Remark("1", "other") + Select("A", 1),
       {"Update u", "Rem1 other", "Sel A"}},
      {"every run of the unit is found",
       Update("u") + Remark("2", "one") + Select("A", 1) + Update("v") + Remark("2", "two") +
           Select("B", 2),
       {"Update u", "Rem0 one", "Sel A", "Update v", "Rem0 two", "Sel B"}},
      {"a run closed by an operation leaves a later run alone",
       Update("u") + Remark("2", "one") + Update("v") + Remark("2", "two") + Select("A", 1),
       {"Update u", "Rem2 one", "Update v", "Rem0 two", "Sel A"}},
  };
  for (const Case& c : cases) {
    RecordMainTask task(c.lines);
    // Taken before the call because the rewrite edits the task in place; the flag check below
    // needs both states.
    Shape before = task.Shape();
    RewriteRemarkRunTypes(task.run, task.item);
    EXPECT_EQ(task.Shape(), c.expected) << c.what;
    // Where the expected shape equals the starting one, as with the Update that closes a run,
    // ProgramChanged has to stay false.
    EXPECT_EQ(task.run.ProgramChanged, before != c.expected) << c.what;
    EXPECT_TRUE(task.run.ConversionLog.empty()) << c.what;
  }
}

TEST(RemarkRunsBeforeSelects, RewritesAtMostTwoThousandRuns) {
  std::string lines;
  // Each round adds three lines, so the remark of round i sits at index 3 * i + 1: index 5998
  // belongs to the 2000th run and 6001 to the 2001st, which is past the limit.
  for (int i = 0; i < 2001; ++i) lines += Update("u") + Remark("2", "note") + Select("A", 1);
  RecordMainTask task(lines);
  RewriteRemarkRunTypes(task.run, task.item);
  Shape shape = task.Shape();
  EXPECT_EQ(shape[1], "Rem0 note");
  EXPECT_EQ(shape[3 * 1999 + 1], "Rem0 note");
  EXPECT_EQ(shape[3 * 2000 + 1], "Rem2 note");
}

}  // namespace
}  // namespace tavelin
