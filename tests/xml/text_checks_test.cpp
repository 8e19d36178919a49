#include "xml/text_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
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
      // A character reference must name a character that UTF-8 can hold.
      {"<a>&#x10FFFF;&#9;&#xe000;</a>", std::string::npos, ""},
      {"<a>&#0;</a>", 3, "Character reference to no character: &#0;"},
      {"<a b=\"&#xD800;\"/>", 6, "Character reference to no character: &#xD800;"},
      {"<a>&#x110000;</a>", 3, "Character reference to no character: &#x110000;"},
      {"<a>&#99999999999999999999;</a>", 3,
       "Character reference to no character: &#99999999999999999999;"},
      {"<a><!-- & -->x&bad;</a>", 14, "Entity reference that cannot be expanded: &bad;"},
      {"<a>&bad;<!-- & --></a>", 3, "Entity reference that cannot be expanded: &bad;"},
      {"<a><?p & ?><!x &y;</a>", 15, "Entity reference that cannot be expanded: &y;"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", 22,
       "Document type declaration: files with one are not read"},
      {"<a>caf\xE9</a>", 6, "Invalid UTF-8"},
      // The parser converts no single-byte encoding but ISO-8859-1, and none at all after a
      // UTF-8 byte order mark: such a text is read, and saved, as UTF-8.
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x82\xA0</a>", 45, "Invalid UTF-8"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>", 52,
       "Invalid UTF-8"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3</a>", 41, "Invalid UTF-8"},
      {"<a>0123456789abcdef\xED\xA0\x80</a>", 19, "Invalid UTF-8"},  // a surrogate
      {"<a>\xC0\xAF</a>", 3, "Invalid UTF-8"},                       // an overlong form
      {"<a>\xF4\x90\x80\x80</a>", 3, "Invalid UTF-8"},               // above U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const tavelin::xml::TextFault fault = FindTextFault(c.text);
    EXPECT_EQ(fault.Offset, c.offset);
    if (fault && c.offset != std::string::npos) {
      EXPECT_EQ(fault.Line, 1 + std::count(c.text.begin(), c.text.begin() + c.offset, '\n'));
    }
    EXPECT_EQ(fault.Reason, c.reason);
  }
}

// A text in UTF-16 or UTF-32 is checked like one in UTF-8; a fault is placed at its unit.
std::string wide(std::u32string_view text, std::size_t unitBytes, bool bigEndian, bool mark) {
  std::u32string units;
  if (mark) units += U'\uFEFF';
  for (char32_t c : text) {
    if (unitBytes == 2 && c >= 0x10000) {
      units += static_cast<char32_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char32_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += c;
    }
  }
  std::string bytes;
  for (char32_t unit : units) {
    for (std::size_t i = 0; i < unitBytes; ++i) {
      const std::size_t shift = 8 * (bigEndian ? unitBytes - 1 - i : i);
      bytes += static_cast<char>((unit >> shift) & 0xFF);
    }
  }
  return bytes;
}

TEST(XmlTextChecks, ChecksTextsOfTwoAndFourBytesPerCharacter) {
  struct Case {
    std::u32string text;
    std::size_t character;  // where the fault is, in characters; npos: none
    int line;
    std::string reason;
  } cases[] = {
      {U"<a>caf\u00E9 \U0001F600 &amp;<!-- &x --></a>", std::string::npos, 0, ""},
      {U"<a>\U0001F600\r\n&nbsp;</a>", 6, 2, "Entity reference that cannot be expanded: &nbsp;"},
      {U"<?xml version=\"1.0\"?>\n\n<!DOCTYPE a><a/>", 23, 3,
       "Document type declaration: files with one are not read"},
  };
  for (const std::size_t unitBytes : {2, 4}) {
    for (const bool bigEndian : {false, true}) {
      for (const bool mark : {false, true}) {
        for (const Case& c : cases) {
          SCOPED_TRACE(testing::Message() << unitBytes << (bigEndian ? " BE" : " LE")
                                          << (mark ? " with mark, " : ", ") << c.reason);
          const tavelin::xml::TextFault fault =
              FindTextFault(wide(c.text, unitBytes, bigEndian, mark));
          if (c.character == std::string::npos) {
            EXPECT_FALSE(fault) << fault.Reason;
            continue;
          }
          EXPECT_EQ(fault.Offset,
                    wide(c.text.substr(0, c.character), unitBytes, bigEndian, mark).size());
          EXPECT_EQ(fault.Line, c.line);
          EXPECT_EQ(fault.Reason, c.reason);
        }
      }
    }
  }
  // A lone surrogate is no character.
  const std::string loneSurrogate = wide(U"<a>\n</a>", 2, false, false).insert(8, "\x00\xDC", 2);
  const tavelin::xml::TextFault fault = FindTextFault(loneSurrogate);
  EXPECT_EQ(fault.Offset, 8u);
  EXPECT_EQ(fault.Line, 2);
  EXPECT_EQ(fault.Reason, "Invalid UTF-16");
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
  // The same in UTF-16, where a clean file is read as before.
  for (const std::u32string line3 : {U"<!DOCTYPE a>", U"&unknown;", U""}) {
    std::ofstream(file, std::ios::binary) << wide(
        U"<Application>\r\n<Task>\r\n" + line3 + U"\r\n</Task></Application>\r\n", 2, false, true);
    try {
      EXPECT_EQ(tavelin::xml::Document::Load(file)->Root().Name(), "Application");
      EXPECT_TRUE(line3.empty());
    } catch (const tavelin::xml::ParseError& e) {
      EXPECT_FALSE(line3.empty());
      EXPECT_EQ(e.Line(), 3);
    }
  }
}

}  // namespace
