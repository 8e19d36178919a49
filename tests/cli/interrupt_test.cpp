// `tavelin convert` stopped by the signals a user or a job runner sends: Ctrl+C, SIGTERM and a
// pager that quits. The run finishes the program in hand, leaves every file old or new and no
// temporary file, writes the logs asked for, and makes a destination project only when it
// completes. Dry runs ask nothing about an existing destination.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/cli_runner.h"

namespace tavelin {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::Quoted;
using testing::ReadFile;
using testing::TempFolder;

const std::string kMain = testing::ProgramXml(
    "<Task MainProgram=\"Y\"><Header description=\"Main\"><TaskType val=\"B\"/></Header></Task>");

// Enough programs that a signal sent once the second is written lands in the middle of the run.
constexpr int kPrograms = 1000;

// A project "Proj" of a main program and many that a conversion changes; its default
// destination is "Proj_Converted" beside it.
fs::path writeBigProject(const fs::path& folder, int programs = kPrograms) {
  std::vector<std::pair<std::string, std::string>> files{{"1", kMain}};
  for (int id = 2; id <= programs; ++id)
    files.emplace_back(std::to_string(id), testing::CustomersProgram());
  return testing::WriteProject(folder / "Proj", files);
}

// `tavelin convert` with `arguments`, its stdout and stderr kept in files of `home`.
pid_t startConversion(const TempFolder& home, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "convert");
  return testing::StartTavelin(home, arguments, home / "stdout.txt", home / "stderr.txt");
}

bool waitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

std::map<std::string, std::string> programFiles(const fs::path& source) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("Prg_")) files[name] = ReadFile(entry.path());
  }
  return files;
}

// Names in `folder` that a save or a destination kept aside: ".NAME.tmp-XXXXXX".
std::vector<std::string> temporaryNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (Contains(name, ".tmp-")) names.push_back(name);
  }
  return names;
}

// The status rows of a JSON log by their status text, counted.
std::map<std::string, int> statusCounts(const fs::path& jsonLog) {
  std::map<std::string, int> counts;
  const nlohmann::json log = nlohmann::json::parse(ReadFile(jsonLog));
  for (const nlohmann::json& row : log.at("programs"))
    ++counts[row.at("StatusText").get<std::string>()];
  return counts;
}

constexpr const char* kNotReached = "Not converted: run interrupted";

TEST(InterruptedConversion, InPlaceEveryFileIsOldOrNewAndTheLogTellsWhatWasDone) {
  TempFolder home;
  const fs::path pristine = writeBigProject(home / "pristine").parent_path();
  fs::copy(pristine, home / "reference", fs::copy_options::recursive);
  ASSERT_EQ(testing::WaitForExit(startConversion(
                home, {"--in-place", (home / "reference" / "Example.ovp").string()})),
            0)
      << ReadFile(home / "stderr.txt");
  const std::map<std::string, std::string> before = programFiles(pristine / "Source");
  const std::map<std::string, std::string> after = programFiles(home / "reference" / "Source");

  struct Case {
    const char* what;
    std::vector<int> signals;
    int exitCode;
  } cases[] = {
      {"Ctrl+C", {SIGINT}, 130},
      {"SIGTERM", {SIGTERM}, 143},
      {"Ctrl+C twice", {SIGINT, SIGINT}, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path project = home / "trial";
    fs::copy(pristine, project, fs::copy_options::recursive);
    const fs::path log = home / "run.json";
    const pid_t pid = startConversion(
        home, {"--in-place", (project / "Example.ovp").string(), "--log-json", log.string()});
    ASSERT_TRUE(waitUntil(
        [&] { return ReadFile(project / "Source" / "Prg_2.xml") != before.at("Prg_2.xml"); }));
    for (int signal : c.signals) ::kill(pid, signal);
    EXPECT_EQ(testing::WaitForExit(pid), c.exitCode);

    int converted = 0;
    for (const auto& [name, text] : programFiles(project / "Source")) {
      EXPECT_TRUE(text == before.at(name) || text == after.at(name)) << name << " is torn";
      if (text != before.at(name)) ++converted;
    }
    EXPECT_LT(converted, kPrograms) << "the run was not interrupted";
    EXPECT_TRUE(temporaryNames(project / "Source").empty());
    const std::map<std::string, int> rows = statusCounts(log);
    EXPECT_EQ(rows.count("Converted") ? rows.at("Converted") : 0, converted);
    EXPECT_GT(rows.count(kNotReached) ? rows.at(kNotReached) : 0, 0);
    EXPECT_TRUE(Contains(ReadFile(home / "stderr.txt"), "interrupted after "))
        << ReadFile(home / "stderr.txt");
    fs::remove_all(project);
  }
}

TEST(InterruptedConversion, IntoADestinationLeavesNoFolderAtItsPlace) {
  TempFolder home;
  const fs::path descriptor = writeBigProject(home.Path());
  const std::map<std::string, std::string> before = programFiles(home / "Proj" / "Source");
  const fs::path log = home / "run.json";
  const pid_t pid = startConversion(home, {descriptor.string(), "--log-json", log.string()});
  // The destination is being built: its second program is written.
  ASSERT_TRUE(waitUntil([&] {
    for (const std::string& name : temporaryNames(home.Path()))
      if (fs::exists(home / name / "Source" / "Prg_2.xml")) return true;
    return false;
  }));
  ::kill(pid, SIGINT);
  EXPECT_EQ(testing::WaitForExit(pid), 130);
  EXPECT_FALSE(fs::exists(home / "Proj_Converted"));
  EXPECT_TRUE(temporaryNames(home.Path()).empty());
  EXPECT_EQ(programFiles(home / "Proj" / "Source"), before);
  const std::map<std::string, int> rows = statusCounts(log);
  EXPECT_GT(rows.count("Converted") ? rows.at("Converted") : 0, 0);
  EXPECT_GT(rows.count(kNotReached) ? rows.at(kNotReached) : 0, 0);
  EXPECT_TRUE(Contains(ReadFile(home / "stderr.txt"), "nothing written to"))
      << ReadFile(home / "stderr.txt");
}

// A pager that quits before the diff has been read ends the command quietly, and the converted
// texts kept for the diff go with it.
TEST(InterruptedConversion, AClosedPagerEndsTheDiffQuietlyAndLeavesNoTemporaryCopy) {
  TempFolder home;
  const fs::path descriptor = writeBigProject(home.Path());
  fs::create_directories(home / "tmp");
  const std::string command =
      "TMPDIR=" + Quoted(home / "tmp") + " XDG_CONFIG_HOME=" + Quoted(home / "config") + " '" +
      TAVELIN_CLI_PATH + "' convert " + Quoted(descriptor) + " --check --diff 2>" +
      Quoted(home / "stderr.txt") + " | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}";
  testing::WriteFile(home / "pipe.sh", command);
  const int status = std::system(("bash " + Quoted(home / "pipe.sh")).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 141);
  EXPECT_TRUE(fs::is_empty(home / "tmp"));
  EXPECT_EQ(ReadFile(home / "stderr.txt").find("tavelin: "), std::string::npos)
      << ReadFile(home / "stderr.txt");
}

// A dry run and a check write nothing, so an existing destination does not stop them; a run
// that writes asks, and with --overwrite replaces the old folder only once it is complete.
TEST(InterruptedConversion, DryRunsIgnoreAnExistingDestinationAndARunReplacesIt) {
  TempFolder home;
  const fs::path descriptor = writeBigProject(home.Path(), 3);
  testing::WriteFile(home / "Proj_Converted" / "keep.txt", "old");
  const struct {
    const char* options;
    int exitCode;
  } dryRuns[] = {{"--dry-run", 0}, {"--check", 4}};
  for (const auto& run : dryRuns) {
    SCOPED_TRACE(run.options);
    const testing::CliResult result =
        testing::RunTavelin(home, "convert " + Quoted(descriptor) + " " + run.options);
    EXPECT_EQ(result.exitCode, run.exitCode) << result.err;
    EXPECT_FALSE(Contains(result.err, "Folder already exists")) << result.err;
    EXPECT_EQ(ReadFile(home / "Proj_Converted" / "keep.txt"), "old");
  }
  const testing::CliResult refused = testing::RunTavelin(home, "convert " + Quoted(descriptor));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Contains(refused.err, "Folder already exists")) << refused.err;

  const testing::CliResult replaced =
      testing::RunTavelin(home, "convert " + Quoted(descriptor) + " --overwrite");
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_FALSE(fs::exists(home / "Proj_Converted" / "keep.txt"));
  EXPECT_TRUE(fs::exists(home / "Proj_Converted" / "Proj_Converted.ovp"));
  EXPECT_NE(ReadFile(home / "Proj_Converted" / "Source" / "Prg_2.xml"),
            ReadFile(home / "Proj" / "Source" / "Prg_2.xml"));
  EXPECT_TRUE(temporaryNames(home.Path()).empty());
}

}  // namespace
}  // namespace tavelin
