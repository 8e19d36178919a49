/*
 * Compares the records that layout reads directly from pugixml's memory with what the library's
 * public interface reports. One helper walks a whole document and checks each node and its
 * attributes; it runs on a freshly parsed document and again after edits. The remaining tests
 * cover the functions built on those records: steps between elements, comparison of stored names,
 * and text lengths.
 */
#include "xml/node_layout.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace layout = tavelin::xml::layout;

namespace {

// A record can hold null where the public interface returns an empty string, and a string_view
// must not be built from null.
std::string_view orEmpty(const char* text) {
  return text ? text : "";
}

// Breadth first, with the vector as its own queue, starting at the document node itself. It is
// read by index because push_back may move the elements and would invalidate an iterator.
std::vector<pugi::xml_node> everyNode(const pugi::xml_document& doc) {
  std::vector<pugi::xml_node> nodes{doc};
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (pugi::xml_node c = nodes[i].first_child(); c; c = c.next_sibling()) nodes.push_back(c);
  return nodes;
}

// Every record read directly must agree with what the parser's own interface says about the
// same node: kind, name, value, the four neighbours and every attribute.
void expectRecordsAgree(const pugi::xml_document& doc) {
  for (pugi::xml_node n : everyNode(doc)) {
    const layout::NodeRecord* r = layout::record(n.internal_object());
    SCOPED_TRACE(std::string(n.name()) + "/" + n.value());
    EXPECT_EQ(layout::kind(r), n.type());
    EXPECT_EQ(layout::text(r->name), std::string_view(n.name()));
    EXPECT_EQ(orEmpty(r->value), std::string_view(n.value()));
    EXPECT_EQ(layout::handle(r->parent), n.parent().internal_object());
    EXPECT_EQ(layout::handle(r->firstChild), n.first_child().internal_object());
    // The record has no field for the last child: pugixml lets the first child's backward link
    // point to it. That is why lastChild and previous are functions, and why previous has to give
    // null for a first child.
    EXPECT_EQ(layout::handle(layout::lastChild(r)), n.last_child().internal_object());
    EXPECT_EQ(layout::handle(r->next), n.next_sibling().internal_object());
    EXPECT_EQ(layout::handle(layout::previous(r)), n.previous_sibling().internal_object());
    const layout::AttributeRecord* a = r->firstAttribute;
    // Both lists advance together. The assertion leaves the function before a null record is
    // followed, and the check after the loop catches a record list longer than the expected one.
    for (pugi::xml_attribute expected = n.first_attribute(); expected;
         expected = expected.next_attribute(), a = a->next) {
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(orEmpty(a->name), std::string_view(expected.name()));
      EXPECT_EQ(orEmpty(a->value), std::string_view(expected.value()));
    }
    EXPECT_EQ(a, nullptr);
  }
}

TEST(XmlNodeLayout, RecordsAgreeWithTheParserForEveryKindOfNode) {
  pugi::xml_document doc;
  const char* text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r><?pi data?>"
      "<r a=\"1\" b=\"x&amp;y\">lead<!--c--><![CDATA[<raw>]]><e/><f g=\"\">t</f>tail</r>";
  // The default flags drop declarations, comments, document types and instructions, so each is
  // switched on to get a node of that kind.
  ASSERT_TRUE(doc.load_string(text, pugi::parse_default | pugi::parse_declaration |
                                        pugi::parse_comments | pugi::parse_doctype |
                                        pugi::parse_pi));
  expectRecordsAgree(doc);
}

TEST(XmlNodeLayout, RecordsAgreeAfterEveryKindOfChange) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<r><a x=\"1\"/><b/><c>text</c></r>"));
  pugi::xml_node r = doc.document_element();
  // Names and values that outgrow the parsed text are stored apart from it.
  r.child("a").set_name("a-much-longer-name-than-before");
  r.child("a-much-longer-name-than-before").attribute("x").set_value("a much longer value");
  r.child("b").append_attribute("new").set_value("v");
  // Gets no value, so an attribute with nothing stored is among those compared.
  r.child("b").prepend_attribute("first");
  r.child("c").text().set("replaced text");
  r.prepend_child(pugi::node_comment).set_value("start");
  r.insert_child_after("inserted", r.child("b"));
  // The children are now comment, a (under its long name), b, inserted, c. This moves the second
  // one to the end; the next two lines remove c and append a copy of inserted with a text of its
  // own.
  r.append_move(r.first_child().next_sibling());
  r.remove_child(r.child("c"));
  r.append_copy(r.child("inserted")).append_child(pugi::node_pcdata).set_value("copy");
  expectRecordsAgree(doc);
  // A sole child is its own last child and has no neighbours.
  pugi::xml_node only = doc.append_child("extra").append_child("only");
  expectRecordsAgree(doc);
  const layout::NodeRecord* onlyRecord = layout::record(only.internal_object());
  EXPECT_EQ(layout::previous(onlyRecord), nullptr);
  // Reached through the parent, whose first and last child are this same record.
  EXPECT_EQ(layout::lastChild(onlyRecord->parent), onlyRecord);
}

TEST(XmlNodeLayout, ElementStepsSkipEverythingElse) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<r>a<!--b--><x/>c<y/><!--d-->e</r><!--after-->",
                              pugi::parse_default | pugi::parse_comments));
  const layout::NodeRecord* r = layout::record(doc.document_element().internal_object());
  // Text and a comment stand before x and after y, so neither is simply the first or last node
  // under r.
  const layout::NodeRecord* x = layout::firstElement(r);
  const layout::NodeRecord* y = layout::lastElement(r);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(std::string_view(x->name), "x");
  EXPECT_EQ(std::string_view(y->name), "y");
  EXPECT_EQ(layout::nextElement(x), y);
  EXPECT_EQ(layout::previousElement(y), x);
  EXPECT_EQ(layout::nextElement(y), nullptr);
  EXPECT_EQ(layout::previousElement(x), nullptr);
  EXPECT_EQ(layout::firstElement(x), nullptr);
  EXPECT_EQ(layout::lastElement(x), nullptr);
}

TEST(XmlNodeLayout, StoredNamesCompareWithoutBeingMeasured) {
  using namespace std::string_view_literals;
  struct Case {
    const char* stored;
    std::string_view name;
    bool equal;
    bool equalIgnoringCase;
  };
  // Only letters may fold. @ is 0x40 and the grave accent 0x60, [ is 0x5B and { is 0x7B: each pair
  // differs by the same bit 0x20 as a letter's two cases, yet must stay unequal. A zero byte
  // inside the given name counts towards its length, so it must not pass for the end of the stored
  // one.
  const Case cases[] = {
      {"Select", "Select", true, true},
      {"Select", "select", false, true},
      {"Select", "Selec", false, false},
      {"Selec", "Select", false, false},
      {"Select", "SelectX", false, false},
      {"", "", true, true},
      {nullptr, "", true, true},
      {nullptr, "a", false, false},
      {"a", "", false, false},
      {"ab", "a\0"sv, false, false},
      {"a", "a\0"sv, false, false},
      {"[x]", "[X]", false, true},
      {"@[", "`{", false, false},
      {"\xC3\x9C", "\xC3\x9C", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "(null)") + " vs " + std::string(c.name));
    EXPECT_EQ(layout::equals(c.stored, c.name), c.equal);
    EXPECT_EQ(layout::equalsIgnoreCase(c.stored, c.name), c.equalIgnoringCase);
  }
}

// Texts of every length ending at every place near a page boundary, the last byte of the
// page included: the length is exact and nothing beyond the page is read (the page after is
// unreadable, so a read there would end the test with a fault).
TEST(XmlNodeLayout, LengthsAreExactUpToThePageEnd) {
  const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapped =
      mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  // Unmaps both pages however the test ends, including the early return of a failed assertion.
  std::unique_ptr<void, std::function<void(void*)>> unmap(mapped,
                                                          [&](void* p) { munmap(p, 2 * kPage); });
  char* page = static_cast<char*>(mapped);
  ASSERT_EQ(mprotect(page + kPage, kPage, PROT_NONE), 0);
  for (std::size_t length = 0; length <= 40; ++length) {
    // With pages of 4096 bytes the terminator goes from offset 4056 to 4095, the last readable
    // byte. A text of length 5 ending there starts at 4090, so starts of every alignment occur.
    for (std::size_t end = kPage - 40; end < kPage; ++end) {
      if (length > end) continue;
      // Refilling wipes out the previous round's terminator, so the zero set next is the only one
      // in the page.
      std::memset(page, 'x', kPage);
      page[end] = '\0';
      const char* text = page + end - length;
      ASSERT_EQ(layout::length(text), length) << "end " << end;
      ASSERT_EQ(layout::view(text), std::string_view(text, length));
    }
  }
  // Null counts as an empty text, which spares callers a check on records without a name or value.
  EXPECT_EQ(layout::view(nullptr), std::string_view());
}

}  // namespace
