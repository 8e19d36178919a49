/*
 * Checks how handler units are found or appended in a TaskLogic, and how their contents follow the
 * file version held in the run. Lookup goes through FindOrCreateHandler or through a HandlerFinder
 * built over the same TaskLogic, and both must agree. New units take the next free id and are
 * logged in the run, while found ones leave the log alone. SetZoomEventTrigger then rewrites the
 * Event of a unit obtained that way.
 */
#include "conversion/handlers.h"

#include <gtest/gtest.h>

#include "conversion/task_logic.h"
#include "support/element_shape.h"

namespace tavelin {
namespace {

// The units are picked to tell lookups apart: index 1 has an id that is no number, index 2 holds
// the highest id without being last, and the two H/U units at 3 and 4 differ in EventType, U
// against I. GoogleTest builds a new fixture for each test, so added units carry over between the
// cases of one test but not between tests.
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
    // After the append the new unit itself must hold the highest id, which shows that its id was
    // set above all others.
    EXPECT_EQ(unit.Attribute("id"), std::to_string(GetLastLogicUnitId(taskLogic)));
    EXPECT_EQ(ChildVal(unit, "Level"), c.level);
    EXPECT_EQ(static_cast<bool>(unit.FirstChildByName("TXT")), *c.name != '\0');
    ASSERT_EQ(run.ConversionLog.size(), logBefore + 1);
    EXPECT_EQ(run.ConversionLog.back().ChangeCode, kNewHandlerCreated);
    EXPECT_EQ(run.ConversionLog.back().HandlerNode, unit);
  }
}

TEST_F(HandlersTest, LastLogicUnitIdIgnoresNonNumbers) {
  // Of the ids 3, x, 10, 4 and 5, x is skipped and the rest compare as numbers; compared as text,
  // 5 would beat 10.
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
  // The lookup by name below yields a single Event, so an old one left beside the new one would
  // show only in this count.
  for (xml::Node c = unit.FirstChild(); c; c = c.NextSibling()) events += c.Name() == "Event";
  EXPECT_EQ(events, 1);
  xml::Node event = unit.FirstChildByName("Event");
  EXPECT_EQ(ChildVal(event, "EventType"), "U");
  EXPECT_EQ(event.FirstChildByName("PublicObject").Attribute("obj"), "12");
  EXPECT_FALSE(unit.HasAttribute("propagate"));
}

using testing::ChildNames;
using testing::Names;

// From version 14000 on the platform writes neither the unit's display properties nor an
// empty PublicObject in an Event that names no public object.
struct VersionCase {
  int version;  // 0: the file names none
  bool lean;
};
const VersionCase kVersions[] = {
    {0, false}, {12050, false}, {13010, false}, {14000, true}, {14120, true}};

TEST_F(HandlersTest, NewUnitsFollowTheFilesVersion) {
  const Names lean = {"Level",       "Type",      "Scope", "EngineDirective",
                      "ShowMessage", "Condition", "TXT",   "Event"};
  Names older = lean;
  // The two display properties come right after Type, hence index 2: Level, Type, _DspTemplate,
  // _HeaderPosition, Scope and so on.
  older.insert(older.begin() + 2, {"_DspTemplate", "_HeaderPosition"});
  for (const VersionCase& c : kVersions) {
    run.StartFileVersion(c.version);
    // With search off a unit is appended for every version. A search could return the ctlZ unit
    // made for the version before, which has that version's shape.
    xml::Node unit = FindOrCreateHandler(run, taskLogic, "C", "S", false, "ctlZ");
    EXPECT_EQ(ChildNames(unit), c.lean ? lean : older) << c.version;
    xml::Node event = unit.FirstChildByName("Event");
    const Names eventChildren = c.lean ? Names{"EventType"} : Names{"EventType", "PublicObject"};
    EXPECT_EQ(ChildNames(event), eventChildren) << c.version;
    if (!c.lean) {
      xml::Node publicObject = event.FirstChildByName("PublicObject");
      EXPECT_EQ(publicObject.Attribute("comp"), "-1");
      // An empty PublicObject still carries comp; it is the absent obj that makes it name nothing.
      EXPECT_FALSE(publicObject.HasAttribute("obj"));
    }
  }
}

TEST_F(HandlersTest, NextFieldRaiseFollowsTheFilesVersion) {
  for (const VersionCase& c : kVersions) {
    run.StartFileVersion(c.version);
    auto lines = xml::Document::Parse("<LogicLines/>");
    AppendNextFieldRaise(run, lines->Root());
    xml::Node raise = lines->Root().FirstChild().FirstChild();
    EXPECT_EQ(ChildNames(raise), (Names{"Event", "Wait", "Condition", "Modifier", "Direction"}));
    EXPECT_EQ(ChildNames(raise.FirstChild()),
              c.lean ? (Names{"EventType", "InternalEventID"})
                     : (Names{"EventType", "InternalEventID", "PublicObject"}))
        << c.version;
    EXPECT_EQ(ChildVal(raise.FirstChild(), "InternalEventID"), "63");
    EXPECT_EQ(ChildVal(raise, "Wait"), "78");
    EXPECT_EQ(ChildVal(raise, "Direction"), "C");
  }
}

// A Zoom handler's Event names the global Zoom event in every version.
TEST_F(HandlersTest, ZoomTriggerNamesTheEventInEveryVersion) {
  run.StartFileVersion(14120);
  run.GlobalZoomEventNumber = 3;
  xml::Node unit = FindOrCreateHandler(run, taskLogic, "H", "U", false, "ctlZ");
  SetZoomEventTrigger(run, unit);
  // At 14120 a new unit's Event has no PublicObject, so the one read here must come from
  // SetZoomEventTrigger.
  xml::Node publicObject = unit.FirstChildByName("Event").FirstChildByName("PublicObject");
  EXPECT_EQ(publicObject.Attribute("comp"), "-1");
  EXPECT_EQ(publicObject.Attribute("obj"), "3");
}

}  // namespace
}  // namespace tavelin

namespace tavelin {
namespace {

TEST_F(HandlersTest, FinderFindsWhatTheSearchFinds) {
  // The finder is built before any unit changes or is added. The later calls therefore show that
  // its answers keep up with the document, both for a changed Event and for units it created
  // itself.
  HandlerFinder finder(taskLogic);
  EXPECT_EQ(finder.FindOrCreate(run, "C", "V", "ctlA"), taskLogic.Child(0));
  EXPECT_EQ(finder.FindOrCreate(run, "R", "P", ""), taskLogic.Child(1));
  xml::Node zoomB = finder.FindOrCreate(run, "H", "U", "ctlB");
  EXPECT_EQ(zoomB, taskLogic.Child(4));
  // Once triggered by the global Zoom event it is no longer the handler searched for.
  SetZoomEventTrigger(run, zoomB);
  xml::Node fresh = finder.FindOrCreate(run, "H", "U", "ctlB");
  EXPECT_NE(fresh, zoomB);
  // The highest id in the fixture is 10, so the two created units get 11 and 12.
  EXPECT_EQ(fresh.Attribute("id"), "11");
  xml::Node created = finder.FindOrCreate(run, "C", "S", "ctlC");
  EXPECT_EQ(created.Attribute("id"), "12");
  EXPECT_EQ(finder.FindOrCreate(run, "C", "S", "ctlC"), created);
  EXPECT_EQ(FindOrCreateHandler(run, taskLogic, "C", "S", true, "ctlC"), created);
  // One entry for each of the two created units; the finds add none.
  EXPECT_EQ(run.ConversionLog.size(), 2u);
}

}  // namespace
}  // namespace tavelin
