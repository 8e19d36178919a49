// The XML layer: a document that parses is saved in both layouts, and what is saved parses
// to the same tree (names, attributes in order, texts) and saves to the same text again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "xml/document.h"

using namespace tavelin;

namespace {

// Climbs through the parents and puts each step in front, so the path reads from the root down; a
// node B whose index is 2 ends it as /B[2].
std::string describe(xml::Node node) {
  std::string path;
  for (; node; node = node.Parent())
    path = "/" + std::string(node.Name()) + "[" + std::to_string(node.IndexInParent()) + "]" + path;
  return path;
}

void expectSameElement(xml::Node a, xml::Node b) {
  if (a.Name() != b.Name()) fuzz::Finding("name changes at " + describe(a));
  // Finding() ends the process, so past this check both nodes have the same count and index i in
  // the loop is valid for both.
  if (a.AttributeCount() != b.AttributeCount())
    fuzz::Finding("attribute count changes at " + describe(a));
  for (int i = 0; i < a.AttributeCount(); ++i)
    if (a.AttributeName(i) != b.AttributeName(i) || a.AttributeValue(i) != b.AttributeValue(i))
      fuzz::Finding("attribute " + std::to_string(i) + " changes at " + describe(a));
  if (a.Text() != b.Text()) fuzz::Finding("text changes at " + describe(a));
  if (a.ChildCount() != b.ChildCount()) fuzz::Finding("child count changes at " + describe(a));
}

// Walks both trees side by side without recursion: nesting may be deep.
void expectSameTree(xml::Node a, xml::Node b) {
  std::vector<std::pair<xml::Node, xml::Node>> pending = {{a, b}};
  while (!pending.empty()) {
    auto [left, right] = pending.back();
    pending.pop_back();
    // The pair is compared before its children are queued. The child counts are then known to be
    // equal, so the sibling loop, which stops at the shorter list, leaves no child out.
    expectSameElement(left, right);
    for (xml::Node l = left.FirstChild(), r = right.FirstChild(); l && r;
         l = l.NextSibling(), r = r.NextSibling())
      pending.emplace_back(l, r);
  }
}

void roundTrip(xml::Document& document, xml::Layout layout) {
  const std::string saved = document.ToString(layout);
  std::unique_ptr<xml::Document> again;
  try {
    again = xml::Document::Parse(saved, "saved.xml");
  } catch (const xml::ParseError& error) {
    // Finding() never returns, so `again` holds a document once the try block is passed.
    fuzz::Finding(std::string("a saved document does not parse: ") + error.what());
  }
  expectSameTree(document.Root(), again->Root());
  // Catches differences that expectSameElement does not look at: the second save must match the
  // first byte for byte.
  if (again->ToString(layout) != saved) fuzz::Finding("saving again changes the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  std::unique_ptr<xml::Document> document;
  try {
    document = xml::Document::Parse(input.Rest(), "input.xml");
  } catch (const xml::ParseError&) {
    // Input that the parser refuses is an expected result, not a finding.
    return 0;
  }
  roundTrip(*document, xml::Layout::Readable);
  roundTrip(*document, xml::Layout::Compact);
  return 0;
}
