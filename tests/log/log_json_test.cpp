/*
 * Takes a run log through its JSON form and back: lists of entries and programs are streamed to
 * text or written to a file, and the result is parsed and compared with what went in. The string
 * tests use StreamLogJson and ParseLogJson, the file tests WriteLogJson and ReadLogJson. Input
 * that must be refused stands in tables that pair it with a fragment of the expected LogFileError
 * message. fullEntry and expectSameEntry list the fields by hand, so a new saved field is covered
 * once it is added to both and to the list of expected keys.
 */
#include "log/log_json.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "log/log_fixture.h"
#include "xls/temp_dir.h"

using namespace tavelin;
using tavelin::testing::StatusRow;
using tavelin::testing::TempDir;

namespace {

// Gives the text in memory, so tests can look at the exact bytes without a file.
std::string logToJson(const LogEntryList& entries, const std::vector<TLogData_ViewBy>& programs) {
  std::ostringstream out;
  StreamLogJson(out, entries, programs);
  return out.str();
}

// Every field set to a value of its own, so a field read into the wrong member shows.
TLogData fullEntry() {
  TLogData e;
  e.ChangeCode = kNewHandlerCreated;
  e.ProgramNumber = 3;
  e.ProgramFile = "Prg_12.xml";
  e.TaskNumber = 4;
  e.TaskDisplayNumber = "3.1.2";
  // Multi-byte UTF-8 here, double quotes in Variable and a line break in ExpressionText make the
  // round trip depend on correct encoding and escaping.
  e.TaskName = "顧客 Übersicht";
  e.FormNumber = 5;
  e.VariableCode = "C";
  e.Variable = "Kunde \"Nr\"";
  e.OldControlName = "alt";
  e.NewControlName = "neu";
  e.UnreachableOperationNumber = 6;
  e.UnreachableOperationName = "Update";
  e.ExpressionNumber = 7;
  e.ExpressionText = "Level()='RM'\nAND x";
  e.RemovedOperationNumber = 8;
  e.RemovedOperationName = "Remark";
  e.EventNumber = 9;
  e.EventName = "gZoom";
  e.HandlerDescription = "Control Verification";
  e.HandlerTarget = "ctlA";
  e.MovedOperationNumber = 11;
  e.MovedOperationName = "Call";
  e.LogicUnitDescription = "Record Prefix";
  // Set to something other than -1 so that the round trip can show it is not restored from the
  // file.
  e.TreeNode = 12;
  e.Details = ":   Control Verification on ctlA";
  return e;
}

// TreeNode and HandlerNode are left out on purpose: they do not survive the file, and the round
// trip checks them separately. EXPECT rather than ASSERT lets one run report each field that
// differs.
void expectSameEntry(const TLogData& a, const TLogData& b) {
  EXPECT_EQ(a.ChangeCode, b.ChangeCode);
  EXPECT_EQ(a.ProgramNumber, b.ProgramNumber);
  EXPECT_EQ(a.ProgramFile, b.ProgramFile);
  EXPECT_EQ(a.TaskNumber, b.TaskNumber);
  EXPECT_EQ(a.TaskDisplayNumber, b.TaskDisplayNumber);
  EXPECT_EQ(a.TaskName, b.TaskName);
  EXPECT_EQ(a.FormNumber, b.FormNumber);
  EXPECT_EQ(a.VariableCode, b.VariableCode);
  EXPECT_EQ(a.Variable, b.Variable);
  EXPECT_EQ(a.OldControlName, b.OldControlName);
  EXPECT_EQ(a.NewControlName, b.NewControlName);
  EXPECT_EQ(a.UnreachableOperationNumber, b.UnreachableOperationNumber);
  EXPECT_EQ(a.UnreachableOperationName, b.UnreachableOperationName);
  EXPECT_EQ(a.ExpressionNumber, b.ExpressionNumber);
  EXPECT_EQ(a.ExpressionText, b.ExpressionText);
  EXPECT_EQ(a.RemovedOperationNumber, b.RemovedOperationNumber);
  EXPECT_EQ(a.RemovedOperationName, b.RemovedOperationName);
  EXPECT_EQ(a.EventNumber, b.EventNumber);
  EXPECT_EQ(a.EventName, b.EventName);
  EXPECT_EQ(a.HandlerDescription, b.HandlerDescription);
  EXPECT_EQ(a.HandlerTarget, b.HandlerTarget);
  EXPECT_EQ(a.MovedOperationNumber, b.MovedOperationNumber);
  EXPECT_EQ(a.MovedOperationName, b.MovedOperationName);
  EXPECT_EQ(a.LogicUnitDescription, b.LogicUnitDescription);
  EXPECT_EQ(a.Details, b.Details);
}

TEST(LogJson, RoundTripKeepsEveryFieldOfEntriesAndPrograms) {
  TempDir dir;
  // The second entry is nearly empty, so empty texts go through the file as well as filled ones.
  LogEntryList entries = {fullEntry(), tavelin::testing::LogEntry(1, 2, 0, "2", "", "")};
  // The lowest int is written as a subtraction because 2147483648 does not fit a 32-bit int. With
  // the highest int on the next line, both ends of the range must be accepted; the refusal test
  // goes one step past each.
  entries[1].ProgramNumber = -2147483647 - 1;
  entries[1].TaskNumber = 2147483647;
  std::vector<TLogData_ViewBy> programs = {StatusRow(2, "Artikel", false),
                                           StatusRow(3, "顧客", true)};
  // StatusRow leaves the file name empty, so it is set here to have one to read back.
  programs[1].ProgramFile = "Prg_12.xml";
  WriteLogJson(dir / "run.json", entries, programs);
  RunLogFile read = ReadLogJson(dir / "run.json");

  // ASSERT stops the test here on a wrong count, before the lines below index past the end.
  ASSERT_EQ(read.Entries.size(), 2u);
  expectSameEntry(read.Entries[0], entries[0]);
  expectSameEntry(read.Entries[1], entries[1]);
  // The entry was written with 12 here. A node number means something just for the tree it was
  // built in, so an entry that was read starts at -1, belonging to no node.
  EXPECT_EQ(read.Entries[0].TreeNode, -1);
  EXPECT_FALSE(read.Entries[0].HandlerNode);
  ASSERT_EQ(read.Programs.size(), 2u);
  EXPECT_EQ(read.Programs[1].ProgramNumber, 3);
  EXPECT_EQ(read.Programs[1].ProgramName, "顧客");
  EXPECT_EQ(read.Programs[1].ProgramFile, "Prg_12.xml");
  EXPECT_EQ(read.Programs[1].StatusText, "Converted");
  EXPECT_TRUE(read.Programs[1].Converted);
  EXPECT_FALSE(read.Programs[0].Converted);
}

TEST(LogJson, FieldsKeepTheirRecordNamesAndOrderWithTheCatalogueMessage) {
  // ordered_json keeps the keys in the order of the text. The plain json type would sort them and
  // hide a changed order.
  nlohmann::ordered_json root =
      nlohmann::ordered_json::parse(logToJson({fullEntry()}, {StatusRow(3, "Kunden", true)}));
  std::vector<std::string> keys;
  for (const auto& item : root.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "programs", "entries"}));
  // A new layout number has to be changed here, in the literal at the end of the layout test and
  // in the lists of accepted and refused formats.
  EXPECT_EQ(root["format"], 2);

  keys.clear();
  for (const auto& item : root["entries"][0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "ChangeCode",
                      "ProgramNumber",
                      "ProgramFile",
                      "TaskNumber",
                      "TaskDisplayNumber",
                      "TaskName",
                      "FormNumber",
                      "VariableCode",
                      "Variable",
                      "OldControlName",
                      "NewControlName",
                      "UnreachableOperationNumber",
                      "UnreachableOperationName",
                      "ExpressionNumber",
                      "ExpressionText",
                      "RemovedOperationNumber",
                      "RemovedOperationName",
                      "EventNumber",
                      "EventName",
                      "HandlerDescription",
                      "HandlerTarget",
                      "MovedOperationNumber",
                      "MovedOperationName",
                      "LogicUnitDescription",
                      "Details",
                      "Message",
                  }));
  // Message is the catalogue text for the change code alone, without the Details that the text
  // report and the view append to it.
  EXPECT_EQ(root["entries"][0]["Message"], "New Handler created");
  // Objects of ordered_json compare as sequences, so this also fixes the order of a program's
  // fields.
  EXPECT_EQ(root["programs"][0],
            nlohmann::ordered_json::parse(R"({"ProgramNumber": 3, "ProgramName": "Kunden",
                                              "ProgramFile": "", "StatusText": "Converted",
                                              "Converted": true})"));
}

TEST(LogJson, MissingFieldsStayEmptyAndTheMessageIsNotRead) {
  // An empty program object is enough for a row with default values, and the unknown key "Other"
  // is passed over. Message is derived from the code when writing, so a different one in the file
  // has no effect.
  RunLogFile read = ParseLogJson(
      R"({"programs": [{}], "entries": [{"ChangeCode": 6, "Message": "ignored", "Other": 1}]})");
  ASSERT_EQ(read.Entries.size(), 1u);
  EXPECT_EQ(read.Entries[0].ChangeCode, kUnreachableOperationRemoved);
  EXPECT_EQ(read.Entries[0].Details, "");
  EXPECT_EQ(read.Programs[0].ProgramNumber, 0);
  EXPECT_TRUE(ParseLogJson(R"({"programs": [], "entries": []})").Entries.empty());
  // Brackets and quotes inside texts are text, not nesting.
  const std::string brackets = R"([[[[\"{{)" + std::string(100, '[');
  // The raw literal holds a backslash before its quote, which JSON reads as a quote inside the
  // string. Taken for nesting, the 104 square and two curly brackets would exceed the limit of 64
  // levels; taken for the end of the string, the quote would break the text.
  EXPECT_EQ(ParseLogJson(R"({"programs": [], "entries": [{"TaskName": ")" + brackets + "\"}]}")
                .Entries[0]
                .TaskName.str(),
            R"([[[["{{)" + std::string(100, '['));
  // A log written before the layout was numbered reads as the first layout; one of the first
  // layout, before entries named their program's file, reads without it.
  for (const char* format : {"", R"("format": 1,)", R"("format": 2,)"}) {
    // Each prefix is empty or ends in its own comma, so it can stand directly before "programs".
    const RunLogFile old = ParseLogJson("{" + std::string(format) +
                                        R"("programs": [], "entries": [{"ChangeCode": 6}]})");
    ASSERT_EQ(old.Entries.size(), 1u) << format;
    EXPECT_TRUE(old.Entries[0].ProgramFile.empty()) << format;
  }
}

TEST(LogJson, RefusesWhatIsNotARunLog) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  // The cases go from the whole text inwards to single fields, then to the format number. Values
  // are not converted: "6" is no number, 2.5 is not cut to 2 and 1 is not true.
  // 18446744073709551615 is the largest unsigned 64-bit value; cast to a signed type it would
  // become -1 and slip through a range check. Formats 0 and 3 lie just outside the accepted 1 and
  // 2.
  const Case cases[] = {
      {"", "Invalid log file"},
      {"{\"programs\": [], \"entries\": [", "Invalid log file"},
      {"[]", "not a JSON object"},
      {R"({"programs": []})", "entries"},
      {R"({"programs": {}, "entries": []})", "programs"},
      {R"({"programs": [], "entries": [3]})", "entries[0]"},
      {R"({"programs": [], "entries": [{}, {"ChangeCode": "6"}]})", "entries[1].ChangeCode"},
      {R"({"programs": [], "entries": [{"ProgramNumber": 2.5}]})", "entries[0].ProgramNumber"},
      {R"({"programs": [], "entries": [{"TaskNumber": 2147483648}]})", "out of range"},
      {R"({"programs": [], "entries": [{"TaskNumber": -2147483649}]})", "out of range"},
      {R"({"programs": [], "entries": [{"TaskNumber": 18446744073709551615}]})", "out of range"},
      {R"({"programs": [], "entries": [{"Details": null}]})", "entries[0].Details"},
      {R"({"programs": [{"Converted": 1}], "entries": []})", "programs[0].Converted"},
      {R"({"format": 3, "programs": [], "entries": []})", "format: a layout"},
      {R"({"format": 0, "programs": [], "entries": []})", "format: a layout"},
      {R"({"format": "1", "programs": [], "entries": []})", "format: a layout"},
  };
  for (const Case& c : cases) {
    // ADD_FAILURE is reached when nothing was thrown. An exception of another type is not caught
    // here and fails the test, so the parser's own exceptions may not get out.
    try {
      ParseLogJson(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const LogFileError& error) {
      // Matching a fragment leaves the wording free but demands the place, with indexes counted
      // from 0: the second entry is entries[1].
      EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos)
          << c.text << " -> " << error.what();
    }
  }
}

// Text that only a hostile or broken file holds: each is refused with a short message that
// says what is wrong, never an exception of the parser or an abort.
TEST(LogJson, RefusesOverflowDeepNestingAndBrokenText) {
  // Used twice: as a number too large for a double, and as a string that is not closed, where
  // quoting the bad token would make the message a million characters long.
  const std::string millionDigits(1000000, '7');
  struct Case {
    std::string text;
    const char* mentions;
  };
  // A double ends near 1.8e308, so 1e400 overflows, and it is refused even under the unknown key
  // "Other". 1e300 still fits a double and fails later, at its field, hence the different
  // fragment. The 70 brackets open inside the root object and the entries list, so that text
  // reaches level 72. The byte E9 has an ordinary literal of its own because raw literals do not
  // process escapes; in UTF-8 it starts a longer sequence, which the following "n" breaks.
  const Case cases[] = {
      {R"({"programs": [], "entries": [{"TaskNumber": 1e400}]})", "a number too large"},
      {R"({"programs": [], "entries": [], "Other": -1e400})", "a number too large"},
      {R"({"programs": [], "entries": [{"TaskNumber": )" + millionDigits + "}]}",
       "a number too large"},
      {R"({"programs": [], "entries": [{"TaskNumber": 1e300}]})", "entries[0].TaskNumber"},
      {std::string(100000, '[') + std::string(100000, ']'), "nested more than 64 levels"},
      {R"({"programs": [], "entries": [{"TaskName": "]]]]"}, )" + std::string(70, '[') +
           std::string(70, ']') + "]}",
       "nested more than 64 levels"},
      {R"({"programs": [], "entries": [{"TaskName": "Kund)"
       "\xE9"
       R"(n"}]})",
       "ill-formed UTF-8"},
      {R"({"programs": [], "entries": [{"TaskName": "Kunden)", "Invalid log file"},
      {R"({"programs": [], "entries": [{"TaskName": ")" + millionDigits, "Invalid log file"},
  };
  for (const Case& c : cases) {
    // Keeps failure output readable, as some of these texts are a million characters long.
    const std::string start = c.text.substr(0, 60);
    try {
      ParseLogJson(c.text);
      ADD_FAILURE() << "accepted: " << start;
    } catch (const LogFileError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.mentions), std::string::npos) << start << " -> " << message;
      EXPECT_LT(message.size(), 300u) << start;
    }
  }
}

// Special files are refused by their kind without being waited on or read, like a file
// larger than any log; every message names the file.
TEST(LogJson, ReadsOnlyRegularFilesOfBoundedSize) {
  TempDir dir;
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // reader that simply opened it would hang the test.
  ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  const std::filesystem::path large = dir / "large.json";
  std::ofstream(large).close();
  // resize_file needs an existing file, hence the empty one made just before. One byte over the
  // limit gives the 1073741825 expected below, without writing a gigabyte from here.
  std::filesystem::resize_file(large, kMaxLogFileBytes + 1);
  // The temporary stream closes at the end of the statement, so the text is in the file before it
  // is read.
  std::ofstream(dir / "overflow.json") << R"({"programs": [], "entries": [1e400]})";
  struct Case {
    std::filesystem::path file;
    const char* mentions;
  };
  const Case cases[] = {
      {dir / "fifo.json", "a FIFO"},
      {"/dev/zero", "a device"},
      {dir.Path(), "a directory"},
      {large, "1073741825 bytes, more than the limit"},
      {dir / "overflow.json", "a number too large"},
      {dir / "missing.json", "No such file"},
  };
  for (const Case& c : cases) {
    try {
      ReadLogJson(c.file);
      ADD_FAILURE() << "accepted: " << c.file;
    } catch (const LogFileError& error) {
      const std::string message = error.what();
      // The path must appear for faults in the content too. ParseLogJson is given text alone and
      // cannot know it, so reading a file has to add it.
      EXPECT_NE(message.find(c.file.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    }
  }
}

TEST(LogJson, FileErrorsAreReported) {
  TempDir dir;
  EXPECT_THROW(ReadLogJson(dir / "missing.json"), LogFileError);
  // Writing does not create the missing parent folder, and it reports the failure with the same
  // exception type as reading.
  EXPECT_THROW(WriteLogJson(dir / "no folder" / "run.json", {}, {}), LogFileError);
  std::ofstream(dir / "bad.json") << "not json";
  EXPECT_THROW(ReadLogJson(dir / "bad.json"), LogFileError);
}

TEST(LogJson, MalformedUtf8IsReplacedRatherThanLosingTheLog) {
  TLogData e = tavelin::testing::LogEntry(6, 1, 0, "1", std::string("Kund\xE9n"), "");
  // The parser refuses ill-formed UTF-8, so this passes only if the byte E9 was already replaced
  // by U+FFFD when the log was written.
  RunLogFile read = ParseLogJson(logToJson({e}, {}));
  EXPECT_EQ(read.Entries[0].TaskName, "Kund\uFFFDn");
}

// The stream lays the file out exactly as a dump of the whole document would, whatever the
// lists hold: empty lists, texts with quotes, line breaks, control characters and malformed
// UTF-8.
TEST(LogJson, TheStreamIsLaidOutAsTheWholeDocument) {
  // Mixes a malformed byte, quotes, a tab, a carriage return with line feed and the control
  // character 1, which JSON has to write as an escape.
  TLogData odd =
      tavelin::testing::LogEntry(6, 1, 0, "1", std::string("Kund\xE9n \"x\""), "\ttab\r\nline\x01");
  struct Case {
    const char* name;
    LogEntryList entries;
    std::vector<TLogData_ViewBy> programs;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"programs only", {}, tavelin::testing::SampleStatus()},
      {"entries only", tavelin::testing::SampleLog(), {}},
      {"both", tavelin::testing::SampleLog(), tavelin::testing::SampleStatus()},
      {"odd texts", {fullEntry(), odd}, {StatusRow(1, "Main\n\"1\"", true)}},
  };
  for (const Case& c : cases) {
    const std::string text = logToJson(c.entries, c.programs);
    // The expected text is the stream's own output parsed and dumped again with an indent of 2, so
    // this checks layout and not content, which the round trip covers. Passing false keeps letters
    // such as 顧客 unescaped. A dump ends without a line break, so one is added.
    const std::string whole = nlohmann::ordered_json::parse(text).dump(
                                  2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                              "\n";
    EXPECT_EQ(text, whole) << c.name;
  }
  // Compared with a literal, because a key missing from the stream would also be missing from its
  // own dump. Empty lists stay on one line as [].
  EXPECT_EQ(logToJson({}, {}), "{\n  \"format\": 2,\n  \"programs\": [],\n  \"entries\": []\n}\n");
}

}  // namespace
