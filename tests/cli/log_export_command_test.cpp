/*
 * Calls LogExportCommand in process with string streams in place of stdout and stderr, then checks
 * its exit code, its messages and the spreadsheet it leaves. Each fixture test starts from a JSON
 * log that WriteLogJson makes from the sample log, so the expected cells depend on the JSON being
 * written and read back as well as on the export. The .xls files are read back with ReadWithXlrd
 * and the .xlsx files with ReadWithOpenpyxl. WriteLogXls is also called directly, without a JSON
 * file in between, because its warnings are worded differently.
 */
#include "log_export_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log/log_fixture.h"
#include "log/log_json.h"
#include "log/openpyxl_reader.h"
#include "xls/temp_dir.h"
#include "xls/xlrd_reader.h"

using namespace tavelin;
using tavelin::testing::ReadWithOpenpyxl;
using tavelin::testing::ReadWithXlrd;
using tavelin::testing::SampleLog;
using tavelin::testing::SampleStatus;
using tavelin::testing::TempDir;
using tavelin::testing::XlsxSheet;

namespace {

using Cells = std::map<std::pair<int, int>, std::string>;

class LogExportCommandTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so this log lies in a folder of its own
  // and a test may overwrite it.
  void SetUp() override { WriteLogJson(runLog, SampleLog(), SampleStatus()); }

  // Both streams are emptied first, so after a call they hold the text of that run alone, however
  // many runs a test makes.
  int run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return LogExportCommand(args, out, err);
  }

  // The first sheet's cells keyed by row and column. Comparing the whole map also catches a cell
  // too many, which looking up single cells would miss.
  Cells cells() { return ReadWithXlrd(xls).at(0).Cells; }

  // Must stay above the paths: members are initialised in the order they are declared, and the
  // paths are built from this folder.
  TempDir dir;
  std::string runLog = (dir / "run.json").string();
  std::string xls = (dir / "log.xls").string();
  std::string xlsx = (dir / "log.xlsx").string();
  std::ostringstream out, err;
};

TEST_F(LogExportCommandTest, WithoutAViewWritesTheFullExport) {
  ASSERT_EQ(run({runLog, xls}), 0) << err.str();
  auto sheet = ReadWithXlrd(xls).at(0);
  // The count catches missing or extra cells that the two lookups below would not notice.
  EXPECT_EQ(sheet.Cells.size(), 9u);
  EXPECT_EQ(sheet.At(2, 1), "1  Main");
  EXPECT_EQ(sheet.At(10, 2), "Unreachable operation was removed   Operation #3:   Block");
}

TEST_F(LogExportCommandTest, ViewsAndFiltersChooseTheRows) {
  struct Case {
    std::vector<std::string> options;
    Cells expected;
  };
  // The filters must work together. In the third case program 4 also has an entry with change 6,
  // but --to 3 keeps it out, which leaves program 3 alone. The second case shows that a view can
  // be given by number, 5 giving the status rows, that a value may follow an equals sign, and that
  // --from without --to runs to the last program.
  const std::vector<Case> cases = {
      {{"--view", "status", "--show", "nonconverted"},
       {{{2, 1}, "2 Artikel"}, {{2, 2}, "No changes"}, {{3, 1}, "5 Leer"}, {{3, 2}, "No changes"}}},
      {{"--view=5", "--from=4"},
       {{{2, 1}, "4 顧客マスター"},
        {{2, 2}, "Converted"},
        {{3, 1}, "5 Leer"},
        {{3, 2}, "No changes"}}},
      {{"--view", "list", "--change", "6", "--to", "3"},
       {{{2, 1}, "3  Kunden"},
        {{2, 2}, "Unreachable operation was removed   Operation #12:   Update"}}},
      {{"--view", "tasks", "--from", "3", "--to", "3", "--change", "3"},
       {{{2, 1}, "3.1  Kunden Übersicht"},
        {{3, 2}, "New Control name   Form #1:  Variable: B  New name: ctlB"}}},
      {{"--view", "changes", "--change", "7"},
       {{{2, 1}, "A Global Zoom event has been created in the Main Program"},
        {{3, 2}, "1  Main ::    Event #5: gZoom"}}},
  };
  for (const Case& c : cases) {
    // All cases write to the same .xls name, so a later export has to replace the earlier one
    // completely for its map to match.
    std::vector<std::string> args = {runLog, xls};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(run(args), 0) << err.str();
    EXPECT_EQ(cells(), c.expected) << ::testing::PrintToString(c.options);
  }
}

// A usage error is told in one line with the hint to --help, as the other commands tell theirs.
TEST_F(LogExportCommandTest, UsageErrorsExitWithTwo) {
  const std::string csv = (dir / "log.csv").string();
  // Each text is compared as the start of the message after "tavelin: ", so it may stop early
  // where the rest does not matter. Options that are valid alone are refused in the wrong company,
  // such as --show with the list view or --from without a view.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "expected RUN.json and OUT.xls or OUT.xlsx"},
      {{runLog}, "expected RUN.json"},
      {{runLog, xls, "extra"}, "expected RUN.json"},
      {{runLog, xls, "--view"}, "missing value for --view"},
      {{runLog, xls, "--view", "tree"}, "invalid value for --view: tree"},
      {{runLog, xls, "--view", "3"}, "invalid value for --view: 3"},
      {{runLog, xls, "--colour", "red"}, "unknown option --colour"},
      {{runLog, xls, "--chnage", "6"}, "unknown option --chnage; did you mean --change?"},
      {{runLog, xls, "--view", "list", "--change", "22"}, "invalid value for --change: 22"},
      {{runLog, xls, "--view", "list", "--from", "x"}, "invalid value for --from: x"},
      {{runLog, xls, "--view", "list", "--from", "4", "--to", "3"}, "--from is greater than --to"},
      {{runLog, xls, "--view", "list", "--show", "all"}, "--show applies to --view status only"},
      {{runLog, xls, "--view", "status", "--change", "6"}, "--change applies to"},
      {{runLog, xls, "--from", "1"}, "--from and --to do not apply to the full export"},
      {{runLog, xlsx, "--view", "full"}, "an .xlsx export holds the whole log"},
      {{runLog, xlsx, "--view", "list", "--change", "6"}, "an .xlsx export holds the whole log"},
      {{runLog, csv}, "the output's name must end in .xls or .xlsx, not " + csv},
      {{runLog, xls + ".bak"}, "the output's name must end in .xls or .xlsx, not " + xls + ".bak"},
      {{runLog, (dir / "xls").string()}, "the output's name must end in .xls or .xlsx"},
      {{runLog, "-"}, "the output's name must end in .xls or .xlsx, not -"},
  };
  for (const auto& [args, problem] : cases) {
    EXPECT_EQ(run(args), 2) << ::testing::PrintToString(args);
    const std::string told = err.str();
    EXPECT_EQ(told.rfind("tavelin: " + problem, 0), 0u) << told;
    EXPECT_TRUE(told.ends_with("\nRun 'tavelin log-export --help' for its options.\n")) << told;
    // Two line ends mean one line for the problem and one for the hint, with no usage text between
    // them.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 2) << told;
  }
  // Checked once after all the cases: a refused run must not have created an output file, not even
  // an empty one.
  EXPECT_FALSE(std::filesystem::exists(xls));
  EXPECT_FALSE(std::filesystem::exists(xlsx));
  EXPECT_FALSE(std::filesystem::exists(csv));
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out.str().find("usage:"), std::string::npos);
}

// The kind of spreadsheet is read from the name's extension in any case.
TEST_F(LogExportCommandTest, AnXlsNameInAnyCaseWritesTheXlsExport) {
  const std::string upper = (dir / "LOG.XLS").string();
  ASSERT_EQ(run({runLog, upper}), 0) << err.str();
  EXPECT_EQ(ReadWithXlrd(upper).at(0).At(2, 1), "1  Main");
}

TEST_F(LogExportCommandTest, FailuresExitWithOne) {
  EXPECT_EQ(run({(dir / "missing.json").string(), xls}), 1);
  EXPECT_NE(err.str().find("missing.json"), std::string::npos);
  EXPECT_EQ(run({runLog, (dir / "no folder" / "log.xls").string()}), 1);
  EXPECT_NE(err.str().find("no folder"), std::string::npos);
  // The .xlsx message is compared whole, so it must give the path and the system's reason and
  // nothing more.
  const std::string nowhere = (dir / "no folder" / "log.xlsx").string();
  EXPECT_EQ(run({runLog, nowhere}), 1);
  EXPECT_EQ(err.str(),
            "tavelin log-export: Cannot write " + nowhere + ": No such file or directory\n");
}

TEST_F(LogExportCommandTest, AnXlsxFileNameExportsEveryEntryInColumns) {
  for (const char* name : {"log.xlsx", "LOG.XLSX"}) {
    const std::string file = (dir / name).string();
    ASSERT_EQ(run({runLog, file}), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    std::vector<XlsxSheet> sheets = ReadWithOpenpyxl(file);
    ASSERT_EQ(sheets.size(), 1u) << name;
    // One row per entry plus the header row. The sample has five entries, hence the filter range
    // A1:G6 below, and Rows[5] is the last of them.
    ASSERT_EQ(sheets[0].Rows.size(), SampleLog().size() + 1) << name;
    EXPECT_EQ(sheets[0].Rows[0][6], "Details") << name;
    // The change text and its details, joined in one cell of the .xls export, have a column each
    // here, and the details start without leading blanks.
    EXPECT_EQ(sheets[0].Rows[5], (std::vector<std::string>{"4", "", "4.2", "顧客マスター", "6",
                                                           "Unreachable operation was removed",
                                                           "Operation #3:   Block"}))
        << name;
    EXPECT_EQ(sheets[0].FrozenAt, "A2") << name;
    EXPECT_EQ(sheets[0].AutoFilter, "A1:G6") << name;
  }
}

// One task's entries: the full export writes its heading and then one row per entry.
LogEntryList oneTaskLog(int entries) {
  LogEntryList log;
  for (int i = 0; i < entries; ++i)
    log.push_back(
        tavelin::testing::LogEntry(6, 2, 0, "2", "Kunden", "   Operation #" + std::to_string(i)));
  return log;
}

// The .xls export keeps its rows as they are; what it leaves out is counted on stderr, with
// the exports that keep every entry.
TEST_F(LogExportCommandTest, RowsBeyondTheXlsLimitAreCounted) {
  struct Case {
    int entries;
    std::string warning;  // empty: none
  };
  // The heading takes row 2, so 65532 entries fill rows 3 to 65534 exactly. One more leaves 1 row
  // out, and 65600 leave out 65600 - 65532 = 68. The middle case also checks the singular "row".
  const std::vector<Case> cases = {
      {65532, ""},
      {65533, "1 row beyond the .xls format's last row (65534) left out of "},
      {65600, "68 rows beyond the .xls format's last row (65534) left out of "},
  };
  for (const Case& c : cases) {
    WriteLogJson(runLog, oneTaskLog(c.entries), SampleStatus());
    // Rows left out are a warning and not a failure, so the exit code stays 0.
    ASSERT_EQ(run({runLog, xls}), 0) << err.str();
    if (c.warning.empty()) {
      EXPECT_EQ(err.str(), "") << c.entries;
    } else {
      EXPECT_EQ(err.str(), "tavelin log-export: warning: " + c.warning + xls +
                               "; an .xlsx export and " + runLog + " itself keep every entry\n")
          << c.entries;
    }
    // The same log given straight to WriteLogXls meets the same limit, but with no JSON file to
    // point to, the warning names the options that would keep every entry.
    std::ostringstream convertErr;
    ASSERT_EQ(WriteLogXls(oneTaskLog(c.entries), xls, convertErr), 0);
    if (c.warning.empty()) {
      EXPECT_EQ(convertErr.str(), "") << c.entries;
    } else {
      EXPECT_EQ(convertErr.str(), "tavelin: warning: " + c.warning + xls +
                                      "; --log-xlsx FILE and --log-json FILE keep every entry\n")
          << c.entries;
    }
  }
}

// Input that is not a log, however hostile, ends with a message naming the file and what is
// wrong, exit 1 and nothing written.
TEST_F(LogExportCommandTest, HostileInputIsRefusedByNameWithOne) {
  // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  const std::filesystem::path large = dir / "large.json";
  // resize_file needs an existing file, so an empty one is made first and then stretched to one
  // byte over the limit.
  std::ofstream(large).close();
  std::filesystem::resize_file(large, kMaxLogFileBytes + 1);
  // 1e400 is valid JSON but lies beyond the largest double, about 1.8e308.
  std::ofstream(dir / "overflow.json") << R"({"programs": [], "entries": [{"ChangeCode": 1e400}]})";
  std::ofstream(dir / "digits.json") << "{\"programs\": [" << std::string(1000000, '9') << "]}";
  // Brackets that are opened and never closed: a parser that calls itself for each level could run
  // out of stack before it reached the end.
  std::ofstream(dir / "deep.json") << std::string(200000, '[');
  // C3 begins a two-byte UTF-8 sequence, and 28 cannot continue it.
  std::ofstream(dir / "utf8.json") << "{\"programs\": [{\"ProgramName\": \"\xC3\x28\"}]}";
  // Well-formed JSON with an array where an integer belongs; the message must give the path to the
  // value, programs[0].ProgramNumber.
  std::ofstream(dir / "type.json") << R"({"programs": [{"ProgramNumber": []}], "entries": []})";
  struct Case {
    std::string file;
    const char* mentions;
  };
  const Case cases[] = {
      {(dir / "fifo.json").string(), "a FIFO"},
      {"/dev/zero", "a device"},
      {dir.Path().string(), "a directory"},
      {large.string(), "more than the limit"},
      {(dir / "overflow.json").string(), "a number too large"},
      {(dir / "digits.json").string(), "a number too large"},
      {(dir / "deep.json").string(), "nested more than"},
      {(dir / "utf8.json").string(), "UTF-8"},
      {(dir / "type.json").string(), "programs[0].ProgramNumber: not an integer"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run({c.file, xls}), 1) << c.file;
    EXPECT_NE(err.str().find("tavelin log-export: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.file), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.mentions), std::string::npos) << err.str();
  }
  // The cases share this output name, so one check after the loop covers them all.
  EXPECT_FALSE(std::filesystem::exists(xls));
}

TEST(WriteLogXls, WritesTheFullExportOrSaysWhyNot) {
  TempDir dir;
  std::ostringstream err;
  EXPECT_EQ(WriteLogXls(SampleLog(), dir / "run.xls", err), 0);
  // Row 4 follows the first program's heading in row 2 and its entry in row 3.
  EXPECT_EQ(ReadWithXlrd(dir / "run.xls").at(0).At(4, 1), "3  Kunden");
  EXPECT_EQ(WriteLogXls(SampleLog(), dir / "none" / "run.xls", err), 1);
  EXPECT_NE(err.str().find("could not be exported"), std::string::npos);
}

}  // namespace
