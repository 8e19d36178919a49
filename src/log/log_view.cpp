/*
 * Turns the log and the program status list into the nodes of one tree, in one of four modes:
 * list, status, grouped by tasks or grouped by changes. A selector handler stores its choice and
 * starts a build; startBuild clears the previous nodes and addNode fills the pool again. The nodes
 * hold row numbers instead of texts, so LogTVGetText looks up each cell when asked, in the list
 * that belongs to mode_. The grouped modes need two steps in order: the array of rows first, then
 * the nodes made from it.
 */
#include "log/log_view.h"

#include <utility>

#include "base/text.h"

namespace tavelin {

namespace {

const char* const kViewRangeItems[] = {"Show All", "Show Converted tasks",
                                       "Show non-converted programs"};
// The index of an item is passed to buildMode as the mode, so the order here must match the
// kLogView constants.
const char* const kGroupByRangeItems[] = {"No group - Show List", "Tasks", "Changes"};
constexpr char kSelectAChange[] = "* Select a Change *";

constexpr int kTaskColumnWidth = 140;
constexpr int kWideColumnWidth = 608;
constexpr int kStatusColumnWidth = 639;
constexpr int kLastViewRangeItem = kViewShowNonConverted;
constexpr int kLastGroupByRangeItem = kLogViewByChanges;

std::vector<std::string> translated(const char* const* items, std::size_t count,
                                    const TextTranslator& translate) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(translate ? translate(items[i]) : items[i]);
  return out;
}

std::string numbered(int number, std::string_view name) {
  std::string text = "#";
  text.append(std::to_string(number)).append(": ").append(name);
  return text;
}

// Form numbers below 1 give an empty cell instead of a number.
std::string formNumberText(int form) {
  return form < 1 ? std::string() : std::to_string(form);
}

// The text of one cell after "Task" (column 1 on) of a list row for change filter `c`; only
// that cell is formatted, as the tree asks for one cell at a time while it paints.
std::string furtherCellText(const TLogData& e, int c, int column) {
  switch (c) {
    case 0:
    case 1:
    case 2:
      return column == 1 ? ChangeLineText(e) : std::string();
    case 3:
    case 21:  // generic control names carry the same fields as new control names
    case 4: {
      // A renamed control shows its old name before the new one.
      const bool renamed = c == 4;
      switch (column) {
        case 1:
          return formNumberText(e.FormNumber);
        case 2:
          return e.Variable.str();
        case 3:
          return (renamed ? e.OldControlName : e.NewControlName).str();
        case 4:
          return renamed ? e.NewControlName.str() : std::string();
      }
      return {};
    }
  }
  // The remaining codes have at most one column after "Task", so a further column is empty.
  if (column != 1) return {};
  switch (c) {
    case 5:
      return numbered(e.ExpressionNumber, e.ExpressionText);
    case 6:
      return numbered(e.UnreachableOperationNumber, e.UnreachableOperationName);
    case 7:
      return "Event " + numbered(e.EventNumber, e.EventName);
    case 8:
    case 11:
      return numbered(e.RemovedOperationNumber, e.RemovedOperationName);
    case 10:
      return e.HandlerDescription.str();
    case 12:
    case 13:
    case 14:
      return numbered(e.MovedOperationNumber, e.MovedOperationName);
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
      return e.Details.str();
    default:
      return {};
  }
}

}  // namespace

std::string TaskHeadingText(const TLogData& entry) {
  return entry.TaskDisplayNumber + "  " + entry.TaskName;
}

// No separator is added between message and details; the spacing has to come from the details
// themselves.
std::string ChangeLineText(const TLogData& entry) {
  return std::string(CatalogueMessage(entry.ChangeCode)) + entry.Details;
}

std::string ProgramHeadingText(const TLogData_ViewBy& row) {
  return std::to_string(row.ProgramNumber) + " " + row.ProgramName;
}

std::vector<std::string> ViewRangeItems(const TextTranslator& translate) {
  return translated(kViewRangeItems, std::size(kViewRangeItems), translate);
}

std::vector<std::string> GroupByRangeItems(const TextTranslator& translate) {
  return translated(kGroupByRangeItems, std::size(kGroupByRangeItems), translate);
}

// The index of the chosen item later serves as the change code in cbChangeRangeChange, so the
// messages must stay in code order without gaps. The first item, index 0, stands for no filter.
std::vector<std::string> PopulateChangeList(const TextTranslator& translate) {
  std::vector<const char*> items = {kSelectAChange};
  for (int code = kFirstChangeCode; code <= kLastChangeCode; ++code)
    items.push_back(LogMessages[code].Message);
  return translated(items.data(), items.size(), translate);
}

int RangeFilterValue(const std::string& editText) {
  return ParseInt32(editText);
}

// The columns must agree with furtherCellText, which fills them by position for the same code.
// Code 4, for example, has four columns after "Task", with the old name third and the new name
// fourth; a column added here without its cell text there would stay blank.
std::vector<LogColumn> ListColumnsForChange(int c) {
  std::vector<LogColumn> columns = {{"Task", kTaskColumnWidth}};
  auto add = [&columns](std::initializer_list<LogColumn> more) {
    columns.insert(columns.end(), more);
  };
  switch (c) {
    case 0:
    case 1:
    case 2:
      add({{"Change", kWideColumnWidth}});
      break;
    case 3:
    case 21:
      add({{"Form#", 50}, {"Variable", 100}, {"New ControlName", 100}});
      break;
    case 4:
      add({{"Form#", 50}, {"Variable", 100}, {"Old ControlName", 100}, {"New ControlName", 100}});
      break;
    case 5:
      add({{"Expression", kWideColumnWidth}});
      break;
    case 6:
    case 8:
    case 11:
      add({{"Operation", kWideColumnWidth}});
      break;
    case 7:
      add({{"Event", kWideColumnWidth}});
      break;
    case 10:
      add({{"Handler", kWideColumnWidth}});
      break;
    case 12:
    case 13:
    case 14:
    case 15:
      add({{"Action", kWideColumnWidth}});
      break;
    case 16:
      add({{"Logic unit", kWideColumnWidth}});
      break;
    case 17:
    case 18:
    case 19:
      add({{"Variable", kWideColumnWidth}});
      break;
    case 20:
      add({{"Details", 300}});
      break;
    default:  // 9: no operation produces it, so only "Task"
      break;
  }
  return columns;
}

std::string ListCellText(const TLogData& entry, int c, int column) {
  if (column == 0) return TaskHeadingText(entry);
  return furtherCellText(entry, c, column);
}

// The columns are set for change filter 0 at once, so they are usable before the first build; no
// nodes are made here.
LogView::LogView(LogEntryList& conversionLog, std::vector<TLogData_ViewBy>& programStatusList)
    : log_(conversionLog), status_(programStatusList), columns_(ListColumnsForChange(0)) {}

// Only stores the texts. The nodes keep the old range until the next build.
void LogView::SetRangeTexts(std::string from, std::string to) {
  rangeFrom_ = std::move(from);
  rangeTo_ = std::move(to);
}

// An index outside the items, such as -1 for no selection, is refused before anything changes. A
// valid one always leads to the status view, whatever mode was shown before.
bool LogView::cbViewRangeChange(int index) {
  if (index < 0 || index > kLastViewRangeItem) return false;
  viewRange_ = index;
  Build_LogTV_ViewBy_Nodes();
  return true;
}

bool LogView::cbGroupByRangeChange(int index) {
  if (index < 0 || index > kLastGroupByRangeItem) return false;
  groupByRange_ = index;
  buildSelectedGrouping();
  return true;
}

// The index is the change code itself, and 0 lifts the filter. The grouping chosen earlier is kept
// and built again with the new filter.
bool LogView::cbChangeRangeChange(int index) {
  if (index < 0 || index > kLastChangeCode) return false;
  changeRange_ = index;
  buildSelectedGrouping();
  return true;
}

// Shared by "Group by" and "Range on Change": the "View" selector goes back to its first
// item quietly (no status view is built for it) and the chosen grouping is built.
void LogView::buildSelectedGrouping() {
  // Set directly because cbViewRangeChange would build the status view. A later ShowRunResult then
  // lists converted and non-converted programs alike.
  viewRange_ = kViewShowAll;
  buildMode(groupByRange_);
}

// For the grouped modes the array must come first, since the node step only reads the rows left in
// taskRows_ or changeRows_.
void LogView::buildMode(int mode) {
  switch (mode) {
    case kLogViewStatus:
      Build_LogTV_ViewBy_Nodes();
      break;
    case kLogViewByTasks:
      Build_Log_GroupByTasks_Array(changeRange_);
      Build_Log_GroupByTasks_Nodes();
      break;
    case kLogViewByChanges:
      Build_Log_GroupByChanges_Array(changeRange_);
      Build_Log_GroupByChanges_Nodes();
      break;
    default:
      Build_LogTV_Nodes(changeRange_);
      break;
  }
}

void LogView::RefreshLogImageClick() {
  // Rebuilds by mode_ and not by groupByRange_, so a status view stays a status view. The range
  // and the change filter are read again on the way.
  buildMode(mode_);
}

void LogView::ShowRunResult() {
  Build_LogTV_ViewBy_Nodes();
}

// The list and the status view both go by whether the log has entries, even if the filters hide
// them all. The grouped views go by their own rows, which are already filtered.
LogPopupMenu LogView::LogTVMouseUp() const {
  switch (mode_) {
    case kLogViewList:
    case kLogViewStatus:
      return log_.empty() ? LogPopupMenu::None : LogPopupMenu::PopupMenu2;
    case kLogViewByTasks:
      return taskRows_.empty() ? LogPopupMenu::None : LogPopupMenu::PopupMenu1;
    case kLogViewByChanges:
      return changeRows_.empty() ? LogPopupMenu::None : LogPopupMenu::PopupMenu1;
    default:
      return LogPopupMenu::None;
  }
}

void LogView::Expandall1Click() {
  // The pool is flat, so one loop reaches nodes of every depth. Nodes without children stay
  // unexpanded.
  for (LogTreeNode& node : nodes_) node.Expanded = !node.Children.empty();
}

void LogView::Collapseall1Click() {
  for (LogTreeNode& node : nodes_) node.Expanded = false;
}

// Both filters must agree: with c = 4 an entry of code 3 is hidden even inside the range. A c of 0
// or less lets every code through.
bool ShowsEntry(const TLogData& entry, int c, const ProgramNumberRange& range) {
  return (c <= 0 || entry.ChangeCode == c) && range.Contains(entry.ProgramNumber);
}

// Values of v other than the two named ones put no condition on Converted, so only the range
// decides.
bool ShowsStatusRow(const TLogData_ViewBy& row, int v, const ProgramNumberRange& range) {
  if (v == kViewShowConverted && !row.Converted) return false;
  if (v == kViewShowNonConverted && row.Converted) return false;
  return range.Contains(row.ProgramNumber);
}

// Discards the nodes of the previous build; the rows' TreeNode fields forget them.
void LogView::startBuild(int mode, LogTreeShape shape, std::vector<LogColumn> columns) {
  mode_ = mode;
  shape_ = shape;
  columns_ = std::move(columns);
  nodes_.clear();
  topLevel_.clear();
  // All four lists are reset, not just the one about to be shown: a row that the new build leaves
  // out must not keep an index into the cleared pool.
  for (TLogData& entry : log_) entry.TreeNode = -1;
  for (TLogData_ViewBy& row : status_) row.TreeNode = -1;
  for (TLogData_GroupRow& row : taskRows_) row.TreeNode = -1;
  for (TLogData_GroupRow& row : changeRows_) row.TreeNode = -1;
}

// Appends a node and returns its index in nodes_. A negative parent puts it at the top level;
// otherwise the parent must already be in the pool. Position is its place among its siblings.
int LogView::addNode(int row, int parent) {
  int index = static_cast<int>(nodes_.size());
  std::vector<int>& siblings = parent < 0 ? topLevel_ : nodes_[parent].Children;
  LogTreeNode node;
  node.Row = row;
  node.Parent = parent;
  node.Position = static_cast<int>(siblings.size());
  // This must come before nodes_.push_back: siblings may refer to a vector inside nodes_, and
  // growing the pool can move that vector and leave the reference dangling.
  siblings.push_back(index);
  nodes_.push_back(std::move(node));
  return index;
}

void LogView::Build_LogTV_Nodes(int c) {
  // The columns follow the change selector, as the cell texts do.
  startBuild(kLogViewList, LogTreeShape::List, ListColumnsForChange(changeRange_));
  ProgramNumberRange range = Range();
  for (std::size_t i = 0; i < log_.size(); ++i) {
    if (!ShowsEntry(log_[i], c, range)) continue;
    // Row number and node index differ once an entry is filtered out: if entries 0 and 2 are
    // shown, entry 2 gets node 1, whose Row is 2.
    log_[i].TreeNode = addNode(static_cast<int>(i), -1);
  }
}

void LogView::Build_Log_GroupByTasks_Array(int c) {
  taskRows_.clear();
  ProgramNumberRange range = Range();
  const CompactText* previous = nullptr;
  for (const TLogData& entry : log_) {
    if (!ShowsEntry(entry, c, range)) continue;
    if (!previous || *previous != entry.TaskDisplayNumber)
      taskRows_.push_back({0, TaskHeadingText(entry), -1});
    taskRows_.push_back({1, ChangeLineText(entry), -1});
    // Set only for shown entries, so a hidden one does not split a group: tasks 3.1, 4, 3.1 with 4
    // filtered out give a single 3.1 heading.
    previous = &entry.TaskDisplayNumber;
  }
}

void LogView::Build_Log_GroupByTasks_Nodes() {
  startBuild(kLogViewByTasks, LogTreeShape::Outline, {});
  buildGroupNodes(taskRows_);
}

void LogView::Build_Log_GroupByChanges_Array(int c) {
  changeRows_.clear();
  // One walk over the log sorts the shown entries by code, each code's in log order.
  ProgramNumberRange range = Range();
  // One more than the last code, so that a code can be used directly as the index. Entries with a
  // code outside the catalogue are skipped below before they could index past the end.
  std::vector<std::vector<const TLogData*>> entriesOfCode(kLastChangeCode + 1);
  for (const TLogData& entry : log_)
    if (entry.ChangeCode >= kFirstChangeCode && entry.ChangeCode <= kLastChangeCode &&
        ShowsEntry(entry, c, range))
      entriesOfCode[entry.ChangeCode].push_back(&entry);
  for (int code = kFirstChangeCode; code <= kLastChangeCode; ++code) {
    // A code with no shown entries gets no heading either.
    if (entriesOfCode[code].empty()) continue;
    changeRows_.push_back({0, std::string(CatalogueMessage(code)), -1});
    for (const TLogData* entry : entriesOfCode[code])
      changeRows_.push_back({1, TaskHeadingText(*entry) + " :: " + entry->Details, -1});
  }
}

void LogView::Build_Log_GroupByChanges_Nodes() {
  startBuild(kLogViewByChanges, LogTreeShape::Outline, {});
  buildGroupNodes(changeRows_);
}

// Headings at the top level; a deeper row under the previous node, an equal one beside it,
// a shallower one under the ancestor that its level calls for.
void LogView::buildGroupNodes(std::vector<TLogData_GroupRow>& rows) {
  // Levels 0, 1, 1, 0, 1 give the parents -1, 0, 0, -1, 3. The first row goes to the top level
  // whatever its level, since no node precedes it.
  int previous = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int level = rows[i].Level;
    int parent = -1;
    if (i > 0 && level != 0) {
      int previousLevel = rows[i - 1].Level;
      if (level > previousLevel) {
        parent = previous;
      } else if (level == previousLevel) {
        parent = nodes_[previous].Parent;
      } else {
        parent = previous;
        // The extra step leads from the ancestor of equal level to that ancestor's parent. Going
        // from level 2 to level 1 takes two steps up, so the new row lands beside the level 1 node
        // and not under it.
        for (int up = previousLevel - level + 1; up > 0 && parent >= 0; --up)
          parent = nodes_[parent].Parent;
      }
    }
    previous = addNode(static_cast<int>(i), parent);
    rows[i].TreeNode = previous;
  }
}

// Uses the "View" selector and the program range only; the change filter and the grouping play no
// part in this view.
void LogView::Build_LogTV_ViewBy_Nodes() {
  startBuild(kLogViewStatus, LogTreeShape::List,
             {{"Task", kTaskColumnWidth}, {"Status", kStatusColumnWidth}});
  ProgramNumberRange range = Range();
  for (std::size_t i = 0; i < status_.size(); ++i) {
    if (!ShowsStatusRow(status_[i], viewRange_, range)) continue;
    status_[i].TreeNode = addNode(static_cast<int>(i), -1);
  }
}

// Null means that the node rows count into the log or the status list, not into group rows.
const std::vector<TLogData_GroupRow>* LogView::groupRowsOfMode() const {
  if (mode_ == kLogViewByTasks) return &taskRows_;
  if (mode_ == kLogViewByChanges) return &changeRows_;
  return nullptr;
}

std::string LogView::LogTVGetText(int node, int column) const {
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return {};
  std::size_t row = static_cast<std::size_t>(nodes_[node].Row);
  // Group rows have a single text, so the column is ignored here. As in the other modes, a row
  // past the end of its list gives an empty text.
  if (const auto* rows = groupRowsOfMode()) return row < rows->size() ? (*rows)[row].Text : "";
  if (mode_ == kLogViewStatus) {
    if (row >= status_.size()) return {};
    const TLogData_ViewBy& status = status_[row];
    if (column == 0) return ProgramHeadingText(status);
    return column == 1 ? status.StatusText : std::string();
  }
  return row < log_.size() ? ListCellText(log_[row], changeRange_, column) : std::string();
}

// Only the first column of the status view has a tooltip: the program name, with the file on a
// second line when there is one and it differs from the name.
std::string LogView::LogTVGetToolTip(int node, int column) const {
  if (mode_ != kLogViewStatus || column != 0 || node < 0 || node >= static_cast<int>(nodes_.size()))
    return {};
  const std::size_t row = static_cast<std::size_t>(nodes_[node].Row);
  if (row >= status_.size()) return {};
  const TLogData_ViewBy& status = status_[row];
  if (status.ProgramFile.empty() || status.ProgramFile == status.ProgramName)
    return status.ProgramName;
  return status.ProgramName + "\n" + status.ProgramFile;
}

// Takes the level from the group row instead of counting parents. The list and status views are
// flat, so they give 0, as does an unknown node.
int LogView::NodeLevel(int node) const {
  const auto* rows = groupRowsOfMode();
  if (!rows || node < 0 || node >= static_cast<int>(nodes_.size())) return 0;
  std::size_t row = static_cast<std::size_t>(nodes_[node].Row);
  return row < rows->size() ? (*rows)[row].Level : 0;
}

}  // namespace tavelin
