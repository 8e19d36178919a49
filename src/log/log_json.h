// The log of a run as a JSON file: {"programs": [status rows], "entries": [log entries]},
// every field under its record name, each entry with its catalogue "Message". The command
// line writes it after a run and exports spreadsheets from it later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_probe.h"
#include "log/log_entries.h"

namespace tavelin {

class LogFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunLogFile {
  std::vector<TLogData_ViewBy> Programs;
  LogEntryList Entries;
};

// Writes the document record by record, so that a large log is never held twice.
void StreamLogJson(std::ostream& out, const LogEntryList& entries,
                   const std::vector<TLogData_ViewBy>& programs);
// Throws LogFileError when the file cannot be written.
void WriteLogJson(const std::filesystem::path& file, const LogEntryList& entries,
                  const std::vector<TLogData_ViewBy>& programs);

// Throws LogFileError, naming the entry and field, for anything that is not such a log: text
// that is not JSON (truncated, not UTF-8), nesting far deeper than a log's, a number too
// large to read, a value of the wrong type or out of range. Missing fields keep their empty
// values; "Message" is derived and not read.
RunLogFile ParseLogJson(std::string_view text);

// Log files larger than the limit of every file read are refused unread: real logs stay far
// below it.
inline constexpr std::uintmax_t kMaxLogFileBytes = kDefaultMaxFileBytes;

// Reads a regular file of at most kMaxLogFileBytes; a FIFO, device, directory or socket is
// refused by its kind, without waiting on it or reading it. Every LogFileError names the file.
RunLogFile ReadLogJson(const std::filesystem::path& file);

}  // namespace tavelin
