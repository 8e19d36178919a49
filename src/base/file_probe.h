// Probes a program file before it is written, and keeps program ids from becoming paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavelin {

// Which locks held on a file count. A run that holds an flock lock on a file itself asks only
// for the record locks of others: its own flock lock would be taken for another's.
enum class FileLocks { Any, RecordLocksOnly };

// True when the file exists and cannot be taken over for writing: it cannot be opened for
// reading and writing, or another process holds a lock on it (flock or fcntl). A missing
// file is not in use.
bool FileInUse(const std::filesystem::path& file, FileLocks locks = FileLocks::Any);

// Why the existing file cannot be opened for writing, in the system's words ("Permission
// denied"); empty when it can, or when it does not exist.
std::string WhyNotWritable(const std::filesystem::path& file);

// Files larger than this are not read unless the user allows more: far above any real
// program, far below what would exhaust memory.
inline constexpr std::uintmax_t kDefaultMaxFileBytes = std::uintmax_t{1} << 30;

// True when `file` is a symbolic link (or passes through one in its last component) that
// resolves to a place outside `folder`, or that leads to nothing.
bool LinkLeadsOutOf(const std::filesystem::path& file, const std::filesystem::path& folder);

// A program id from the outline becomes part of a file name ("Prg_" + id + ".xml"); only a
// plain name may: not empty, no path separator, no NUL, not "." or "..", and short enough
// for the file name to be one the file system can hold.
bool IsPlainProgramId(std::string_view id);

}  // namespace tavelin
