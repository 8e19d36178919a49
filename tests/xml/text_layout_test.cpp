// A file is written the way it was read: the platform's layout (declaration, blank lines around
// the document element's children, escaping) reproduces byte for byte, other layouts keep their
// line ends and indentation, and only the lines of what changed differ.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/test_folder.h"
#include "xml/document.h"

namespace tavelin::xml {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

// Expects text whose lines end in a bare '\n', as in the constants below. A text that already held
// "\r\n" would come out with "\r\r\n", since the '\r' is copied and the '\n' replaced.
std::string withLineEnds(std::string text, std::string_view lineEnd) {
  std::string result;
  for (char c : text) {
    if (c == '\n')
      result += lineEnd;
    else
      result += c;
  }
  return result;
}

// A program file of version 14 as the platform writes it.
constexpr std::string_view kPlatformVersion14 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "<Application>\n"
    "\n"
    "  <Header>\n"
    "    <Version val=\"14120.00\"/>\n"
    "  </Header>\n"
    "\n"
    "  <ProgramsRepository>\n"
    "    <Programs>\n"
    "      <Task MainProgram=\"Y\">\n"
    "        <Header description=\"Orders\">\n"
    "          <LastModified _date=\"739213\" _time=\"59570\" date=\"2025/10/24\" "
    "time=\"16:32:50\"/>\n"
    "        </Header>\n"
    "        <Expressions>\n"
    "          <Expression id=\"1\">\n"
    "            <ExpSyntax val=\"A>B And C&lt;>'D' &amp; &quot;E&quot;&#x9;F\"/>\n"
    "            <ExpAttribute val=\"B\"/>\n"
    "          </Expression>\n"
    "        </Expressions>\n"
    "      </Task>\n"
    "    </Programs>\n"
    "  </ProgramsRepository>\n"
    "\n"
    "</Application>\n";

// One of version 12, with the closing " />" of empty elements.
constexpr std::string_view kPlatformVersion12 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "<Application>\n"
    "\n"
    "  <Header>\n"
    "    <Version val=\"12050\" />\n"
    "  </Header>\n"
    "\n"
    "  <ProgramsRepository>\n"
    "    <Programs>\n"
    "      <Task>\n"
    "        <TaskLogic>\n"
    "          <LogicUnit id=\"1\" propagate=\"78\">\n"
    "            <Level val=\"R\" />\n"
    "          </LogicUnit>\n"
    "        </TaskLogic>\n"
    "      </Task>\n"
    "    </Programs>\n"
    "  </ProgramsRepository>\n"
    "\n"
    "</Application>\n";

// The bundled example's layout: no blank lines, no standalone.
constexpr std::string_view kExampleLayout =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Application>\n"
    "  <ProgramsRepository>\n"
    "    <Programs>\n"
    "      <Task MainProgram=\"Y\"/>\n"
    "    </Programs>\n"
    "  </ProgramsRepository>\n"
    "</Application>\n";

// Binary mode keeps "\r\n" as two bytes on every platform, which the byte for byte comparisons
// depend on. A file that can't be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed at the end of the statement; callers can
// set the file's time or load it on the next line. Existing content is replaced. The folder has to
// exist already, and a failed write isn't reported here.
void writeFile(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The name appears only in failure messages; the text is both the input and the expected output.
struct RoundTripCase {
  const char* name;
  std::string text;
};

// Each case varies one trait of the layout that writing has to keep: line end, byte order mark,
// declaration, final line end, indentation, or a node before the root.
std::vector<RoundTripCase> roundTripCases() {
  return {
      {"platform 14, CR LF", withLineEnds(std::string(kPlatformVersion14), "\r\n")},
      {"platform 14, LF", std::string(kPlatformVersion14)},
      {"platform 12, CR LF", withLineEnds(std::string(kPlatformVersion12), "\r\n")},
      {"platform 12, LF", std::string(kPlatformVersion12)},
      {"example layout, CR LF", withLineEnds(std::string(kExampleLayout), "\r\n")},
      {"byte order mark", "\xEF\xBB\xBF" + std::string(kExampleLayout)},
      {"no declaration", "<r>\n  <a x=\"1\"/>\n</r>\n"},
      {"no final line end", "<?xml version=\"1.0\"?>\n<r>\n  <a/>\n</r>"},
      {"tab indentation", "<r>\n\t<a>\n\t\t<b/>\n\t</a>\n</r>\n"},
      {"one line", "<?xml version=\"1.0\"?><r><a x=\"1\"/><b/></r>"},
      {"comment before the root", "<?xml version=\"1.0\"?>\n<!-- c -->\n<r>\n  <a/>\n</r>\n"},
  };
}

TEST(TextLayout, ParsingAndWritingReproducesTheText) {
  for (const RoundTripCase& c : roundTripCases()) {
    auto doc = Document::Parse(c.text);
    EXPECT_EQ(doc->ToString(), c.text) << c.name;
    EXPECT_FALSE(doc->Modified()) << c.name;
  }
}

TEST(TextLayout, AFileLoadedAndSavedUnchangedIsNotWritten) {
  TestFolder folder;
  for (const RoundTripCase& c : roundTripCases()) {
    const fs::path file = folder.Path() / "Prg_1.xml";
    writeFile(file, c.text);
    // The file is dated a day back because a rewrite right after writeFile could leave a time too
    // close to tell apart. With the old date, any write shows up as a changed time.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file, old);
    auto doc = Document::Load(file);
    EXPECT_FALSE(doc->DiffersFrom(file)) << c.name;
    // The first argument is the file to save to, the second the file to compare with. Here they
    // are the same, so an unchanged text leaves nothing to do.
    EXPECT_EQ(doc->SaveUnlessUnchanged(file, file), SaveOutcome::Unchanged) << c.name;
    EXPECT_EQ(fs::last_write_time(file), old) << c.name;
    EXPECT_EQ(readFile(file), c.text) << c.name;
  }
}

TEST(TextLayout, AChangedDocumentKeepsItsLayoutAndOnlyChangedLinesDiffer) {
  for (std::string_view lineEnd : {"\n", "\r\n"}) {
    auto doc = Document::Parse(withLineEnds(std::string(kPlatformVersion14), lineEnd));
    Node task = doc->Root().Path("ProgramsRepository/Programs/Task");
    task.Path("Header/LastModified").SetAttribute("time", "17:00:00");
    // The new element is given no indentation. Writing has to derive it from the depth:
    // Expressions stands at 8 spaces, so Expression gets 10 and its ExpSyntax 12.
    Node expression = task.FirstChildByName("Expressions").AppendChild("Expression");
    expression.SetAttribute("id", "2");
    expression.AppendChild("ExpSyntax").SetAttribute("val", "x>1");
    EXPECT_TRUE(doc->Modified());

    // The expected text is edited with '\n' line ends and converted only in the final comparison,
    // so the same edits serve both rounds of the loop.
    std::string expected(kPlatformVersion14);
    expected.replace(expected.find("16:32:50"), 8, "17:00:00");
    // The search string includes the eight spaces before the closing tag, so the new lines go in
    // ahead of that whole line and its indentation stays intact.
    expected.insert(expected.find("        </Expressions>"),
                    "          <Expression id=\"2\">\n"
                    "            <ExpSyntax val=\"x>1\"/>\n"
                    "          </Expression>\n");
    EXPECT_EQ(doc->ToString(), withLineEnds(expected, lineEnd));
  }
}

// The line end is read between pieces of markup, never inside one; a text saved and read again
// keeps its layout.
TEST(TextLayout, LineEndsAreReadBetweenMarkupOnly) {
  struct Case {
    std::string text;
    std::string lineEnd;
    std::string finalLineEnd;
  };
  // In the first case the "\r\n" inside the comment is passed over and the '\n' after it counts.
  // In the third, the line break is the whole content of <a>, so LineEnd stays empty although the
  // break after </r> is still found as FinalLineEnd.
  const Case cases[] = {
      {"<!-- a\r\nb -->\n<r>\n  <a/>\n</r>\n", "\n", "\n"},
      {"<?xml version=\"1.0\"?><r a=\"x&#xD;&#xA;y\">\r\n  <b/>\r\n</r>", "\r\n", ""},
      {"<r><a>\n</a><b/></r>\n", "", "\n"},
      {"<?xml version=\"1.0\"?>\r<r>\r  <a/>\r</r>\r", "\r", "\r"},
      // Nodes after an empty document element stand on lines of their own.
      {"<r a=\"1\"/>\r\n<!--c-->\r\n", "\r\n", "\r\n"},
  };
  for (const Case& c : cases) {
    std::optional<TextLayout> layout = DetectTextLayout(c.text);
    // An assertion that ends the test, because the next lines dereference the optional.
    ASSERT_TRUE(layout) << c.text;
    EXPECT_EQ(layout->LineEnd, c.lineEnd) << c.text;
    EXPECT_EQ(layout->FinalLineEnd, c.finalLineEnd) << c.text;
    // The saved text is not compared with the input, only with what a second round of parsing and
    // writing makes of it: the layout has to be stable after one save.
    const std::string saved = Document::Parse(c.text)->ToString();
    EXPECT_EQ(Document::Parse(saved)->ToString(), saved) << c.text;
  }
}

TEST(TextLayout, DeclarationKeepsItsTextButNamesUtf8) {
  struct Case {
    std::string declaration;
    std::string written;
  };
  // Only the value of encoding is replaced, and only when it names another encoding. Quote style,
  // standalone and the space before "?>" stay, "utf-8" keeps its lower case, and a declaration
  // without an encoding gets none.
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\" ?>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"},
      {"<?xml version='1.0' encoding='iso-8859-1'?>", "<?xml version='1.0' encoding='UTF-8'?>"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
      {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?>"},
  };
  for (const Case& c : cases) {
    auto doc = Document::Parse(c.declaration + "\r\n<r t=\"x\"/>\r\n");
    EXPECT_EQ(doc->ToString(), c.written + "\r\n<r t=\"x\"/>\r\n") << c.declaration;
  }
}

TEST(TextLayout, AttributeValuesAreEscapedAsThePlatformDoes) {
  auto doc = Document::Parse("<r/>");
  // Tab and line feed have to be written as character references: an XML parser turns the bare
  // characters in an attribute value into spaces, and the value read back below would differ. '>'
  // and the apostrophe need no escape between double quotes.
  doc->Root().SetAttribute("val", "a>b<c&d\"e'f\tg\nh");
  EXPECT_EQ(doc->ToString(), "<r val=\"a>b&lt;c&amp;d&quot;e'f&#x9;g&#xA;h\"/>");
  EXPECT_EQ(Document::Parse(doc->ToString())->Root().Attribute("val"), "a>b<c&d\"e'f\tg\nh");
}

TEST(TextLayout, NewDocumentsGetThePlatformsReadableLayout) {
  Document doc;
  // AppendChild returns the new child, so the attribute lands on ProjectName and not on Project.
  doc.CreateRoot("Project").AppendChild("ProjectName").SetAttribute("val", "Orders");
  EXPECT_EQ(doc.ToString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project>\r\n  <ProjectName "
            "val=\"Orders\"/>\r\n</Project>\r\n");
}

TEST(TextLayout, OnlyChangesOfTheTreeCountAsModified) {
  auto doc = Document::Parse("<r a=\"1\"><b>t</b></r>");
  Node b = doc->Root().FirstChild();
  // Setting an attribute or a text to the value it already has is no change, and neither the mark
  // nor the operation number is part of the written text.
  doc->Root().SetAttribute("a", "1");
  b.SetText("t");
  b.SetMark(7);
  b.SetOperationNumber(3);
  EXPECT_FALSE(doc->Modified());
  // An empty value still counts, since the attribute did not exist before.
  b.SetAttribute("x", "");
  EXPECT_TRUE(doc->Modified());
}

TEST(TextLayout, NewAttributesGoWhereAsciiOrderPutsThem) {
  auto doc = Document::Parse("<r><Condition val=\"Y\"/><Odd b=\"\" a=\"\"/></r>");
  // Capitals sort before small letters in ASCII, so Exp goes ahead of val, and id, added next,
  // lands between the two.
  Node condition = doc->Root().FirstChild();
  condition.SetAttribute("Exp", "3");
  condition.AddAttribute("id", "4");
  Node block = doc->Root().AppendChild("BLOCK");
  // Set in reverse order to show that the names decide the place. EndBlock precedes
  // EndBlockSegment because it is a prefix of it.
  for (const char* name : {"Type", "FlowIsn", "EndBlockSegment", "EndBlock"})
    block.SetAttribute(name, "1");
  Node odd = doc->Root().FirstChildByName("Odd");
  // Existing attributes are never reordered, even when unsorted as b, a. A new one goes before the
  // first name that sorts after it: c finds none and goes last, while a0 stops at b and so ends up
  // ahead of a.
  odd.SetAttribute("c", "");
  odd.SetAttribute("a0", "");
  EXPECT_EQ(doc->ToString(Layout::Compact),
            "<r><Condition Exp=\"3\" id=\"4\" val=\"Y\"/><Odd a0=\"\" b=\"\" a=\"\" c=\"\"/>"
            "<BLOCK EndBlock=\"1\" EndBlockSegment=\"1\" FlowIsn=\"1\" Type=\"1\"/></r>");
}

TEST(TextLayout, SaveWritesFromTheFirstDifferenceAndCopiesAnUnchangedFileToAnotherTarget) {
  TestFolder folder;
  const fs::path source = folder.Path() / "Prg_1.xml";
  const fs::path copy = folder.Path() / "copy" / "Prg_1.xml";
  fs::create_directories(copy.parent_path());
  const std::string text = withLineEnds(std::string(kPlatformVersion12), "\r\n");
  writeFile(source, text);

  auto doc = Document::Load(source);
  // Unchanged describes the comparison with source, not the target: copy did not exist before and
  // still receives the text.
  EXPECT_EQ(doc->SaveUnlessUnchanged(copy, source), SaveOutcome::Unchanged);
  EXPECT_EQ(readFile(copy), text);

  doc->Root()
      .Path("ProgramsRepository/Programs/Task/TaskLogic/LogicUnit/Level")
      .SetAttribute("val", "C");
  EXPECT_TRUE(doc->DiffersFrom(source));
  EXPECT_EQ(doc->SaveUnlessUnchanged(source, source), SaveOutcome::Written);
  std::string expected = text;
  expected.replace(expected.find("val=\"R\""), 7, "val=\"C\"");
  EXPECT_EQ(readFile(source), expected);
  // The two entries are Prg_1.xml and the folder "copy"; the iterator doesn't descend. A third
  // would mean that saving left a helper file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

TEST(TextLayout, AFileShorterOrLongerThanTheTextIsRewritten) {
  TestFolder folder;
  const fs::path file = folder.Path() / "Prg_1.xml";
  const std::string text(kExampleLayout);
  // One file has an extra byte at the end, the other lacks the last one. All the bytes they share
  // with the text are equal, so a comparison that stopped at the shorter end would miss the
  // difference, and a save over the longer file must also drop its surplus byte.
  for (const std::string& onDisk : {text + "\n", text.substr(0, text.size() - 1)}) {
    writeFile(file, onDisk);
    auto doc = Document::Parse(text);
    // Changed and changed back: its text is compared with the file's.
    doc->Root().SetAttribute("x", "1");
    doc->Root().RemoveAttribute("x");
    EXPECT_TRUE(doc->DiffersFrom(file));
    EXPECT_EQ(doc->SaveUnlessUnchanged(file, file), SaveOutcome::Written);
    EXPECT_EQ(readFile(file), text);
  }
}

}  // namespace
}  // namespace tavelin::xml
