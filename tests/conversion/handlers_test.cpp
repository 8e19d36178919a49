#include "conversion/handlers.h"

#include <gtest/gtest.h>

#include "conversion/task_logic.h"

namespace tavelin {
namespace {

struct HandlersTest : ::testing::Test {
  ConversionRun run;
  std::unique_ptr<xml::Document> doc = xml::Document::Parse(R"(<TaskLogic>
    <LogicUnit id='3'><Level val='C'/><Type val='V'/><TXT val='ctlA'/></LogicUnit>
    <LogicUnit id='x'><Level val='R'/><Type val='P'/></LogicUnit>
    <LogicUnit id='10'><Level val='C'/><Type val='P'/></LogicUnit>
    <LogicUnit id='4'><Level val='H'/><Type val='U'/><TXT val='ctlA'/>
      <Event><EventType val='U'/><Parent val='32768'/></Event></LogicUnit>
    <LogicUnit id='5'><Level val='H'/><Type val='U'/><TXT val='ctlB'/>
      <Event><EventType val='I'/><InternalEventID val='32'/></Event></LogicUnit>
  </TaskLogic>)");
  xml::Node taskLogic = doc->Root();
};

TEST_F(HandlersTest, FindsExistingUnitsOrCreatesAndLogsNewOnes) {
  struct Case {
    const char* level;
    const char* type;
    const char* name;
    bool search;
    int foundIndex;  // -1: a new unit is appended
  };
  const Case cases[] = {
      {"C", "V", "ctlA", true, 0},  {"C", "V", "ctlA", false, -1}, {"R", "P", "", true, 1},
      {"C", "P", "", true, -1},     {"H", "U", "ctlA", true, -1},  {"H", "U", "ctlB", true, 4},
      {"C", "V", "ctla", true, -1},
  };
  for (const Case& c : cases) {
    const int unitsBefore = taskLogic.ChildCount();
    const std::size_t logBefore = run.ConversionLog.size();
    xml::Node unit = FindOrCreateHandler(run, taskLogic, c.level, c.type, c.search, c.name);
    if (c.foundIndex >= 0) {
      EXPECT_EQ(unit, taskLogic.Child(c.foundIndex)) << c.level << c.type << c.name;
      EXPECT_EQ(run.ConversionLog.size(), logBefore);
      continue;
    }
    EXPECT_EQ(taskLogic.ChildCount(), unitsBefore + 1) << c.level << c.type << c.name;
    EXPECT_EQ(unit, taskLogic.LastChild());
    EXPECT_EQ(unit.Mark(), kHandlerMark);
    EXPECT_EQ(unit.Attribute("id"), std::to_string(GetLastLogicUnitId(taskLogic)));
    EXPECT_EQ(ChildVal(unit, "Level"), c.level);
    EXPECT_EQ(static_cast<bool>(unit.FirstChildByName("TXT")), *c.name != '\0');
    ASSERT_EQ(run.ConversionLog.size(), logBefore + 1);
    EXPECT_EQ(run.ConversionLog.back().ChangeCode, kNewHandlerCreated);
    EXPECT_EQ(run.ConversionLog.back().HandlerNode, unit);
  }
}

TEST_F(HandlersTest, LastLogicUnitIdIgnoresNonNumbers) {
  EXPECT_EQ(GetLastLogicUnitId(taskLogic), 10);
  auto empty = xml::Document::Parse("<TaskLogic/>");
  EXPECT_EQ(GetLastLogicUnitId(empty->Root()), 0);
  EXPECT_EQ(FindOrCreateHandler(run, empty->Root(), "C", "S", true, "a").Attribute("id"), "1");
}

TEST_F(HandlersTest, ZoomTriggerReplacesTheEvent) {
  run.GlobalZoomEventNumber = 12;
  xml::Node unit = taskLogic.Child(4);
  SetZoomEventTrigger(run, unit);
  int events = 0;
  for (xml::Node c = unit.FirstChild(); c; c = c.NextSibling()) events += c.Name() == "Event";
  EXPECT_EQ(events, 1);
  xml::Node event = unit.FirstChildByName("Event");
  EXPECT_EQ(ChildVal(event, "EventType"), "U");
  EXPECT_EQ(event.FirstChildByName("PublicObject").Attribute("obj"), "12");
  EXPECT_FALSE(unit.HasAttribute("propagate"));
}

TEST_F(HandlersTest, NextFieldRaise) {
  auto lines = xml::Document::Parse("<LogicLines/>");
  AppendNextFieldRaise(lines->Root());
  xml::Node raise = lines->Root().FirstChild().FirstChild();
  std::vector<std::string> children;
  for (xml::Node c = raise.FirstChild(); c; c = c.NextSibling()) children.emplace_back(c.Name());
  EXPECT_EQ(children,
            (std::vector<std::string>{"Event", "Wait", "Condition", "Modifier", "Direction"}));
  EXPECT_EQ(ChildVal(raise.FirstChild(), "InternalEventID"), "63");
  EXPECT_EQ(ChildVal(raise, "Wait"), "78");
  EXPECT_EQ(ChildVal(raise, "Direction"), "C");
}

}  // namespace
}  // namespace tavelin

namespace tavelin {
namespace {

TEST_F(HandlersTest, FinderFindsWhatTheSearchFinds) {
  HandlerFinder finder(taskLogic);
  EXPECT_EQ(finder.FindOrCreate(run, "C", "V", "ctlA"), taskLogic.Child(0));
  EXPECT_EQ(finder.FindOrCreate(run, "R", "P", ""), taskLogic.Child(1));
  xml::Node zoomB = finder.FindOrCreate(run, "H", "U", "ctlB");
  EXPECT_EQ(zoomB, taskLogic.Child(4));
  // Once triggered by the global Zoom event it is no longer the handler searched for.
  SetZoomEventTrigger(run, zoomB);
  xml::Node fresh = finder.FindOrCreate(run, "H", "U", "ctlB");
  EXPECT_NE(fresh, zoomB);
  EXPECT_EQ(fresh.Attribute("id"), "11");
  xml::Node created = finder.FindOrCreate(run, "C", "S", "ctlC");
  EXPECT_EQ(created.Attribute("id"), "12");
  EXPECT_EQ(finder.FindOrCreate(run, "C", "S", "ctlC"), created);
  EXPECT_EQ(FindOrCreateHandler(run, taskLogic, "C", "S", true, "ctlC"), created);
  EXPECT_EQ(run.ConversionLog.size(), 2u);
}

}  // namespace
}  // namespace tavelin
