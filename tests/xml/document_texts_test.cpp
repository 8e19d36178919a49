/*
 * Loads the same XML once with its texts moved into a DocumentTexts pool and once without, and
 * requires both documents to write the same, before and after edits. The first group of tests goes
 * through Document and Node with a file on disk; the second calls MoveTextsOutOf on a pugixml
 * document and reads the node and attribute records behind it. Sharing is told by comparing
 * addresses, since shared and separate names read alike. In the second group the source buffer is
 * overwritten after the move, so a text still pointing into it shows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_folder.h"
#include "xml/document.h"
#include "xml/node_layout.h"
#include "xml/text_pool.h"

using tavelin::testing::TestFolder;
using tavelin::xml::Document;
using tavelin::xml::DocumentTexts;
using tavelin::xml::Layout;
using tavelin::xml::LoadOptions;
using tavelin::xml::Node;
namespace layout = tavelin::xml::layout;

namespace {

// Every kind of text the parser keeps: declaration, comments, character data with entities, raw
// data, attributes with entities and quotes, empty values.
const char* kProgram =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- exported -->\r\n"
    "<Application Version=\"4.2\" Empty=\"\">\r\n"
    "  <Task Name=\"A &amp; B\" Quote=\"say &quot;hi&quot; 'x'\" val=\"\">\r\n"
    "    <LogicLine val=\"10\">\r\n"
    "      <Condition val=\"x &lt; 2 &gt; y\"/>\r\n"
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

// A file is moved when its size reaches the limit, so 0 takes in files of every size.
constexpr LoadOptions kAlwaysMoved{0};
// No test text can reach the largest size_t, so this limit always leaves the texts where they were
// read.
constexpr LoadOptions kNeverMoved{std::numeric_limits<std::size_t>::max()};

// Goes through a real file, because the options under test are those of Document::Load, which
// takes a path.
class XmlLargeDocument : public ::testing::Test {
 protected:
  std::unique_ptr<Document> load(const std::string& text, const LoadOptions& options) {
    auto file = folder_.Path() / "Prg.xml";
    // Binary mode keeps each \r\n as it is, so the file has exactly text.size() bytes for the
    // limit to be compared with. The stream is a temporary that closes at the end of this
    // statement, before Load opens the file.
    std::ofstream(file, std::ios::binary) << text;
    return Document::Load(file, options);
  }

  TestFolder folder_;
};

// In kProgram the children 0 to 2 of this element are the LogicLine elements with val 10, 20 and
// 30; the index arithmetic in the tests below rests on that order.
Node task(Document& doc) {
  return doc.Root().FirstChildByName("Task");
}

// Names interned once per document share one text; a document read without moving its texts
// has a separate name text for every element.
bool sharesNames(Document& doc) {
  // Compares addresses, not characters: both names read LogicLine either way, and only a shared
  // text gives one address. The first two children must therefore keep the same name.
  return task(doc).Child(0).Name().data() == task(doc).Child(1).Name().data();
}

TEST_F(XmlLargeDocument, MovedTextsWriteExactlyAsTheFileReadWithout) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"every kind of text", kProgram},
      // Parsed from the parser's own converted copy, not from the file's text.
      {"8-bit encoding",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
       "<Application N=\"caf\xE9\">\r\n  <Task>d\xE9j\xE0</Task>\r\n"
       "  <Task/>\r\n</Application>\r\n"},
      {"byte order mark", "\xEF\xBB\xBF<Application><Task v=\"1\"/><Task v=\"\"/></Application>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto moved = load(c.text, kAlwaysMoved);
    auto kept = load(c.text, kNeverMoved);
    for (Layout l : {Layout::Readable, Layout::Compact})
      EXPECT_EQ(moved->ToString(l), kept->ToString(l));
  }
  // The loop would also pass if both ways of loading lost the same thing, so one result is held
  // against the source itself. This needs kProgram to be laid out exactly as Readable writes it,
  // line ends and spaces included.
  EXPECT_EQ(load(kProgram, kAlwaysMoved)->ToString(Layout::Readable), kProgram);
}

// The limit is inclusive: a file of size bytes is moved at limit size and left alone at size + 1.
// The default limit lies above a file as small as this one.
TEST_F(XmlLargeDocument, OnlyFilesFromTheSizeLimitOnHaveTheirTextsMoved) {
  const std::size_t size = std::strlen(kProgram);
  // The temporary document lives until the whole expression ends, so the reference passed to
  // sharesNames stays valid during the call.
  EXPECT_TRUE(sharesNames(*load(kProgram, LoadOptions{size})));
  EXPECT_FALSE(sharesNames(*load(kProgram, LoadOptions{size + 1})));
  EXPECT_FALSE(sharesNames(*load(kProgram, LoadOptions{})));
}

// What the layer adds to such a document takes its names from the same pool.
TEST_F(XmlLargeDocument, NewElementsAndAttributesTakeTheirNamesFromThePool) {
  auto doc = load(kProgram, kAlwaysMoved);
  // Taken before the insertion at 0 pushes this element to index 1; the handle goes on naming the
  // line with val 10.
  Node line = task(*doc).Child(0);
  Node added = task(*doc).AppendChild("LogicLine");
  Node inserted = task(*doc).InsertChild(0, "LogicLine");
  added.AddAttribute("val", "1");
  // The new element has no val yet, so SetAttribute has to create one, and its name must come from
  // the pool just as with AddAttribute.
  inserted.SetAttribute("val", "2");
  EXPECT_EQ(added.Name().data(), line.Name().data());
  EXPECT_EQ(inserted.Name().data(), line.Name().data());
  EXPECT_EQ(added.AttributeName(0).data(), line.AttributeName(0).data());
  EXPECT_EQ(inserted.AttributeName(0).data(), line.AttributeName(0).data());
  // The names share one text but the values do not: writing 2 to one attribute leaves 1 in the
  // other.
  EXPECT_EQ(added.Attribute("val"), "1");
  EXPECT_EQ(inserted.Attribute("val"), "2");
}

// Each change is made to a document whose texts moved and to one read as it is; both must
// then write the same, and the change must show.
TEST_F(XmlLargeDocument, ChangesAfterTheMoveBehaveAsWithoutIt) {
  struct Case {
    const char* what;
    std::function<void(Node task)> change;
    // A piece of the Readable output that is absent from kProgram. Without it, a change that did
    // nothing in both documents would pass the comparison.
    const char* shows;
  };
  const std::vector<Case> cases = {
      {"shorter value", [](Node t) { t.Child(0).SetAttribute("val", "1"); },
       "<LogicLine val=\"1\">"},
      {"value of equal length", [](Node t) { t.Child(0).SetAttribute("val", "99"); },
       "<LogicLine val=\"99\">"},
      {"longer value", [](Node t) { t.Child(0).SetAttribute("val", "a much longer value"); },
       "<LogicLine val=\"a much longer value\">"},
      {"empty value filled", [](Node t) { t.SetAttribute("val", "now set"); }, "val=\"now set\""},
      {"value emptied", [](Node t) { t.SetAttribute("Name", ""); }, "<Task Name=\"\" "},
      {"shorter and longer text",
       [](Node t) {
         // The two texts go opposite ways: short has 5 characters against the 18 of the parsed
         // Note, while the new text of Raw has 32 against 12.
         t.FirstChildByName("Note").SetText("short");
         t.FirstChildByName("Raw").SetText("far longer than the raw data was");
       },
       "<Note>short</Note>"},
      {"attributes added and removed",
       [](Node t) {
         // AddAttribute does not look for a val already there, so the element ends up with two of
         // them, in the order they were added.
         t.Child(2).AddAttribute("val", "second");
         t.RemoveAttribute("Quote");
       },
       "<LogicLine val=\"30\" val=\"second\"/>"},
      {"copy changed, original kept",
       [](Node t) {
         // The new value 11 is as long as the old 10, so it would fit over it. If copy and
         // original shared a writable text, the original would change as well.
         Node copy = t.AppendCopy(t.Child(0));
         copy.SetAttribute("val", "11");
         copy.FirstChild().SetAttribute("val", "copied condition");
       },
       "<Condition val=\"copied condition\"/>"},
      {"original changed, copy kept",
       [](Node t) {
         // The copy goes in at 0 and pushes the original from index 1 to 2, so the two writes
         // below reach the original. Both new values are shorter than the old ones, which again
         // would fit in place and must not show in the copy.
         t.InsertCopy(0, t.Child(1));
         t.Child(2).SetAttribute("val", "2");
         t.Child(2).FirstChild().SetAttribute("val", "d");
       },
       "<Condition val=\"d\"/>"},
      {"moved and deleted",
       [](Node t) {
         // The lines stand as 10, 20, 30. Moving index 2 to the front gives 30, 10, 20; moving
         // index 1 to the end then takes away the 10, which leaves 30 and 20 at the start of the
         // task.
         t.InsertMove(0, t.Child(2));
         t.AppendMove(t.Child(1));
         Node gone = t.FirstChildByName("Note");
         gone.Delete();
       },
       "<Task Name=\"A &amp; B\" Quote=\"say &quot;hi&quot; 'x'\" val=\"\">\r\n"
       "    <LogicLine val=\"30\"/>\r\n"
       "    <LogicLine val=\"20\">"},
      {"new elements beside moved ones",
       [](Node t) { t.InsertChild(1, "LogicLine").SetAttribute("val", "15"); },
       "<LogicLine val=\"15\"/>"},
      {"new elements and attributes of one name, their values changed one by one",
       [](Node t) {
         // The name Added occurs nowhere in the parsed text. Both elements start with val 1 and
         // only a is set to 2, so b must still write 1. Direction grows from empty to one and then
         // two characters, replacing a value that was itself set after the move.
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
       "<Added val=\"2\"/>\r\n    <Added val=\"1\" Direction=\"Co\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto moved = load(kProgram, kAlwaysMoved);
    auto kept = load(kProgram, kNeverMoved);
    // The change runs once on each document, so it may use nothing but the node it is handed.
    c.change(task(*moved));
    c.change(task(*kept));
    const std::string written = moved->ToString(Layout::Readable);
    EXPECT_EQ(written, kept->ToString(Layout::Readable));
    EXPECT_NE(written.find(c.shows), std::string::npos) << written;
    EXPECT_EQ(moved->ToString(Layout::Compact), kept->ToString(Layout::Compact));
  }
}

TEST_F(XmlLargeDocument, MarksAndOperationNumbersFollowCopiesAndMoves) {
  auto doc = load(kProgram, kAlwaysMoved);
  Node t = task(*doc);
  t.Child(0).SetMark(7);
  t.Child(0).FirstChild().SetOperationNumber(3);
  Node copy = t.AppendCopy(t.Child(0));
  // The line with val 20 moves to the front, so the original marked 7 is found at index 1 from
  // here on.
  Node moved = t.InsertMove(0, t.Child(1));
  moved.SetMark(9);
  EXPECT_EQ(copy.Mark(), 7);
  EXPECT_EQ(copy.FirstChild().OperationNumber(), 3);
  EXPECT_EQ(t.Child(0).Mark(), 9);
  EXPECT_EQ(t.Child(1).Mark(), 7);
  // The original line and its Condition, the copies of both, and the moved line marked 9 make
  // five.
  EXPECT_EQ(doc->AnnotatedElementCount(), 5u);
  // Deleting the copy must also drop the entry of the Condition inside it, so the count falls by
  // two.
  copy.Delete();
  EXPECT_EQ(doc->AnnotatedElementCount(), 3u);
}

TEST_F(XmlLargeDocument, LargeFileParseErrorsStillNameTheLine) {
  try {
    load("<Application>\n<Task>\n</Application>\n", kAlwaysMoved);
    FAIL() << "no error";
  } catch (const tavelin::xml::ParseError& e) {
    EXPECT_EQ(e.Line(), 3);
  }
}

// --- At the parser's level, where names can be changed and records read.

// A document parsed in place from a copy of `text`, whose texts are then moved and the copy
// freed, so that any text left pointing into it is read after it is freed.
struct MovedDocument {
  explicit MovedDocument(const std::string& text) {
    std::vector<char> source(text.begin(), text.end());
    source.push_back('\0');
    // ASSERT_TRUE returns from its function and cannot be used in a constructor, so a failed parse
    // is recorded and the construction goes on. Parsing in place leaves names and values pointing
    // into source, which stays owned by this constructor.
    EXPECT_TRUE(doc.load_buffer_inplace(
        source.data(), text.size(),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi));
    tavelin::xml::MoveTextsOutOf(std::string_view(source.data(), text.size()), doc, texts);
    // Same size, so the vector keeps its buffer and the old bytes really are overwritten. Freed
    // memory often still holds its former content, and a stale pointer could otherwise read the
    // right text by luck.
    source.assign(source.size(), 'X');
  }
  // Raw format adds no line breaks or indentation, and the declaration pugixml writes by default
  // is turned off, so the expected strings hold the elements alone.
  std::string written() const {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }
  DocumentTexts texts;  // first, so that it outlives the records pointing at it
  pugi::xml_document doc;
};

// The flag constants in layout are a second statement of bits pugixml keeps for itself. Each is
// checked by making the library set it: a longer name, a longer value, then a copy.
TEST(XmlMovedTexts, RecordFlagsAreTheParsersOwn) {
  pugi::xml_document doc;
  doc.load_string("<r><e a='1'/>t</r>");
  pugi::xml_node e = doc.child("r").child("e");
  const layout::NodeRecord* record = layout::record(e.internal_object());
  EXPECT_EQ(record->header & (layout::kNameAllocated | layout::kContentsShared), 0u);
  // The parsed name has room for one character, so the library must allocate, and the flag tells
  // it to free that text later. The record stays where it is, so the pointer taken above sees the
  // new header.
  e.set_name("a name longer than the parsed one");
  EXPECT_NE(record->header & layout::kNameAllocated, 0u);
  auto* attribute = reinterpret_cast<layout::AttributeRecord*>(e.attribute("a").internal_object());
  e.attribute("a").set_value("a value longer than the parsed one");
  EXPECT_NE(attribute->header & layout::kValueAllocated, 0u);
  // A copy shares the parsed texts of its original.
  pugi::xml_node text = doc.child("r").last_child();
  pugi::xml_node copy = doc.child("r").append_copy(text);
  // The original is flagged as well as the copy, since a write in place through either one would
  // change both.
  EXPECT_NE(layout::record(text.internal_object())->header & layout::kContentsShared, 0u);
  EXPECT_NE(layout::record(copy.internal_object())->header & layout::kContentsShared, 0u);
  EXPECT_EQ(layout::kind(layout::record(copy.internal_object())), pugi::node_pcdata);
}

TEST(XmlMovedTexts, NamesAreSharedAndFlaggedValuesAreOwnAndUnflagged) {
  MovedDocument m("<r><e val='1'/><e val='1'/><f val=''/></r>");
  EXPECT_EQ(m.texts.NameCount(), 4u);  // r, e, val, f
  pugi::xml_node first = m.doc.child("r").first_child();
  pugi::xml_node second = first.next_sibling();
  // As void pointers a failed check prints two addresses; as char pointers it would print two
  // equal texts.
  auto at = [](const char* text) { return static_cast<const void*>(text); };
  EXPECT_EQ(at(first.name()), at(second.name()));
  EXPECT_EQ(at(first.first_attribute().name()), at(second.first_attribute().name()));
  EXPECT_NE(at(first.first_attribute().value()), at(second.first_attribute().value()));
  const auto* element = layout::record(first.internal_object());
  const auto* attribute =
      reinterpret_cast<const layout::AttributeRecord*>(first.first_attribute().internal_object());
  // The header also holds bits that are not about texts, such as the node's kind, so they are
  // masked out before comparing.
  constexpr std::uintptr_t kFlags =
      layout::kNameAllocated | layout::kValueAllocated | layout::kContentsShared;
  // The shared flag stops the parser from writing over a pooled name. Neither allocated flag may
  // be set, or the parser would free a text that belongs to the pool.
  EXPECT_EQ(element->header & kFlags, layout::kContentsShared);
  EXPECT_EQ(attribute->header & kFlags, layout::kContentsShared);
  // Character data has no name to share, so its value may still be overwritten in place.
  MovedDocument t("<r>text</r>");
  pugi::xml_node pcdata = t.doc.child("r").first_child();
  const void* before = pcdata.value();
  EXPECT_EQ(layout::record(pcdata.internal_object())->header & kFlags, 0u);
  // Three characters fit where four stood and no flag forbids it, so the parser writes over the
  // moved text and the address stays.
  pcdata.set_value("tex");
  EXPECT_EQ(static_cast<const void*>(pcdata.value()), before);
  EXPECT_STREQ(pcdata.value(), "tex");
}

// Names are shared: changing one record's name in place would change every record carrying it.
// The moved texts are the document's, not the parser's: were any freed or reused by it, the
// changes below would free memory it never allocated.
TEST(XmlMovedTexts, ChangingOneRecordLeavesTheOthersSharingItsTexts) {
  struct Case {
    const char* what;
    std::function<void(pugi::xml_node r)> change;
    // The whole document, not a fragment, so that a change leaking into a neighbouring record is
    // seen.
    const char* written;
  };
  // L is shorter than Line and Lime is equally long, so both would fit over the shared name; only
  // the flag makes the parser store them apart.
  const std::vector<Case> cases = {
      {"element renamed shorter", [](pugi::xml_node r) { r.first_child().set_name("L"); },
       "<r><L val=\"1\"/><Line val=\"2\"/><Line val=\"3\"/></r>"},
      {"element renamed to equal length",
       [](pugi::xml_node r) { r.first_child().next_sibling().set_name("Lime"); },
       "<r><Line val=\"1\"/><Lime val=\"2\"/><Line val=\"3\"/></r>"},
      {"attribute renamed",
       [](pugi::xml_node r) { r.last_child().first_attribute().set_name("v"); },
       "<r><Line val=\"1\"/><Line val=\"2\"/><Line v=\"3\"/></r>"},
      {"values set longer, then emptied",
       [](pugi::xml_node r) {
         for (pugi::xml_node l : r.children()) l.first_attribute().set_value("longer than 1");
         // By now the parser has allocated this value itself, so emptying it releases that copy
         // and not a moved text.
         r.first_child().first_attribute().set_value("");
       },
       "<r><Line val=\"\"/><Line val=\"longer than 1\"/><Line val=\"longer than 1\"/></r>"},
      {"names and values removed",
       [](pugi::xml_node r) {
         // Removing the record must leave its name alone, since the two remaining elements still
         // use it.
         r.remove_child(r.first_child());
         r.last_child().remove_attribute("val");
       },
       "<r><Line val=\"2\"/><Line/></r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovedDocument m("<r><Line val='1'/><Line val='2'/><Line val='3'/></r>");
    c.change(m.doc.child("r"));
    EXPECT_EQ(m.written(), c.written);
  }
}

TEST(XmlMovedTexts, TextsTheParserAllocatedStayItsOwn) {
  // Built by hand instead of with MovedDocument, because the rename has to come between the parse
  // and the move.
  std::string text = "<r a='1'><e/></r>";
  std::vector<char> source(text.begin(), text.end());
  source.push_back('\0');
  // Declared before doc and so destroyed after it, as the records point into these texts.
  DocumentTexts texts;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer_inplace(source.data(), text.size()));
  pugi::xml_node e = doc.child("r").child("e");
  e.set_name("a name the parser allocated");
  const void* allocated = e.name();
  tavelin::xml::MoveTextsOutOf(std::string_view(source.data(), text.size()), doc, texts);
  source.assign(source.size(), 'X');
  EXPECT_EQ(static_cast<const void*>(e.name()), allocated);
  EXPECT_STREQ(e.name(), "a name the parser allocated");
  EXPECT_STREQ(doc.child("r").attribute("a").value(), "1");
  // The new name of e lay outside the source buffer when the move ran, so it was neither moved nor
  // counted.
  EXPECT_EQ(texts.NameCount(), 2u);  // r, a
}

// Names of every length, and names alike but for one byte at either end or in the middle,
// each keep their own text; every repeated name shares one.
TEST(XmlMovedTexts, NamesAlikeButNotEqualStayApart) {
  std::vector<std::string> names;
  for (std::size_t length = 1; length <= 40; ++length) {
    const std::string base = std::string(length, 'n');
    // For length 1 all three places are 0, and for length 2 the last two coincide, so the list of
    // 160 names holds only 157 different ones. The expected count therefore comes from a set.
    for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      std::string different = base;
      different[at] = 'm';
      names.push_back(different);
    }
    names.push_back(base);
  }
  // Each name serves as an element and as an attribute name, in two rounds, so sharing is checked
  // between the two uses as well as between repeats.
  std::string text = "<r>";
  for (int twice = 0; twice < 2; ++twice)
    for (const std::string& name : names) text += "<" + name + " " + name + "='v'/>";
  MovedDocument m(text + "</r>");
  std::vector<pugi::xml_node> elements;
  for (pugi::xml_node e : m.doc.child("r").children()) elements.push_back(e);
  ASSERT_EQ(elements.size(), names.size() * 2);
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(m.texts.NameCount(), distinct.size() + 1);  // and r
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The second round starts names.size() elements later in the same order, so both indexes stand
    // for the same name.
    pugi::xml_node first = elements[i], again = elements[i + names.size()];
    EXPECT_EQ(first.name(), names[i]);
    EXPECT_EQ(first.first_attribute().name(), names[i]);
    EXPECT_EQ(static_cast<const void*>(first.name()), static_cast<const void*>(again.name()));
    EXPECT_EQ(static_cast<const void*>(first.name()),
              static_cast<const void*>(again.first_attribute().name()));
  }
}

}  // namespace
