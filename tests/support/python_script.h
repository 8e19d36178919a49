// Runs a Python script with Debian's /usr/bin/python3 (whose modules, such as xlrd and
// openpyxl, the tests read spreadsheets back with) and returns what it printed.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavelin::testing {

// The script's standard output and error output together. Arguments are quoted for the shell
// with single quotes, so they must not hold one.
inline std::string RunPythonScript(const std::string& script,
                                   const std::vector<std::string>& arguments) {
  std::string command = "/usr/bin/python3 -c '" + script + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot start /usr/bin/python3");
  std::string output;
  char buffer[65536];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, n);
  return output;
}

}  // namespace tavelin::testing
