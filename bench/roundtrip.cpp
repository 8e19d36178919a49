// The floor a conversion is measured against: loads every .xml and .ovp file below a
// project folder and saves it, in the readable layout, under the same relative path below a
// target folder. Nothing else is done to the documents. With --plain the parser library's own
// loading and indented saving are used instead of the XML layer, for a floor that owes
// nothing to the layer.
//
//   roundtrip [--plain] PROJECT_FOLDER TARGET_FOLDER
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "xml/document.h"

namespace fs = std::filesystem;

namespace {

bool isProjectFile(const fs::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".xml" || extension == ".ovp";
}

void roundTripWithLayer(const fs::path& file, const fs::path& out) {
  std::unique_ptr<tavelin::xml::Document> doc = tavelin::xml::Document::Load(file);
  doc->Save(out, tavelin::xml::Layout::Readable);
}

// The library's defaults with what the layer keeps besides (declaration, comments), saved
// indented by two spaces (the library ends its lines with LF alone).
void roundTripPlain(const fs::path& file, const fs::path& out) {
  pugi::xml_document doc;
  const pugi::xml_parse_result result = doc.load_file(
      file.c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments);
  if (!result) throw std::runtime_error(file.string() + ": " + result.description());
  if (!doc.save_file(out.c_str(), "  ", pugi::format_indent, pugi::encoding_utf8))
    throw std::runtime_error(out.string() + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  const bool plain = argc == 4 && std::string_view(argv[1]) == "--plain";
  if (argc != 3 && !plain) {
    std::cerr << "usage: roundtrip [--plain] PROJECT_FOLDER TARGET_FOLDER\n";
    return 2;
  }
  const fs::path project = argv[argc - 2];
  const fs::path target = argv[argc - 1];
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
      if (plain)
        roundTripPlain(file, out);
      else
        roundTripWithLayer(file, out);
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
