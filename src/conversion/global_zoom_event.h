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

// A detached EVNT element holding the event's definition, without an id, as files of
// `fileVersion` write it.
std::unique_ptr<xml::Document> NewGlobalZoomEvent(const std::string& eventName, int fileVersion);

// The existing global Zoom event under `task`, or nothing; sets the run's event number.
xml::Node FindGlobalZoomEvent(ConversionRun& run, xml::Node task);

// Finds the event (in place only) or adds a new one, logging its creation. A new one goes
// where the platform keeps a task's events: after the last EVNT, else after the
// Expressions, else before the first sub-task, else at the end.
void EnsureGlobalZoomEvent(ConversionRun& run, xml::Node mainTask);

}  // namespace tavelin
