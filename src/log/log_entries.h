// Log entries, the change catalogue and the operations that record each kind of change.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "log/change_codes.h"
#include "log/compact_text.h"
#include "xml/document.h"

namespace tavelin {

class Repository;

struct TLogMessage {
  int Code;
  const char* Message;
};

// The catalogue: row `code` holds change `code` (1..21); row 0 is unused.
extern const TLogMessage LogMessages[22];
// The catalogue message of a code; empty for codes outside the catalogue.
std::string_view CatalogueMessage(int code);

struct TLogData {
  int ChangeCode = 0;
  int ProgramNumber = 0;
  // The file the program was read from ("Prg_7.xml"; the export file in an export run): the
  // program's number is its position in the project, which need not match the file's id.
  CompactText ProgramFile;
  int TaskNumber = 0;
  CompactText TaskDisplayNumber;
  CompactText TaskName;
  int FormNumber = 0;
  CompactText VariableCode;
  CompactText Variable;
  CompactText OldControlName;
  CompactText NewControlName;
  int UnreachableOperationNumber = 0;
  CompactText UnreachableOperationName;
  int ExpressionNumber = 0;
  CompactText ExpressionText;
  int RemovedOperationNumber = 0;
  CompactText RemovedOperationName;
  int EventNumber = 0;
  CompactText EventName;
  CompactText HandlerDescription;
  CompactText HandlerTarget;
  xml::Node HandlerNode;  // identifies a generated handler while its program is converted
  int MovedOperationNumber = 0;
  CompactText MovedOperationName;
  CompactText LogicUnitDescription;
  int TreeNode = -1;  // the view row that shows the entry; owned by the view
  CompactText Details;
};

// Texts of the last entries written, which the next entries share when they are the same: the
// entries of one task come one after another, and so do the handlers a conversion creates.
struct RecentLogTexts {
  CompactText TaskDisplayNumber;
  CompactText TaskName;
  CompactText HandlerDescription;
};

// A list of log entries. A deque grows without moving what it holds and frees its blocks as
// they empty, so a large project's log is never held twice while it grows or changes hands.
using LogEntryList = std::deque<TLogData>;

// One program's status row.
struct TLogData_ViewBy {
  int ProgramNumber = 0;
  std::string ProgramName;
  std::string ProgramFile;  // as in TLogData
  std::string StatusText;
  bool Converted = false;
  // Its save failed or was refused: the run wrote nothing for it. Not kept in saved logs, whose
  // status text says why.
  bool NotWritten = false;
  int TreeNode = -1;
};

// Where the log operations file their entries: the program's entry list, the texts that
// consecutive entries share, the current program and task, and what entries read of the run.
// Cheap to make: a run hands one out for each log operation.
struct LogWriter {
  LogEntryList& Entries;
  RecentLogTexts& Texts;
  const Repository& Repo;
  int CurrentProgramNumber = 0;
  int CurrentTaskNumber = 0;
  const std::string& GlobalZoomEventName;
};

// --- Log operations. Each appends one entry to the writer's entries, filed under its
// current program and task unless stated; those marked "index" return its position.
void LogUndefinedError(const LogWriter& log, const std::string& text);
void LogTooComplex(const LogWriter& log, int programNumber, int taskNumber);
int LogNewControlName(const LogWriter& log, int form, const std::string& variable,
                      const std::string& newName);
int LogChangedControlName(const LogWriter& log, int form, const std::string& variable,
                          const std::string& oldName, const std::string& newName);
void LogLevelFunctionChanged(const LogWriter& log, int expressionNumber,
                             const std::string& expressionText);
void LogUnreachableOperationRemoved(const LogWriter& log, int operationNumber,
                                    std::string_view elementName);
void LogGlobalZoomEventCreated(const LogWriter& log, int eventNumber);
void LogNonExecutedOperationRemoved(const LogWriter& log, int operationNumber,
                                    std::string_view elementName);
void LogNewHandler(const LogWriter& log, std::string_view level, std::string_view type,
                   const std::string& target, xml::Node handlerNode);
void LogOperationRemoved(const LogWriter& log, int operationNumber, std::string_view elementName);
int LogOperationMovedToRecordPrefix(const LogWriter& log, int operationNumber,
                                    std::string_view elementName);
int LogOperationMovedToControlPrefix(const LogWriter& log, int operationNumber,
                                     std::string_view elementName);
int LogOperationMovedToControlSuffix(const LogWriter& log, int operationNumber,
                                     std::string_view elementName);
void LogOperationsMovedForEmptyForm(const LogWriter& log, std::string_view targetLetter);
void LogEmptyLogicUnitRemoved(const LogWriter& log, xml::Node logicUnit);
void LogVariableOnSeveralForms(const LogWriter& log, const std::string& variableCode,
                               const std::string& variable);
int LogSelectProgramKept(const LogWriter& log, int form, const std::string& variable,
                         const std::string& controlName);
int LogSelectProgramRemoved(const LogWriter& log, int form, const std::string& variable,
                            const std::string& controlName);
int LogDuplicateControlName(const LogWriter& log, int form, const std::string& variable,
                            const std::string& controlName);
int LogNewGenericControlName(const LogWriter& log, int form, const std::string& variable,
                             const std::string& newName);

// Withdraws (code 999) the "New Handler created" entries of that task and handler.
void WithdrawNewHandlerEntry(const LogWriter& log, int programNumber, int taskNumber,
                             xml::Node handlerNode);
// Withdraws the entry at `index` of the writer's entries, if there is one.
void WithdrawLogEntry(const LogWriter& log, int index);

std::string GetTaskDisplayNumber(const Repository& repo, int programNumber, int taskNumber);
std::string GetOperationDisplayName(std::string_view elementName);
// "Control Suffix", "Record Prefix", "Event gZoom"...; `forRemoval` also knows Level "T".
std::string DescribeLogicUnit(std::string_view level, std::string_view type,
                              const std::string& globalZoomEventName, bool forRemoval);

// Sorts one program's entries by program, then task, as the driver does after its passes.
void SortConversionLog(LogEntryList& log);

}  // namespace tavelin
