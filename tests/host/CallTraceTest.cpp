// The --trace output: calls in order, runs of identical render groups folded into one line with
// a count, and the per-kind counts of --trace-summary.
#include "CallTrace.h"

#include <gtest/gtest.h>

namespace {

// Lines is declared before Trace, so it exists before the sink can write to it and is destroyed
// after it. The sink captures this, so a Recorder must stay where it was built: a copy's Trace
// would still write to the first object's Lines.
struct Recorder {
  std::vector<std::string> Lines;
  vphost::CallTrace Trace{[this](const std::string& line) { Lines.push_back(line); }};
};

// The kind comes from the line's first character, so "R512" is counted under "kind R" and "idle"
// under "kind i". With no lines, the group is opened and closed without a call.
void Block(vphost::CallTrace& trace, const std::vector<std::string>& lines) {
  trace.BeginGroup();
  for (const std::string& line : lines) trace.Call("kind " + line.substr(0, 1), line);
  trace.EndGroup();
}

TEST(CallTrace, FoldsRunsOfIdenticalGroups) {
  Recorder r;
  r.Trace.Call("setup", "setup");
  for (int i = 0; i < 257; ++i) Block(r.Trace, {"R512"});
  Block(r.Trace, {"R136"});
  r.Trace.Call("destroy", "destroy");
  r.Trace.Flush();
  EXPECT_EQ(r.Lines, (std::vector<std::string>{"setup", "R512 x257", "R136", "destroy"}));
}

TEST(CallTrace, GroupsWithCallbacksFoldAsAWhole) {
  Recorder r;
  for (int i = 0; i < 3; ++i) Block(r.Trace, {"R512", "idle"});
  Block(r.Trace, {"R512"});
  Block(r.Trace, {"R512"});
  Block(r.Trace, {"R512", "idle"});
  r.Trace.Flush();
  EXPECT_EQ(r.Lines, (std::vector<std::string>{"R512", "idle", "(the 2 lines above x3)", "R512 x2", "R512", "idle"}));
}

TEST(CallTrace, HeldRunIsPrintedBeforeTheNextLineAndOnFlush) {
  Recorder r;
  Block(r.Trace, {"R1"});
  Block(r.Trace, {"R1"});
  EXPECT_TRUE(r.Lines.empty());  // still counting
  r.Trace.Note("note");
  EXPECT_EQ(r.Lines, (std::vector<std::string>{"R1 x2", "note"}));
  Block(r.Trace, {"R1"});
  Block(r.Trace, {});  // an empty group neither prints nor breaks the run
  Block(r.Trace, {"R1"});
  r.Trace.Flush();
  EXPECT_EQ(r.Lines.back(), "R1 x2");
  // The second Flush must add nothing: the three lines are "R1 x2", "note" and "R1 x2".
  r.Trace.Flush();
  EXPECT_EQ(r.Lines.size(), 3u);
}

TEST(CallTrace, SummaryCountsCallsNotNotesInFirstSeenOrder) {
  Recorder r;
  r.Trace.Call("B", "b");
  r.Trace.Note("= 0");
  for (int i = 0; i < 5; ++i) Block(r.Trace, {"A"});
  r.Trace.Call("B", "b");
  r.Trace.Flush();
  // The five folded "A" groups still count as five calls. "B" leads because it was seen first.
  EXPECT_EQ(r.Trace.Summary(),
            (std::vector<std::pair<std::string, uint64_t>>{{"B", 2}, {"kind A", 5}}));
}

}  // namespace
