// The log view's model: what the log tree shows in each of its modes, which columns and
// texts it has, and how the selectors of the log page change it. The window only draws
// what this model gives; the spreadsheet export and the command line read the same model.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "log/log_entries.h"

namespace tavelin {

// `LogViewMode` values. Modes 0-2 equal the index of the "Group by" selector.
constexpr int kLogViewList = 0;
constexpr int kLogViewByTasks = 1;
constexpr int kLogViewByChanges = 2;
constexpr int kLogViewStatus = 5;

// Items of the "View" selector.
constexpr int kViewShowAll = 0;
constexpr int kViewShowConverted = 1;
constexpr int kViewShowNonConverted = 2;

// Translates a user-visible text (English in, the user's language out).
using TextTranslator = std::function<std::string(const std::string&)>;

// A row of the task or change grouping: Level 0 is a heading, Level 1 a change.
struct TLogData_GroupRow {
  int Level = 0;
  std::string Text;
  int TreeNode = -1;
};
using TLogData_GroupByTasks = TLogData_GroupRow;
using TLogData_GroupByChange = TLogData_GroupRow;

struct LogColumn {
  std::string Title;
  int Width = 0;  // pixels
};

// A node of the log tree. It holds only the index of its row in the list of the mode;
// its texts are computed when asked for.
struct LogTreeNode {
  int Row = 0;
  int Parent = -1;   // node index; -1 for a top-level node
  int Position = 0;  // among its parent's children (or the top-level nodes)
  std::vector<int> Children;
  bool Expanded = false;
};

enum class LogTreeShape { List, Outline };
enum class LogPopupMenu { None, PopupMenu1, PopupMenu2 };

// Items of the log page's selectors, in the user's language.
std::vector<std::string> ViewRangeItems(const TextTranslator& translate);
std::vector<std::string> GroupByRangeItems(const TextTranslator& translate);
// "* Select a Change *" and the 21 catalogue messages, so that an item's index is its code.
std::vector<std::string> PopulateChangeList(const TextTranslator& translate);

// The texts every presentation of the log shares: "3.1  Task name", the catalogue message
// followed by the details, and "3 Program name".
std::string TaskHeadingText(const TLogData& entry);
std::string ChangeLineText(const TLogData& entry);
std::string ProgramHeadingText(const TLogData_ViewBy& row);

// A range edit's filter value: its text as a decimal integer, 0 (no bound) otherwise.
int RangeFilterValue(const std::string& editText);

// The program range of the range edits; a bound of 0 is no bound.
struct ProgramNumberRange {
  int From = 0;
  int To = 0;
  bool Contains(int programNumber) const {
    return !(From > 0 && programNumber < From) && !(To > 0 && programNumber > To);
  }
};

// The row filters of the list and the status modes: change filter `c` (0 = all), "View"
// selector index `v`.
bool ShowsEntry(const TLogData& entry, int c, const ProgramNumberRange& range);
bool ShowsStatusRow(const TLogData_ViewBy& row, int v, const ProgramNumberRange& range);

// The columns of the list mode for change filter `c`, and the text of one of its cells.
std::vector<LogColumn> ListColumnsForChange(int c);
std::string ListCellText(const TLogData& entry, int c, int column);

class LogView {
 public:
  // The view reads the lists and writes only their `TreeNode` fields.
  LogView(LogEntryList& conversionLog, std::vector<TLogData_ViewBy>& programStatusList);

  // --- The log page's selectors and range edits.
  int ViewRangeIndex() const { return viewRange_; }
  int GroupByRangeIndex() const { return groupByRange_; }
  int ChangeRangeIndex() const { return changeRange_; }
  const std::string& RangeFromText() const { return rangeFrom_; }
  const std::string& RangeToText() const { return rangeTo_; }
  // Typing into the range edits: takes effect with the next build only.
  void SetRangeTexts(std::string from, std::string to);
  // The range as the edits read now.
  ProgramNumberRange Range() const {
    return {RangeFilterValue(rangeFrom_), RangeFilterValue(rangeTo_)};
  }

  // --- Events. A selector event with an index the selector does not have changes nothing
  // and returns false.
  bool cbViewRangeChange(int index);
  bool cbGroupByRangeChange(int index);
  bool cbChangeRangeChange(int index);
  void RefreshLogImageClick();
  // A completed run shows the program status with the current "View" filter.
  void ShowRunResult();
  // Right button released over the tree, or Ctrl+P: the menu to open.
  LogPopupMenu LogTVMouseUp() const;
  void Expandall1Click();
  void Collapseall1Click();

  // --- Builders.
  void Build_LogTV_Nodes(int c);
  void Build_Log_GroupByTasks_Array(int c);
  void Build_Log_GroupByTasks_Nodes();
  void Build_Log_GroupByChanges_Array(int c);
  void Build_Log_GroupByChanges_Nodes();
  void Build_LogTV_ViewBy_Nodes();

  // --- The tree as last built.
  int LogViewMode() const { return mode_; }
  LogTreeShape Shape() const { return shape_; }
  const std::vector<LogColumn>& Columns() const { return columns_; }
  const std::vector<LogTreeNode>& Nodes() const { return nodes_; }
  const std::vector<int>& TopLevelNodes() const { return topLevel_; }
  // The text of a node in a column; empty when there is none.
  std::string LogTVGetText(int node, int column) const;
  // The tool tip of a node's cell: in the status list, the name cell shows the program's full
  // name and then its file; empty elsewhere.
  std::string LogTVGetToolTip(int node, int column) const;
  // The grouping level of a node's row (0 heading, 1 change); 0 in the list shapes.
  int NodeLevel(int node) const;

  // --- The rows the modes show.
  const LogEntryList& ConversionLog() const { return log_; }
  const std::vector<TLogData_ViewBy>& ProgramStatusList() const { return status_; }
  const std::vector<TLogData_GroupByTasks>& TaskGroupRows() const { return taskRows_; }
  const std::vector<TLogData_GroupByChange>& ChangeGroupRows() const { return changeRows_; }

 private:
  void buildSelectedGrouping();
  void buildMode(int mode);
  void startBuild(int mode, LogTreeShape shape, std::vector<LogColumn> columns);
  int addNode(int row, int parent);
  void buildGroupNodes(std::vector<TLogData_GroupRow>& rows);
  const std::vector<TLogData_GroupRow>* groupRowsOfMode() const;

  LogEntryList& log_;
  std::vector<TLogData_ViewBy>& status_;
  std::vector<TLogData_GroupByTasks> taskRows_;
  std::vector<TLogData_GroupByChange> changeRows_;

  int viewRange_ = kViewShowAll;
  int groupByRange_ = kLogViewList;
  int changeRange_ = 0;
  std::string rangeFrom_;
  std::string rangeTo_;

  int mode_ = kLogViewList;
  LogTreeShape shape_ = LogTreeShape::List;
  std::vector<LogColumn> columns_;
  std::vector<LogTreeNode> nodes_;
  std::vector<int> topLevel_;
};

}  // namespace tavelin
