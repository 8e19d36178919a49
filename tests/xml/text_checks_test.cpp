#include "xml/text_checks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/test_folder.h"
#include "xml/document.h"

using tavelin::xml::FindTextFault;

namespace {

// What the parser would alter without a word is found, where it is; what it keeps or expands
// exactly is not.
TEST(XmlTextChecks, FindsWhatTheParserWouldAlter) {
  struct Case {
    std::string text;
    std::size_t offset;  // npos: no fault
    std::string reason;
  } cases[] = {
      {"<a b=\"&amp;&lt;&gt;&quot;&apos;\">&#10;&#x1F;</a>", std::string::npos, ""},
      {"<a><!-- &x <!DOCTYPE --><![CDATA[&y]]><?p &z?></a>", std::string::npos, ""},
      {"<a>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</a>", std::string::npos, ""},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>", std::string::npos, ""},
      {"<a>&nbsp;</a>", 3, "Entity reference that cannot be expanded: &nbsp;"},
      {"<a b=\"x &#; y\"/>", 8, "Entity reference that cannot be expanded: &#;"},
      {"<a>fish & chips</a>", 8, "Entity reference that cannot be expanded: &"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", 22,
       "Document type declaration: files with one are not read"},
      {"<a>caf\xE9</a>", 6, "Invalid UTF-8"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3</a>", 41, "Invalid UTF-8"},
      {"<a>0123456789abcdef\xED\xA0\x80</a>", 19, "Invalid UTF-8"},  // a surrogate
      {"<a>\xC0\xAF</a>", 3, "Invalid UTF-8"},                       // an overlong form
      {"<a>\xF4\x90\x80\x80</a>", 3, "Invalid UTF-8"},               // above U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const tavelin::xml::TextFault fault = FindTextFault(c.text);
    EXPECT_EQ(fault.Offset, c.offset);
    EXPECT_EQ(fault.Reason, c.reason);
  }
}

// Reading a file refuses such text, naming the file and the line.
TEST(XmlTextChecks, LoadRefusesTheFileNamingTheLine) {
  tavelin::testing::TestFolder folder;
  const auto file = folder.Path() / "Prg_3.xml";
  for (const std::string bad : {"\xFF", "&unknown;", "<!DOCTYPE a>"}) {
    SCOPED_TRACE(bad);
    std::ofstream(file, std::ios::binary) << "<Application>\r\n<Task>\r\n"
                                          << bad << "\r\n</Task></Application>\r\n";
    try {
      tavelin::xml::Document::Load(file);
      ADD_FAILURE() << "read";
    } catch (const tavelin::xml::ParseError& e) {
      EXPECT_EQ(e.Line(), 3);
      EXPECT_EQ(e.File(), file.string());
    }
  }
}

}  // namespace
