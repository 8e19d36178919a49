/*
 * Checks that RemoveIndentation strips whitespace between markup without changing what the parser
 * reads. The function works in the caller's buffer and returns the length that remains. One test
 * compares the remaining text for many kinds of markup; the other parses each text with and
 * without the step and compares what both documents write.
 */
#include "xml/indentation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/document.h"

using tavelin::xml::Document;
using tavelin::xml::Layout;
using tavelin::xml::RemoveIndentation;

namespace {

// Takes the text by value because the call overwrites it; resize then cuts off what lies past the
// returned length.
std::string withoutIndentation(std::string text) {
  text.resize(RemoveIndentation(text.data(), text.size()));
  return text;
}

TEST(XmlIndentation, RemovesOnlyWhitespaceStandingAloneBetweenMarkup) {
  struct Case {
    const char* what;
    std::string text;
    std::string left;
  };
  // At a document type declaration or an unclosed tag the removal stops: what came before stays
  // stripped and the rest is kept as it stands. Text with two bytes per character comes back
  // whole; its length of 16 is given because it contains zero bytes.
  const std::vector<Case> cases = {
      {"readable layout",
       "<?xml version=\"1.0\"?>\r\n<a>\r\n  <b x=\"1\"/>\r\n\t<c>t</c>\r\n</a>\r\n",
       "<?xml version=\"1.0\"?><a><b x=\"1\"/><c>t</c></a>"},
      {"text beside other characters", "<a> x <b/> </a>", "<a> x <b/></a>"},
      {"markup characters in attribute values", "<a v=\"x > y\" w='\">'>\n  <b/>\n</a>",
       "<a v=\"x > y\" w='\">'><b/></a>"},
      {"comments, raw data and instructions",
       "<a> <!-- > \n < --> <![CDATA[ > \n <]]> <?p > \n <?> </a>",
       "<a><!-- > \n < --><![CDATA[ > \n <]]><?p > \n <?></a>"},
      {"byte order mark", "\xEF\xBB\xBF<a>\r\n  <b/>\r\n</a>", "\xEF\xBB\xBF<a><b/></a>"},
      {"document type declaration", "<a/>\n<!DOCTYPE a [\n<!ENTITY e 'x'>\n]>\n<a> <b/> </a>",
       "<a/><!DOCTYPE a [\n<!ENTITY e 'x'>\n]>\n<a> <b/> </a>"},
      {"unclosed markup", "<a>\n  <b x='>\n  <c/>", "<a><b x='>\n  <c/>"},
      {"two bytes per character", std::string("<\0a\0>\0 \0<\0/\0a\0>\0", 16),
       std::string("<\0a\0>\0 \0<\0/\0a\0>\0", 16)},
      {"nothing but whitespace", " \r\n\t", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(withoutIndentation(c.text), c.left);
  }
}

// What is removed is what the parser would have skipped: the tree is the same.
TEST(XmlIndentation, TheParsedTreeIsTheSame) {
  const char* texts[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c -->\r\n<Application>\r\n"
      "  <Task Name=\"A &amp; B\">\r\n    <Note>  some text  </Note>\r\n"
      "    <Mixed> lead <b/> tail </Mixed>\r\n    <Empty>   </Empty>\r\n"
      "    <Raw><![CDATA[ keep ]]></Raw>\r\n  </Task>\r\n</Application>\r\n",
      "\xEF\xBB\xBF <r>\n\t<x v='a > b'/>\n</r>\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const std::string left = withoutIndentation(text);
    // Without this, a removal that did nothing would pass the comparison below.
    EXPECT_LT(left.size(), std::string(text).size());
    // Written in one layout, whatever the texts' own.
    auto withoutDoc = Document::Parse(left);
    auto withDoc = Document::Parse(text);
    withoutDoc->SetTextLayout(withDoc->GetTextLayout());
    for (Layout layout : {Layout::Readable, Layout::Compact})
      EXPECT_EQ(withoutDoc->ToString(layout), withDoc->ToString(layout));
  }
}

}  // namespace
