// The progress line while `convert --diff` prints its diffs: it names each file as its diff is
// made, and on a terminal that stdout shares it makes way before each diff is written, so
// that no diff line starts behind it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <optional>

#include "cli/cli_runner.h"

namespace tavelin {
namespace {

using testing::Contains;
using testing::TempFolder;

struct TerminalRun {
  std::string terminal;  // everything that reached the terminal
  std::string piped;     // stdout, when it went to a pipe
  int exitCode = -1;
};

// Reads what `fd` has; false once it is closed (a terminal whose other side is closed reports
// an error instead of the end).
bool readSome(int fd, std::string& into) {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  if (n <= 0) return false;
  into.append(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

// Runs `tavelin convert` with stderr on a new terminal that passes bytes as they are, and
// stdout on that terminal too or on a pipe. Nothing when no terminal can be opened here.
std::optional<TerminalRun> convertOnTerminal(const TempFolder& home,
                                             const std::vector<std::string>& arguments,
                                             bool stdoutOnTerminal) {
  termios raw{};
  ::cfmakeraw(&raw);
  int terminal = -1;
  int terminalSide = -1;
  if (::openpty(&terminal, &terminalSide, nullptr, &raw, nullptr) != 0) return std::nullopt;
  std::array<int, 2> pipe{};
  if (::pipe(pipe.data()) != 0) return std::nullopt;
  const std::string config = "XDG_CONFIG_HOME=" + (home / "config").string();
  std::vector<char*> argv{const_cast<char*>(TAVELIN_CLI_PATH), const_cast<char*>("convert")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  char* const envp[] = {const_cast<char*>(config.c_str()), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(stdoutOnTerminal ? terminalSide : pipe[1], 1);
    ::dup2(terminalSide, 2);
    ::close(terminal);
    ::close(terminalSide);
    ::close(pipe[0]);
    ::close(pipe[1]);
    ::execve(TAVELIN_CLI_PATH, argv.data(), envp);
    ::_exit(127);
  }
  ::close(terminalSide);
  ::close(pipe[1]);
  TerminalRun run;
  std::array<pollfd, 2> open{{{terminal, POLLIN, 0}, {pipe[0], POLLIN, 0}}};
  while (open[0].fd >= 0 || open[1].fd >= 0) {
    if (::poll(open.data(), open.size(), -1) < 0) break;
    for (pollfd& side : open) {
      if (side.fd < 0 || side.revents == 0) continue;
      if (!readSome(side.fd, side.fd == terminal ? run.terminal : run.piped)) {
        ::close(side.fd);
        side.fd = -1;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

constexpr const char* kClear = "\r\033[K";

class DiffProgress : public ::testing::Test {
 protected:
  TempFolder folder;
  const std::filesystem::path descriptor = testing::WriteProject(
      folder.Path(), {{"1", testing::CustomersProgram()}, {"2", testing::CustomersProgram()}});
  const std::vector<std::string> arguments{descriptor.string(), "--in-place", "--dry-run",
                                           "--diff"};
};

TEST_F(DiffProgress, OnTheTerminalOfTheDiffItMakesWayBeforeEachDiff) {
  std::optional<TerminalRun> run = convertOnTerminal(folder, arguments, true);
  if (!run) GTEST_SKIP() << "no terminal can be opened here";
  ASSERT_EQ(run->exitCode, 0) << run->terminal;
  const std::pair<const char*, const char*> steps[] = {{"diff 1/2  ", "Prg_1.xml"},
                                                       {"diff 2/2  ", "Prg_2.xml"}};
  for (const auto& [step, file] : steps) {
    EXPECT_TRUE(Contains(run->terminal, kClear + std::string(step) + file + kClear +
                                            "--- a/Source/" + file + "\n+++ b/Source/" + file +
                                            "\n"))
        << run->terminal;
  }
}

TEST_F(DiffProgress, WithStdoutElsewhereItMovesFromFileToFile) {
  std::optional<TerminalRun> run = convertOnTerminal(folder, arguments, false);
  if (!run) GTEST_SKIP() << "no terminal can be opened here";
  ASSERT_EQ(run->exitCode, 0) << run->terminal;
  EXPECT_TRUE(Contains(run->terminal, std::string(kClear) + "diff 1/2  Prg_1.xml" + kClear +
                                          "diff 2/2  Prg_2.xml" + kClear + "tavelin: 2 converted"))
      << run->terminal;
  EXPECT_FALSE(Contains(run->terminal, "--- a/")) << run->terminal;
  EXPECT_TRUE(Contains(run->piped, "--- a/Source/Prg_1.xml\n")) << run->piped;
  EXPECT_TRUE(Contains(run->piped, "--- a/Source/Prg_2.xml\n")) << run->piped;
}

}  // namespace
}  // namespace tavelin
