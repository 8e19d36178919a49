// Reads a task's logic: gives every line its operation number, records the selects with
// their variable letters, and records the expression references of operations and units.
#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "repository/element_names.h"
#include "repository/readers.h"
#include "repository/reading.h"
#include "repository/reading_context.h"

namespace tavelin {

namespace {

// The Main Program's variable total is kept well inside int so that adding to it and
// counting past it can never overflow.
constexpr int kVariableTotalLimit = 1'000'000'000;

// The children of a Select that its record takes values from.
constexpr std::array<std::string_view, 6> kSelectParts = {"Column",    "ASS",    "Type",
                                                          "Condition", "Locate", "Range"};

// Settles two things for each line of a list: whether it uses up a number, and whether it is
// recorded. readLineList picks one mode for the whole list.
enum class LineMode {
  Normal,
  RecordMain,  // the Record Main's own lines: only the data-view lines take numbers
  M,           // a Level-M unit numbers the Record Main's lines again, counting the logic
};

// One reader serves one task's logic. The line counter and the remembered Record Main list carry
// over from unit to unit, so units have to be read in document order. The Record Main's list can
// be walked twice: the first walk records selects and links, and a Level-M unit's walk records the
// other operations.
class LogicReader {
 public:
  explicit LogicReader(const ReadingContext& context)
      : context_(context), repo_(context.Repo), state_(context.Repo.Reading) {}

  void readTaskLogic(xml::Node taskLogic) {
    for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling())
      if (unit.Name() == kLogicUnit) readLogicUnit(unit);
  }

 private:
  // Walks the children once, in document order. Level and type must therefore come before
  // LogicLines for the list to be recognised as the Record Main's; a list met earlier is read as
  // normal lines.
  void readLogicUnit(xml::Node unit) {
    if (restartNumbering_) {
      lineCounter_ = 0;
      restartNumbering_ = false;
    }
    // Outside the Main Program's own task a unit header counts as a line.
    if (!state_.Task.IsMainProgramTask) ++lineCounter_;
    repo_.Break_Levels.push_back({key(), taskKey(), {}});
    // The row is added before its condition is known, so its position is kept for filling the
    // condition in later.
    const std::size_t breakLevel = repo_.Break_Levels.size() - 1;

    // Views into the document, which outlives the read.
    std::string_view level, type;
    for (xml::Node x = unit.FirstChild(); x; x = x.NextSibling()) {
      std::string_view name = x.Name();
      if (name == kLevel) {
        // Only the first letter matters. For an empty value substr(0, 1) is empty too, so a blank
        // level matches no letter.
        level = x.Value().substr(0, 1);
      } else if (name == kType) {
        type = x.Value().substr(0, 1);
      } else if (name == kCondition) {
        repo_.Break_Levels[breakLevel].ConditionValue =
            reading::Text(x.Value(), kBreakConditionWidth);
      } else if (name == "_TotalVariabls") {
        addToMainProgramTotal(ParseInt32(x.Value()));
      }
      // A Level-M unit triggers its walk at the Level child itself, because the lines come from
      // the remembered Record Main and not from this element.
      bool levelM = name == "Level" && x.Value().substr(0, 1) == "M";
      if (name == "LogicLines" || levelM) readLineList(x, level == "R" && type == "M", levelM);
    }
    // Takes effect at the next unit; this unit's own lines already have their numbers.
    if (level == "R" && type == "M") restartNumbering_ = true;
  }

  // Values met while another program is being read are dropped. The sum is made in 64 bits because
  // a total at the limit plus a large int leaves the range of int: 1,000,000,000 + 2,147,483,647 =
  // 3,147,483,647, which is clamped back to 1,000,000,000.
  void addToMainProgramTotal(int value) {
    auto entry = static_cast<std::size_t>(state_.ProgramNo);
    if (entry >= repo_.Programs.size() || !repo_.Programs[entry].IsMainProgram) return;
    int64_t total = int64_t{state_.MainProgramTotal} + value;
    state_.MainProgramTotal =
        static_cast<int>(std::clamp<int64_t>(total, -kVariableTotalLimit, kVariableTotalLimit));
  }

  void readLineList(xml::Node x, bool recordMain, bool levelM) {
    LineMode mode = recordMain ? LineMode::RecordMain : levelM ? LineMode::M : LineMode::Normal;
    // Kept so that a later Level-M unit can walk the same nodes again. Another Record Main in the
    // task would replace it.
    if (mode == LineMode::RecordMain) recordMainLines_ = x;
    xml::Node lines = mode == LineMode::M ? recordMainLines_ : x;
    for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
      if (line.Name() != kLogicLine) continue;
      xml::Node operation = line.FirstChild();
      ++lineCounter_;
      // In M mode this overwrites the number from the first walk. Take Select, Update, Select
      // under a counted header: the Record Main walk gives 2, 3, 3, as Update is uncounted, and a
      // Level-M unit right after it gives 2, 3, 4.
      line.SetOperationNumber(lineCounter_);
      bool counted = true;
      switch (mode) {
        case LineMode::Normal:
          counted = readNormalLine(operation);
          break;
        case LineMode::RecordMain:
          counted = readRecordMainLine(operation);
          break;
        case LineMode::M:
          counted = readLevelMLine(operation);
          break;
      }
      // An uncounted line keeps its number; the next counted line gets the same one.
      if (!counted) --lineCounter_;
    }
  }

  // A Select passes through both calls but is recorded once, since readLogicOperation has no
  // branch for it. Each normal line counts, even one that leaves no record.
  bool readNormalLine(xml::Node op) {
    if (op.Name() == "Select") readSelect(op);
    readLogicOperation(op);
    return true;
  }

  // Line order matters here: a link changes the data source for the selects after it, until
  // END_LINK puts the main one back. Operations such as Update return false unrecorded and are
  // left to readLevelMLine.
  bool readRecordMainLine(xml::Node op) {
    std::string_view name = op.Name();
    if (name == "Select") {
      readSelect(op);
      return true;
    }
    if (name == "LNK") {
      readLink(op);
      return true;
    }
    if (name == "END_LINK") {
      state_.Task.CurrentDataSource = state_.Task.MainDataSource;
      return true;
    }
    if (name == "DATAVIEW_SRC") return true;
    if (name == "Remark") return remarkType(op) == "0";
    return false;
  }

  // Selects count here but are not read again: a second readSelect would add a duplicate row and
  // raise the variable count, shifting later letters. A remark of type 0 counts only in the Record
  // Main walk, one of type 2 only in this walk.
  bool readLevelMLine(xml::Node op) {
    std::string_view name = op.Name();
    if (name == "LNK" || name == "END_LINK" || name == "DATAVIEW_SRC") return false;
    if (name == "Remark") return remarkType(op) == "2";
    if (name != "Select") readLogicOperation(op);
    return true;
  }

  static std::string_view remarkType(xml::Node remark) {
    return remark.FirstChildByName(kType).Attribute(kVal);
  }

  // The operations whose expression references the expression index needs.
  void readLogicOperation(xml::Node op) {
    std::string_view name = op.Name();
    if (name == "Update") {
      const auto [value, conditionText] = wordAndCondition(op, "WithValue");
      repo_.Operation_Updates.push_back({key(), taskKey(), value, conditionText});
    } else if (name == "CallTask") {
      readCall(op);
    } else if (name == "Invoke") {
      // Kinds E, B and R are stored as calls, together with CallTask; the other kinds become
      // invokes with their own argument table.
      std::string_view kind = op.FirstChildByName("OperationType").Attribute(kVal);
      if (kind == "E" || kind == "B" || kind == "R")
        readCall(op);
      else
        readInvoke(op);
    } else if (name == "RaiseEvent") {
      repo_.Operation_Raise_Events.push_back({key(), taskKey(), condition(op)});
      readArguments(op, repo_.Raise_Event_Arguments);
    } else if (name == "Evaluate") {
      const auto [expression, conditionText] = wordAndCondition(op, kExpression);
      repo_.Operation_Evaluates.push_back({key(), taskKey(), expression, conditionText});
    } else if (name == "BLOCK") {
      repo_.Operation_Blocks.push_back({key(), taskKey(), condition(op)});
    } else if (name == "STP") {
      const auto [expression, conditionText] = wordAndCondition(op, kExp);
      repo_.Operation_Verifies.push_back({key(), taskKey(), expression, conditionText});
    } else if (name == "FormIO") {
      auto& table = reading::ChildValue(op, "OperationType") == "I" ? repo_.Operation_FormIO_Inputs
                                                                    : repo_.Operation_FormIOs;
      table.push_back({key(), taskKey(), condition(op)});
    }
  }

  void readCall(xml::Node op) {
    repo_.Operation_Calls.push_back(
        {key(), taskKey(), reading::FirstChar(reading::ChildValue(op, "OperationType")),
         ParseWord(op.FirstChildByName("TaskID").Attribute("obj")), condition(op)});
    readArguments(op, repo_.Operation_Call_Arguments);
  }

  void readInvoke(xml::Node op) {
    repo_.Operation_Invokes.push_back({key(), taskKey(), word(op, "Command"), condition(op)});
    readArguments(op, repo_.Invoke_Arguments);
  }

  // Rows hold the program, task and expression number but not the operation they belong to, so an
  // argument cannot be traced back to its call from the table.
  void readArguments(xml::Node op, std::vector<TOperation_Argument>& table) {
    xml::Node arguments = op.FirstChildByName("Arguments");
    for (xml::Node a = arguments.FirstChild(); a; a = a.NextSibling())
      if (a.Name() == "Argument") table.push_back({key(), taskKey(), word(a, kExpression)});
  }

  // Must run once per select and in document order, since outside export mode the letter is
  // derived from the running count of the current nesting level. The count also rises in export
  // mode, where the letter is taken from the Name attribute.
  void readSelect(xml::Node select) {
    TaskNestingState& nesting = state_.Nesting;
    int& count = nesting.VariableCountByLevel[static_cast<std::size_t>(nesting.CurrentLevel)];
    // Stops at INT_MAX, because one more increment would overflow a signed int.
    if (count < INT_MAX) ++count;

    TOperation_Select row;
    row.ProgramNo = key();
    row.TaskNo = taskKey();
    row.VarLetter = context_.ExportMode ? reading::Text(select.Attribute("Name"), kVarLetterWidth)
                                        : ColumnLetters(count);
    row.FieldID = ParseWord(select.Attribute(kFieldId));
    const auto [column, assign, type, conditionChild, locate, range] =
        reading::FirstChildrenByName(select, kSelectParts);
    row.ColumnNo = ParseInt32(column.Value());
    row.AssignExp = ParseWord(assign.Value());
    row.OperationKind = reading::FirstChar(type.Value());
    row.ConditionValue = reading::Text(conditionChild.Value(), kExpressionRefWidth);
    row.LocateMin = ParseWord(locate.Attribute("MIN"));
    row.LocateMax = ParseWord(locate.Attribute("MAX"));
    row.RangeMin = ParseWord(range.Attribute("MIN"));
    row.RangeMax = ParseWord(range.Attribute("MAX"));
    // Kind R alone gets a source table: whichever source is current at this line. A negative
    // component is stored as 0.
    if (row.OperationKind == 'R') {
      const DataSourceRef& source = state_.Task.CurrentDataSource;
      row.SourceTableIdx = source.TableIdx;
      row.SourceTableComp = reading::Word(std::max(source.Component, 0));
    }
    repo_.Operation_Selects.push_back(std::move(row));
  }

  // Between a link and its end, real selects read the link's data source.
  void readLink(xml::Node link) {
    repo_.Operation_Links.push_back(
        {key(), taskKey(), reading::Text(reading::ChildValue(link, "VLD"), kExpressionRefWidth),
         condition(link)});
    xml::Node db = link.FirstChildByName("DB");
    // A link without a DB child is still recorded, but leaves the current data source as it was.
    if (!db) return;
    // The source keeps comp as written in the document, while the table lookup needs the component
    // number worked out for the export mode.
    int comp = ParseInt32(db.Attribute("comp"));
    int component = Repository::ComponentNumber(comp, context_.ExportMode);
    uint16_t tableIdx = repo_.TableIdxFromReference(ParseInt32(db.Attribute("obj")), component,
                                                    context_.ExportMode);
    state_.Task.CurrentDataSource = {tableIdx, comp};
  }

  // A number child and the condition of an operation, read in one walk.
  static std::pair<uint16_t, std::string> wordAndCondition(xml::Node op, std::string_view child) {
    const auto [number, conditionChild] =
        reading::FirstChildrenByName(op, std::array<std::string_view, 2>{child, kCondition});
    return {ParseWord(number.Value()), reading::Text(conditionChild.Value(), kExpressionRefWidth)};
  }
  std::string condition(xml::Node op) const {
    return reading::Text(reading::ChildValue(op, kCondition), kExpressionRefWidth);
  }
  static uint16_t word(xml::Node op, std::string_view child) {
    return ParseWord(reading::ChildValue(op, child));
  }
  uint16_t key() const { return reading::ProgramKey(repo_); }
  uint16_t taskKey() const { return reading::TaskKey(repo_); }

  const ReadingContext& context_;
  Repository& repo_;
  TaskReaderState& state_;
  int lineCounter_ = 0;
  bool restartNumbering_ = false;
  // Unset until a Record Main has been read, so that unit has to precede the Level-M unit that
  // walks its lines.
  xml::Node recordMainLines_;
};

}  // namespace

// The new reader starts numbering at 0, while variable counts and the current data source live in
// the shared reading state and outlast the call.
void ReadTaskLogic(const ReadingContext& context, xml::Node taskLogic) {
  LogicReader(context).readTaskLogic(taskLogic);
}

}  // namespace tavelin
