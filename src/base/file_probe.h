// Probes a program file before it is written, and keeps program ids from becoming paths.
#pragma once

#include <filesystem>
#include <string_view>

namespace tavelin {

// True when the file exists and cannot be taken over for writing: it cannot be opened for
// reading and writing, or another process holds a lock on it (flock or fcntl). A missing
// file is not in use.
bool FileInUse(const std::filesystem::path& file);

// A program id from the outline becomes part of a file name ("Prg_" + id + ".xml"); only a
// plain name may: not empty, no path separator, no NUL, not "." or "..".
bool IsPlainProgramId(std::string_view id);

}  // namespace tavelin
