// The in-memory tables that the readers fill from the project's XML files and that the
// lookups search. One Repository per run; per-program tables are emptied per program.
//
// Tables are vectors of plain records addressed by position. Models, Tables, Programs and
// Tasks are indexed by their own number (entry 0 of Models, Tables and Tasks stays empty);
// every other table holds exactly its rows, in the order they were read.
//
// The lookups answer through hash indexes that the repository keeps beside the tables and
// brings up to date on each call (rows appended since the last call are indexed, a table
// that shrank is re-indexed), so the first match in table order still wins. The indexes
// rest on key fields that the passes never change: ProgramNo, TaskNo, FieldID (selects),
// ControlData (controls), ColumnPos/VarNo (variables), TableIdx/FieldId/FieldPos
// (columns), ModelIdx/PropNo/PropName (model properties), ExpNo (expressions), FormsNo
// (forms), ModelId/TableId. A pass that edits one of these must call ForgetIndexes().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "repository/table_index.h"
#include "xml/document.h"

namespace tavelin {

// --- Widths of the records' text fields.
constexpr std::size_t kVarLetterWidth = 3;       // text[3]
constexpr std::size_t kExpressionRefWidth = 5;   // text[5]
constexpr std::size_t kBreakConditionWidth = 3;  // text[3] of TBreak_Level

// The nesting arrays keep levels 0..kMaxNestingLevel.
constexpr int kMaxNestingLevel = 500;
constexpr int kNestingLevels = kMaxNestingLevel + 1;

// --- Project-wide records.

struct TModel {
  uint16_t ModelIdx = 0;
  std::string AttrObj;
  uint16_t ModelId = 0;
};

struct TModel_Property {
  uint16_t ModelIdx = 0;
  uint16_t PropNo = 0;
  std::string PropName;
  std::string PropValue;
};

struct TSubModel_Property {
  uint16_t ModelIdx = 0;
  uint16_t PropNo = 0;
  std::string PropName;
  std::string PropValue;
};

struct TTable {
  uint16_t TableIdx = 0;
  uint16_t TableId = 0;
};

struct TTable_Field {
  uint16_t TableIdx = 0;
  uint16_t FieldPos = 0;
  std::string Name;
  int32_t FieldId = 0;
  uint16_t ModelIdx = 0;
  uint16_t ModelComp = 0;
};

struct TTable_Field_Property {
  uint16_t TableIdx = 0;
  uint16_t FieldPos = 0;
  std::string PropName;
  std::string PropValue;
};

// --- Tasks.

// The 26 task-property elements whose values may be expression numbers, in reading order.
inline constexpr std::array<std::string_view, 26> kTaskPropertyNames = {
    "InitialMode",          "EndTaskCondition",   "ForceRecordDelete",
    "SelectionTable",       "ConfirmUpdate",      "ConfirmCancel",
    "ForceRecordSuffix",    "KeepCreatedContext", "AllowOptions",
    "AllowQuery",           "AllowModify",        "AllowCreate",
    "AllowDelete",          "AllowLocate",        "AllowRange",
    "AllowIndexChange",     "AllowSorting",       "AllowIOFiles",
    "RecordCycle",          "AllowEvents",        "AllowIndexOptimization",
    "AllowLocationInQuery", "OpenTaskWindow",     "CloseTaskWindow",
    "ForegroundWindow",     "RefreshTaskWindow"};
constexpr std::size_t kTaskPropertyCount = kTaskPropertyNames.size();
using TaskPropertyValues = std::array<std::string, kTaskPropertyCount>;

// Position of a task property in kTaskPropertyNames (exact name), or -1.
int TaskPropertyIndex(std::string_view name);

// The main task of a program (table Programs, index ProgramNo). Its task properties are
// text[5] except OpenTaskWindow and KeepCreatedContext.
struct TProgram {
  uint16_t ProgramNo = 0;
  std::string Name;
  uint16_t ReturnValueExp = 0;
  uint16_t DisplayForm = 0;
  uint8_t IsMainProgram = 0;
  TaskPropertyValues TaskProperties;
  uint16_t KeyExp = 0;
  uint16_t RangeExp = 0;
  uint16_t LocateExp = 0;
};

// Table Programs: one entry per program of the project, indexed by ProgramNo, of which
// only the program being converted is filled. The table remembers which entries were
// handed out for writing, so that emptying it and walking its filled entries cost in
// proportion to those entries, not to the project's program count.
class ProgramTable {
 public:
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const TProgram& operator[](std::size_t i) const { return rows_[i]; }
  TProgram& operator[](std::size_t i);
  std::vector<TProgram>::const_iterator begin() const { return rows_.begin(); }
  std::vector<TProgram>::const_iterator end() const { return rows_.end(); }

  void resize(std::size_t count);
  void clear();
  TProgram& emplace_back();

  // Empties every entry handed out for writing since the last call; the length stays.
  void EmptyWrittenEntries();
  // Positions of the entries handed out for writing, ascending; every other entry is empty.
  const std::vector<std::size_t>& WrittenEntries() const;
  // Position of the first entry whose ProgramNo is `programNo`, or -1.
  int FindProgramNo(int programNo) const;

 private:
  std::vector<TProgram> rows_;
  std::vector<bool> written_;
  mutable std::vector<std::size_t> writtenRows_;
  mutable bool writtenRowsSorted_ = true;
};

// A sub-task (table Tasks, index TaskNo; entry 0 stays empty).
struct TTask {
  uint16_t ProgramNo = 0;
  uint16_t ParentTaskNo = 0;
  uint16_t SiblingNo = 0;
  uint16_t TaskNo = 0;
  std::string Name;
  uint16_t ReturnValueExp = 0;
  uint16_t DisplayForm = 0;
  TaskPropertyValues TaskProperties;
  uint16_t KeyExp = 0;
};

// --- Expressions.

struct TExpression {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t ExpNo = 0;
  std::string ExpText;
};

struct TExpression_Id {
  int32_t ProgramNo = 0;
  int32_t TaskNo = 0;
  int32_t ExpNo = 0;
  int32_t ExpId = 0;
};

struct TExpression_Usage {
  int32_t ProgramNo = 0;
  int32_t TaskNo = 0;
  int32_t ExpNo = 0;
  int32_t UseCount = 0;
};

// --- Variables.

struct TVirtual_Field {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t VarNo = 0;
  std::string Name;
  int32_t ColumnPos = 0;
  uint16_t ModelIdx = 0;
  uint16_t ModelComp = 0;
};

struct TVirtual_Field_Property {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t VarNo = 0;
  uint16_t PropNo = 0;
  std::string PropName;
  std::string PropValue;
};

struct TIOFile {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  std::string IOExpression;
  std::string OpenPrintDialog;
  std::string PrintPreview;
  uint16_t IXCOPIES = 0;
  uint16_t IOTOUSE = 0;
};

// --- Operations.

struct TOperation_Select {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  std::string VarLetter;  // text[3]
  uint16_t AssignExp = 0;
  int32_t ColumnNo = 0;
  char OperationKind = ' ';    // 'V' virtual, 'R' real (data-source column)
  std::string ConditionValue;  // text[5]
  uint16_t LocateMin = 0;
  uint16_t LocateMax = 0;
  uint16_t RangeMin = 0;
  uint16_t RangeMax = 0;
  uint16_t SourceTableIdx = 0;
  uint16_t SourceTableComp = 0;
  uint16_t FieldID = 0;
};

struct TOperation_Update {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t WithValue = 0;
  std::string ConditionValue;  // text[5]
};

struct TOperation_Verify {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t Exp = 0;
  std::string ConditionValue;
};

struct TOperation_Evaluate {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t Expression = 0;
  std::string ConditionValue;
};

struct TOperation_Block {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  std::string ConditionValue;
};

struct TOperation_Link {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  std::string VLD;  // text[5]
  std::string ConditionValue;
};

struct TOperation_Call {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  char OperationType = ' ';
  uint16_t TaskID = 0;  // an expression number when OperationType is 'E'
  std::string ConditionValue;
};

// An argument of a call, a raise or an invoke.
struct TOperation_Argument {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t Expression = 0;
};
using TOperation_Call_Argument = TOperation_Argument;
using TOperation_Raise_Event_Argument = TOperation_Argument;
using TOperation_Invoke_Argument = TOperation_Argument;

struct TOperation_Raise_Event {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  std::string ConditionValue;
};

struct TOperation_Invoke {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t Command = 0;
  std::string ConditionValue;
};

struct TOperation_FormIO {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  std::string ConditionValue;
};
using TOperation_FormIO_Input = TOperation_FormIO;

// One per logic unit header.
struct TBreak_Level {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  std::string ConditionValue;  // text[3]; a negative value v refers to expression -v
};

struct TSQL_Argument {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t Exp = 0;
};
using TSQL_Input_Argument = TSQL_Argument;
using TSQL_Output_Argument = TSQL_Argument;

// --- Forms.

struct TDisplay {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t FormsNo = 0;
  uint16_t FormClass = 0;
};

struct TDisplay_Item {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t FormsNo = 0;
  uint16_t ControlNo = 0;
  std::string ControlName;
  std::string ControlData;  // text[5]
  uint16_t ModelIdx = 0;
  uint16_t ModelComp = 0;
  std::string ModifiableValue = "Y";  // text[5]
  std::string AllowParkingValue = "Y";
  xml::Node ControlNode;  // the Control element in the loaded program document
};

struct TDisplay_Item_Property {
  uint16_t ProgramNo = 0;
  uint16_t TaskNo = 0;
  uint16_t FormsNo = 0;
  uint16_t ControlNo = 0;
  std::string PropName;
  uint16_t PropExp = 0;
};

// --- Reading state of the program and task reader.

// A data-source reference: the data source's TableIdx and its component number.
struct DataSourceRef {
  uint16_t TableIdx = 0;
  int Component = 0;
};

// Per nesting level (0 = the main task): the task open at the level, the next SiblingNo to
// give there, and how many variables have been lettered so far.
struct TaskNestingState {
  std::array<int, kNestingLevels> LevelTaskNumbers{};
  std::array<int, kNestingLevels> SiblingCounters{};
  std::array<int, kNestingLevels> VariableCountByLevel{};
  int CurrentLevel = 0;

  void Clear() { *this = TaskNestingState{}; }
};

// What the reader knows about the task whose element is being read. A sub-task's reading
// saves its parent's and restores it on return, so the parent's elements that follow its
// sub-tasks are filed under the parent.
struct TaskReadingState {
  int TaskNo = 0;                  // the task being read
  bool IsMainProgramTask = false;  // its Task element's MainProgram is "Y"
  int ExpressionCounter = 0;
  int FormsNo = 0;
  int ControlNo = 0;
  DataSourceRef CurrentDataSource;
  DataSourceRef MainDataSource;
};

struct TaskReaderState {
  int ProgramNo = 1;  // the driver's running program number (run)
  int TaskNo = -1;    // the last task number given (program); -1 before the main task
  int PreviousLevel = 0;
  TaskNestingState Nesting;
  TaskReadingState Task;
  int MainProgramTotal = 0;  // sum of the Main Program's _TotalVariabls (run)
};

// --- The repository.

class Repository {
 public:
  // Project tables (InitModels, InitTables).
  std::vector<TModel> Models;
  std::vector<TModel_Property> Model_Properties;
  std::vector<TSubModel_Property> SubModel_Properties;
  std::vector<TTable> Tables;
  std::vector<TTable_Field> Table_Fields;
  std::vector<TTable_Field_Property> Table_Field_Properties;

  // Program tables (InitPrograms).
  ProgramTable Programs;
  std::vector<TTask> Tasks;
  std::vector<TExpression> Expressions;
  std::vector<TExpression_Id> Expression_Ids;
  std::vector<TExpression_Usage> Expression_Usages;
  std::vector<TVirtual_Field> Virtual_Fields;
  std::vector<TVirtual_Field_Property> Virtual_Field_Properties;
  std::vector<TIOFile> IOFiles;
  std::vector<TOperation_Select> Operation_Selects;
  std::vector<TOperation_Update> Operation_Updates;
  std::vector<TOperation_Verify> Operation_Verifies;
  std::vector<TOperation_Evaluate> Operation_Evaluates;
  std::vector<TOperation_Block> Operation_Blocks;
  std::vector<TOperation_Link> Operation_Links;
  std::vector<TOperation_Call> Operation_Calls;
  std::vector<TOperation_Call_Argument> Operation_Call_Arguments;
  std::vector<TOperation_Raise_Event> Operation_Raise_Events;
  std::vector<TOperation_Raise_Event_Argument> Raise_Event_Arguments;
  std::vector<TOperation_Invoke> Operation_Invokes;
  std::vector<TOperation_Invoke_Argument> Invoke_Arguments;
  std::vector<TOperation_FormIO> Operation_FormIOs;
  std::vector<TOperation_FormIO_Input> Operation_FormIO_Inputs;
  std::vector<TBreak_Level> Break_Levels;
  std::vector<TSQL_Input_Argument> SQL_Input_Arguments;
  std::vector<TSQL_Output_Argument> SQL_Output_Arguments;
  std::vector<TDisplay> Displays;
  std::vector<TDisplay_Item> Display_Items;
  std::vector<TDisplay_Item_Property> Display_Item_Properties;

  // The readers' state.
  TaskReaderState Reading;

  // --- Life cycle.
  // A new run: every table emptied, program numbering from 1, the Main Program total 0.
  void StartRun();
  void InitModels();
  void InitTables();
  // Empties every per-program table; the next sub-task gets TaskNo 1. ProgramNo is kept.
  void InitPrograms();
  // After a program is read: Tasks ends at its highest TaskNo; Programs keeps its length.
  void SetProgramArrays();
  // Drops every lookup index; the next lookup rebuilds what it needs.
  void ForgetIndexes() const;

  // --- Reference conversion (obj/comp attributes of models and data sources).
  static int ComponentNumber(int comp, bool exportMode);
  uint16_t ModelIdxFromReference(int obj, int component, bool exportMode) const;
  uint16_t TableIdxFromReference(int obj, int component, bool exportMode) const;

  // --- Lookups. None fails: a miss gives an empty text, 0, false or the stated value.
  std::string myGetVirtualName(int program, int task, int column) const;
  int myGetVirtualModelID(int program, int task, int column) const;
  int myGetVirtualIDFromISN(int program, int task, int column) const;
  std::string myGetVirtualProperty(int program, int task, int varNo,
                                   std::string_view propName) const;
  std::string myGetTableFieldName(int table, int columnId) const;
  int myGetTableFieldModelID(int table, int columnId) const;
  int GetTableFieldIDFromISN(int table, int columnId) const;
  std::string myGetTableFieldProperty(int table, int fieldPos, std::string_view propName) const;
  std::string myGetExpression(int program, int task, int expNo) const;
  std::string myGetTaskName(int program, int task) const;
  std::string GetVariableAAFromFieldID_NonIndexed(int program, int task, int fieldId) const;
  std::string ModelProperty(int model, std::string_view propName) const;
  std::string GetSubModelProperty(int model, std::string_view propName,
                                  std::string_view subPropName) const;
  std::string GetModelDefaultPicture(int model) const;
  bool IsMultiFormTask(int program, int task) const;
  int GetFormClass(int program, int task, int formsNo) const;

  // Position in Operation_Selects of the first select of the task with that FieldID, or -1.
  int FindSelectRow(int program, int task, int fieldId) const;
  // Positions in Display_Items of the task's controls whose ControlData equals `data`,
  // in table order.
  RowList FindControlRows(int program, int task, std::string_view data) const;

  // Positions in Tasks of the rows of sub-task `task` of `program`, in table order.
  RowList TaskRows(int program, int task) const;
  // Positions of a task's rows, in table order: the passes walk a task's controls and
  // selects through these instead of the whole table.
  RowList TaskControlRows(int program, int task) const;
  RowList TaskSelectRows(int program, int task) const;

  // --- Expression usage index.
  int GetExpressionUseCount(int program, int task, int expNo) const;
  // The id of expression `expNo` of the task (the last one recorded); expNo when unknown.
  int GetExpressionId(int program, int task, int expNo) const;
  // Counts one more use of an expression.
  void RegisterExpressionUse(int program, int task, int expNo);

 private:
  using Key1 = std::tuple<int>;
  using Key2 = std::tuple<int, int>;
  using Key3 = std::tuple<int, int, int>;
  using Key2Text = std::tuple<int, std::string>;
  using Key3Text = std::tuple<int, int, std::string>;
  using Key4Text = std::tuple<int, int, int, std::string>;

  // The lookup indexes (see the note at the top of this file).
  struct Indexes {
    RowIndex<Key1> modelsById;
    RowIndex<Key2Text> modelPropertiesByName;
    RowIndex<Key3Text> subModelPropertiesByName;
    RowIndex<Key1> tablesById;
    RowIndex<Key2> tableFieldsById;
    RowIndex<Key3Text> tableFieldPropertiesByName;
    RowIndex<Key2> tasksByNo;
    RowIndex<Key3> expressionsByNo;
    RowIndex<Key3> expressionIdsByNo;
    RowIndex<Key3> expressionUsagesByNo;
    RowIndex<Key3> virtualFieldsByColumn;
    RowIndex<Key4Text> virtualFieldPropertiesByName;
    RowIndex<Key3> selectsByFieldId;
    RowIndex<Key3Text> controlsByData;
    RowIndex<Key2> controlsByTask;
    RowIndex<Key2> selectsByTask;
    RowIndex<Key3> displaysByFormsNo;
    RowIndex<Key3> displaysByFormClass;

    template <typename Visit>
    void ForEach(Visit visit) const {
      visit(modelsById), visit(modelPropertiesByName), visit(subModelPropertiesByName);
      visit(tablesById), visit(tableFieldsById), visit(tableFieldPropertiesByName);
      visit(tasksByNo), visit(expressionsByNo), visit(expressionIdsByNo);
      visit(expressionUsagesByNo), visit(virtualFieldsByColumn);
      visit(virtualFieldPropertiesByName), visit(selectsByFieldId), visit(controlsByData);
      visit(controlsByTask), visit(selectsByTask), visit(displaysByFormsNo);
      visit(displaysByFormClass);
    }
  };
  static_assert(sizeof(Indexes) == 18 * sizeof(RowIndex<Key1>), "ForEach visits every index");
  mutable Indexes indexes_;
};

// Variable letters: 1 = "A" ... 26 = "Z", 27 = "BA" ... 676 = "ZZ", 677 = "BAA" ...
// 17576 = "ZZZ"; empty for numbers outside 1..17576.
std::string ColumnLetters(int n);

}  // namespace tavelin
