/*
 * Builds handler units under a TaskLogic element, or reuses ones already there.
 * FindOrCreateHandler walks the children on every request, while HandlerFinder indexes the named
 * units once and counts ids itself; both use the same match test and the same creation path, which
 * logs each new unit. A caller may then have SetZoomEventTrigger replace the unit's Event and
 * AppendNextFieldRaise extend its logic lines. The run's global Zoom event number must be set
 * before a trigger is written, because it is copied into the unit as text.
 */
#include "conversion/handlers.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "conversion/task_logic.h"
#include "log/log_entries.h"

namespace tavelin {

namespace {

constexpr std::string_view kZoomEventParent = "32768";
constexpr std::string_view kZoomTriggerInternalEvent = "32";
constexpr std::string_view kNextFieldInternalEvent = "63";
constexpr int kPropagateYes = 1;

xml::Node appendWithValue(xml::Node parent, std::string_view name, std::string_view value) {
  xml::Node child = parent.AppendChild(name);
  child.AddAttribute(kVal, value);
  return child;
}

bool isTriggeredByZoom(xml::Node unit) {
  xml::Node event = unit.FirstChildByName("Event");
  return ChildVal(event, kEventType) == "I" &&
         ChildVal(event, "InternalEventID") == kZoomTriggerInternalEvent;
}

bool isWantedHandler(xml::Node unit, std::string_view level, std::string_view type,
                     std::string_view name) {
  if (ChildVal(unit, kLevel) != level || ChildVal(unit, kType) != type) return false;
  // Units of other levels are never found without a name.
  if (IsBlank(name)) return level == "R" || level == "T";
  xml::Node text = unit.FirstChildByName("TXT");
  if (!text || text.Attribute(kVal) != name) return false;
  // Units of level H and type U can share a name and still react to different events, so for them
  // a matching TXT is not enough.
  return !(level == "H" && type == "U") || isTriggeredByZoom(unit);
}

xml::Node appendNewHandler(xml::Node taskLogic, std::string_view level, std::string_view type,
                           std::string_view name, int id, int fileVersion) {
  xml::Node unit = taskLogic.AppendChild(kLogicUnit);
  unit.AddAttribute(kId, std::to_string(id));
  unit.AddAttribute("propagate", "78");
  appendWithValue(unit, kLevel, level);
  appendWithValue(unit, kType, type);
  if (WritesUnitDisplayProperties(fileVersion)) {
    appendWithValue(unit, "_DspTemplate", "-1");
    appendWithValue(unit, "_HeaderPosition", "1");
  }
  appendWithValue(unit, "Scope", level == "C" ? "S" : "T");
  appendWithValue(unit, "EngineDirective", "S");
  appendWithValue(unit, "ShowMessage", "Y");
  appendWithValue(unit, kCondition, kUnitConditionYes);
  // A unit made for a blank name has no TXT at all, so no later request with a name can match it.
  if (!IsBlank(name)) appendWithValue(unit, "TXT", name);
  xml::Node event = unit.AppendChild("Event");
  appendWithValue(event, kEventType, "S");
  AppendEmptyPublicObject(event, fileVersion);
  unit.SetMark(kHandlerMark);
  return unit;
}

xml::Node createHandler(ConversionRun& run, xml::Node taskLogic, std::string_view level,
                        std::string_view type, std::string_view name, int id) {
  xml::Node unit = appendNewHandler(taskLogic, level, type, name, id, run.FileVersion);
  LogNewHandler(run.Log(), level, type, std::string(name), unit);
  return unit;
}

}  // namespace

xml::Node FindOrCreateHandler(ConversionRun& run, xml::Node taskLogic, std::string_view level,
                              std::string_view type, bool search, std::string_view name) {
  if (!taskLogic) return {};
  if (search) {
    for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling())
      if (isWantedHandler(unit, level, type, name)) return unit;
  }
  // One above the largest id, so gaps are not filled: ids 1, 2 and 7 give 8.
  return createHandler(run, taskLogic, level, type, name, GetLastLogicUnitId(taskLogic) + 1);
}

HandlerFinder::HandlerFinder(xml::Node taskLogic)
    : taskLogic_(taskLogic), lastId_(GetLastLogicUnitId(taskLogic)) {
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    xml::Node text = unit.FirstChildByName("TXT");
    // Units without TXT stay out of the index; FindOrCreate answers blank names with a walk
    // instead.
    if (!text) continue;
    units_[keyOf(ChildVal(unit, kLevel), ChildVal(unit, kType), text.Attribute(kVal))].push_back(
        unit);
  }
}

// The result refers to `key_` and is overwritten by the next call, so use it at once; the map
// stores its own copy when it adds a key.
const std::string& HandlerFinder::keyOf(std::string_view level, std::string_view type,
                                        std::string_view name) {
  key_.clear();
  for (std::string_view part : {level, type, name}) {
    key_ += part;
    key_ += '\0';
  }
  return key_;
}

xml::Node HandlerFinder::FindOrCreate(ConversionRun& run, std::string_view level,
                                      std::string_view type, std::string_view name) {
  if (IsBlank(name)) {
    xml::Node unit = FindOrCreateHandler(run, taskLogic_, level, type, true, name);
    // The walk may just have appended a unit with a new id. Without this step the next named unit
    // could be given the same id again.
    lastId_ = std::max(lastId_, static_cast<int>(ParseInt32(unit.Attribute(kId))));
    return unit;
  }
  // An unknown key gets an empty list here, and a unit created below joins that same list, so
  // later requests for the key test it too.
  auto& units = units_[keyOf(level, type, name)];
  // A Zoom handler's trigger can change after it is found, so it is tested each time.
  for (xml::Node unit : units)
    if (isWantedHandler(unit, level, type, name)) return unit;
  xml::Node unit = createHandler(run, taskLogic_, level, type, name, ++lastId_);
  units.push_back(unit);
  return unit;
}

// Counting starts at 0, so negative ids are ignored and the first unit of an empty TaskLogic gets
// id 1.
int GetLastLogicUnitId(xml::Node taskLogic) {
  int last = 0;
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling())
    last = std::max(last, static_cast<int>(ParseInt32(unit.Attribute(kId))));
  return last;
}

void SetZoomEventTrigger(const ConversionRun& run, xml::Node unit) {
  if (!unit) return;
  // The old Event has to go first: look-ups take the first Event child, and the new one is
  // appended behind the unit's other children. Afterwards isTriggeredByZoom no longer holds for
  // the unit, since its event type is U.
  if (xml::Node oldEvent = unit.FirstChildByName("Event")) oldEvent.Delete();
  xml::Node event = unit.AppendChild("Event");
  appendWithValue(event, kEventType, "U");
  appendWithValue(event, "Parent", kZoomEventParent);
  xml::Node publicObject = event.AppendChild(kPublicObject);
  publicObject.AddAttribute(kComponent, kNoComponent);
  publicObject.AddAttribute("obj", std::to_string(run.GlobalZoomEventNumber));
  // With another setting the attribute is left alone, so a handler that was found keeps the value
  // it had.
  if (run.Settings.ZoomHandlerPropagate == kPropagateYes) unit.SetAttribute("propagate", "89");
}

void AppendNextFieldRaise(const ConversionRun& run, xml::Node logicLines) {
  if (!logicLines) return;
  // The line goes to the end, so a caller that wants the event raised after its operations must
  // append those first.
  xml::Node raise = logicLines.AppendChild(kLogicLine).AppendChild("RaiseEvent");
  xml::Node event = raise.AppendChild("Event");
  appendWithValue(event, kEventType, "I");
  appendWithValue(event, "InternalEventID", kNextFieldInternalEvent);
  AppendEmptyPublicObject(event, run.FileVersion);
  appendWithValue(raise, "Wait", "78");
  appendWithValue(raise, kCondition, "Y");
  appendWithValue(raise, kModifier, "B");
  appendWithValue(raise, kDirection, "C");
}

}  // namespace tavelin
