// Where the HTML manual is: installed beside the programs, or in the source tree when a
// program runs from its build folder.
#pragma once

#include <filesystem>
#include <string>

namespace tavelin {

// The manual's first page: `<prefix>/share/tavelin/manual/index.html` for programs installed
// in `<prefix>/bin`, else `docs/manual/index.html` of the source tree the build folder sits
// in (one or two levels up). Empty when neither exists.
std::filesystem::path ManualIndexFile(const std::filesystem::path& programFolder);

// The address that opens the manual at a help context: "file:///…/index.html#context-101".
std::string ManualAddress(const std::filesystem::path& indexFile, int helpContext);

}  // namespace tavelin
