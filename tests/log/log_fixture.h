// Small logs for the tests of the log view, the export and the log file.
#pragma once

#include <string>
#include <vector>

#include "log/log_entries.h"

namespace tavelin::testing {

// An entry as the log operations file it: program, task, dotted number, task name, code and
// detail text; the fields of its kind are set by the caller where a test needs them.
inline TLogData LogEntry(int code, int program, int task, std::string displayNumber,
                         std::string taskName, std::string details) {
  TLogData e;
  e.ChangeCode = code;
  e.ProgramNumber = program;
  e.TaskNumber = task;
  e.TaskDisplayNumber = std::move(displayNumber);
  e.TaskName = std::move(taskName);
  e.Details = std::move(details);
  return e;
}

inline TLogData_ViewBy StatusRow(int program, std::string name, bool converted) {
  TLogData_ViewBy row;
  row.ProgramNumber = program;
  row.ProgramName = std::move(name);
  row.Converted = converted;
  row.StatusText = converted ? "Converted" : "No changes";
  return row;
}

// Three programs: 1 with the global Zoom event, 3 with two tasks, 4 with one removal.
inline LogEntryList SampleLog() {
  LogEntryList log;
  TLogData zoom = LogEntry(7, 1, 0, "1", "Main", "   Event #5: gZoom");
  zoom.EventNumber = 5;
  zoom.EventName = "gZoom";
  log.push_back(zoom);
  TLogData handler = LogEntry(10, 3, 0, "3", "Kunden", ":   Control Verification on ctlA");
  handler.HandlerDescription = "Control Verification";
  handler.HandlerTarget = "ctlA";
  log.push_back(handler);
  TLogData removed = LogEntry(6, 3, 0, "3", "Kunden", "   Operation #12:   Update");
  removed.UnreachableOperationNumber = 12;
  removed.UnreachableOperationName = "Update";
  log.push_back(removed);
  TLogData named =
      LogEntry(3, 3, 1, "3.1", "Kunden Übersicht", "   Form #1:  Variable: B  New name: ctlB");
  named.FormNumber = 1;
  named.Variable = "B";
  named.NewControlName = "ctlB";
  log.push_back(named);
  TLogData removed2 = LogEntry(6, 4, 2, "4.2", "顧客マスター", "   Operation #3:   Block");
  removed2.UnreachableOperationNumber = 3;
  removed2.UnreachableOperationName = "Block";
  log.push_back(removed2);
  return log;
}

inline std::vector<TLogData_ViewBy> SampleStatus() {
  return {StatusRow(1, "Main", true), StatusRow(2, "Artikel", false), StatusRow(3, "Kunden", true),
          StatusRow(4, "顧客マスター", true), StatusRow(5, "Leer", false)};
}

}  // namespace tavelin::testing
