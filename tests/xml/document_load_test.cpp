#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/test_folder.h"
#include "xml/document.h"

using tavelin::testing::TestFolder;
using tavelin::xml::Document;
using tavelin::xml::Layout;
using tavelin::xml::Node;

namespace {

// Every kind of text the parser keeps: declaration, comments, character data with entities, raw
// data, attributes with entities and quotes, empty values.
const char* kProgram =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- exported -->\r\n"
    "<Application Version=\"4.2\" Empty=\"\">\r\n"
    "  <Task Name=\"A &amp; B\" Quote=\"say &quot;hi&quot; 'x'\" val=\"\">\r\n"
    "    <LogicLine val=\"10\">\r\n"
    "      <Condition val=\"x &lt; 2 > y\"/>\r\n"
    "    </LogicLine>\r\n"
    "    <LogicLine val=\"20\">\r\n"
    "      <Condition val=\"done\"/>\r\n"
    "    </LogicLine>\r\n"
    "    <LogicLine val=\"30\"/>\r\n"
    "    <Note>some &lt;text&gt; &amp; more</Note>\r\n"
    "    <Raw><![CDATA[<raw & kept>]]></Raw>\r\n"
    "    <!-- inner -->\r\n"
    "  </Task>\r\n"
    "</Application>\r\n";

// A document read from a file is parsed where the file's text lies: its names and values stay
// in that text, and copies share them with their originals.
class XmlLoadedDocument : public ::testing::Test {
 protected:
  std::unique_ptr<Document> load(const std::string& text) {
    auto file = folder_.Path() / "Prg.xml";
    std::ofstream(file, std::ios::binary) << text;
    return Document::Load(file);
  }

  TestFolder folder_;
};

Node task(Document& doc) {
  return doc.Root().FirstChildByName("Task");
}

TEST_F(XmlLoadedDocument, WritesEveryKindOfTextAsReadAndAlwaysInUtf8) {
  struct Case {
    const char* what;
    std::string text;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"every kind of text", kProgram, kProgram},
      // Parsed from the parser's own converted copy, not from the file's text.
      {"8-bit encoding",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
       "<Application N=\"caf\xE9\">\r\n  <Task>d\xE9j\xE0</Task>\r\n"
       "  <Task/>\r\n</Application>\r\n",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
       "<Application N=\"caf\xC3\xA9\">\r\n  <Task>d\xC3\xA9j\xC3\xA0</Task>\r\n"
       "  <Task/>\r\n</Application>\r\n"},
      // On one line, without a declaration, as read.
      {"byte order mark", "\xEF\xBB\xBF<Application><Task v=\"1\"/><Task v=\"\"/></Application>",
       "\xEF\xBB\xBF<Application><Task v=\"1\"/><Task v=\"\"/></Application>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.text)->ToString(Layout::Readable), c.written);
  }
}

// Each change must show in what is written, and what it must not touch (the original of a
// copy, a neighbour with the same text) must still be there as it was read.
TEST_F(XmlLoadedDocument, ChangesTouchOnlyWhatTheyChange) {
  struct Case {
    const char* what;
    std::function<void(Node task)> change;
    const char* shows;
    const char* keeps;
  };
  const std::vector<Case> cases = {
      {"shorter value", [](Node t) { t.Child(0).SetAttribute("val", "1"); },
       "<LogicLine val=\"1\">", "<LogicLine val=\"20\">"},
      {"value of equal length", [](Node t) { t.Child(0).SetAttribute("val", "99"); },
       "<LogicLine val=\"99\">", "<LogicLine val=\"20\">"},
      {"longer value", [](Node t) { t.Child(0).SetAttribute("val", "a much longer value"); },
       "<LogicLine val=\"a much longer value\">", "<LogicLine val=\"20\">"},
      {"empty value filled", [](Node t) { t.SetAttribute("val", "now set"); }, "val=\"now set\"",
       "<Application Version=\"4.2\" Empty=\"\">"},
      {"value emptied", [](Node t) { t.SetAttribute("Name", ""); }, "<Task Name=\"\" ",
       "Quote=\"say &quot;hi&quot; 'x'\""},
      {"shorter and longer text",
       [](Node t) {
         t.FirstChildByName("Note").SetText("short");
         t.FirstChildByName("Raw").SetText("far longer than the raw data was");
       },
       "<Note>short</Note>", "<Raw><![CDATA[far longer than the raw data was]]></Raw>"},
      {"attributes added and removed",
       [](Node t) {
         t.Child(2).AddAttribute("val", "second");
         t.RemoveAttribute("Quote");
       },
       "<LogicLine val=\"30\" val=\"second\"/>", "<Task Name=\"A &amp; B\" val=\"\">"},
      {"copy changed, original kept",
       [](Node t) {
         Node copy = t.AppendCopy(t.Child(0));
         copy.SetAttribute("val", "11");
         copy.FirstChild().SetAttribute("val", "copied condition");
       },
       "<LogicLine val=\"11\">\r\n      <Condition val=\"copied condition\"/>",
       "<LogicLine val=\"10\">\r\n      <Condition val=\"x &lt; 2 > y\"/>"},
      {"original changed, copy kept",
       [](Node t) {
         t.InsertCopy(0, t.Child(1));
         t.Child(2).SetAttribute("val", "2");
         t.Child(2).FirstChild().SetAttribute("val", "d");
       },
       "<LogicLine val=\"2\">\r\n      <Condition val=\"d\"/>",
       "<Task Name=\"A &amp; B\" Quote=\"say &quot;hi&quot; 'x'\" val=\"\">\r\n"
       "    <LogicLine val=\"20\">\r\n      <Condition val=\"done\"/>"},
      {"moved and deleted",
       [](Node t) {
         t.InsertMove(0, t.Child(2));
         t.AppendMove(t.Child(1));
         Node gone = t.FirstChildByName("Note");
         gone.Delete();
       },
       "<Task Name=\"A &amp; B\" Quote=\"say &quot;hi&quot; 'x'\" val=\"\">\r\n"
       "    <LogicLine val=\"30\"/>\r\n"
       "    <LogicLine val=\"20\">",
       "    <Raw><![CDATA[<raw & kept>]]></Raw>\r\n    <!-- inner -->\r\n"
       "    <LogicLine val=\"10\">"},
      {"elements and attributes of one name, their values changed one by one",
       [](Node t) {
         Node a = t.AppendChild("Added");
         a.AddAttribute("val", "1");
         Node b = t.AppendChild("Added");
         b.AddAttribute("val", "1");
         b.AddAttribute("Direction", "");
         a.SetAttribute("val", "2");
         b.SetAttribute("Direction", "B");
         b.SetAttribute("Direction", "Co");
         t.InsertTakingContents(0, t.Child(0)).SetAttribute("val", "taken");
       },
       "<Added val=\"2\"/>\r\n    <Added Direction=\"Co\" val=\"1\"/>",
       "<LogicLine val=\"taken\">\r\n      <Condition val=\"x &lt; 2 > y\"/>\r\n    </LogicLine>"
       "\r\n    <LogicLine val=\"10\"/>\r\n    <LogicLine val=\"20\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = load(kProgram);
    c.change(task(*doc));
    const std::string written = doc->ToString(Layout::Readable);
    EXPECT_NE(written.find(c.shows), std::string::npos) << written;
    EXPECT_NE(written.find(c.keeps), std::string::npos) << written;
    EXPECT_EQ(doc->ToString(Layout::Compact), Document::Parse(written)->ToString(Layout::Compact));
  }
}

TEST_F(XmlLoadedDocument, MarksAndOperationNumbersFollowCopiesAndMoves) {
  auto doc = load(kProgram);
  Node t = task(*doc);
  t.Child(0).SetMark(7);
  t.Child(0).FirstChild().SetOperationNumber(3);
  Node copy = t.AppendCopy(t.Child(0));
  Node moved = t.InsertMove(0, t.Child(1));
  moved.SetMark(9);
  EXPECT_EQ(copy.Mark(), 7);
  EXPECT_EQ(copy.FirstChild().OperationNumber(), 3);
  EXPECT_EQ(t.Child(0).Mark(), 9);
  EXPECT_EQ(t.Child(1).Mark(), 7);
  EXPECT_EQ(doc->AnnotatedElementCount(), 5u);
  copy.Delete();
  EXPECT_EQ(doc->AnnotatedElementCount(), 3u);
}

// The parser has changed the file's text where it stopped; the line is still the file's.
TEST_F(XmlLoadedDocument, ParseErrorsNameTheLineOfTheFile) {
  try {
    load("<Application>\n<Task a=\"&amp;\">\n</Application>\n");
    FAIL() << "no error";
  } catch (const tavelin::xml::ParseError& e) {
    EXPECT_EQ(e.Line(), 3);
    EXPECT_NE(e.File().find("Prg.xml"), std::string::npos);
  }
}

// Files from 16 MB on are parsed without their indentation, which is not kept in memory.
// They write as any other file does, and their errors name the lines of the file as it is.
TEST_F(XmlLoadedDocument, LargeFilesWriteAsReadAndNameTheLinesOfTheirErrors) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Application>\r\n";
  const std::string line =
      "  <LogicLine val=\"10\">\r\n    <Condition val=\"x &lt; 2\"/>\r\n"
      "    <Note>  some text  </Note>\r\n  </LogicLine>\r\n";
  std::string text = head;
  int lines = 2;
  while (text.size() < (std::size_t{16} << 20)) text += line, lines += 4;
  const std::string written = load(text + "</Application>\r\n")->ToString(Layout::Readable);
  EXPECT_TRUE(written == text + "</Application>\r\n") << written.substr(0, 300);
  try {
    load(text + "</Wrong>\r\n");
    FAIL() << "no error";
  } catch (const tavelin::xml::ParseError& e) {
    EXPECT_EQ(e.Line(), lines + 1);
  }
}

// A file nesting too deeply is refused naming its line in the file as it is, also when the
// file is large enough to be read without its indentation.
TEST_F(XmlLoadedDocument, NestingTooDeepNamesTheLineOfTheFile) {
  std::string deep;
  for (int i = 0; i < tavelin::xml::kMaxNestingDepth; ++i) deep += "<T>\r\n";
  for (int i = 0; i < tavelin::xml::kMaxNestingDepth; ++i) deep += "</T>";
  const std::string filler = "  <LogicLine val=\"10\">\r\n  </LogicLine>\r\n";
  for (const std::size_t fillerBytes : {std::size_t{0}, std::size_t{16} << 20}) {
    std::string text = "<Application>\r\n";
    int lines = 1;
    while (text.size() < fillerBytes) text += filler, lines += 2;
    try {
      load(text + deep + "</Application>\r\n");
      FAIL() << "read";
    } catch (const tavelin::xml::ParseError& e) {
      EXPECT_EQ(e.Line(), lines + tavelin::xml::kMaxNestingDepth);
      EXPECT_NE(e.File().find("Prg.xml"), std::string::npos);
      EXPECT_EQ(e.Reason(), "Elements nested more than 1000 deep");
    }
  }
}

}  // namespace
