#include "conversion/global_zoom_event.h"

#include "base/text.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {
constexpr std::size_t kEventNameLength = 30;
constexpr const char* kDefaultEventName = "gZOOM";
constexpr std::string_view kInternalEventType = "I";
constexpr std::string_view kZoomInternalEventId = "34";
}  // namespace

std::string GlobalZoomEventNameFromSetting(const std::string& setting) {
  std::string_view trimmed = Trim(setting);
  if (trimmed.empty()) return kDefaultEventName;
  return TruncateCodePoints(trimmed, kEventNameLength);
}

std::unique_ptr<xml::Document> NewGlobalZoomEvent(const std::string& eventName) {
  auto doc = std::make_unique<xml::Document>();
  xml::Node event = doc->CreateRoot("EVNT");
  event.AddAttribute("DESC", eventName);
  event.AddAttribute("FORCE_EXIT", "E");
  xml::Node definition = event.AppendChild("Event");
  definition.AppendChild(kEventType).AddAttribute(kVal, kInternalEventType);
  definition.AppendChild("InternalEventID").AddAttribute(kVal, kZoomInternalEventId);
  definition.AppendChild("PublicObject").AddAttribute("comp", "-1");
  return doc;
}

xml::Node FindGlobalZoomEvent(ConversionRun& run, xml::Node task) {
  for (xml::Node child = task.FirstChild(); child; child = child.NextSibling()) {
    if (child.Name() != "EVNT" || child.Attribute("DESC") != run.GlobalZoomEventName) continue;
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
  auto definition = NewGlobalZoomEvent(run.GlobalZoomEventName);
  xml::Node event = mainTask.AppendCopy(definition->Root());
  event.AddAttribute(kId, std::to_string(number));
  run.GlobalZoomEventNumber = number;
  LogGlobalZoomEventCreated(run.Log(), number);
  run.ProgramChanged = true;
}

}  // namespace tavelin
