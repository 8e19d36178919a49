// Reads the task tree of a program element: numbers the tasks, tracks their nesting, and
// hands each part of a task to its reader.
#include <stdexcept>

#include "repository/element_names.h"
#include "repository/readers.h"
#include "repository/reading.h"
#include "repository/reading_context.h"

namespace tavelin {

namespace {

// Task elements sit under root / ProgramsRepository / Programs.
constexpr int kMainTaskDepth = 3;
// Main-task property values are kept in text[5] fields, except these two.
constexpr std::string_view kUnboundedMainTaskProperties[] = {"OpenTaskWindow",
                                                             "KeepCreatedContext"};

// The groups of task properties, by the element that holds them.
constexpr std::string_view kTaskPropertyGroups[] = {"TaskProperties", "SIDE_WIN", "WIN"};

bool isUnboundedOnMainTask(std::string_view name) {
  for (std::string_view unbounded : kUnboundedMainTaskProperties)
    if (name == unbounded) return true;
  return false;
}

// Reads one Task element and, by readTask calling itself, the sub-tasks inside it. The object
// holds only references: the numbering, the nesting and the current task's data live in
// Repo.Reading, so state_.Task must describe the right task whenever a child is handed to another
// reader or a key is taken from repo_.
class TaskReader {
 public:
  explicit TaskReader(const ReadingContext& context)
      : context_(context), repo_(context.Repo), state_(context.Repo.Reading) {}

  // Numbers run in document order through all depths of a program. The main task gets 0; if
  // sub-task A holds A1 and is followed by B, A gets 1, A1 gets 2 and B gets 3. state_.TaskNo is
  // that running counter and is not wound back on return, while state_.Task.TaskNo names the task
  // being read and is restored.
  void readTask(xml::Node task) {
    // A sub-task's reading must not leak into its parent's elements that follow it.
    const TaskReadingState parentTask = state_.Task;
    const int parentLevel = state_.Nesting.CurrentLevel;

    state_.Task = TaskReadingState{};
    state_.TaskNo += 1;
    state_.Task.TaskNo = state_.TaskNo;
    const bool isSubTask = state_.TaskNo > 0;
    reserveEntry(isSubTask);
    // Queued before the children are read, so a parent's entry comes ahead of those of its
    // sub-tasks.
    context_.TaskWorkList.push_back(
        {state_.ProgramNo, state_.TaskNo, task.FirstChildByName("TaskLogic")});
    if (isSubTask)
      enterSubTaskLevel(parentLevel);
    else
      enterMainTaskLevel(task);
    // A main task at depth 3 gives 0 and a Task at depth 5 gives 2. Unlike CurrentLevel, this is
    // not put back when a sub-task ends.
    state_.PreviousLevel = task.Depth() - kMainTaskDepth;
    // Must be set before the child loop, because readTaskHeader copies it into the program's
    // entry.
    state_.Task.IsMainProgramTask = task.Attribute("MainProgram") == "Y";

    for (xml::Node child = task.FirstChild(); child; child = child.NextSibling())
      readTaskChild(child, isSubTask);

    if (isSubTask) {
      state_.Task = parentTask;
      state_.Nesting.CurrentLevel = parentLevel;
    }
  }

 private:
  // Both tables are indexed directly by number, so the slot has to exist before a child element
  // writes through subTask() or program(). Sub-task numbers start at 1, so this class leaves
  // Tasks[0] unfilled.
  void reserveEntry(bool isSubTask) {
    if (isSubTask) {
      auto entry = static_cast<std::size_t>(state_.TaskNo);
      if (repo_.Tasks.size() <= entry) repo_.Tasks.resize(entry + 1);
    } else {
      auto entry = static_cast<std::size_t>(std::max(state_.ProgramNo, 0));
      if (repo_.Programs.size() <= entry) repo_.Programs.resize(entry + 1);
    }
  }

  void enterMainTaskLevel(xml::Node task) {
    TaskNestingState& nesting = state_.Nesting;
    nesting.Clear();
    // Level 0 belongs to the main task, whose number is 0; direct sub-tasks look it up there as
    // their parent. SiblingCounters[1] makes the first of them sibling 1.
    nesting.LevelTaskNumbers[0] = 0;
    nesting.SiblingCounters[0] = 1;
    nesting.SiblingCounters[1] = 1;
    // Every program letters its variables after those of the Main Program.
    bool readingMainProgram = task.Attribute("MainProgram") == "Y";
    nesting.VariableCountByLevel[0] = readingMainProgram ? 0 : state_.MainProgramTotal;
  }

  // A sub-task opens the level below its parent; its own sub-tasks count siblings afresh.
  void enterSubTaskLevel(int parentLevel) {
    int level = parentLevel + 1;
    // Checked before the nesting arrays are touched, since the level is used directly as their
    // index.
    if (level > kMaxNestingLevel)
      throw std::runtime_error("Program " + std::to_string(state_.ProgramNo) + ": task " +
                               std::to_string(state_.TaskNo) + " is nested " +
                               std::to_string(level) + " levels deep; at most " +
                               std::to_string(kMaxNestingLevel) + " levels are supported");
    TaskNestingState& nesting = state_.Nesting;
    nesting.CurrentLevel = level;
    nesting.LevelTaskNumbers[level] = state_.TaskNo;
    // The count continues from the level above as it stands when the sub-task begins.
    nesting.VariableCountByLevel[level] = nesting.VariableCountByLevel[level - 1];
    if (level < kMaxNestingLevel) nesting.SiblingCounters[level + 1] = 1;
  }

  // Children are dispatched in document order and names not listed are passed over. A nested Task
  // is read to its end before the parent's next child, so that child depends on readTask having
  // restored the parent's state.
  void readTaskChild(xml::Node child, bool isSubTask) {
    std::string_view name = child.Name();
    if (name == "Header")
      readTaskHeader(child, isSubTask);
    else if (name == "Resource")
      ReadResource(context_, child);
    else if (name == "Information")
      readTaskInformation(child, isSubTask);
    else if (name == "SQL_FORM")
      readSqlForm(child);
    else if (name == "TaskLogic")
      ReadTaskLogic(context_, child);
    else if (name == "TaskForms")
      ReadTaskForms(context_, child);
    else if (name == kExpressions)
      readExpressions(child);
    else if (name == kTask)
      readTask(child);
    else if (name == "DISPLAY")
      setDisplayForm(ParseWord(child.Value()), isSubTask);
    else if (name == "ReturnValueExpression")
      setReturnValueExp(ParseWord(child.Value()), isSubTask);
  }

  TProgram& program() { return repo_.Programs[static_cast<std::size_t>(state_.ProgramNo)]; }
  // Fetch the entry afresh instead of holding the reference across a nested readTask: reserveEntry
  // may resize repo_.Tasks and move its entries.
  TTask& subTask() { return repo_.Tasks[static_cast<std::size_t>(state_.Task.TaskNo)]; }

  // The conditional yields the field itself and evaluates only the chosen side, so a main task
  // does not index Tasks.
  void setDisplayForm(uint16_t form, bool isSubTask) {
    (isSubTask ? subTask().DisplayForm : program().DisplayForm) = form;
  }
  void setReturnValueExp(uint16_t exp, bool isSubTask) {
    (isSubTask ? subTask().ReturnValueExp : program().ReturnValueExp) = exp;
  }

  // Editors write the name attribute as "description" or "Description".
  void readTaskHeader(xml::Node header, bool isSubTask) {
    std::string name(reading::AttributeAnyCase(header, "description"));
    if (!isSubTask) {
      TProgram& entry = program();
      entry.ProgramNo = reading::ProgramKey(repo_);
      entry.Name = std::move(name);
      entry.IsMainProgram = state_.Task.IsMainProgramTask ? 1 : 0;
      return;
    }
    TaskNestingState& nesting = state_.Nesting;
    int level = nesting.CurrentLevel;
    TTask& entry = subTask();
    entry.ProgramNo = reading::ProgramKey(repo_);
    entry.TaskNo = reading::TaskKey(repo_);
    // Siblings are counted per level, and entering a task resets the level below. With A and B
    // under the main task and A1 under A, A gets 1, A1 gets 1 and B gets 2. The counter moves only
    // here, so a sub-task without a Header uses up no number.
    entry.SiblingNo = reading::Word(nesting.SiblingCounters[level]);
    entry.Name = std::move(name);
    nesting.SiblingCounters[level] += 1;
    entry.ParentTaskNo = reading::Word(level > 0 ? nesting.LevelTaskNumbers[level - 1] : 0);
  }

  // Locate and Range are kept only for a main task. In a sub-task they reach the last branch,
  // match no group and are dropped.
  void readTaskInformation(xml::Node information, bool isSubTask) {
    for (xml::Node c = information.FirstChild(); c; c = c.NextSibling()) {
      std::string_view name = c.Name();
      if (name == "Key") {
        xml::Node exp = c.FirstChildByName(kExp);
        if (!exp) continue;
        uint16_t keyExp = ParseWord(exp.Attribute(kVal));
        (isSubTask ? subTask().KeyExp : program().KeyExp) = keyExp;
      } else if (name == "DB") {
        readMainDataSource(c);
      } else if (name == "Locate" && !isSubTask) {
        program().LocateExp = ParseWord(c.Attribute(kExp));
      } else if (name == "Range" && !isSubTask) {
        program().RangeExp = ParseWord(c.Attribute(kExp));
      } else if (name == "InitialMode" || name == "EndTaskCondition" ||
                 name == "ForceRecordDelete") {
        setTaskProperty(name, c.Value(), isSubTask);
      } else {
        for (std::string_view group : kTaskPropertyGroups)
          if (name == group) readTaskPropertyGroup(c, isSubTask);
      }
    }
  }

  void readTaskPropertyGroup(xml::Node group, bool isSubTask) {
    for (xml::Node p = group.FirstChild(); p; p = p.NextSibling()) {
      // Each group holds only its own properties; the top-level three are not among them.
      int index = TaskPropertyIndex(p.Name());
      // This also drops names that TaskPropertyIndex does not know, for which it returns a
      // negative index.
      if (index < 3) continue;
      if (!belongsToGroup(index, group.Name())) continue;
      setTaskProperty(p.Name(), p.Value(), isSubTask);
    }
  }

  static bool belongsToGroup(int index, std::string_view group) {
    // Positions in kTaskPropertyNames: TaskProperties 3..7, SIDE_WIN 8..21, WIN 22..25.
    if (group == "TaskProperties") return index >= 3 && index <= 7;
    if (group == "SIDE_WIN") return index >= 8 && index <= 21;
    // Reached only for WIN, since the caller passes only names from kTaskPropertyGroups. A
    // property at index 10 is therefore skipped when it appears inside WIN.
    return index >= 22;
  }

  // A sub-task keeps the whole value. On a main task the value goes through reading::Text with
  // kExpressionRefWidth, unless its name is one of the unbounded two.
  void setTaskProperty(std::string_view name, std::string_view value, bool isSubTask) {
    int index = TaskPropertyIndex(name);
    if (index < 0) return;
    if (isSubTask) {
      subTask().TaskProperties[static_cast<std::size_t>(index)] = std::string(value);
      return;
    }
    program().TaskProperties[static_cast<std::size_t>(index)] =
        isUnboundedOnMainTask(name) ? std::string(value)
                                    : reading::Text(value, kExpressionRefWidth);
  }

  // The component is worked out first because the table reference is resolved within it. The
  // result sits in state_.Task, so a sub-task's data source gives way to its parent's when the
  // sub-task ends.
  void readMainDataSource(xml::Node db) {
    int component =
        Repository::ComponentNumber(ParseInt32(db.Attribute("comp")), context_.ExportMode);
    uint16_t tableIdx = repo_.TableIdxFromReference(ParseInt32(db.Attribute("obj")), component,
                                                    context_.ExportMode);
    state_.Task.MainDataSource = {tableIdx, component};
    state_.Task.CurrentDataSource = state_.Task.MainDataSource;
  }

  void readSqlForm(xml::Node sqlForm) {
    readSqlArguments(sqlForm.Path("INARG/Arguments"), repo_.SQL_Input_Arguments);
    readSqlArguments(sqlForm.Path("OUTARG/Arguments"), repo_.SQL_Output_Arguments);
  }

  void readSqlArguments(xml::Node arguments, std::vector<TSQL_Argument>& table) {
    for (xml::Node a = arguments.FirstChild(); a; a = a.NextSibling()) {
      if (a.Name() != "Argument") continue;
      // No position is stored with the row, so the order of arguments survives only as the order
      // of rows.
      table.push_back({reading::ProgramKey(repo_), reading::TaskKey(repo_),
                       ParseWord(reading::ChildValue(a, kExp))});
    }
  }

  void readExpressions(xml::Node expressions) {
    for (xml::Node e = expressions.FirstChild(); e; e = e.NextSibling()) {
      if (e.Name() != kExpression) continue;
      // The counter is part of state_.Task, so numbering starts afresh in each task and resumes
      // correctly in a parent after its sub-tasks.
      int expNo = ++state_.Task.ExpressionCounter;
      repo_.Expressions.push_back({reading::ProgramKey(repo_), reading::TaskKey(repo_),
                                   reading::Word(expNo),
                                   std::string(reading::ChildValue(e, kExpSyntax))});
      // Links the id found in the file to the number just given. This row holds the plain program
      // and task numbers, not the keys used in Expressions.
      repo_.Expression_Ids.push_back(
          {state_.ProgramNo, state_.Task.TaskNo, expNo, ParseInt32(e.Value())});
    }
  }

  const ReadingContext& context_;
  Repository& repo_;
  TaskReaderState& state_;
};

}  // namespace

void ReadTask(const ReadingContext& context, xml::Node taskElement) {
  if (!taskElement) return;
  TaskReader(context).readTask(taskElement);
}

void ReadProgramElement(const ReadingContext& context, xml::Node programsElement) {
  for (xml::Node child = programsElement.FirstChild(); child; child = child.NextSibling()) {
    if (child.Name() == kTask) {
      // readTask adds one before using the number, so -1 makes the program's outermost task number
      // 0 and thereby its main task.
      context.Repo.Reading.TaskNo = -1;
      ReadTask(context, child);
    }
    // Advances for every child, whether or not it is a Task. Starting at 1, the children Task,
    // other, Task give the two programs the numbers 1 and 3.
    context.Repo.Reading.ProgramNo += 1;
  }
}

}  // namespace tavelin
