/*
 * Saves documents to disk and compares the file's bytes with ToString, or with the earlier
 * contents when the save is made to fail. Listing the folder afterwards shows that no extra file
 * stays behind. Failures arrive as SaveError, whose Code holds the system's errno value.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/test_folder.h"
#include "xml/document.h"

using tavelin::testing::FileSizeLimit;
using tavelin::testing::TestFolder;
using tavelin::xml::Document;
using tavelin::xml::Layout;
using tavelin::xml::Node;
using tavelin::xml::SaveError;

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A program-like document of a few megabytes: far more than is written in one piece.
std::unique_ptr<Document> largeDocument() {
  auto doc = Document::Parse("<?xml version=\"1.0\"?><Task><!-- lines --><Lines/></Task>");
  Node lines = doc->Root().FirstChildByName("Lines");
  for (int i = 0; i < 40000; ++i) {
    Node line = lines.AppendChild("Line");
    line.SetAttribute("Nr", std::to_string(i));
    Node op = line.AppendChild("Operation");
    op.SetAttribute("val", "A" + std::to_string(i) + " < \"B\" & C\t");
    op.AppendChild("Remark").SetText("x > " + std::string(i % 50, 'y') + " & z");
    // Now and then deeper than any run of indentation written at once.
    Node deep = op;
    // The test on i sits in the loop condition, so 40 of the 40000 lines get a chain of 100
    // elements. The innermost D lies at depth 103, which the readable layout indents by 206
    // spaces.
    for (int d = 0; i % 1000 == 0 && d < 100; ++d) deep = deep.AppendChild("D");
  }
  return doc;
}

// The iteration order is unspecified, so a comparison with more than one expected name would need
// sorting first.
std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(XmlDocumentSave, LargeDocumentsStreamExactlyAsToString) {
  TestFolder folder;
  auto doc = largeDocument();
  for (Layout layout : {Layout::Readable, Layout::Compact}) {
    const fs::path file = folder.Path() / "Prg_1.xml";
    doc->Save(file, layout);
    const std::string expected = doc->ToString(layout);
    EXPECT_GT(expected.size(), std::size_t{3} << 20);
    // EXPECT_TRUE on the comparison keeps a mismatch from printing megabytes of text.
    EXPECT_TRUE(readFile(file) == expected) << "layout " << static_cast<int>(layout);
  }
  EXPECT_EQ(folderEntries(folder.Path()), std::vector<std::string>{"Prg_1.xml"});
}

TEST(XmlDocumentSave, WriteFailurePartWayLeavesTargetUntouched) {
  TestFolder folder;
  const fs::path file = folder.Path() / "Prg_1.xml";
  const std::string previous = "<Task>previous</Task>";
  auto doc = largeDocument();
  const std::string bigText(std::size_t{3} << 20, 'x');
  struct Case {
    const char* name;
    std::function<void()> save;
  };
  const Case cases[] = {
      {"readable save", [&] { doc->Save(file, Layout::Readable); }},
      {"compact save", [&] { doc->Save(file, Layout::Compact); }},
      {"text written whole", [&] { tavelin::xml::WriteFileAtomically(file, bigText); }},
  };
  for (const Case& c : cases) {
    // Each case starts from the old contents again, written before the limit applies.
    writeFile(file, previous);
    int code = 0;
    {
      // 3 << 19 is 1.5 MiB, half of bigText and less than half of either layout, so each save
      // fails after part of its data. The inner block ends the limit before the checks below run.
      FileSizeLimit limit(std::size_t{3} << 19);  // past the first full buffer
      try {
        c.save();
      } catch (const SaveError& error) {
        code = error.Code();
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos);
      }
    }
    // code stays 0 if nothing was thrown, so a save that wrongly succeeds fails here too.
    EXPECT_EQ(code, EFBIG) << c.name;
    EXPECT_EQ(readFile(file), previous) << c.name;
    EXPECT_EQ(folderEntries(folder.Path()), std::vector<std::string>{"Prg_1.xml"}) << c.name;
  }
}

TEST(XmlDocumentSave, FileNameOfTheLongestLengthIsSaved) {
  TestFolder folder;
  // The four characters of ".xml" bring the name to exactly NAME_MAX. A helper file named by
  // adding a suffix to it would be too long to create.
  const fs::path file = folder.Path() / (std::string(NAME_MAX - 4, 'p') + ".xml");
  auto doc = Document::Parse("<Task/>");
  doc->Save(file);
  EXPECT_EQ(readFile(file), doc->ToString(Layout::Readable));
  EXPECT_EQ(folderEntries(folder.Path()), std::vector<std::string>{file.filename().string()});
}

TEST(XmlDocumentSave, SaveIntoMissingFolderReportsTheSystemError) {
  TestFolder folder;
  auto doc = Document::Parse("<Task/>");
  try {
    doc->Save(folder.Path() / "missing" / "Prg_1.xml");
    FAIL() << "no error";
  } catch (const SaveError& error) {
    // The missing parent is reported, not created.
    EXPECT_EQ(error.Code(), ENOENT);
  }
}

}  // namespace
