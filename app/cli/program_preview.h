// The unified diff of every file that a dry run would change: the run hands over the text each
// such file would get, which is kept in a temporary folder until the system's `diff -u`
// compares it with the file. The paths are those of the project folder, with "a/" and "b/" in
// front, so that `git apply` takes the diff.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/run.h"

namespace tavelin::cli {

// What the diffs tell while they are printed, for a progress line: the file about to be
// compared (1-based position among `total`), and that its diff is about to be written.
struct DiffProgress {
  std::function<void(int position, int total, const std::string& file)> Comparing;
  std::function<void()> Writing;
};

class ProgramPreview {
 public:
  // `projectFile`: the descriptor or export file; paths are shown relative to its folder.
  explicit ProgramPreview(const std::filesystem::path& projectFile);
  ~ProgramPreview();
  ProgramPreview(const ProgramPreview&) = delete;
  ProgramPreview& operator=(const ProgramPreview&) = delete;

  // Has `run`, a dry run, hand over the texts of the files it would change.
  void Attach(ConversionRun& run);
  // Writes the diffs to `out`, in the order of the run, telling `progress` as it goes. False,
  // told on stderr, when a text could not be kept or a diff could not run; false without a
  // word when `out` was closed.
  bool PrintDiffs(std::ostream& out, const DiffProgress& progress = {}) const;

 private:
  struct Change {
    std::filesystem::path Source;
    std::filesystem::path Converted;
  };
  void keep(const std::filesystem::path& source, std::string_view text);

  std::filesystem::path projectFolder_;
  std::filesystem::path folder_;  // the temporary folder; empty when none could be made
  std::vector<Change> changes_;
  bool failed_ = false;
};

}  // namespace tavelin::cli
