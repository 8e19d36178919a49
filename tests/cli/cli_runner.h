// Runs the tavelin binary as a user does, with its own settings folder, and keeps its exit
// code, stdout and stderr apart.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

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

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace tavelin::testing
