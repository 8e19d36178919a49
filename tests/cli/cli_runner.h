// Runs the tavelin binary as a user does, with its own settings folder, and keeps its exit
// code, stdout and stderr apart.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "support/test_project.h"

namespace tavelin::testing {

// A program of one online task whose Record Main holds one Update going forward: a
// conversion always changes it.
inline const std::string& CustomersProgram() {
  static const std::string program =
      ProgramXml(OnlineTaskXml("Customers", LineXml("<Update><Direction val=\"F\"/></Update>")));
  return program;
}

struct CliResult {
  int exitCode = -1;
  std::string out;  // stdout
  std::string err;  // stderr
  // Both, stdout first, for texts that may be on either.
  std::string all() const { return out + err; }
};

inline std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// The settings file lives in home/config; stderr is kept in home/stderr.txt. With a
// `workingFolder` the command runs there, for relative paths as a user types them.
inline CliResult RunTavelin(const TempFolder& home, const std::string& arguments,
                            const std::filesystem::path& workingFolder = {}) {
  const std::filesystem::path errFile = home / "stderr.txt";
  std::string command = "XDG_CONFIG_HOME=" + Quoted(home / "config") + " '" + TAVELIN_CLI_PATH +
                        "' " + arguments + " 2>" + Quoted(errFile) + " </dev/null";
  if (!workingFolder.empty()) command = "cd " + Quoted(workingFolder) + " && " + command;
  FILE* pipe = ::popen(command.c_str(), "r");
  CliResult result;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    result.out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadFile(errFile);
  std::filesystem::remove(errFile);
  return result;
}

// Starts `tavelin` with `arguments` as a process of its own, its settings in home/config and a
// fixed clock (every run writes the same last-update dates), stdin empty and stdout and stderr
// in the files given.
inline pid_t StartTavelin(const TempFolder& home, const std::vector<std::string>& arguments,
                          const std::filesystem::path& out = "/dev/null",
                          const std::filesystem::path& err = "/dev/null") {
  const std::string config = "XDG_CONFIG_HOME=" + (home / "config").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::vector<char*> argv{const_cast<char*>(TAVELIN_CLI_PATH)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    char* const envp[] = {const_cast<char*>(config.c_str()),
                          const_cast<char*>("SOURCE_DATE_EPOCH=1767261600"),
                          const_cast<char*>("TZ=UTC"), nullptr};
    ::execve(TAVELIN_CLI_PATH, argv.data(), envp);
    ::_exit(127);
  }
  return pid;
}

// The exit code of a process StartTavelin started, or -1 when a signal ended it.
inline int WaitForExit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace tavelin::testing
