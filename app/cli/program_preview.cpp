#include "program_preview.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

#include "base/text.h"
#include "project/program_outline.h"
#include "project/run_command.h"

namespace tavelin::cli {

namespace fs = std::filesystem;

namespace {

struct ProgramFilePair {
  fs::path Source;
  fs::path Converted;
};

// A temporary folder that removes itself with everything in it.
class PreviewFolder {
 public:
  PreviewFolder() {
    std::string pattern = (fs::temp_directory_path() / "tavelin-preview-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PreviewFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  PreviewFolder(const PreviewFolder&) = delete;
  PreviewFolder& operator=(const PreviewFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The program files of the source and their converted copies in the preview.
std::vector<ProgramFilePair> programFilePairs(const ConversionRun& preview) {
  const fs::path importFile(preview.Settings.ImportFileName);
  if (ToUpperAscii(importFile.extension().string()) != ".OVP")
    return {{importFile, fs::path(preview.Options.DestinationFolder) / importFile.filename()}};
  std::vector<ProgramFilePair> pairs;
  for (const OutlineProgram& program : ReadProgramOutline(importFile).Programs) {
    if (!program.Exists) continue;
    pairs.push_back({program.File, preview.DestinationSourceFolder / program.File.filename()});
  }
  return pairs;
}

// `diff -u` of one file and its converted copy, labelled with the source's path.
bool printDiff(const ProgramFilePair& pair, std::ostream& out) {
  const std::string label = pair.Source.string();
  const std::string command =
      "diff -u --label " + shellQuoted(label) + " --label " + shellQuoted(label + " (converted)") +
      " " + shellQuoted(pair.Source.string()) + " " + shellQuoted(pair.Converted.string());
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    out.write(buffer.data(), static_cast<std::streamsize>(n));
  const int status = ::pclose(pipe);
  // diff exits with 1 when the files differ, 2 when it could not compare them.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

}  // namespace

bool PrintProgramDiffs(const ConversionRun& dryRun, std::ostream& out) {
  PreviewFolder folder;
  if (folder.Path().empty()) {
    std::cerr << "tavelin: no temporary folder for the diff\n";
    return false;
  }
  SilentRunObserver silent;
  ConversionRun preview;
  preview.Observer = &silent;
  preview.Texts = dryRun.Texts;
  preview.Settings = dryRun.Settings;
  preview.Options = dryRun.Options;
  preview.Options.DryRun = false;
  preview.Options.ConvertToDestinationFolder = true;
  preview.Options.DestinationFolder = (folder.Path() / "converted").string();
  if (Trim(preview.Options.DestinationProjectName).empty())
    preview.Options.DestinationProjectName = "Preview";
  RunCommandState state;
  RunServices services;
  services.FreeMegabytes = [](const fs::path&) { return std::numeric_limits<int32_t>::max(); };
  if (RunConversion(preview, state, services) != RunResult::Completed) {
    std::cerr << "tavelin: the conversion for the diff did not complete\n";
    return false;
  }
  out << std::flush;
  for (const ProgramFilePair& pair : programFilePairs(preview)) {
    if (!fs::exists(pair.Converted) || readAll(pair.Source) == readAll(pair.Converted)) continue;
    if (!printDiff(pair, out)) {
      std::cerr << "tavelin: diff could not compare " << pair.Source.string() << "\n";
      return false;
    }
  }
  out << std::flush;
  return true;
}

}  // namespace tavelin::cli
