// The bundled example project must be exactly what the XML layer writes, so that a
// conversion's output can be compared with its input line by line, and it must be complete:
// every program of its outline has a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "xml/document.h"

namespace {

namespace fs = std::filesystem;
using tavelin::xml::Document;
using tavelin::xml::Layout;
using tavelin::xml::Node;

const fs::path kExampleFolder = fs::path(TAVELIN_SOURCE_DIR) / "examples" / "Example";

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> exampleXmlFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kExampleFolder)) {
    std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".xml" || extension == ".ovp"))
      files.push_back(entry.path());
  }
  return files;
}

TEST(ExampleFiles, EveryFileIsInTheReadableLayoutByteForByte) {
  std::vector<fs::path> files = exampleXmlFiles();
  // The descriptor, ProjProps, Models, DataSources, Progs and five program files.
  ASSERT_EQ(files.size(), 10u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::unique_ptr<Document> document = Document::Load(file);
    EXPECT_EQ(document->ToString(Layout::Readable), readBytes(file));
  }
}

TEST(ExampleFiles, DescriptorNamesTheSourceFolderThatHoldsEveryOutlinedProgram) {
  std::unique_ptr<Document> descriptor = Document::Load(kExampleFolder / "Example.ovp");
  std::string sourceDirectory(descriptor->Root().Path("Project/SourceDirectory").Value());
  const fs::path sourceFolder = kExampleFolder / sourceDirectory;
  ASSERT_TRUE(fs::is_directory(sourceFolder)) << sourceFolder;

  std::unique_ptr<Document> outline = Document::Load(sourceFolder / "Progs.xml");
  Node programs = outline->Root().Path("ProgramsRepositoryOutLine/Programs");
  ASSERT_TRUE(programs);
  ASSERT_GT(programs.ChildCount(), 0);
  for (Node program = programs.FirstChild(); program; program = program.NextSibling()) {
    fs::path file = sourceFolder / ("Prg_" + std::string(program.Attribute("id")) + ".xml");
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  }
}

}  // namespace
