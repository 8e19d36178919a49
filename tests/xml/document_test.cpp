#include "xml/document.h"

#include <gtest/gtest.h>

#include <vector>

using tavelin::xml::Document;
using tavelin::xml::Layout;
using tavelin::xml::Node;

namespace {

const char* kReadable =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Application>\r\n"
    "  <ProgramsRepository>\r\n"
    "    <Programs>\r\n"
    "      <Task MainProgram=\"Y\">\r\n"
    "        <Header>\r\n"
    "          <Description val=\"K&amp;unden &quot;Ü&quot; 顧客\"/>\r\n"
    "        </Header>\r\n"
    "        <Note>some &lt;text&gt;</Note>\r\n"
    "      </Task>\r\n"
    "    </Programs>\r\n"
    "  </ProgramsRepository>\r\n"
    "</Application>\r\n";

TEST(XmlDocument, ReadableLayoutRoundTripsByteForByte) {
  auto doc = Document::Parse(kReadable);
  EXPECT_EQ(doc->ToString(Layout::Readable), kReadable);
}

TEST(XmlDocument, CompactLayoutHasNoBreaks) {
  auto doc = Document::Parse(kReadable);
  std::string compact = doc->ToString(Layout::Compact);
  EXPECT_EQ(compact.find('\n'), std::string::npos);
  EXPECT_NE(compact.find("<Header><Description val="), std::string::npos);
}

TEST(XmlDocument, ParseErrorNamesLineAndReason) {
  try {
    Document::Parse("<a>\n<b>\n</a>\n", "Prg_1.xml");
    FAIL() << "no error";
  } catch (const tavelin::xml::ParseError& e) {
    EXPECT_EQ(e.File(), "Prg_1.xml");
    EXPECT_EQ(e.Line(), 3);
    EXPECT_FALSE(e.Reason().empty());
  }
}

TEST(XmlDocument, FirstChildByNameIgnoresCaseAndTakesFirst) {
  auto doc = Document::Parse("<r><X a='1'/><header n='1'/><Header n='2'/></r>");
  Node root = doc->Root();
  EXPECT_EQ(root.FirstChildByName("HEADER").Attribute("n"), "1");
  EXPECT_FALSE(root.FirstChildByName("Missing"));
  EXPECT_EQ(root.Path("header").Value(), "1");
}

// Only ASCII letters are folded: bytes that differ from a letter by the same bit, and letters
// beyond ASCII, are not the same.
TEST(XmlDocument, FirstChildByNameFoldsAsciiLettersOnly) {
  auto doc = Document::Parse("<r/>");
  Node r = doc->Root();
  for (const char* name : {"@[", "\xC3\x9C", "Select"}) r.AppendChild(name);
  const struct {
    const char* sought;
    const char* found;
  } cases[] = {{"`{", ""},           {"@[", "@["},  {"\xC3\xBC", ""}, {"\xC3\x9C", "\xC3\x9C"},
               {"SELECT", "Select"}, {"Selec", ""}, {"SelectX", ""}};
  for (const auto& c : cases) EXPECT_EQ(r.FirstChildByName(c.sought).Name(), c.found) << c.sought;
}

// New elements and attributes share their names with the others of that name, whatever the
// name; none of what makes that possible is ever written, and the document element stays first
// even when made after them.
TEST(XmlDocument, NewElementsAndAttributesOfEveryNameWriteAsMade) {
  auto doc = Document::Parse("<r><old a='1'/></r>");
  Node r = doc->Root();
  for (const char* name : {"Line", "Line", "x-1.b", "_u", "1x", "a b", "\xC3\x9C", ""}) {
    Node e = r.AppendChild(name);
    e.AddAttribute(name, "v");
    e.SetAttribute("Line", "w");
  }
  r.InsertChild(0, "Line").SetAttribute("a", "");
  const std::string written = doc->ToString(Layout::Compact);
  // Attributes in ASCII order of their names; the text read had no declaration.
  EXPECT_EQ(written,
            "<r><Line a=\"\"/><old a=\"1\"/>"
            "<Line Line=\"w\"/><Line Line=\"w\"/><x-1.b Line=\"w\" x-1.b=\"v\"/>"
            "<_u Line=\"w\" _u=\"v\"/><1x 1x=\"v\" Line=\"w\"/><a b Line=\"w\" a b=\"v\"/>"
            "<\xC3\x9C Line=\"w\" \xC3\x9C=\"v\"/>< =\"v\" Line=\"w\"/></r>");
  r.Delete();
  Node again = doc->CreateRoot("again");
  again.AppendChild("Line");
  EXPECT_EQ(doc->Root(), again);
  EXPECT_EQ(doc->ToString(Layout::Compact), "<again><Line/></again>");
}

// Add adds another attribute of a name, Set replaces the first; a new attribute goes where
// ASCII order of the names puts it.
TEST(XmlDocument, AddAddsWhileSetReplaces) {
  auto doc = Document::Parse("<r><e val='1'/></r>");
  Node e = doc->Root().FirstChild();
  e.AddAttribute("val", "2");
  ASSERT_EQ(e.AttributeCount(), 2);
  EXPECT_EQ(e.AttributeValue(1), "2");
  e.SetAttribute("val", "3");
  EXPECT_EQ(e.AttributeCount(), 2);
  EXPECT_EQ(e.AttributeValue(0), "3");
  EXPECT_EQ(e.AttributeValue(1), "2");
  e.SetAttribute("Exp", "7");
  EXPECT_EQ(e.AttributeName(0), "Exp");
  EXPECT_EQ(e.Value(), "7");
  EXPECT_EQ(e.Attribute("val"), "3");
}

TEST(XmlDocument, SetAndRemoveAttributeTouchOnlyTheExactName) {
  auto doc = Document::Parse("<r><e value='a' Val='b' val='c' v='d'/></r>");
  Node e = doc->Root().FirstChild();
  e.SetAttribute("val", "x");
  e.RemoveAttribute("va");
  ASSERT_EQ(e.AttributeCount(), 4);
  EXPECT_EQ(e.AttributeValue(0), "a");
  EXPECT_EQ(e.AttributeValue(1), "b");
  EXPECT_EQ(e.AttributeValue(2), "x");
  e.RemoveAttribute("Val");
  ASSERT_EQ(e.AttributeCount(), 3);
  EXPECT_EQ(e.AttributeName(1), "val");
  // A copy shares the parsed texts; changing it leaves the original as it was.
  Node copy = doc->Root().AppendCopy(e);
  copy.SetAttribute("v", "z");
  copy.SetAttribute("value", "a longer value than before");
  EXPECT_EQ(copy.Attribute("v"), "z");
  EXPECT_EQ(e.Attribute("v"), "d");
  EXPECT_EQ(e.Attribute("value"), "a");
}

TEST(XmlDocument, MarksFollowDeepCopiesAndVanishWithDeletes) {
  auto doc = Document::Parse("<r><Lines><Line><Op/></Line></Lines><Target/></r>");
  Node line = doc->Root().FirstChild().FirstChild();
  line.SetMark(888);
  line.SetOperationNumber(12);
  line.FirstChild().SetMark(5);
  Node copy = doc->Root().Child(1).AppendCopy(line);
  EXPECT_EQ(copy.Mark(), 888);
  EXPECT_EQ(copy.OperationNumber(), 12);
  EXPECT_EQ(copy.FirstChild().Mark(), 5);

  // Copies into another document carry the marks too.
  auto other = Document::Parse("<x/>");
  Node foreign = other->Root().AppendCopy(line);
  EXPECT_EQ(foreign.Mark(), 888);

  EXPECT_EQ(doc->AnnotatedElementCount(), 4u);
  doc->Root().FirstChild().Delete();
  EXPECT_EQ(doc->AnnotatedElementCount(), 2u);
  // New elements never inherit a stale mark, even at a reused address.
  for (int i = 0; i < 100; ++i) {
    Node fresh = doc->Root().AppendChild("Fresh");
    EXPECT_EQ(fresh.Mark(), 0);
    EXPECT_EQ(fresh.OperationNumber(), 0);
    fresh.SetMark(1);
    fresh.Delete();
  }
}

TEST(XmlDocument, ChildrenByIndexInsertAndExchange) {
  auto doc = Document::Parse("<r><a/><!--c--><b/><c/></r>");
  Node r = doc->Root();
  ASSERT_EQ(r.ChildCount(), 3);
  EXPECT_EQ(r.Child(1).Name(), "b");
  EXPECT_EQ(r.Child(2).IndexInParent(), 2);
  r.InsertChild(0, "first");
  r.InsertChild(2, "mid");
  EXPECT_EQ(r.Child(0).Name(), "first");
  EXPECT_EQ(r.Child(2).Name(), "mid");
  EXPECT_EQ(r.Child(3).Name(), "b");
  Node::Exchange(r.Child(0), r.Child(4));
  EXPECT_EQ(r.Child(0).Name(), "c");
  EXPECT_EQ(r.Child(4).Name(), "first");
  Node::Exchange(r.Child(1), r.Child(2));
  EXPECT_EQ(r.Child(1).Name(), "mid");
  EXPECT_EQ(r.Child(2).Name(), "a");
  EXPECT_FALSE(r.Child(5));
  EXPECT_EQ(r.ChildCount(), 5);
  // A negative index appends, as it does for copies and moves.
  r.InsertChild(-1, "last");
  EXPECT_EQ(r.Child(5).Name(), "last");
}

// Character data, comments and instructions are no children: every step passes over them.
TEST(XmlDocument, ElementStepsSkipEverythingElse) {
  auto doc = Document::Parse("<r>a<!--b--><x>in<?p d?></x>c<y/><!--d-->e</r>");
  Node r = doc->Root();
  Node x = r.FirstChild();
  Node y = r.LastChild();
  EXPECT_EQ(x.Name(), "x");
  EXPECT_EQ(y.Name(), "y");
  EXPECT_EQ(x.NextSibling(), y);
  EXPECT_EQ(y.PreviousSibling(), x);
  EXPECT_FALSE(y.NextSibling());
  EXPECT_FALSE(x.PreviousSibling());
  EXPECT_FALSE(x.FirstChild());
  EXPECT_FALSE(x.LastChild());
  EXPECT_EQ(x.ChildCount(), 0);
  EXPECT_EQ(y.IndexInParent(), 1);
  EXPECT_EQ(x.Parent(), r);
  EXPECT_FALSE(r.Parent());
}

TEST(XmlDocument, DepthCountsFromDocumentElement) {
  auto doc = Document::Parse("<a><b><c><d/></c></b></a>");
  EXPECT_EQ(doc->Root().Depth(), 0);
  EXPECT_EQ(doc->Root().Path("b/c/d").Depth(), 3);
}

// Reading refuses such depths, but the conversion may build them.
TEST(XmlDocument, DeepDocumentsWriteWithoutRecursion) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "<T>";
  for (int i = 0; i < 20000; ++i) text += "</T>";
  auto doc = Document::Parse("<T/>");
  Node n = doc->Root();
  for (int i = 1; i < 20000; ++i) n = n.AppendChild("T");
  std::string out = doc->ToString(Layout::Compact);
  EXPECT_NE(out.find(text.substr(0, 300)), std::string::npos);
}

// Elements nested as deep as the limit allows are read; one level more is refused, naming the
// line of the first element too deep, wherever it stands among its siblings.
TEST(XmlDocument, NestingBeyondTheLimitIsRefusedWithItsLine) {
  auto nested = [](int levels, const std::string& innermost) {
    std::string text = "<A>\n<Sibling><x/></Sibling>\n";
    for (int i = 1; i < levels; ++i) text += "<T>";
    text += "\n" + innermost;
    for (int i = 1; i < levels; ++i) text += "</T>";
    return text + "<After/></A>";
  };
  const int limit = tavelin::xml::kMaxNestingDepth;
  struct Case {
    int levels;
    std::string innermost;
    int errorLine;  // 0: read
  } cases[] = {
      {limit, "", 0},        {limit - 1, "<Leaf/>", 0},
      {limit, "<Leaf/>", 4}, {limit, "<!-- c --><Leaf>text</Leaf>", 4},
      {limit + 500, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + c.innermost);
    try {
      auto doc = Document::Parse(nested(c.levels, c.innermost), "Prg_1.xml");
      EXPECT_EQ(c.errorLine, 0);
      EXPECT_TRUE(doc->Root().Path("After"));
    } catch (const tavelin::xml::ParseError& e) {
      EXPECT_EQ(e.Line(), c.errorLine);
      EXPECT_EQ(e.File(), "Prg_1.xml");
      EXPECT_EQ(e.Reason(), "Elements nested more than 1000 deep");
    }
  }
}

TEST(XmlDocument, SetTextReplacesCharacterDataAndHashFollowsIdentity) {
  auto doc = Document::Parse("<r><v>4</v><w/></r>");
  Node v = doc->Root().FirstChild();
  v.SetText("12");
  doc->Root().Child(1).SetText("3");
  EXPECT_NE(doc->ToString(Layout::Compact).find("<r><v>12</v><w>3</w></r>"), std::string::npos);
  EXPECT_EQ(v.Hash(), doc->Root().Child(0).Hash());
  EXPECT_NE(v.Hash(), doc->Root().Child(1).Hash());
}

TEST(XmlDocument, EscapesOnlyWhatCannotStandForItself) {
  struct Case {
    const char* value;
    const char* attributeWritten;
    const char* textWritten;
  };
  const Case cases[] = {
      {"plain Kunden 顧客", "plain Kunden 顧客", "plain Kunden 顧客"},
      // As the platform writes its files: ">" as it is in attribute values, control
      // characters as hexadecimal references.
      {"a<b>c&d", "a&lt;b>c&amp;d", "a&lt;b&gt;c&amp;d"},
      {"say \"hi\"", "say &quot;hi&quot;", "say \"hi\""},
      {"tab\tline\nend\x1f", "tab&#x9;line&#xA;end&#x1F;", "tab\tline\nend\x1f"},
      {"&&<<", "&amp;&amp;&lt;&lt;", "&amp;&amp;&lt;&lt;"},
  };
  for (const Case& c : cases) {
    auto doc = Document::Parse("<r><e/></r>");
    Node e = doc->Root().FirstChild();
    e.SetAttribute("val", c.value);
    e.SetText(c.value);
    EXPECT_EQ(doc->ToString(Layout::Compact),
              std::string("<r><e val=\"") + c.attributeWritten + "\">" + c.textWritten + "</e></r>")
        << c.value;
  }
}

// Names, values and texts of every length up to a few blocks, each with an escaped byte at
// every position, in a text long enough that they start at every offset within a memory
// page: the readable text must come back byte for byte.
TEST(XmlDocument, TextsOfEveryLengthAndPlaceWriteExactly) {
  // Each escaped byte as an attribute value and as text write it.
  const std::pair<std::string, std::string> entities[] = {
      {"&amp;", "&amp;"}, {"&lt;", "&lt;"}, {">", "&gt;"}, {"&quot;", ""}, {"&#x9;", ""}};
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\r\n";
  for (int length = 1; length <= 40; ++length) {
    const std::string name = "N" + std::string(length - 1, 'a' + length % 26);
    for (int at = 0; at <= length; ++at) {
      const auto& [inAttribute, inText] = entities[(length + at) % std::size(entities)];
      std::string value = std::string(at, 'v') + inAttribute + std::string(length - at, 'w');
      std::string plain(length + at % 3, 'p');
      text += "  <" + name + " " + name + "=\"" + value + "\" b=\"" + plain + "\">";
      text +=
          inText.empty() ? plain : std::string(at, 'v') + inText + std::string(length - at, 'w');
      text += "</" + name + ">\r\n";
    }
  }
  text += "</r>\r\n";
  auto doc = Document::Parse(text);
  EXPECT_EQ(doc->ToString(Layout::Readable), text);
  // The same texts again after the document stored them apart from the parsed text.
  for (Node n = doc->Root().FirstChild(); n; n = n.NextSibling()) {
    n.SetAttribute("b", std::string(n.Attribute("b")) + "q");
    n.SetText(std::string(n.Text()) + "q");
  }
  const std::string written = doc->ToString(Layout::Readable);
  auto again = Document::Parse(written);
  Node n = doc->Root().FirstChild();
  for (Node m = again->Root().FirstChild(); m; m = m.NextSibling(), n = n.NextSibling()) {
    ASSERT_TRUE(n);
    EXPECT_EQ(m.Name(), n.Name());
    EXPECT_EQ(m.Value(), n.Value());
    EXPECT_EQ(m.Attribute("b"), n.Attribute("b"));
    EXPECT_EQ(m.Text(), n.Text());
  }
  EXPECT_FALSE(n);
}

// Line breaks and indentation around character data that stands beside elements would become
// part of it, and grow with every save: such an element is written on one line.
TEST(XmlDocument, ReadableLayoutKeepsMixedContentOnOneLine) {
  auto doc = Document::Parse(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r><m>lead<a><b/></a>tail<!--c--></m>"
      "<v>1<!--n--><![CDATA[<raw>]]></v><k><![CDATA[x]]><a/></k><w></w><c><!--c--><d/></c></"
      "r>\r\n");
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<r>\r\n"
      "  <m>lead<a><b/></a>tail<!--c--></m>\r\n"
      "  <v>1<!--n--><![CDATA[<raw>]]></v>\r\n"
      "  <k><![CDATA[x]]><a/></k>\r\n"
      "  <w/>\r\n"
      "  <c>\r\n"
      "    <!--c-->\r\n"
      "    <d/>\r\n"
      "  </c>\r\n"
      "</r>\r\n";
  EXPECT_EQ(doc->ToString(Layout::Readable), expected);
  // Saved and read again, the text is the same: nothing grows.
  EXPECT_EQ(Document::Parse(expected)->ToString(Layout::Readable), expected);
}

// Processing instructions are read and saved where they stand, beside text as among elements;
// were they dropped, the texts around one would also run together on the next read.
TEST(XmlDocument, ProcessingInstructionsAreKeptWhereTheyStand) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<?app top?>\r\n"
      "<r>\r\n"
      "  <p>a<?pi x?>b</p>\r\n"
      "  <q>\r\n"
      "    <?pi?>\r\n"
      "    <e/>\r\n"
      "  </q>\r\n"
      "</r>\r\n";
  auto doc = Document::Parse(text);
  EXPECT_EQ(doc->Root().FirstChild().Text(), "a");
  EXPECT_EQ(doc->ToString(Layout::Readable), text);
}

TEST(XmlDocument, ManyMarksSurviveDeletesAroundThemAndFollowCopies) {
  auto doc = Document::Parse("<r/>");
  Node root = doc->Root();
  const int lineCount = 3000;
  for (int i = 0; i < lineCount; ++i) {
    Node line = root.AppendChild("Line");
    line.SetMark(i + 1);
    if (i % 2 == 0) line.AppendChild("Op").SetOperationNumber(i + 7);
  }
  std::vector<int> keptLines;
  int i = 0;
  for (Node line = root.FirstChild(); line; ++i) {
    Node next = line.NextSibling();
    if (i % 3 == 0)
      line.Delete();
    else
      keptLines.push_back(i);
    line = next;
  }
  auto expectMarks = [&](Node parent) {
    ASSERT_EQ(parent.ChildCount(), static_cast<int>(keptLines.size()));
    std::size_t k = 0;
    for (Node line = parent.FirstChild(); line; line = line.NextSibling(), ++k) {
      const int index = keptLines[k];
      EXPECT_EQ(line.Mark(), index + 1);
      EXPECT_EQ(line.FirstChild().OperationNumber(), index % 2 == 0 ? index + 7 : 0);
    }
  };
  expectMarks(root);
  const std::size_t annotated = doc->AnnotatedElementCount();
  EXPECT_EQ(annotated, keptLines.size() + (keptLines.size() + 1) / 2);

  auto other = Document::Parse("<x/>");
  expectMarks(other->Root().AppendCopy(root));
  EXPECT_EQ(other->AnnotatedElementCount(), annotated);

  for (int j = 0; j < lineCount; ++j) EXPECT_EQ(root.AppendChild("Fresh").Mark(), 0);
  EXPECT_EQ(doc->AnnotatedElementCount(), annotated);
}

// Taking the contents of an element makes exactly what a copy makes, text, comments and
// annotations included, and leaves the source empty where it was; copies of the contents put
// them back as they were.
TEST(XmlDocument, TakingContentsMakesWhatACopyMakesAndCopiesOfContentsPutThemBack) {
  const std::string line =
      "<Line a=\"1\" b=\"x&amp;y\">text<!--note--><Op v=\"F\"><C/></Op>tail</Line>";
  const std::string source = "<R><From>" + line + "</From><To><First/></To></R>";
  auto compact = [](const Document& doc) {
    std::string text = doc.ToString(Layout::Compact);
    return text.substr(text.find("<R>"));
  };
  for (int index : {-1, 0, 1}) {
    SCOPED_TRACE(index);
    auto copied = Document::Parse(source);
    auto taken = Document::Parse(source);
    for (Document* doc : {copied.get(), taken.get()}) {
      Node from = doc->Root().Child(0).Child(0);
      from.SetMark(17);
      from.SetOperationNumber(4);
      from.Child(0).SetOperationNumber(5);
    }
    Node copy = copied->Root().Child(1).InsertCopy(index, copied->Root().Child(0).Child(0));
    Node from = taken->Root().Child(0).Child(0);
    Node made = taken->Root().Child(1).InsertTakingContents(index, from);

    const std::string to = index == 0 ? line + "<First/>" : "<First/>" + line;
    EXPECT_EQ(compact(*copied), "<R><From>" + line + "</From><To>" + to + "</To></R>");
    EXPECT_EQ(compact(*taken),
              "<R><From><Line a=\"1\" b=\"x&amp;y\"/></From><To>" + to + "</To></R>");
    EXPECT_EQ(made.Mark(), copy.Mark());
    EXPECT_EQ(made.OperationNumber(), copy.OperationNumber());
    EXPECT_EQ(made.Child(0).OperationNumber(), 5);
    EXPECT_EQ(from.OperationNumber(), 4);

    from.AppendCopiesOfContents(made);
    EXPECT_EQ(compact(*taken), compact(*copied));
    EXPECT_EQ(from.Child(0).OperationNumber(), 5);
  }
}

}  // namespace
