// Log entries, the change catalogue and the operations that record each kind of change.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "log/compact_text.h"
#include "xml/document.h"

namespace tavelin {

struct ConversionRun;
class Repository;

constexpr int kWithdrawnChangeCode = 999;

struct TLogMessage {
  int Code;
  const char* Message;
};

// The catalogue: row `code` holds change `code` (1..21); row 0 is unused.
extern const TLogMessage LogMessages[22];
constexpr int kFirstChangeCode = 1;
constexpr int kLastChangeCode = 21;
// The catalogue message of a code; empty for codes outside the catalogue.
std::string_view CatalogueMessage(int code);

struct TLogData {
  int ChangeCode = 0;
  int ProgramNumber = 0;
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
  std::string StatusText;
  bool Converted = false;
  int TreeNode = -1;
};

// --- Log operations. Each appends one entry to run.ConversionLog, filed under the run's
// current program and task unless stated; those marked "index" return its position.
void LogUndefinedError(ConversionRun& run, const std::string& text);
void LogTooComplex(ConversionRun& run, int programNumber, int taskNumber);
int LogNewControlName(ConversionRun& run, int form, const std::string& variable,
                      const std::string& newName);
int LogChangedControlName(ConversionRun& run, int form, const std::string& variable,
                          const std::string& oldName, const std::string& newName);
void LogLevelFunctionChanged(ConversionRun& run, int expressionNumber,
                             const std::string& expressionText);
void LogUnreachableOperationRemoved(ConversionRun& run, int operationNumber,
                                    std::string_view elementName);
void LogGlobalZoomEventCreated(ConversionRun& run, int eventNumber);
void LogNonExecutedOperationRemoved(ConversionRun& run, int operationNumber,
                                    std::string_view elementName);
void LogNewHandler(ConversionRun& run, std::string_view level, std::string_view type,
                   const std::string& target, xml::Node handlerNode);
void LogOperationRemoved(ConversionRun& run, int operationNumber, std::string_view elementName);
void LogOperationMovedToRecordPrefix(ConversionRun& run, int operationNumber,
                                     std::string_view elementName);
void LogOperationMovedToControlPrefix(ConversionRun& run, int operationNumber,
                                      std::string_view elementName);
void LogOperationMovedToControlSuffix(ConversionRun& run, int operationNumber,
                                      std::string_view elementName);
void LogOperationsMovedForEmptyForm(ConversionRun& run, std::string_view targetLetter);
void LogEmptyLogicUnitRemoved(ConversionRun& run, xml::Node logicUnit);
void LogVariableOnSeveralForms(ConversionRun& run, const std::string& variableCode,
                               const std::string& variable);
int LogSelectProgramKept(ConversionRun& run, int form, const std::string& variable,
                         const std::string& controlName);
int LogSelectProgramRemoved(ConversionRun& run, int form, const std::string& variable,
                            const std::string& controlName);
int LogDuplicateControlName(ConversionRun& run, int form, const std::string& variable,
                            const std::string& controlName);
int LogNewGenericControlName(ConversionRun& run, int form, const std::string& variable,
                             const std::string& newName);

// Withdraws (code 999) the "New Handler created" entries of that task and handler.
void WithdrawNewHandlerEntry(ConversionRun& run, int programNumber, int taskNumber,
                             xml::Node handlerNode);
// Withdraws the entry at `index` of run.ConversionLog, if there is one.
void WithdrawLogEntry(ConversionRun& run, int index);

std::string GetTaskDisplayNumber(const Repository& repo, int programNumber, int taskNumber);
std::string GetOperationDisplayName(std::string_view elementName);
// "Control Suffix", "Record Prefix", "Event gZoom"...; `forRemoval` also knows Level "T".
std::string DescribeLogicUnit(std::string_view level, std::string_view type,
                              const std::string& globalZoomEventName, bool forRemoval);

// Sorts one program's entries by program, then task, as the driver does after its passes.
void SortConversionLog(LogEntryList& log);

}  // namespace tavelin
