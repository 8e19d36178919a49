// Helpers shared by the fuzz targets: the input as text, split into the parts a target
// needs, a few bytes taken as choices, a private temporary folder, and the stop on a finding.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace tavelin::fuzz {

// Consumes the input from the front.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // The next byte, or 0 when none is left.
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  // The text up to the next `separator` (which is consumed), or everything that is left.
  std::string_view Part(std::string_view separator) {
    const std::size_t end = rest_.find(separator);
    std::string_view part = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + separator.size());
    return part;
  }

  std::string_view Rest() {
    std::string_view rest = rest_;
    rest_ = {};
    return rest;
  }

 private:
  std::string_view rest_;
};

// Separates the files of one input: a line of its own that no real file holds.
inline constexpr std::string_view kFileSeparator = "\n====\n";

// A report of a broken property; the sanitizers and libFuzzer take abort() as a finding.
[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::abort();
}

// A folder of the process's own under the system's temporary folder, removed at exit.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavelin-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Finding("cannot create a temporary folder");
    path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Writes `content` to `name` in the folder, making the folders on the way.
  std::filesystem::path Write(const std::filesystem::path& name, std::string_view content) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) Finding("cannot write " + file.string());
    return file;
  }

 private:
  std::filesystem::path path_;
};

// The one private folder of the process.
inline const PrivateFolder& ProcessFolder() {
  static const PrivateFolder folder;
  return folder;
}

}  // namespace tavelin::fuzz
