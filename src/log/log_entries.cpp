/*
 * Builds the conversion log and puts it in order. Each log operation appends one entry through
 * appendCurrent or appendEntry, which fill in the code, program, task and shared task texts; the
 * operation then sets the fields of its own kind and, for most kinds, a readable Details line.
 * Withdrawing an entry changes its code and leaves it in place, so the indexes returned by earlier
 * operations still hold. SortConversionLog moves entries to new positions, so withdrawals by index
 * have to come before it.
 */
#include "log/log_entries.h"

#include <algorithm>

#include "base/text.h"
#include "repository/element_names.h"
#include "repository/tables.h"

namespace tavelin {

// The named constants label the rows but do not place them: the order must still follow the
// numbers in the enum, because CatalogueMessage indexes by position.
const TLogMessage LogMessages[22] = {
    {0, ""},
    {kUndefinedError, "Undefined Error."},
    {kTooComplexToConvert, "Too complex to convert"},
    {kNewControlName, "New Control name"},
    {kChangedControlName, "Changed Control name"},
    {kLevelChangedToMainLevel, "Level() function has been changed to MainLevel()"},
    {kUnreachableOperationRemoved, "Unreachable operation was removed"},
    {kGlobalZoomEventCreated, "A Global Zoom event has been created in the Main Program"},
    {kNeverTrueOperationRemoved, "Operation with Condition = NO or 'FALSE'LOG, has been removed"},
    {kOperationsBeforeFirstControlConverted,
     "Operations before the first Control have been converted"},
    {kNewHandlerCreated, "New Handler created"},
    {kOperationRemoved, "Operation has been removed"},
    {kMovedToRecordPrefix, "Operation has been moved to Record Prefix"},
    {kMovedToControlPrefix, "Operation has been moved to Control Prefix"},
    {kMovedToControlSuffix, "Operation has been moved to Control Suffix"},
    {kTaskWithoutControls, "The task has no controls on the form - all operations were moved"},
    {kEmptyLogicUnitRemoved, "Empty Logic unit has been removed"},
    {kVariableOnSeveralForms, "Data variable appears on multiple forms"},
    {kSelectProgramKeptBesideZoom,
     "Control has both select program and Zoom logic with condition defined. The select program "
     "was not removed"},
    {kSelectProgramRemovedForZoom,
     "Select Program property was removed from the Control since the control has also Zoom "
     "logic"},
    {kDuplicateControlName, "Duplicate Control Name found"},
    {kNewGenericControlName, "New Generic Control Name"},
};

// A withdrawn entry's code lies above kLastChangeCode, so it gets an empty message.
std::string_view CatalogueMessage(int code) {
  if (code < kFirstChangeCode || code > kLastChangeCode) return {};
  return LogMessages[code].Message;
}

namespace {

// Puts "SiblingNo." of the task and of each enclosing sub-task in front of `path`. Every
// matching row counts, as rows may repeat; the depth bound stops a corrupt parent chain.
void prependTaskLevels(const Repository& repo, int program, int task, std::string& path,
                       std::size_t depthLeft);

// The path grows from the innermost task outwards. For a task with SiblingNo 3 whose parent has
// SiblingNo 2, it becomes "3." and then "2.3.". The caller has already turned away a depth of 0,
// so the subtraction cannot wrap around.
void prependTaskLevel(const Repository& repo, int program, const TTask& t, std::string& path,
                      std::size_t depthLeft) {
  path.insert(0, std::to_string(t.SiblingNo) + ".");
  if (t.ParentTaskNo != 0) prependTaskLevels(repo, program, t.ParentTaskNo, path, depthLeft - 1);
}

// A task without rows adds nothing, which also ends the climb when a parent is not in the table.
void prependTaskLevels(const Repository& repo, int program, int task, std::string& path,
                       std::size_t depthLeft) {
  if (depthLeft == 0) return;
  const RowList taskRows = repo.TaskRows(program, task);
  // Nearly always a single row, taken without a copy of the list.
  if (taskRows.size() == 1)
    return prependTaskLevel(repo, program, repo.Tasks[taskRows.front()], path, depthLeft);
  // A copy: the index behind the rows may be brought up to date by the calls below.
  const std::vector<std::size_t> rows(taskRows.begin(), taskRows.end());
  for (std::size_t row : rows) prependTaskLevel(repo, program, repo.Tasks[row], path, depthLeft);
}

// `field` := `text`, sharing the text of `recent` when it is the same, else becoming it.
void setShared(CompactText& field, std::string_view text, CompactText& recent) {
  // The assignment from `recent` shares its allocation instead of copying characters, so a run of
  // entries with the same task name holds that name once. A different text replaces `recent`,
  // while older entries keep their own reference to the previous one.
  if (recent.view() != text) recent = text;
  field = recent;
}

// Appends an entry filed under the current work item and returns it with its index.
TLogData& appendEntry(const LogWriter& log, int code, int program, int task, int* index = nullptr) {
  // The writer is const but holds the list by reference, so appending is allowed. Growing a deque
  // at its end leaves references to its elements valid, so the returned entry can be filled in
  // even if more are appended.
  TLogData& entry = log.Entries.emplace_back();
  if (index) *index = static_cast<int>(log.Entries.size()) - 1;
  entry.ChangeCode = code;
  entry.ProgramNumber = program;
  entry.TaskNumber = task;
  RecentLogTexts& recent = log.Texts;
  // The number and the name are worked out anew for each entry; what is saved is their storage,
  // not the look-up.
  setShared(entry.TaskDisplayNumber, GetTaskDisplayNumber(log.Repo, program, task),
            recent.TaskDisplayNumber);
  setShared(entry.TaskName, log.Repo.myGetTaskName(program, task), recent.TaskName);
  return entry;
}

TLogData& appendCurrent(const LogWriter& log, int code, int* index = nullptr) {
  return appendEntry(log, code, log.CurrentProgramNumber, log.CurrentTaskNumber, index);
}

std::string formVariable(int form, const std::string& variable) {
  return "   Form #" + std::to_string(form) + ":" + "  Variable: " + variable;
}

std::string operationDetails(int number, std::string_view displayName) {
  return ("   Operation #" + std::to_string(number) + ":" + "   ").append(displayName);
}

// `asNewName` decides which name field receives the control's name; Details reads the same either
// way. Form 2, variable A and control B give "   Form #2:  Variable: A  Control name: B".
int logFormControl(const LogWriter& log, int code, int form, const std::string& variable,
                   const std::string& controlName, bool asNewName) {
  int index = 0;
  TLogData& e = appendCurrent(log, code, &index);
  e.FormNumber = form;
  e.Variable = variable;
  (asNewName ? e.NewControlName : e.OldControlName) = controlName;
  e.Details = formVariable(form, variable) + "  Control name: " + controlName;
  return index;
}

// The display name is stored first and read back for Details, so both agree. An element name
// without a display name leaves the field empty and Details ending after the number and its
// spaces.
int logMoved(const LogWriter& log, int code, int operationNumber, std::string_view elementName) {
  int index = 0;
  TLogData& e = appendCurrent(log, code, &index);
  e.MovedOperationNumber = operationNumber;
  e.MovedOperationName = GetOperationDisplayName(elementName);
  e.Details = operationDetails(operationNumber, e.MovedOperationName);
  return index;
}

}  // namespace

std::string GetTaskDisplayNumber(const Repository& repo, int programNumber, int taskNumber) {
  std::string path;
  // A sound parent chain has no more levels than the table has rows, so one more than that is
  // enough for it, and the limit is reached only when the chain runs in a circle.
  prependTaskLevels(repo, programNumber, taskNumber, path, repo.Tasks.size() + 1);
  // Each level ends in a period, so the last one is dropped: program 7 with path "2.3." gives
  // "7.2.3". Without any level the result is the program number alone.
  if (!path.empty() && path.back() == '.') path.pop_back();
  std::string number = std::to_string(programNumber);
  return path.empty() ? number : number + "." + path;
}

// Names are matched exactly, including case, and an unlisted name gives an empty string, which
// callers store as it is.
std::string GetOperationDisplayName(std::string_view elementName) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"Select", "Select"},
      {"Remark", "Remark"},
      {"LNK", "Link"},
      {"END_LNK", "End Link"},
      {"BLOCK", "Block"},
      {"END_BLK", "End Block"},
      {"STP", "Verify"},
      {"CallTask", "Call Task"},
      {"Update", "Update"},
      {"FormIO", "Form Input/Output"},
      {"RaiseEvent", "Raise Event"},
      {"Evaluate", "Evaluate"},
      {"Invoke", "Invoke"},
  };
  for (const auto& [name, display] : kNames)
    if (name == elementName) return std::string(display);
  return {};
}

std::string DescribeLogicUnit(std::string_view level, std::string_view type,
                              const std::string& globalZoomEventName, bool forRemoval) {
  std::string text;
  if (level == "C")
    text = "Control";
  else if (level == "R")
    text = "Record";
  else if (level == "H")
    text = "Event";
  else if (level == "T" && forRemoval)
    text = "Task";
  // Each type word brings its own leading space to follow the level word: "C" with "S" gives
  // "Control Suffix", and "H" with "U" gives "Event" followed by the global zoom event's name. An
  // unlisted type adds nothing.
  if (type == "P")
    text += " Prefix";
  else if (type == "S")
    text += " Suffix";
  else if (type == "V")
    text += " Verification";
  else if (type == "U")
    text += " " + globalZoomEventName;
  return text;
}

void LogUndefinedError(const LogWriter& log, const std::string& text) {
  TLogData& e = appendCurrent(log, kUndefinedError);
  // This drops only the entry's own reference; the shared name in log.Texts stays for the next
  // entry. The program, task and task number remain filled in.
  e.TaskName.clear();
  e.Details = text;
}

// The entry is filed under the program and task passed in, which may differ from the writer's
// current ones, and has no Details.
void LogTooComplex(const LogWriter& log, int programNumber, int taskNumber) {
  appendEntry(log, kTooComplexToConvert, programNumber, taskNumber);
}

int LogNewControlName(const LogWriter& log, int form, const std::string& variable,
                      const std::string& newName) {
  int index = 0;
  TLogData& e = appendCurrent(log, kNewControlName, &index);
  e.FormNumber = form;
  e.Variable = variable;
  e.NewControlName = newName;
  e.Details = formVariable(form, variable) + "  New name: " + newName;
  return index;
}

int LogChangedControlName(const LogWriter& log, int form, const std::string& variable,
                          const std::string& oldName, const std::string& newName) {
  int index = 0;
  TLogData& e = appendCurrent(log, kChangedControlName, &index);
  e.FormNumber = form;
  e.Variable = variable;
  e.OldControlName = oldName;
  e.NewControlName = newName;
  e.Details = formVariable(form, variable) + "  Old name: " + oldName + "  New name: " + newName;
  return index;
}

void LogLevelFunctionChanged(const LogWriter& log, int expressionNumber,
                             const std::string& expressionText) {
  TLogData& e = appendCurrent(log, kLevelChangedToMainLevel);
  e.ExpressionNumber = expressionNumber;
  e.ExpressionText = expressionText;
  e.Details = "   Expression #" + std::to_string(expressionNumber) + ":" + "   " + expressionText;
}

void LogUnreachableOperationRemoved(const LogWriter& log, int operationNumber,
                                    std::string_view elementName) {
  TLogData& e = appendCurrent(log, kUnreachableOperationRemoved);
  e.UnreachableOperationNumber = operationNumber;
  e.UnreachableOperationName = GetOperationDisplayName(elementName);
  e.Details = operationDetails(operationNumber, e.UnreachableOperationName);
}

void LogGlobalZoomEventCreated(const LogWriter& log, int eventNumber) {
  // The event belongs to the Main Program's main task, whichever program is converted.
  TLogData& e = appendEntry(log, kGlobalZoomEventCreated, 1, 0);
  e.EventNumber = eventNumber;
  e.EventName = log.GlobalZoomEventName;
  e.Details = "   Event #" + std::to_string(eventNumber) + ": " + e.EventName;
}

void LogNonExecutedOperationRemoved(const LogWriter& log, int operationNumber,
                                    std::string_view elementName) {
  TLogData& e = appendCurrent(log, kNeverTrueOperationRemoved);
  e.RemovedOperationNumber = operationNumber;
  e.RemovedOperationName = GetOperationDisplayName(elementName);
  // The wording is shorter than in operationDetails: operation 5 with element name Update gives "
  // #5: Update".
  e.Details = "   #" + std::to_string(operationNumber) + ": " + e.RemovedOperationName;
}

void LogNewHandler(const LogWriter& log, std::string_view level, std::string_view type,
                   const std::string& target, xml::Node handlerNode) {
  TLogData& e = appendCurrent(log, kNewHandlerCreated);
  // Handlers of the same level and type logged in a row share one description, just as entries
  // share their task texts.
  setShared(e.HandlerDescription, DescribeLogicUnit(level, type, log.GlobalZoomEventName, false),
            log.Texts.HandlerDescription);
  e.HandlerTarget = target;
  // The node is kept so that WithdrawNewHandlerEntry can find this entry again by handler instead
  // of by index.
  e.HandlerNode = handlerNode;
  std::string details = ":   " + e.HandlerDescription;
  if (!target.empty()) details += " on " + target;
  e.Details = details;
}

void LogOperationRemoved(const LogWriter& log, int operationNumber, std::string_view elementName) {
  TLogData& e = appendCurrent(log, kOperationRemoved);
  e.RemovedOperationNumber = operationNumber;
  e.RemovedOperationName = GetOperationDisplayName(elementName);
  e.Details = operationDetails(operationNumber, e.RemovedOperationName);
}

int LogOperationMovedToRecordPrefix(const LogWriter& log, int operationNumber,
                                    std::string_view elementName) {
  return logMoved(log, kMovedToRecordPrefix, operationNumber, elementName);
}

int LogOperationMovedToControlPrefix(const LogWriter& log, int operationNumber,
                                     std::string_view elementName) {
  return logMoved(log, kMovedToControlPrefix, operationNumber, elementName);
}

int LogOperationMovedToControlSuffix(const LogWriter& log, int operationNumber,
                                     std::string_view elementName) {
  return logMoved(log, kMovedToControlSuffix, operationNumber, elementName);
}

void LogOperationsMovedForEmptyForm(const LogWriter& log, std::string_view targetLetter) {
  TLogData& e = appendCurrent(log, kTaskWithoutControls);
  // Letters other than L and T leave Details empty.
  if (targetLetter == "L")
    e.Details = "   Operations moved to New Logic Unit";
  else if (targetLetter == "T")
    e.Details = "   Operations moved to Task Prefix";
}

void LogEmptyLogicUnitRemoved(const LogWriter& log, xml::Node logicUnit) {
  TLogData& e = appendCurrent(log, kEmptyLogicUnitRemoved);
  auto childVal = [&](std::string_view name) {
    return std::string(logicUnit.FirstChildByName(name).Attribute(kVal));
  };
  // Passing true for removal lets level "T" be named, so a removed unit of type "P" reads "Task
  // Prefix".
  e.LogicUnitDescription =
      DescribeLogicUnit(childVal(kLevel), childVal(kType), log.GlobalZoomEventName, true);
  std::string text = childVal("TXT");
  // An empty text also counts as blank, since all_of is true for an empty range, so " on " is
  // added only when there is something besides spaces to show.
  bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
  std::string details = "   " + e.LogicUnitDescription;
  if (!blank) details += " on " + text;
  e.Details = details;
}

void LogVariableOnSeveralForms(const LogWriter& log, const std::string& variableCode,
                               const std::string& variable) {
  TLogData& e = appendCurrent(log, kVariableOnSeveralForms);
  e.VariableCode = variableCode;
  e.Variable = variable;
  e.Details = "   " + variableCode + ": " + variable;
}

int LogSelectProgramKept(const LogWriter& log, int form, const std::string& variable,
                         const std::string& controlName) {
  // A kept or removed select program records the control's name as the old name; a duplicate name
  // is recorded as the new one.
  return logFormControl(log, kSelectProgramKeptBesideZoom, form, variable, controlName, false);
}

int LogSelectProgramRemoved(const LogWriter& log, int form, const std::string& variable,
                            const std::string& controlName) {
  return logFormControl(log, kSelectProgramRemovedForZoom, form, variable, controlName, false);
}

int LogDuplicateControlName(const LogWriter& log, int form, const std::string& variable,
                            const std::string& controlName) {
  return logFormControl(log, kDuplicateControlName, form, variable, controlName, true);
}

int LogNewGenericControlName(const LogWriter& log, int form, const std::string& variable,
                             const std::string& newName) {
  int index = 0;
  TLogData& e = appendCurrent(log, kNewGenericControlName, &index);
  e.FormNumber = form;
  e.Variable = variable;
  e.NewControlName = newName;
  // The variable is stored in its field but left out of Details, unlike in LogNewControlName.
  e.Details = "   Form #" + std::to_string(form) + ":" + "  New name: " + newName;
  return index;
}

void WithdrawNewHandlerEntry(const LogWriter& log, int programNumber, int taskNumber,
                             xml::Node handlerNode) {
  // The whole list is scanned because several entries may match, and each match is withdrawn.
  // Comparing the code as well leaves other kinds of entries for the same task untouched.
  for (TLogData& e : log.Entries)
    if (e.ProgramNumber == programNumber && e.TaskNumber == taskNumber &&
        e.ChangeCode == kNewHandlerCreated && e.HandlerNode == handlerNode)
      e.ChangeCode = kWithdrawnEntry;
}

void WithdrawLogEntry(const LogWriter& log, int index) {
  // An index below zero or past the end is ignored, so a caller may pass -1 for no entry.
  if (index >= 0 && index < static_cast<int>(log.Entries.size()))
    log.Entries[index].ChangeCode = kWithdrawnEntry;
}

namespace {

// A selection sort that swaps, exactly as the original's: at each position k the first
// entry at k or later with the smallest key is swapped into k. Equal entries therefore end
// in the order these swaps give them, not in their written order. A tree of minima keeps
// each selection logarithmic, so large logs sort in n log n. The keys are sorted together
// with `order`, the entries' positions, so that the large entries move only once.
template <typename Key>
void swappingSelectionSort(std::vector<Key>& keys, std::vector<std::size_t>& order) {
  // The swaps can reverse equal keys. With keys 2a, 2b, 1 the first step swaps 1 with 2a and gives
  // 1, 2b, 2a; the next step finds 2b already in place, so 2a ends up last. A stable sort would
  // give a different order.
  const std::size_t n = keys.size();
  if (n < 2) return;
  // The leaves begin at index `size`, a power of two, and node 1 is the root. For n = 5, size is
  // 8: positions 0 to 4 use leaves 8 to 12, and leaves 13 to 15 stay kNone.
  std::size_t size = 1;
  while (size < n) size <<= 1;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> tree(2 * size, kNone);
  // Returns the position with the smaller key and, for equal keys, the smaller position. Because
  // ties are settled by position, the result does not depend on the order in which parts of a
  // range are combined. kNone loses to any real position.
  auto better = [&](std::size_t a, std::size_t b) {
    if (a == kNone) return b;
    if (b == kNone) return a;
    const Key& ka = keys[a];
    const Key& kb = keys[b];
    if (kb < ka) return b;
    if (ka < kb) return a;
    return a < b ? a : b;
  };
  // Works out again every node from the leaf up to the root, which is all that a changed key at
  // `pos` can affect. The loop ends because halving node 1 gives 0.
  auto update = [&](std::size_t pos) {
    std::size_t node = size + pos;
    tree[node] = pos;
    for (node >>= 1; node >= 1; node >>= 1) tree[node] = better(tree[2 * node], tree[2 * node + 1]);
  };
  for (std::size_t i = 0; i < n; ++i) tree[size + i] = i;
  // Parents are filled from the highest index down, so both children are ready when a node is
  // computed.
  for (std::size_t node = size - 1; node >= 1; --node)
    tree[node] = better(tree[2 * node], tree[2 * node + 1]);
  auto firstMinimumFrom = [&](std::size_t from) {
    std::size_t best = kNone;
    // Covers the half-open leaf range from `from` to n with whole subtrees. An odd `lo` is a right
    // child whose parent would take in a leaf before the range, so it is taken alone; an odd `hi`
    // means the node just before it is taken alone. For n = 5 and from = 1 the bounds are 9 and
    // 13: leaves 9 and 12 are taken, then node 5, which covers leaves 10 and 11.
    for (std::size_t lo = from + size, hi = n - 1 + size + 1; lo < hi; lo >>= 1, hi >>= 1) {
      if (lo & 1) best = better(best, tree[lo++]);
      if (hi & 1) best = better(best, tree[--hi]);
    }
    return best;
  };
  // The last position needs no step, since the one entry left is already in place.
  for (std::size_t k = 0; k + 1 < n; ++k) {
    std::size_t j = firstMinimumFrom(k);
    if (j == k || j == kNone) continue;
    // Keys and positions must be swapped together, or `order` would no longer say which entry a
    // key belongs to.
    std::swap(keys[k], keys[j]);
    std::swap(order[k], order[j]);
    // Both leaves changed their keys, so both paths are refreshed. The first call may still read
    // an old node on j's path; the second corrects the ancestors that the two share, so both calls
    // must follow the swap.
    update(k);
    update(j);
  }
}

}  // namespace

// Sorts small keys and an array of positions, then moves the entries once. At the end order[i] is
// the old index of the entry that belongs at i: with order 2, 0, 1 the entry from index 2 comes
// first.
void SortConversionLog(LogEntryList& log) {
  const std::size_t n = log.size();
  std::vector<std::size_t> order(n);
  std::vector<int> programs(n);
  for (std::size_t i = 0; i < n; ++i) {
    order[i] = i;
    programs[i] = log[i].ProgramNumber;
  }
  swappingSelectionSort(programs, order);
  // After the first pass the entries of one program stand together and every later entry
  // has a program number at least as large, so the smallest (program, task) from k on is
  // the smallest task among the entries of k's program.
  std::vector<std::pair<int, int>> tasks(n);
  for (std::size_t i = 0; i < n; ++i)
    tasks[i] = {log[order[i]].ProgramNumber, log[order[i]].TaskNumber};
  // This pass starts from the arrangement the first one left, and its keys were read through
  // `order` to match it. Entries with equal program and task therefore depend on the swaps of both
  // passes, so merging them into one sort could change the result.
  swappingSelectionSort(tasks, order);
  LogEntryList sorted;
  // `order` holds each index once, so no entry is read after it has been moved from.
  for (std::size_t from : order) sorted.push_back(std::move(log[from]));
  log = std::move(sorted);
}

}  // namespace tavelin
