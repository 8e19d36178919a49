// The one user event that every generated Zoom handler belongs to, defined in the Main
// Program and raised by the internal Zoom trigger.
#pragma once

#include <memory>
#include <string>

#include "conversion/run.h"
#include "xml/document.h"

namespace tavelin {

// "gZOOM", or the first 30 characters of the trimmed setting when it is not blank.
std::string GlobalZoomEventNameFromSetting(const std::string& setting);

// A detached EVNT element holding the event's definition, without an id.
std::unique_ptr<xml::Document> NewGlobalZoomEvent(const std::string& eventName);

// The existing global Zoom event under `task`, or nothing; sets the run's event number.
xml::Node FindGlobalZoomEvent(ConversionRun& run, xml::Node task);

// Finds the event (in place only) or appends a new one, logging its creation.
void EnsureGlobalZoomEvent(ConversionRun& run, xml::Node mainTask);

}  // namespace tavelin
