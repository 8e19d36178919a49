// The bundled example project converts to exactly the checked-in golden copy, and every
// converted task stays well formed. Set TAVELIN_UPDATE_GOLDEN=1 to rewrite the golden copy
// after an intended change, then review its diff.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "log/log_text.h"
#include "project/run_command.h"
#include "support/test_project.h"
#include "support/well_formed.h"
#include "xml/document.h"

namespace tavelin {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(TAVELIN_SOURCE_DIR) / "examples" / "Example";
// Lies in the source tree, so an update run rewrites the checked-in files. It holds log.txt and a
// Source folder that mirrors the converted one.
const fs::path kGolden = fs::path(TAVELIN_SOURCE_DIR) / "tests" / "golden" / "example";

// 2026-03-01 10:30:00 local time: the date the golden copy was made with.
std::chrono::system_clock::time_point fixedClock() {
  // std::tm counts years from 1900 and months from 0, so 126 and 2 mean March 2026. The -1 in
  // tm_isdst lets mktime work out daylight saving for the local zone, which keeps the wall clock
  // at 10:30.
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 1;
  local.tm_hour = 10;
  local.tm_min = 30;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// Runs the whole conversion in its constructor, so a test that declares one gets its own folder
// and finished output. ASSERT macros can't be used in a constructor, so the outcome is kept in
// result, and each test asserts Completed before it reads source.
struct ConvertedExample {
  testing::TempFolder folder;
  ConversionRun run;
  RunResult result;
  fs::path source;

  ConvertedExample() {
    testing::RecordingRunObserver ui;
    run.Observer = &ui;
    run.Clock = fixedClock;
    // As the demo converts it: with the two rules that are off by default switched on, so
    // that every change a pass can make shows.
    run.Settings.RemoveNonExecutedOperations = true;
    run.Settings.DeleteEmptyHandlers = true;
    run.Settings.ImportFileName = (kExample / "Example.ovp").string();
    run.Options.ConvertToDestinationFolder = true;
    run.Options.DestinationProjectName = "ExampleConverted";
    run.Options.DestinationFolder = (folder / "ExampleConverted").string();
    RunCommandState state;
    result = RunConversion(run, state);
    // ui dies with this constructor while run lives on, so the pointer must not stay behind.
    run.Observer = nullptr;
    source = folder / "ExampleConverted" / "Source";
  }
};

// Only the presence of the variable counts: TAVELIN_UPDATE_GOLDEN=0 also turns rewriting on.
bool updating() {
  return std::getenv("TAVELIN_UPDATE_GOLDEN") != nullptr;
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this function, so the
// caller's loop still goes on to the remaining files. In update mode nothing is compared; the
// golden file is created or overwritten.
void compareWithGolden(const fs::path& produced, const fs::path& golden) {
  if (updating()) {
    fs::create_directories(golden.parent_path());
    fs::copy_file(produced, golden, fs::copy_options::overwrite_existing);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(testing::ReadFile(produced), testing::ReadFile(golden)) << produced.filename();
}

TEST(ExampleConversion, MatchesTheGoldenCopyByteForByte) {
  ConvertedExample example;
  ASSERT_EQ(example.result, RunResult::Completed);
  for (const fs::directory_entry& entry : fs::directory_iterator(example.source))
    compareWithGolden(entry.path(), kGolden / "Source" / entry.path().filename());
  // The log text goes through a file so that the same helper can compare it or, in update mode,
  // copy it.
  testing::WriteFile(example.folder / "log.txt",
                     RenderRunLogText(example.run.ConversionLog, example.run.ProgramStatusList));
  compareWithGolden(example.folder / "log.txt", kGolden / "log.txt");
}

TEST(ExampleConversion, EveryConvertedTaskIsWellFormed) {
  ConvertedExample example;
  ASSERT_EQ(example.result, RunResult::Completed);
  int tasks = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(example.source)) {
    if (entry.path().filename().string().rfind("Prg_", 0) != 0) continue;
    auto doc = xml::Document::Load(entry.path());
    xml::Node programs = doc->Root().Path("ProgramsRepository/Programs");
    // Stack of tasks still to visit. Popping one and pushing its direct Task children reaches
    // nested sub-tasks without recursion.
    std::vector<xml::Node> pending;
    for (xml::Node task = programs.FirstChild(); task; task = task.NextSibling())
      pending.push_back(task);
    while (!pending.empty()) {
      xml::Node task = pending.back();
      pending.pop_back();
      if (task.Name() != "Task") continue;
      ++tasks;
      EXPECT_TRUE(testing::IsWellFormed(task)) << entry.path().filename();
      for (xml::Node child = task.FirstChild(); child; child = child.NextSibling())
        if (child.Name() == "Task") pending.push_back(child);
    }
  }
  // Keeps the test from passing on an empty walk, for example if no file name began with Prg_.
  EXPECT_GE(tasks, 8);
}

TEST(ExampleConversion, ConvertingTheResultAgainInPlaceChangesNothing) {
  ConvertedExample example;
  ASSERT_EQ(example.result, RunResult::Completed);
  std::map<fs::path, std::string> before;
  for (const fs::directory_entry& entry : fs::directory_iterator(example.source))
    before[entry.path()] = testing::ReadFile(entry.path());

  ConversionRun again;
  again.Clock = fixedClock;
  again.Settings.ImportFileName =
      (example.folder / "ExampleConverted" / "ExampleConverted.ovp").string();
  // The converted project is now both input and output, which is why its texts were saved in
  // before first.
  again.Options.ConvertToDestinationFolder = false;
  RunCommandState state;
  ASSERT_EQ(RunConversion(again, state), RunResult::Completed);
  for (const TLogData_ViewBy& row : again.ProgramStatusList)
    EXPECT_EQ(row.StatusText, "No changes") << row.ProgramName;
  // Only reports remain: tasks too complex, duplicate names, variables on several forms,
  // Select Programs kept.
  for (const TLogData& entry : again.ConversionLog)
    EXPECT_TRUE(entry.ChangeCode == kTooComplexToConvert ||
                entry.ChangeCode == kVariableOnSeveralForms ||
                entry.ChangeCode == kSelectProgramKeptBesideZoom ||
                entry.ChangeCode == kDuplicateControlName)
        << entry.ChangeCode << " " << entry.Details;
  for (const auto& [file, text] : before)
    EXPECT_EQ(testing::ReadFile(file), text) << file.filename();
}

}  // namespace
}  // namespace tavelin
