// In-place conversions of the example project killed at random moments: every program file is
// always either the one that was there or the converted one, never torn, and the next run
// completes and removes the temporary files the killed one left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
  const std::string config = "XDG_CONFIG_HOME=" + (home / "config").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    ::dup2(devNull, 2);
    char* const argv[] = {const_cast<char*>(TAVELIN_CLI_PATH), const_cast<char*>("convert"),
                          const_cast<char*>("--in-place"), const_cast<char*>(descriptor.c_str()),
                          nullptr};
    // A fixed stamp: the converted files' last-update date is the same in every run.
    char* const envp[] = {const_cast<char*>(config.c_str()),
                          const_cast<char*>("SOURCE_DATE_EPOCH=1767261600"),
                          const_cast<char*>("TZ=UTC"), nullptr};
    ::execve(TAVELIN_CLI_PATH, argv, envp);
    ::_exit(127);
  }
  return pid;
}

int waitForExit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  ASSERT_EQ(waitForExit(startInPlaceConversion(home, home / "reference" / "Example.ovp")), 0);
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
    waitForExit(pid);
    for (const auto& [name, text] : programFiles(project / "Source")) {
      ASSERT_TRUE(before.count(name)) << name;
      EXPECT_TRUE(text == before.at(name) || text == after.at(name)) << name << " is torn";
    }

    EXPECT_EQ(waitForExit(startInPlaceConversion(home, project / "Example.ovp")), 0);
    EXPECT_EQ(programFiles(project / "Source"), after);
    EXPECT_TRUE(temporaryFiles(project / "Source").empty());
    fs::remove_all(project);
  }
}

}  // namespace
}  // namespace tavelin
