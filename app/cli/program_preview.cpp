#include "program_preview.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace tavelin::cli {

namespace fs = std::filesystem;

namespace {

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The path of `file` as the diff names it: from the project folder on, else as it is.
std::string shownPath(const fs::path& file, const fs::path& projectFolder) {
  std::error_code error;
  const fs::path relative = fs::relative(file, projectFolder, error);
  if (error || relative.empty() || *relative.begin() == "..") return file.generic_string();
  return relative.generic_string();
}

// `diff -u` of the file and its converted text; false when diff could not compare them.
// `writing` is told before the first of it is written.
bool printDiff(const fs::path& source, const fs::path& converted, const std::string& shown,
               std::ostream& out, const std::function<void()>& writing) {
  const std::string command = "diff -u --label " + shellQuoted("a/" + shown) + " --label " +
                              shellQuoted("b/" + shown) + " " + shellQuoted(source.string()) + " " +
                              shellQuoted(converted.string());
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  std::array<char, 4096> buffer{};
  bool written = false;
  // A closed output ends the copy; diff then ends on its own closed pipe.
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    if (!written && writing) writing();
    written = true;
    if (!out.write(buffer.data(), static_cast<std::streamsize>(n))) break;
  }
  // All of it is out before the progress line shows again on a shared terminal.
  out << std::flush;
  const int status = ::pclose(pipe);
  // diff exits with 1 when the files differ, 2 when it could not compare them.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

}  // namespace

ProgramPreview::ProgramPreview(const fs::path& projectFile)
    : projectFolder_(fs::absolute(projectFile).parent_path()) {
  std::string pattern = (fs::temp_directory_path() / "tavelin-preview-XXXXXX").string();
  if (::mkdtemp(pattern.data())) folder_ = pattern;
}

ProgramPreview::~ProgramPreview() {
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

void ProgramPreview::Attach(ConversionRun& run) {
  run.PreviewChange = [this](const fs::path& source, std::string_view text) { keep(source, text); };
}

void ProgramPreview::keep(const fs::path& source, std::string_view text) {
  if (folder_.empty()) {
    failed_ = true;
    return;
  }
  const fs::path converted = folder_ / std::to_string(changes_.size());
  std::ofstream out(converted, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out.flush()) failed_ = true;
  changes_.push_back({source, converted});
}

bool ProgramPreview::PrintDiffs(std::ostream& out, const DiffProgress& progress) const {
  if (failed_) {
    std::cerr << "tavelin: " << (folder_.empty() ? fs::temp_directory_path() : folder_).string()
              << ": the converted texts for the diff could not be kept; set TMPDIR to a folder "
                 "with room\n";
    return false;
  }
  out << std::flush;
  const int total = static_cast<int>(changes_.size());
  for (int position = 1; position <= total; ++position) {
    const Change& change = changes_[static_cast<std::size_t>(position - 1)];
    if (progress.Comparing) progress.Comparing(position, total, change.Source.filename().string());
    const bool compared =
        printDiff(change.Source, change.Converted, shownPath(change.Source, projectFolder_), out,
                  progress.Writing);
    if (!out) return false;  // the output was closed: the caller ends quietly
    if (!compared) {
      std::cerr << "tavelin: " << change.Source.string() << ": diff could not compare it\n";
      return false;
    }
  }
  out << std::flush;
  return true;
}

}  // namespace tavelin::cli
