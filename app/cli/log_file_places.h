// Where the command line may write a log file: never over a file of the project that the run
// reads or rewrites, and to stdout only for the JSON log.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavelin::cli {

// Why `option` may not write its log to `logFile` for the project of `projectFile` (a
// descriptor or an export file); empty when it may. Refused are "-" for any option but
// --log-json, the project file itself, and every path in the descriptor's source folder, also
// one that does not exist yet. Paths are compared by identity (device and inode) as well as
// by name, so that a link, a hard link or a bind mount leading to the project counts too.
std::string LogFileProblem(std::string_view option, const std::filesystem::path& logFile,
                           const std::filesystem::path& projectFile);

}  // namespace tavelin::cli
