/*
 * Empties and resizes the repository's tables between runs and programs, and converts references
 * and numbers into table indexes and variable letters. StartRun resets everything; InitPrograms
 * clears the per-program tables before a program is read, and SetProgramArrays trims Tasks
 * afterwards. ProgramTable records which entries were handed out for writing, so clearing it
 * touches only those. Emptying the tables also resets the lookup indexes, through which the
 * reference conversions search.
 */
#include "repository/tables.h"

#include <algorithm>

namespace tavelin {

namespace {

constexpr int kLettersInAlphabet = 26;
constexpr int kTwoLetterNames = kLettersInAlphabet * kLettersInAlphabet;  // 676
constexpr int kThreeLetterNames = kTwoLetterNames * kLettersInAlphabet;   // 17576

// Takes 1 to 26; '@' is the character just before 'A', so 1 gives 'A'.
char letter(int k) {
  return static_cast<char>('@' + k);
}
int ceilDiv(int n, int d) {
  return (n + d - 1) / d;
}

uint16_t toWord(int value) {
  return value < 0 || value > 0xFFFF ? 0 : static_cast<uint16_t>(value);
}

}  // namespace

int TaskPropertyIndex(std::string_view name) {
  for (std::size_t i = 0; i < kTaskPropertyNames.size(); ++i)
    if (kTaskPropertyNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::string ColumnLetters(int n) {
  if (n < 1 || n > kThreeLetterNames) return {};
  if (n <= kLettersInAlphabet) return std::string(1, letter(n));
  // The first letter counts blocks of 26 from 1, so two-letter names start at "BA": 27 gives 2 and
  // 1, 52 gives 2 and 26 ("BZ").
  if (n <= kTwoLetterNames)
    return {letter(ceilDiv(n, kLettersInAlphabet)), letter((n - 1) % kLettersInAlphabet + 1)};
  // Position within the current block of 676, from 1. For 703 the first letter is B and c is 27,
  // which gives "BA" again, so the name is "BBA".
  int c = (n - 1) % kTwoLetterNames + 1;
  return {letter(ceilDiv(n, kTwoLetterNames)), letter(ceilDiv(c, kLettersInAlphabet)),
          letter((c - 1) % kLettersInAlphabet + 1)};
}

// ---------------------------------------------------------------------------------------
// Programs

TProgram& ProgramTable::operator[](std::size_t i) {
  // Any non-const access counts as a write, even if the caller only reads; the flag keeps a row
  // from being listed twice.
  if (!written_[i]) {
    written_[i] = true;
    if (!writtenRows_.empty() && i < writtenRows_.back()) writtenRowsSorted_ = false;
    writtenRows_.push_back(i);
  }
  return rows_[i];
}

void ProgramTable::resize(std::size_t count) {
  if (count < rows_.size()) {
    // Rows cut off must leave the list, or emptying the table would index past its end. Erasing
    // keeps the order, so the sorted flag stays valid.
    std::erase_if(writtenRows_, [count](std::size_t row) { return row >= count; });
  }
  rows_.resize(count);
  written_.resize(count, false);
}

void ProgramTable::clear() {
  rows_.clear();
  written_.clear();
  writtenRows_.clear();
  writtenRowsSorted_ = true;
}

TProgram& ProgramTable::emplace_back() {
  rows_.emplace_back();
  written_.push_back(false);
  // Goes through operator[] so that the new entry is recorded as written.
  return (*this)[rows_.size() - 1];
}

void ProgramTable::EmptyWrittenEntries() {
  for (std::size_t row : writtenRows_) {
    rows_[row] = TProgram{};
    written_[row] = false;
  }
  writtenRows_.clear();
  writtenRowsSorted_ = true;
}

const std::vector<std::size_t>& ProgramTable::WrittenEntries() const {
  // Sorting is put off until someone needs the order; rows written in ascending order never need
  // it.
  if (!writtenRowsSorted_) {
    std::sort(writtenRows_.begin(), writtenRows_.end());
    writtenRowsSorted_ = true;
  }
  return writtenRows_;
}

int ProgramTable::FindProgramNo(int programNo) const {
  // Entries never written are empty (ProgramNo 0); they can only match program 0.
  if (programNo == 0) {
    for (std::size_t row = 0; row < rows_.size(); ++row)
      if (rows_[row].ProgramNo == 0) return static_cast<int>(row);
    return -1;
  }
  // The ascending order makes the first hit the lowest position, as a full scan would.
  for (std::size_t row : WrittenEntries())
    if (rows_[row].ProgramNo == programNo) return static_cast<int>(row);
  return -1;
}

// ---------------------------------------------------------------------------------------
// Life cycle

void Repository::StartRun() {
  InitModels();
  InitTables();
  Programs.clear();
  InitPrograms();
  // InitPrograms leaves ProgramNo and MainProgramTotal alone, so a new run has to replace the
  // whole state.
  Reading = TaskReaderState{};
}

void Repository::InitModels() {
  // The blank entry 0 lets models be addressed by their own number, from 1.
  Models.assign(1, TModel{});
  Model_Properties.clear();
  SubModel_Properties.clear();
  // An index notices by itself only a shorter table. One refilled to the same length would look up
  // to date, and its new keys would be missed.
  ForgetIndexes();
}

void Repository::InitTables() {
  Tables.assign(1, TTable{});
  Table_Fields.clear();
  Table_Field_Properties.clear();
  ForgetIndexes();
}

void Repository::InitPrograms() {
  Programs.EmptyWrittenEntries();
  Tasks.assign(1, TTask{});
  Expressions.clear();
  Expression_Ids.clear();
  Expression_Usages.clear();
  Virtual_Fields.clear();
  Virtual_Field_Properties.clear();
  IOFiles.clear();
  Operation_Selects.clear();
  Operation_Updates.clear();
  Operation_Verifies.clear();
  Operation_Evaluates.clear();
  Operation_Blocks.clear();
  Operation_Links.clear();
  Operation_Calls.clear();
  Operation_Call_Arguments.clear();
  Operation_Raise_Events.clear();
  Raise_Event_Arguments.clear();
  Operation_Invokes.clear();
  Invoke_Arguments.clear();
  Operation_FormIOs.clear();
  Operation_FormIO_Inputs.clear();
  Break_Levels.clear();
  SQL_Input_Arguments.clear();
  SQL_Output_Arguments.clear();
  Displays.clear();
  Display_Items.clear();
  Display_Item_Properties.clear();
  // Marks that no main task has been read yet, so the next ReadTask takes its element as one.
  Reading.TaskNo = -1;
  Reading.PreviousLevel = 0;
  Reading.Nesting.Clear();
  Reading.Task = TaskReadingState{};
  ForgetIndexes();
}

void Repository::SetProgramArrays() {
  // Finds the last filled position: with entries 1 and 2 filled out of 8, Tasks shrinks to 3. With
  // no sub-tasks only the blank entry 0 remains.
  int highest = 0;
  for (std::size_t i = 1; i < Tasks.size(); ++i)
    if (Tasks[i].TaskNo != 0) highest = static_cast<int>(i);
  Tasks.resize(static_cast<std::size_t>(highest) + 1);
  Tasks.shrink_to_fit();
}

// Each index starts over but keeps its storage: the next program fills it again.
void Repository::ForgetIndexes() const {
  indexes_.ForEach([](const auto& index) { index.Reset(); });
}

// ---------------------------------------------------------------------------------------
// Reference conversion

int Repository::ComponentNumber(int comp, bool exportMode) {
  // In export mode only -1 becomes 0 and other negatives pass through; otherwise every negative
  // becomes 0.
  if (exportMode) return comp == -1 ? 0 : comp;
  return comp > 0 ? comp : 0;
}

uint16_t Repository::ModelIdxFromReference(int obj, int component, bool exportMode) const {
  // Here obj is already the model's position, so neither the component nor the ids are consulted.
  if (exportMode) return toWord(obj);
  // Only component 0 is looked up by id. An obj of 0 means no model and must not match entries
  // whose ModelId is 0.
  if (obj == 0 || component != 0) return 0;
  // If several models share an id, the first in table order wins; the row check keeps the blank
  // entry 0 out.
  for (std::size_t row : indexes_.modelsById.Rows(
           Models, [](const TModel& m) { return Key1{m.ModelId}; }, Key1{obj}))
    if (row >= 1) return Models[row].ModelIdx;
  return 0;
}

// Follows the same rules as ModelIdxFromReference, on Tables and TableId.
uint16_t Repository::TableIdxFromReference(int obj, int component, bool exportMode) const {
  if (exportMode) return toWord(obj);
  if (obj == 0 || component != 0) return 0;
  for (std::size_t row : indexes_.tablesById.Rows(
           Tables, [](const TTable& t) { return Key1{t.TableId}; }, Key1{obj}))
    if (row >= 1) return Tables[row].TableIdx;
  return 0;
}

}  // namespace tavelin
