// In-place conversions of the example project killed at random moments: every program file is
// always either the one that was there or the converted one, never torn, and the next run
// completes and removes the temporary files the killed one left behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "cli/cli_runner.h"

namespace tavelin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ReadFile;
using testing::TempFolder;

const fs::path kExample = fs::path(TAVELIN_SOURCE_DIR) / "examples" / "Example";

// Starts `tavelin convert --in-place` on the project, its output thrown away.
pid_t startInPlaceConversion(const TempFolder& home, const fs::path& descriptor) {
  return testing::StartTavelin(home, {"convert", "--in-place", descriptor.string()});
}

// The program files of a project's source folder, by name.
std::map<std::string, std::string> programFiles(const fs::path& source) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Prg_", 0) == 0) files[name] = ReadFile(entry.path());
  }
  return files;
}

std::vector<std::string> temporaryFiles(const fs::path& source) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST(KillDuringConversion, EveryProgramFileIsWholeOldOrWholeNewAndTheNextRunCleansUp) {
  TempFolder home;
  // The converted files, and how long a whole run takes.
  fs::copy(kExample, home / "reference", fs::copy_options::recursive);
  const Clock::time_point started = Clock::now();
  ASSERT_EQ(testing::WaitForExit(startInPlaceConversion(home, home / "reference" / "Example.ovp")),
            0);
  const auto runTime =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
  const std::map<std::string, std::string> before = programFiles(kExample / "Source");
  const std::map<std::string, std::string> after = programFiles(home / "reference" / "Source");
  ASSERT_EQ(before.size(), after.size());
  ASSERT_NE(before, after);

  std::mt19937 random(20261214);
  std::uniform_int_distribution<long> moment(0, runTime.count());
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const fs::path project = home / ("trial" + std::to_string(trial));
    fs::copy(kExample, project, fs::copy_options::recursive);
    const pid_t pid = startInPlaceConversion(home, project / "Example.ovp");
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    testing::WaitForExit(pid);
    for (const auto& [name, text] : programFiles(project / "Source")) {
      ASSERT_TRUE(before.count(name)) << name;
      EXPECT_TRUE(text == before.at(name) || text == after.at(name)) << name << " is torn";
    }

    EXPECT_EQ(testing::WaitForExit(startInPlaceConversion(home, project / "Example.ovp")), 0);
    EXPECT_EQ(programFiles(project / "Source"), after);
    EXPECT_TRUE(temporaryFiles(project / "Source").empty());
    fs::remove_all(project);
  }
}

}  // namespace
}  // namespace tavelin
