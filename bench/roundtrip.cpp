// The floor a conversion is measured against: loads every .xml and .ovp file below a
// project folder with the XML layer and saves it, in the readable layout, under the same
// relative path below a target folder. Nothing else is done to the documents.
//
//   roundtrip PROJECT_FOLDER TARGET_FOLDER
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <vector>

#include "xml/document.h"

namespace fs = std::filesystem;

namespace {

bool isProjectFile(const fs::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".xml" || extension == ".ovp";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: roundtrip PROJECT_FOLDER TARGET_FOLDER\n";
    return 2;
  }
  const fs::path project = argv[1];
  const fs::path target = argv[2];
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(project))
    if (entry.is_regular_file() && isProjectFile(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  const auto start = std::chrono::steady_clock::now();
  std::uintmax_t bytes = 0;
  try {
    for (const fs::path& file : files) {
      const fs::path out = target / fs::relative(file, project);
      fs::create_directories(out.parent_path());
      std::unique_ptr<tavelin::xml::Document> doc = tavelin::xml::Document::Load(file);
      doc->Save(out, tavelin::xml::Layout::Readable);
      bytes += fs::file_size(file);
    }
  } catch (const std::exception& error) {
    std::cerr << "roundtrip: " << error.what() << "\n";
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "files: " << files.size() << "\nbytes: " << bytes << "\nseconds: " << seconds
            << "\n";
  return 0;
}
