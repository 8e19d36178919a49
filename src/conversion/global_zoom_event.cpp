/*
 * Finds or creates one internal event under a task and leaves its number in the run. An in-place
 * conversion first looks for an event with the same name, type and internal id. Otherwise the
 * event is built in a document of its own, copied into the task and numbered one past the last
 * event id. Only creation is logged and marks the program as changed.
 */
#include "conversion/global_zoom_event.h"

#include "base/text.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {
constexpr std::size_t kEventNameLength = 30;
constexpr const char* kDefaultEventName = "gZOOM";
constexpr std::string_view kInternalEventType = "I";
constexpr std::string_view kZoomInternalEventId = "34";

// Where a new EVNT goes among the task's children; -1: at the end. The platform writes a
// task's events after its Expressions and before its sub-tasks.
int newEventPosition(xml::Node task) {
  int lastEvent = -1;
  int expressions = -1;
  int firstSubTask = -1;
  int index = 0;
  for (xml::Node child = task.FirstChild(); child; child = child.NextSibling(), ++index) {
    if (child.Name() == kEvent)
      lastEvent = index;
    else if (expressions < 0 && EqualsIgnoreCase(child.Name(), kExpressions))
      expressions = index;
    else if (firstSubTask < 0 && child.Name() == kTask)
      firstSubTask = index;
  }
  // Children Expressions, EVNT, EVNT, Task give 3; Expressions, Task give 1; a lone Task gives 0,
  // so the event goes before it.
  if (lastEvent >= 0) return lastEvent + 1;
  if (expressions >= 0) return expressions + 1;
  return firstSubTask;
}

}  // namespace

std::string GlobalZoomEventNameFromSetting(const std::string& setting) {
  std::string_view trimmed = Trim(setting);
  if (trimmed.empty()) return kDefaultEventName;
  // Cutting by code points rather than bytes keeps a multibyte character whole.
  return TruncateCodePoints(trimmed, kEventNameLength);
}

std::unique_ptr<xml::Document> NewGlobalZoomEvent(const std::string& eventName, int fileVersion) {
  auto doc = std::make_unique<xml::Document>();
  xml::Node event = doc->CreateRoot(kEvent);
  event.AddAttribute("DESC", eventName);
  event.AddAttribute("FORCE_EXIT", "E");
  xml::Node definition = event.AppendChild("Event");
  definition.AppendChild(kEventType).AddAttribute(kVal, kInternalEventType);
  definition.AppendChild("InternalEventID").AddAttribute(kVal, kZoomInternalEventId);
  AppendEmptyPublicObject(definition, fileVersion);
  return doc;
}

xml::Node FindGlobalZoomEvent(ConversionRun& run, xml::Node task) {
  for (xml::Node child = task.FirstChild(); child; child = child.NextSibling()) {
    // The name must match exactly, so an event written under another name is passed over. Without
    // a match the run's event number stays as it was.
    if (child.Name() != kEvent || child.Attribute("DESC") != run.GlobalZoomEventName) continue;
    xml::Node definition = child.FirstChildByName("Event");
    if (!definition) continue;
    if (definition.FirstChildByName(kEventType).Attribute(kVal) != kInternalEventType) continue;
    if (definition.FirstChildByName("InternalEventID").Attribute(kVal) != kZoomInternalEventId)
      continue;
    run.GlobalZoomEventNumber = ParseInt32(child.Attribute(kId));
    return child;
  }
  return {};
}

void EnsureGlobalZoomEvent(ConversionRun& run, xml::Node mainTask) {
  // Converting in place reuses the event of an earlier run; a destination project always
  // gets its own.
  if (!run.Options.ConvertToDestinationFolder && FindGlobalZoomEvent(run, mainTask)) return;
  int number = GetLastEventId(mainTask) + 1;
  // This document owns the source nodes, so it must live until InsertCopy has copied them.
  auto definition = NewGlobalZoomEvent(run.GlobalZoomEventName, run.FileVersion);
  xml::Node event = mainTask.InsertCopy(newEventPosition(mainTask), definition->Root());
  // The id goes on the inserted copy, as the built event carries none.
  event.AddAttribute(kId, std::to_string(number));
  run.GlobalZoomEventNumber = number;
  LogGlobalZoomEventCreated(run.Log(), number);
  run.ProgramChanged = true;
}

}  // namespace tavelin
