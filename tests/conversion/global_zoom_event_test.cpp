/*
 * Checks where the global Zoom event is placed among a Task's children and what it contains. Both
 * tests parse a bare Task, put the event's name in the run, call EnsureGlobalZoomEvent and read
 * the changed document back. The run carries the name and the file version in and the changed flag
 * out.
 */
#include "conversion/global_zoom_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/element_shape.h"

namespace tavelin {
namespace {

using testing::ChildNames;
using testing::Names;

// The children of a Task after the global Zoom event was added, the new event as "new".
Names childrenAfterAdding(const std::string& taskChildren, ConversionRun& run) {
  auto doc = xml::Document::Parse("<Task>" + taskChildren + "</Task>");
  run.GlobalZoomEventName = "gZOOM";
  EnsureGlobalZoomEvent(run, doc->Root());
  Names names;
  // The new event is told apart by its DESC, which no EVNT in the cases has. The document ends
  // with this function, so only copied names leave it.
  for (xml::Node child = doc->Root().FirstChild(); child; child = child.NextSibling())
    names.push_back(child.Attribute("DESC") == "gZOOM" ? "new" : std::string(child.Name()));
  return names;
}

// The platform writes a task's events after its Expressions and before its sub-tasks.
TEST(GlobalZoomEvent, ANewEventStandsWhereTheTasksEventsStand) {
  struct Case {
    const char* where;
    std::string children;
    Names expected;
  };
  const Case cases[] = {
      {"after the last event",
       "<Header/><Expressions/><EVNT id='1'/><EVNT id='2'/><INT_RECOMP_INFO/><Task/>",
       {"Header", "Expressions", "EVNT", "EVNT", "new", "INT_RECOMP_INFO", "Task"}},
      {"after the expressions",
       "<Header/><TaskLogic/><Expressions/><INT_RECOMP_INFO/><Task/>",
       {"Header", "TaskLogic", "Expressions", "new", "INT_RECOMP_INFO", "Task"}},
      {"before the first sub-task",
       "<Header/><TaskLogic/><Task/><Task/>",
       {"Header", "TaskLogic", "new", "Task", "Task"}},
      {"at the end", "<Header/><TaskLogic/>", {"Header", "TaskLogic", "new"}},
  };
  for (const Case& c : cases) {
    // Each case needs its own run: a ProgramChanged left true by an earlier case would satisfy the
    // check below.
    ConversionRun run;
    EXPECT_EQ(childrenAfterAdding(c.children, run), c.expected) << c.where;
    EXPECT_TRUE(run.ProgramChanged) << c.where;
  }
}

// From version 14000 on the platform writes no empty PublicObject in an Event.
TEST(GlobalZoomEvent, ANewEventFollowsTheFilesVersion) {
  // Version 0 takes the older form, so 0 and 13010 expect the empty PublicObject.
  for (int version : {0, 13010, 14000, 14120}) {
    ConversionRun run;
    run.StartFileVersion(version);
    run.GlobalZoomEventName = "gZOOM";
    auto doc = xml::Document::Parse("<Task><EVNT DESC='Other' id='4'/></Task>");
    EnsureGlobalZoomEvent(run, doc->Root());
    xml::Node event = doc->Root().LastChild();
    EXPECT_EQ(testing::AttributeNames(event), (Names{"DESC", "FORCE_EXIT", "id"})) << version;
    // One above the highest id, 4; counting the events would give 2.
    EXPECT_EQ(event.Attribute("id"), "5") << version;
    const Names expected = version >= 14000 ? Names{"EventType", "InternalEventID"}
                                            : Names{"EventType", "InternalEventID", "PublicObject"};
    EXPECT_EQ(ChildNames(event.FirstChild()), expected) << version;
  }
}

}  // namespace
}  // namespace tavelin
