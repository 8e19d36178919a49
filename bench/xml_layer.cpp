// Times the XML layer on its own, on one file: loading, writing the readable layout to a
// string and to a file, and a walk over every element with the accessors the passes use
// most. Each step runs several times and the best time is printed.
//
//   xml_layer FILE [REPEATS] [OUTPUT_FILE]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>

#include "xml/document.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Step>
double bestOf(int repeats, Step step) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    step();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Visits every element in document order the way the passes do: first child, next sibling,
// the name compared with a literal, the first attribute read.
std::size_t walk(tavelin::xml::Node root) {
  std::size_t found = 0;
  tavelin::xml::Node n = root;
  while (n) {
    if (n.Name() == "Select") ++found;
    found += n.Value().size() & 1;
    if (tavelin::xml::Node child = n.FirstChild()) {
      n = child;
      continue;
    }
    while (n && n != root && !n.NextSibling()) n = n.Parent();
    if (!n || n == root) break;
    n = n.NextSibling();
  }
  return found;
}

void report(const char* step, double seconds, std::uintmax_t bytes) {
  std::cout << step << ": " << seconds << " s";
  if (bytes != 0) std::cout << "  (" << static_cast<double>(bytes) / seconds / 1e6 << " MB/s)";
  std::cout << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: xml_layer FILE [REPEATS] [OUTPUT_FILE]\n";
    return 2;
  }
  const std::filesystem::path file = argv[1];
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::filesystem::path output =
      argc > 3 ? std::filesystem::path(argv[3])
               : std::filesystem::temp_directory_path() / "xml_layer.xml";
  const std::uintmax_t bytes = std::filesystem::file_size(file);

  std::unique_ptr<tavelin::xml::Document> doc;
  report("load", bestOf(repeats, [&] { doc = tavelin::xml::Document::Load(file); }), bytes);
  std::size_t written = 0;
  const double stringSeconds =
      bestOf(repeats, [&] { written = doc->ToString(tavelin::xml::Layout::Readable).size(); });
  report("to string", stringSeconds, written);
  const double saveSeconds =
      bestOf(repeats, [&] { doc->Save(output, tavelin::xml::Layout::Readable); });
  report("save", saveSeconds, std::filesystem::file_size(output));
  std::size_t found = 0;
  report("walk", bestOf(repeats, [&] { found = walk(doc->Root()); }), 0);
  std::cout << "written bytes: " << written << ", walk found: " << found << "\n";
  return 0;
}
