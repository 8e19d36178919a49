// The log as plain text for the command line, in the layout of the full export, with each
// program's file beside its number.
#pragma once

#include <string>
#include <vector>

#include "log/log_entries.h"

namespace tavelin {

// Per task a heading line "3.1 (Prg_7.xml)  Task name", then each change indented by four
// spaces.
std::string RenderLogText(const LogEntryList& log);
// One line per program: "3 (Prg_7.xml) Customers  Converted".
std::string RenderProgramStatusText(const std::vector<TLogData_ViewBy>& programs);
// The program status lines, a blank line, then the log; an empty part is left out.
std::string RenderRunLogText(const LogEntryList& log, const std::vector<TLogData_ViewBy>& programs);

}  // namespace tavelin
