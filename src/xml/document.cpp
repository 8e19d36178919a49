#include "xml/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <pugixml.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"
#include "xml/indentation.h"
#include "xml/terminated_text.h"
#include "xml/text_checks.h"

namespace tavelin::xml {

namespace {

using Raw = pugi::xml_node_struct*;
using terminated::equals;
using terminated::equalsIgnoreCase;
using terminated::view;

pugi::xml_node wrap(Raw raw) {
  return pugi::xml_node(raw);
}

// The element among `n` and the siblings after it, or null. An empty handle's type is "null",
// so one call per step both tells elements apart and ends the walk.
Raw elementFrom(pugi::xml_node n) {
  while (true) {
    switch (n.type()) {
      case pugi::node_element:
        return n.internal_object();
      case pugi::node_null:
        return nullptr;
      default:
        n = n.next_sibling();
    }
  }
}

// As `elementFrom`, towards the first sibling.
Raw elementBackFrom(pugi::xml_node n) {
  while (true) {
    switch (n.type()) {
      case pugi::node_element:
        return n.internal_object();
      case pugi::node_null:
        return nullptr;
      default:
        n = n.previous_sibling();
    }
  }
}

Raw firstElement(Raw parent) {
  return elementFrom(wrap(parent).first_child());
}
Raw nextElement(Raw node) {
  return elementFrom(wrap(node).next_sibling());
}
Raw lastElement(Raw parent) {
  return elementBackFrom(wrap(parent).last_child());
}
Raw previousElement(Raw node) {
  return elementBackFrom(wrap(node).previous_sibling());
}

pugi::xml_attribute attributeAt(Raw n, int index) {
  if (index < 0) return {};
  pugi::xml_attribute a = wrap(n).first_attribute();
  for (int i = 0; !a.empty() && i < index; ++i) a = a.next_attribute();
  return a;
}

// Compared here, inline, rather than by the library, which calls the C library per attribute:
// an element has a few attributes, and most names compared differ in their first bytes.
pugi::xml_attribute attributeNamed(Raw n, std::string_view name) {
  for (pugi::xml_attribute a = wrap(n).first_attribute(); !a.empty(); a = a.next_attribute())
    if (equals(a.name(), name)) return a;
  return {};
}

// An attribute's value; empty for an empty handle.
std::string_view valueOf(pugi::xml_attribute a) {
  return view(a.value());
}

// Names that the document's new elements and attributes share. The library gives an element
// or attribute made by name a copy of the name of its own, while a copy of a parsed one shares
// the parsed name; a conversion adds elements and attributes by the hundred thousand under a
// few dozen names. So each name is parsed once into prototypes, kept under one element after
// the document element that is never written, and new elements and attributes are copies of
// them.
class NamePrototypes {
 public:
  // An empty element named `name`; empty where the name is none the parser would read.
  pugi::xml_node Element(pugi::xml_document& doc, std::string_view name) {
    return prototype(doc, name).element;
  }
  // An attribute named `name` with an empty value, or an empty handle.
  pugi::xml_attribute Attribute(pugi::xml_document& doc, std::string_view name) {
    return prototype(doc, name).carrier.first_attribute();
  }
  // The element holding the prototypes, or null.
  Raw Holder() const { return holder_; }

 private:
  struct Prototype {
    pugi::xml_node element;
    pugi::xml_node carrier;  // an element whose only attribute is the prototype
  };

  // A letter or underscore, then letters, digits and the few marks names are made of; other
  // names are left to the library.
  static bool isPlainName(std::string_view name) {
    auto letter = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    auto inner = [&](char c) {
      return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    return !name.empty() && name.size() <= kLongestName && letter(name.front()) &&
           std::all_of(name.begin(), name.end(), inner);
  }
  static constexpr std::size_t kLongestName = 200;

  // Parses `text` as the last children of `parent`; the parsed texts live as long as the
  // document.
  static pugi::xml_node parsedUnder(pugi::xml_node parent, const std::string& text) {
    return parent.append_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)
               ? parent.last_child()
               : pugi::xml_node();
  }

  const Prototype& prototype(pugi::xml_document& doc, std::string_view name) {
    static const Prototype kNone;
    if (auto found = byName_.find(name); found != byName_.end()) return found->second;
    if (!isPlainName(name)) return kNone;
    if (!holder_) holder_ = parsedUnder(doc, "<_/>").internal_object();
    const std::string text(name);
    Prototype made{parsedUnder(pugi::xml_node(holder_), "<" + text + "/>"),
                   parsedUnder(pugi::xml_node(holder_), "<_ " + text + "=\"\"/>")};
    return byName_.emplace(text, made).first->second;
  }

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  Raw holder_ = nullptr;
  std::unordered_map<std::string, Prototype, Hash, std::equal_to<>> byName_;
};

pugi::xml_node insertElement(NamePrototypes& names, pugi::xml_document& doc, pugi::xml_node parent,
                             pugi::xml_node before, std::string_view name) {
  if (pugi::xml_node prototype = names.Element(doc, name))
    return before ? parent.insert_copy_before(prototype, before) : parent.append_copy(prototype);
  const std::string text(name);
  return before ? parent.insert_child_before(text.c_str(), before)
                : parent.append_child(text.c_str());
}

// The first attribute whose name comes after `name` in ASCII order, or an empty handle.
pugi::xml_attribute firstAttributeAfter(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a = node.first_attribute(); !a.empty(); a = a.next_attribute())
    if (view(a.name()) > name) return a;
  return {};
}

// Adds an attribute where ASCII order puts it among those the element has, as the platform
// orders the attributes it writes; the order of those already there is kept.
void insertAttribute(NamePrototypes& names, pugi::xml_document& doc, pugi::xml_node node,
                     std::string_view name, std::string_view value) {
  pugi::xml_attribute prototype = names.Attribute(doc, name);
  const pugi::xml_attribute before = firstAttributeAfter(node, name);
  pugi::xml_attribute a;
  if (prototype)
    a = before ? node.insert_copy_before(prototype, before) : node.append_copy(prototype);
  else
    a = before ? node.insert_attribute_before(std::string(name).c_str(), before)
               : node.append_attribute(std::string(name).c_str());
  if (!a.empty()) a.set_value(value.data(), value.size());
}

// Visits `root` and every node below it, parents first, without recursion so that very deep
// documents cannot exhaust the stack.
template <typename Visit>
void forEachNode(pugi::xml_node root, Visit visit) {
  if (root.empty()) return;
  pugi::xml_node n = root;
  while (true) {
    visit(n);
    if (pugi::xml_node child = n.first_child(); !child.empty()) {
      n = child;
      continue;
    }
    pugi::xml_node next;
    while (n != root && (next = n.next_sibling()).empty()) n = n.parent();
    if (n == root) return;
    n = next;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Errors

ParseError::ParseError(std::string file, int line, std::string reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason),
      file_(std::move(file)),
      line_(line),
      reason_(std::move(reason)) {}

// ---------------------------------------------------------------------------------------
// Per-document side tables

struct Annotation {
  int mark = 0;
  int operationNumber = 0;
};

// Marks and operation numbers by element address, in one flat open-addressing table: a
// lookup is a probe or two in a single array instead of a walk through separately allocated
// nodes. A slot with no key is free; erasing shifts the following entries of the probe run
// back, so no tombstones build up however often elements come and go.
struct Document::Annotations {
  // The prototypes of new names live beside the marks, as the document's other side table.
  NamePrototypes names;

  struct Slot {
    Raw key = nullptr;
    Annotation value;
  };

  std::vector<Slot> slots;  // a power of two in size, or empty
  std::size_t count = 0;
  int shift = 64;
  // The size the table starts at once something is annotated, from the size of the text the
  // document was read from, so that numbering a whole program does not rehash it again and
  // again while it grows.
  std::size_t firstSize = 64;

  void expectSourceOfSize(std::size_t bytes) {
    firstSize = std::max<std::size_t>(64, std::bit_ceil(bytes / kSourceBytesPerSlot));
  }
  static constexpr std::size_t kSourceBytesPerSlot = 64;

  // The elements of one memory page have their homes in one run of slots, in address order;
  // the pages themselves are spread over the table by Fibonacci hashing. A walk in document
  // order, which is mostly address order, then finds its entries a few to a cache line
  // instead of each in a line of its own.
  std::size_t home(Raw key) const {
    const auto address = reinterpret_cast<std::uintptr_t>(key);
    const auto page =
        static_cast<std::size_t>(((address >> kPageBits) * UINT64_C(0x9E3779B97F4A7C15)) >> shift);
    return (page + ((address >> kRecordBits) & kRecordsPerPageMask)) & mask();
  }
  static constexpr int kPageBits = 12;
  static constexpr int kRecordBits = 6;
  static constexpr std::uintptr_t kRecordsPerPageMask =
      (std::uintptr_t{1} << (kPageBits - kRecordBits)) - 1;
  std::size_t mask() const { return slots.size() - 1; }

  // The slot holding `key`, or the free slot where it would go.
  std::size_t find(Raw key) const {
    std::size_t i = home(key);
    while (slots[i].key != nullptr && slots[i].key != key) i = (i + 1) & mask();
    return i;
  }

  Annotation get(Raw raw) const {
    if (count == 0) return {};
    const Slot& slot = slots[find(raw)];
    return slot.key == raw ? slot.value : Annotation{};
  }

  void put(Raw raw, Annotation a) {
    update(raw, [a](Annotation& value) { value = a; });
  }

  // Changes the annotation of `raw` in place, with a single look-up where it is found; an
  // annotation changed to nothing leaves the table.
  template <typename Change>
  void update(Raw raw, Change change) {
    std::size_t i = slots.empty() ? 0 : find(raw);
    const bool present = !slots.empty() && slots[i].key == raw;
    Annotation a = present ? slots[i].value : Annotation{};
    change(a);
    if (a.mark == 0 && a.operationNumber == 0) {
      if (present) erase(raw);
      return;
    }
    if (present) {
      slots[i].value = a;
      return;
    }
    if ((count + 1) * 2 > slots.size()) {
      grow();
      i = find(raw);
    }
    slots[i] = {raw, a};
    ++count;
  }

  void erase(Raw raw) {
    if (count == 0) return;
    std::size_t hole = find(raw);
    if (slots[hole].key == nullptr) return;
    // Entries further along the run move into the hole unless that would put them before
    // their home slot.
    for (std::size_t i = (hole + 1) & mask(); slots[i].key != nullptr; i = (i + 1) & mask()) {
      std::size_t distanceFromHome = (i - home(slots[i].key)) & mask();
      if (distanceFromHome >= ((i - hole) & mask())) {
        slots[hole] = slots[i];
        hole = i;
      }
    }
    slots[hole] = Slot{};
    --count;
  }

  void grow() {
    const std::size_t size = slots.empty() ? firstSize : slots.size() * 2;
    std::vector<Slot> old = std::exchange(slots, std::vector<Slot>(size));
    shift = 64 - std::countr_zero(slots.size());
    for (const Slot& slot : old)
      if (slot.key != nullptr) slots[find(slot.key)] = slot;
  }
};

// Remembers the last child reached by index, so that walking the children of one parent
// by increasing index costs one step per child instead of a walk from the first.
struct Document::ChildCursor {
  Raw parent = nullptr;
  Raw node = nullptr;
  int index = -1;
  int count = -1;  // -1: not known

  void reset() { *this = ChildCursor{}; }
  void forget(Raw changedParent) {
    if (changedParent == parent) reset();
  }
};

// ---------------------------------------------------------------------------------------
// Node: navigation

std::string_view Node::Name() const {
  return node_ ? view(wrap(node_).name()) : std::string_view();
}

Node Node::Parent() const {
  if (!node_) return {};
  pugi::xml_node parent = wrap(node_).parent();
  return parent.type() == pugi::node_element ? Node(doc_, parent.internal_object()) : Node();
}

int Node::ChildCount() const {
  if (!node_) return 0;
  auto& cursor = *doc_->cursor_;
  if (cursor.parent == node_ && cursor.count >= 0) return cursor.count;
  int count = 0;
  for (pugi::xml_node c = wrap(node_).first_child();; c = c.next_sibling()) {
    const pugi::xml_node_type type = c.type();
    if (type == pugi::node_null) break;
    count += type == pugi::node_element;
  }
  if (cursor.parent == node_) cursor.count = count;
  return count;
}

Node Node::Child(int index) const {
  if (!node_ || index < 0) return {};
  auto& cursor = *doc_->cursor_;
  Raw n;
  int at = 0;
  if (cursor.parent == node_ && cursor.node && std::abs(index - cursor.index) < index) {
    n = cursor.node;
    at = cursor.index;
  } else {
    n = firstElement(node_);
  }
  while (n && at < index) n = nextElement(n), ++at;
  while (n && at > index) n = previousElement(n), --at;
  if (!n) return {};
  if (cursor.parent != node_) cursor.reset();
  cursor.parent = node_;
  cursor.node = n;
  cursor.index = index;
  return Node(doc_, n);
}

Node Node::FirstChild() const {
  return node_ ? Node(doc_, firstElement(node_)) : Node();
}

Node Node::LastChild() const {
  return node_ ? Node(doc_, lastElement(node_)) : Node();
}

Node Node::NextSibling() const {
  return node_ ? Node(doc_, nextElement(node_)) : Node();
}

Node Node::PreviousSibling() const {
  return node_ ? Node(doc_, previousElement(node_)) : Node();
}

int Node::IndexInParent() const {
  if (!node_ || !Parent()) return -1;
  auto& cursor = *doc_->cursor_;
  if (cursor.node == node_) return cursor.index;
  int index = 0;
  for (Raw c = previousElement(node_); c; c = previousElement(c)) ++index;
  return index;
}

Node Node::FirstChildByName(std::string_view name) const {
  if (!node_) return {};
  for (pugi::xml_node c = wrap(node_).first_child();; c = c.next_sibling()) {
    const pugi::xml_node_type type = c.type();
    if (type == pugi::node_null) return {};
    if (type == pugi::node_element && equalsIgnoreCase(c.name(), name))
      return Node(doc_, c.internal_object());
  }
}

Node Node::Path(std::string_view names) const {
  Node n = *this;
  while (n && !names.empty()) {
    std::size_t slash = names.find('/');
    n = n.FirstChildByName(names.substr(0, slash));
    names = slash == std::string_view::npos ? std::string_view() : names.substr(slash + 1);
  }
  return n;
}

int Node::Depth() const {
  int depth = -1;
  for (Node n = *this; n; n = n.Parent()) ++depth;
  return depth;
}

bool Node::IsEmpty() const {
  return !node_ || (wrap(node_).first_child().empty() && wrap(node_).first_attribute().empty());
}

// ---------------------------------------------------------------------------------------
// Node: attributes

int Node::AttributeCount() const {
  if (!node_) return 0;
  int count = 0;
  for (pugi::xml_attribute a = wrap(node_).first_attribute(); !a.empty(); a = a.next_attribute())
    ++count;
  return count;
}

std::string_view Node::AttributeName(int index) const {
  return node_ ? view(attributeAt(node_, index).name()) : std::string_view();
}

std::string_view Node::AttributeValue(int index) const {
  return node_ ? valueOf(attributeAt(node_, index)) : std::string_view();
}

bool Node::HasAttribute(std::string_view name) const {
  return node_ && !attributeNamed(node_, name).empty();
}

std::string_view Node::Attribute(std::string_view name) const {
  return node_ ? valueOf(attributeNamed(node_, name)) : std::string_view();
}

std::string_view Node::Value() const {
  return node_ ? valueOf(wrap(node_).first_attribute()) : std::string_view();
}

void Node::SetAttribute(std::string_view name, std::string_view value) {
  if (!node_) return;
  pugi::xml_attribute found = attributeNamed(node_, name);
  if (found.empty()) return AddAttribute(name, value);
  // A copied element shares its texts with the original, so rewriting a value that is
  // already there would only allocate a copy of it; nor has the document changed.
  if (equals(found.value(), value)) return;
  found.set_value(value.data(), value.size());
  doc_->modified_ = true;
}

void Node::AddAttribute(std::string_view name, std::string_view value) {
  if (!node_) return;
  insertAttribute(doc_->annotations_->names, *doc_->doc_, wrap(node_), name, value);
  doc_->modified_ = true;
}

void Node::RemoveAttribute(std::string_view name) {
  if (!node_) return;
  if (pugi::xml_attribute a = attributeNamed(node_, name)) {
    wrap(node_).remove_attribute(a);
    doc_->modified_ = true;
  }
}

std::string_view Node::Text() const {
  return node_ ? wrap(node_).text().get() : std::string_view();
}

void Node::SetText(std::string_view text) {
  if (!node_ || Text() == text) return;
  wrap(node_).text().set(std::string(text).c_str());
  doc_->modified_ = true;
}

// ---------------------------------------------------------------------------------------
// Node: structure

namespace {

// The node before which a new child goes to land at element position `index`; empty to
// append.
pugi::xml_node elementAt(Raw parent, int index) {
  Raw n = firstElement(parent);
  for (int i = 0; n && i < index; ++i) n = nextElement(n);
  return wrap(n);
}

}  // namespace

Node Node::AppendChild(std::string_view name) {
  if (!node_) return {};
  doc_->cursor_->forget(node_);
  doc_->modified_ = true;
  return Node(doc_, insertElement(doc_->annotations_->names, *doc_->doc_, wrap(node_),
                                  pugi::xml_node(), name)
                        .internal_object());
}

Node Node::InsertChild(int index, std::string_view name) {
  if (!node_) return {};
  pugi::xml_node before = index < 0 ? pugi::xml_node() : elementAt(node_, index);
  doc_->cursor_->forget(node_);
  doc_->modified_ = true;
  return Node(doc_, insertElement(doc_->annotations_->names, *doc_->doc_, wrap(node_), before, name)
                        .internal_object());
}

// Copies the annotations of `from`'s subtree onto the identically shaped `to` subtree.
static void copyAnnotations(Document::Annotations* fromTable, pugi::xml_node from,
                            Document::Annotations& toTable, pugi::xml_node to);

Node Node::AppendCopy(Node source) {
  return InsertCopy(-1, source);
}

Node Node::InsertCopy(int index, Node source) {
  if (!node_ || !source) return {};
  pugi::xml_node parent = wrap(node_);
  pugi::xml_node before = index < 0 ? pugi::xml_node() : elementAt(node_, index);
  doc_->cursor_->forget(node_);
  doc_->modified_ = true;
  pugi::xml_node copy = before ? parent.insert_copy_before(wrap(source.node_), before)
                               : parent.append_copy(wrap(source.node_));
  copyAnnotations(source.doc_->annotations_.get(), wrap(source.node_), *doc_->annotations_, copy);
  return Node(doc_, copy.internal_object());
}

Node Node::AppendMove(Node child) {
  return InsertMove(-1, child);
}

Node Node::InsertMove(int index, Node child) {
  if (!node_ || !child || child.doc_ != doc_) return {};
  pugi::xml_node parent = wrap(node_);
  pugi::xml_node before = index < 0 ? pugi::xml_node() : elementAt(node_, index);
  doc_->cursor_->forget(node_);
  doc_->cursor_->forget(wrap(child.node_).parent().internal_object());
  if (before == wrap(child.node_)) return child;
  doc_->modified_ = true;
  pugi::xml_node moved = before ? parent.insert_move_before(wrap(child.node_), before)
                                : parent.append_move(wrap(child.node_));
  return Node(doc_, moved.internal_object());
}

Node Node::InsertTakingContents(int index, Node source) {
  if (!node_ || !source || source.doc_ != doc_) return {};
  pugi::xml_node from = wrap(source.node_);
  Node made = InsertChild(index, source.Name());
  pugi::xml_node to = wrap(made.node_);
  for (pugi::xml_attribute a = from.first_attribute(); a; a = a.next_attribute()) to.append_copy(a);
  if (const int mark = source.Mark()) made.SetMark(mark);
  if (const int number = source.OperationNumber()) made.SetOperationNumber(number);
  doc_->cursor_->forget(source.node_);
  while (pugi::xml_node child = from.first_child()) to.append_move(child);
  return made;
}

void Node::AppendCopiesOfContents(Node source) {
  if (!node_ || !source) return;
  pugi::xml_node to = wrap(node_);
  doc_->cursor_->forget(node_);
  if (!wrap(source.node_).first_child().empty()) doc_->modified_ = true;
  for (pugi::xml_node child = wrap(source.node_).first_child(); child;
       child = child.next_sibling()) {
    pugi::xml_node copy = to.append_copy(child);
    copyAnnotations(source.doc_->annotations_.get(), child, *doc_->annotations_, copy);
  }
}

void Node::Delete() {
  if (!node_) return;
  pugi::xml_node n = wrap(node_);
  pugi::xml_node parent = n.parent();
  Document::Annotations& table = *doc_->annotations_;
  // Only elements are ever annotated, and erasing an address never annotated costs a probe,
  // so every node of the subtree is erased without asking its type.
  if (table.count != 0) forEachNode(n, [&](pugi::xml_node e) { table.erase(e.internal_object()); });
  doc_->cursor_->forget(parent.internal_object());
  if (doc_->cursor_->node == node_) doc_->cursor_->reset();
  parent.remove_child(n);
  doc_->modified_ = true;
  node_ = nullptr;
}

void Node::Exchange(Node a, Node b) {
  if (!a || !b || a == b || a.doc_ != b.doc_) return;
  pugi::xml_node na = wrap(a.node_), nb = wrap(b.node_);
  pugi::xml_node parent = na.parent();
  if (parent != nb.parent()) return;
  a.doc_->cursor_->forget(parent.internal_object());
  a.doc_->modified_ = true;
  if (na.next_sibling() == nb) {
    parent.insert_move_before(nb, na);
  } else if (nb.next_sibling() == na) {
    parent.insert_move_before(na, nb);
  } else {
    pugi::xml_node afterB = nb.next_sibling();
    parent.insert_move_before(nb, na);
    if (afterB)
      parent.insert_move_before(na, afterB);
    else
      parent.append_move(na);
  }
}

// ---------------------------------------------------------------------------------------
// Node: in-memory integers

int Node::Mark() const {
  return node_ ? doc_->annotations_->get(node_).mark : 0;
}

void Node::SetMark(int mark) {
  if (node_) doc_->annotations_->update(node_, [mark](Annotation& a) { a.mark = mark; });
}

int Node::OperationNumber() const {
  return node_ ? doc_->annotations_->get(node_).operationNumber : 0;
}

void Node::SetOperationNumber(int number) {
  if (node_)
    doc_->annotations_->update(node_, [number](Annotation& a) { a.operationNumber = number; });
}

static void copyAnnotations(Document::Annotations* fromTable, pugi::xml_node from,
                            Document::Annotations& toTable, pugi::xml_node to) {
  if (!fromTable || fromTable->count == 0 || to.empty()) return;
  // Both subtrees have the same shape: walk them in step, children paired in order.
  pugi::xml_node f = from, t = to;
  while (true) {
    Annotation a = fromTable->get(f.internal_object());
    if (a.mark != 0 || a.operationNumber != 0) toTable.put(t.internal_object(), a);
    pugi::xml_node fc = f.first_child(), tc = t.first_child();
    if (!fc.empty() && !tc.empty()) {
      f = fc, t = tc;
      continue;
    }
    while (true) {
      if (f == from) return;
      pugi::xml_node fn = f.next_sibling(), tn = t.next_sibling();
      if (!fn.empty() && !tn.empty()) {
        f = fn, t = tn;
        break;
      }
      f = f.parent(), t = t.parent();
    }
  }
}

// ---------------------------------------------------------------------------------------
// Document

Document::Document()
    : doc_(std::make_unique<pugi::xml_document>()),
      annotations_(std::make_unique<Annotations>()),
      cursor_(std::make_unique<ChildCursor>()) {}

Document::~Document() = default;

namespace {

constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

int lineOfOffset(const char* buffer, std::size_t size, std::ptrdiff_t offset) {
  if (offset < 0) return 1;
  std::size_t end = std::min(size, static_cast<std::size_t>(offset));
  int line = 1;
  for (std::size_t i = 0; i < end; ++i)
    if (buffer[i] == '\n') ++line;
  return line;
}

void checkHasRoot(const pugi::xml_document& doc, const std::string& name) {
  if (!doc.document_element()) throw ParseError(name, 1, "No document element");
}

// The first element nested deeper than the limit, in document order, or null. The walk keeps
// no stack of its own, so a document of any depth is checked in constant space. Only elements
// have children, and the first element too deep is the first child element of an element at
// the last depth allowed.
pugi::xml_node firstTooDeepElement(const pugi::xml_document& doc) {
  pugi::xml_node n = doc.first_child();
  int depth = 0;  // of `n`; the document element's is 0
  while (n) {
    pugi::xml_node child = n.first_child();
    if (child && depth + 1 < kMaxNestingDepth) {
      n = child;
      ++depth;
      continue;
    }
    for (; child; child = child.next_sibling())
      if (child.type() == pugi::node_element) return child;
    pugi::xml_node next;
    while (!(next = n.next_sibling())) {
      n = n.parent();
      --depth;
      if (n == doc) return {};
    }
    n = next;
  }
  return {};
}

std::string tooDeepReason() {
  return "Elements nested more than " + std::to_string(kMaxNestingDepth) + " deep";
}

// Refuses a parsed document whose elements nest too deeply; `text` is the text it was parsed
// from, unchanged, for the line of the first element too deep.
void checkNestingDepth(const pugi::xml_document& doc, std::string_view text,
                       const std::string& name) {
  const pugi::xml_node tooDeep = firstTooDeepElement(doc);
  if (!tooDeep) return;
  throw ParseError(name, lineOfOffset(text.data(), text.size(), tooDeep.offset_debug()),
                   tooDeepReason());
}

// The declaration of a parsed document as text, naming UTF-8 as the text is written in it;
// empty when it has none.
std::string declarationOfParsed(const pugi::xml_document& doc) {
  const pugi::xml_node declaration = doc.first_child();
  if (declaration.type() != pugi::node_declaration) return {};
  std::string text = "<?xml";
  for (pugi::xml_attribute a = declaration.first_attribute(); a; a = a.next_attribute()) {
    text += ' ';
    text += a.name();
    text += "=\"";
    text += a.value();
    text += '"';
  }
  return DeclarationNamingUtf8(text + "?>");
}

// The layout read from a text before it was parsed, or, for a text whose layout is not read
// from its bytes, the platform's with the parsed declaration.
TextLayout layoutOfText(std::optional<TextLayout> detected, const pugi::xml_document& doc) {
  TextLayout layout = detected ? std::move(*detected) : TextLayout();
  // A declaration the parser read where the text's start shows none (after whitespace) is
  // kept all the same.
  if (!detected || layout.Declaration.empty()) layout.Declaration = declarationOfParsed(doc);
  return layout;
}

}  // namespace

namespace {

// Refuses a text that the parser would alter without a word: see FindTextFault.
void checkText(std::string_view text, const std::string& name) {
  if (const TextFault fault = FindTextFault(text)) throw ParseError(name, fault.Line, fault.Reason);
}

}  // namespace

std::unique_ptr<Document> Document::Parse(std::string_view text, const std::string& name) {
  checkText(text, name);
  auto document = std::make_unique<Document>();
  pugi::xml_parse_result result =
      document->doc_->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
  if (!result)
    throw ParseError(name, lineOfOffset(text.data(), text.size(), result.offset),
                     result.description());
  checkHasRoot(*document->doc_, name);
  checkNestingDepth(*document->doc_, text, name);
  document->textLayout_ = layoutOfText(DetectTextLayout(text), *document->doc_);
  document->sourceSize_ = text.size();
  document->annotations_->expectSourceOfSize(text.size());
  return document;
}

namespace {

// Files at least this large have their indentation removed before they are parsed.
constexpr std::size_t kIndentationRemovedFromBytes = std::size_t{16} << 20;

// The error of a file that could not be parsed, found by parsing the file as it is: the text
// the parser stopped in has been changed in place, and perhaps had its indentation removed,
// so its offsets are not the file's.
ParseError parseErrorOfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pugi::xml_document doc;
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
  return ParseError(file.string(), lineOfOffset(text.data(), text.size(), result.offset),
                    result.description());
}

// The error of a file whose elements nest too deeply. The loaded document's offsets may not be
// the file's (indentation removed, text changed in place), so the file is parsed again as it is.
ParseError tooDeepErrorOfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pugi::xml_document doc;
  doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
  const pugi::xml_node tooDeep = firstTooDeepElement(doc);
  return ParseError(file.string(),
                    lineOfOffset(text.data(), text.size(), tooDeep ? tooDeep.offset_debug() : -1),
                    tooDeepReason());
}

// A file's text in a buffer of the parser's allocation functions, so that the parser can take
// it over.
struct ParserBufferDeleter {
  void operator()(char* buffer) const { pugi::get_memory_deallocation_function()(buffer); }
};
using ParserBuffer = std::unique_ptr<char, ParserBufferDeleter>;

}  // namespace

namespace {

// What a file that is not a regular one is, in words of its own.
const char* kindOfSpecialFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// An open file, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Reads `size` bytes of the open file into `buffer`; false with errno set when it cannot.
bool readWhole(int fd, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) {
      errno = EIO;  // the file shrank while it was read
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

ReadError::ReadError(std::string file, std::string message, std::string detail)
    : ParseError(std::move(file), 0, message + " " + detail),
      message_(std::move(message)),
      detail_(std::move(detail)) {}

std::unique_ptr<Document> Document::Load(const std::filesystem::path& file,
                                         std::uintmax_t maxBytes) {
  // Opened without waiting, so that a FIFO or a device never holds the run up; only what
  // the status shows to be a regular file is read.
  const OpenFile in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.Fd() < 0) throw ReadError(file.string(), "File cannot be read:", std::strerror(errno));
  struct stat status {};
  if (::fstat(in.Fd(), &status) != 0)
    throw ReadError(file.string(), "File cannot be read:", std::strerror(errno));
  if (!S_ISREG(status.st_mode))
    throw ReadError(file.string(),
                    "File is not a regular file:", kindOfSpecialFile(status.st_mode));
  const auto size = static_cast<std::size_t>(status.st_size);
  if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
    throw ReadError(file.string(), "File is larger than the limit:",
                    std::to_string(size) + " bytes, limit " + std::to_string(maxBytes) + " bytes");
  ParserBuffer buffer(static_cast<char*>(pugi::get_memory_allocation_function()(size + 1)));
  if (!buffer) throw ReadError(file.string(), "File cannot be read:", std::strerror(ENOMEM));
  if (!readWhole(in.Fd(), buffer.get(), size))
    throw ReadError(file.string(), "File cannot be read:", std::strerror(errno));
  checkText({buffer.get(), size}, file.string());
  // Read before the parser changes the text where it lies.
  std::optional<TextLayout> layout = DetectTextLayout({buffer.get(), size});
  // A large file's indentation would stay in memory with its names and values: it goes
  // first, as the parser would skip it anyway, and the parser copies what is left into a
  // buffer of that size. Other files' text is taken over by the parser as it is. Either way
  // the parser parses the text where it lies, its names and values stay in it, and it is in
  // memory once for as long as the document lives.
  const std::size_t parsedSize =
      size >= kIndentationRemovedFromBytes ? RemoveIndentation(buffer.get(), size) : size;
  auto document = std::make_unique<Document>();
  pugi::xml_parse_result result =
      parsedSize < size ? document->doc_->load_buffer(buffer.get(), parsedSize, kParseOptions,
                                                      pugi::encoding_auto)
                        : document->doc_->load_buffer_inplace_own(
                              buffer.release(), size, kParseOptions, pugi::encoding_auto);
  if (!result) throw parseErrorOfFile(file);
  checkHasRoot(*document->doc_, file.string());
  if (firstTooDeepElement(*document->doc_)) throw tooDeepErrorOfFile(file);
  document->textLayout_ = layoutOfText(std::move(layout), *document->doc_);
  document->sourceSize_ = size;
  document->annotations_->expectSourceOfSize(document->sourceSize_);
  return document;
}

Node Document::Root() {
  // The prototypes of new names are kept after the document element, never without it.
  const Raw root = doc_->document_element().internal_object();
  return root == annotations_->names.Holder() ? Node() : Node(this, root);
}

Node Document::CreateRoot(std::string_view name) {
  if (Node root = Root()) return root;
  // The document element comes before the prototypes of new names, if there are any yet.
  const std::string text(name);
  const Raw holder = annotations_->names.Holder();
  modified_ = true;
  return Node(this, (holder ? doc_->insert_child_before(text.c_str(), wrap(holder))
                            : doc_->append_child(text.c_str()))
                        .internal_object());
}

std::size_t Document::AnnotatedElementCount() const {
  return annotations_->count;
}

// ---------------------------------------------------------------------------------------
// Writing

namespace {

// Large enough that a save costs few system calls, small beside any document worth
// streaming.
constexpr std::size_t kFileBufferSize = std::size_t{1} << 20;
constexpr std::size_t kStringBufferSize = std::size_t{64} << 10;

// Which bytes cannot stand for themselves: in character data & < >, in attribute values & <,
// the quote and the control characters. The platform leaves ">" in attribute values as it is.
// The terminating NUL ends every run.
enum class Stops { End, Text, Attribute };

template <Stops stops>
bool isStop(unsigned char c) {
  if (c == 0) return true;
  if constexpr (stops != Stops::End)
    if (c == '&' || c == '<') return true;
  if constexpr (stops == Stops::Text)
    if (c == '>') return true;
  if constexpr (stops == Stops::Attribute)
    if (c == '"' || c < 32) return true;
  return false;
}

#if defined(__SSE2__)
// The bytes of a 16-byte block that end a run of kind `stops`, one bit each.
template <Stops stops>
unsigned stopBits(__m128i block) {
  __m128i hits = _mm_cmpeq_epi8(block, _mm_setzero_si128());
  if constexpr (stops != Stops::End) {
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8('&')));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8('<')));
  }
  if constexpr (stops == Stops::Text)
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8('>')));
  if constexpr (stops == Stops::Attribute) {
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8('"')));
    // Unsigned byte < 32: the byte equals its minimum with 31.
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(31)), block));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

// Gathers written text in a buffer of fixed size and hands it on whenever the buffer is
// full, so that a document of any size is written with a bounded amount of memory. The
// writer's pieces are mostly a few bytes long, so every append is inline: a bounds check
// and a copy, with a call out only when the buffer is full.
class OutputBuffer {
 public:
  using Drain = std::function<void(std::string_view)>;

  OutputBuffer(std::size_t capacity, Drain drain)
      : buffer_(new char[capacity]),
        at_(buffer_.get()),
        end_(buffer_.get() + capacity),
        drain_(std::move(drain)) {}

  void Append(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(end_ - at_)) return appendInPieces(text);
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }

  void Append(char c) {
    if (at_ == end_) Flush();
    *at_++ = c;
  }

  // Copies NUL-terminated `text` up to its first byte that ends a run of kind `stops` and
  // returns where it stopped. Names and values are mostly shorter than a block, so the copy
  // goes a whole block at a time: each block is stored as it is read and the output position
  // then moves on by the bytes that belong to the run. The bytes past the run are overwritten
  // by what comes next or never handed on. Reading whole blocks may look at bytes past the
  // terminating NUL, as the C library's string functions do, but never beyond the page the
  // NUL is in; the sanitizers are told so.
  template <Stops stops>
  [[gnu::no_sanitize_address, gnu::no_sanitize_thread]] const char* AppendRun(const char* text) {
    char* at = at_;
    while (true) {
      if (static_cast<std::size_t>(end_ - at) < terminated::kBlock) {
        at_ = at;
        Flush();
        at = at_;
      }
#if defined(__SSE2__)
      if (terminated::blockFitsPage(text)) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), block);
        if (const unsigned bits = stopBits<stops>(block)) {
          const int length = std::countr_zero(bits);
          at_ = at + length;
          return text + length;
        }
        at += terminated::kBlock;
        text += terminated::kBlock;
        continue;
      }
#endif
      if (isStop<stops>(static_cast<unsigned char>(*text))) {
        at_ = at;
        return text;
      }
      *at++ = *text++;
    }
  }

  // At least `size` free bytes (no more than the capacity) at the returned position; the
  // caller writes there and hands the end of what it wrote to `Advance`.
  char* Room(std::size_t size) {
    if (size > static_cast<std::size_t>(end_ - at_)) Flush();
    return at_;
  }
  void Advance(char* to) {
    at_ = to;
  }

  void Flush() {
    if (at_ == buffer_.get()) return;
    drain_(std::string_view(buffer_.get(), static_cast<std::size_t>(at_ - buffer_.get())));
    at_ = buffer_.get();
  }

 private:
  void appendInPieces(std::string_view text) {
    while (!text.empty()) {
      if (at_ == end_) Flush();
      std::size_t piece = std::min(text.size(), static_cast<std::size_t>(end_ - at_));
      std::memcpy(at_, text.data(), piece);
      at_ += piece;
      text.remove_prefix(piece);
    }
  }

  std::unique_ptr<char[]> buffer_;
  char* at_;
  char* end_;
  Drain drain_;
};

void appendEntity(OutputBuffer& out, char c) {
  switch (c) {
    case '&':
      return out.Append("&amp;");
    case '<':
      return out.Append("&lt;");
    case '>':
      return out.Append("&gt;");
    case '"':
      return out.Append("&quot;");
    default:
      break;
  }
  // Control characters as the platform writes a tab: "&#x9;".
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  const int code = static_cast<unsigned char>(c);
  out.Append("&#x");
  if (code >= 16) out.Append(kHexDigits[code / 16]);
  out.Append(kHexDigits[code % 16]);
  out.Append(';');
}

// Copies `text` (NUL-terminated, null for empty) run by run, each byte that cannot stand for
// itself as its entity.
template <Stops stops>
void appendEscaped(OutputBuffer& out, const char* text) {
  if (!text) return;
  while (true) {
    text = out.AppendRun<stops>(text);
    if (*text == '\0') return;
    appendEntity(out, *text++);
  }
}

void appendTerminated(OutputBuffer& out, const char* text) {
  if (text) out.AppendRun<Stops::End>(text);
}

// Indentation of up to this many spaces goes out as one fixed-size copy.
constexpr std::size_t kSpaceRun = 64;
constexpr std::array<char, kSpaceRun> kSpaces = [] {
  std::array<char, kSpaceRun> spaces{};
  spaces.fill(' ');
  return spaces;
}();

class Writer {
 public:
  // `skipped`: a child of the document that is not written, or null.
  Writer(Layout layout, const TextLayout& textLayout, OutputBuffer& out, Raw skipped)
      : text_(textLayout),
        compact_(layout == Layout::Compact),
        readable_(!compact_ && !textLayout.LineEnd.empty()),
        indentIsSpaces_(textLayout.Indent.find_first_not_of(' ') == std::string::npos),
        out_(out),
        skipped_(skipped) {}

  void Write(const pugi::xml_document& doc) {
    if (text_.ByteOrderMark) out_.Append("\xEF\xBB\xBF");
    writeDeclaration();
    writeTree(doc);
  }

 private:
  void newline() {
    if (readable_) out_.Append(text_.LineEnd);
  }

  void indent(std::size_t depth) {
    if (!readable_) return;
    if (!indentIsSpaces_) {
      for (std::size_t i = 0; i < depth; ++i) out_.Append(text_.Indent);
      return;
    }
    std::size_t spaces = depth * text_.Indent.size();
    for (; spaces > kSpaceRun; spaces -= kSpaceRun)
      out_.Append(std::string_view(kSpaces.data(), kSpaceRun));
    // The whole run is copied, then only the needed part kept: a copy of fixed size is a
    // couple of stores.
    char* at = out_.Room(kSpaceRun);
    std::memcpy(at, kSpaces.data(), kSpaceRun);
    out_.Advance(at + spaces);
  }

  // The platform sets the children of its document element apart with empty lines.
  void blankLineAtDepth(std::size_t depth) {
    if (depth == 1 && text_.BlankLinesAroundRootChildren) newline();
  }

  // Whether `n`, a child of the document, is the last one written.
  bool lastWritten(pugi::xml_node n) const {
    for (n = n.next_sibling(); !n.empty(); n = n.next_sibling())
      if (n.type() != pugi::node_declaration && n.internal_object() != skipped_) return false;
    return true;
  }

  // Ends the line of a node at `depth` whose text is complete; the text ends as the text read
  // did, unless it is written compact.
  void endLine(pugi::xml_node n, std::size_t depth) {
    if (depth != 0 || !lastWritten(n)) return newline();
    if (!compact_) out_.Append(text_.FinalLineEnd);
  }

  // The declaration is written as it was read, whatever its place among the document's
  // children; a document read without one gets none.
  void writeDeclaration() {
    if (text_.Declaration.empty()) return;
    out_.Append(text_.Declaration);
    newline();
  }

  void writeAttribute(const char* name, const char* value) {
    out_.Append(' ');
    appendTerminated(out_, name);
    out_.Append(std::string_view("=\"", 2));
    appendEscaped<Stops::Attribute>(out_, value);
    out_.Append('"');
  }

  void writeStartTag(pugi::xml_node n, const char* name) {
    out_.Append('<');
    appendTerminated(out_, name);
    for (pugi::xml_attribute a = n.first_attribute(); !a.empty(); a = a.next_attribute())
      writeAttribute(a.name(), a.value());
  }

  void writeEndTag(const char* name) {
    out_.Append(std::string_view("</", 2));
    appendTerminated(out_, name);
    out_.Append('>');
  }

  void writeInline(pugi::xml_node n, pugi::xml_node_type type) {
    switch (type) {
      case pugi::node_pcdata:
        appendEscaped<Stops::Text>(out_, n.value());
        break;
      case pugi::node_cdata:
        out_.Append("<![CDATA[");
        appendTerminated(out_, n.value());
        out_.Append("]]>");
        break;
      case pugi::node_comment:
        out_.Append("<!--");
        appendTerminated(out_, n.value());
        out_.Append("-->");
        break;
      case pugi::node_pi: {
        out_.Append("<?");
        appendTerminated(out_, n.name());
        const char* value = n.value();
        if (*value) {
          out_.Append(' ');
          appendTerminated(out_, value);
        }
        out_.Append("?>");
        break;
      }
      default:
        break;
    }
  }

  // An element whose children come next, and whose end tag comes after them.
  struct OpenElement {
    pugi::xml_node node;
    const char* name;
    bool readableAround;  // the layout outside it, restored after its end tag
  };

  // Character data beside child elements: line breaks and indentation written around it
  // would become part of it, and grow with every save.
  static bool holdsCharacterData(pugi::xml_node n) {
    for (pugi::xml_node c = n.first_child(); !c.empty(); c = c.next_sibling()) {
      const pugi::xml_node_type type = c.type();
      if (type == pugi::node_pcdata || type == pugi::node_cdata) return true;
    }
    return false;
  }

  // Writes everything that stands on lines of its own at `depth`. Returns the first child
  // when `n` is an element with child elements, which is then open; everything else is
  // written whole here.
  pugi::xml_node writeOpening(pugi::xml_node n, pugi::xml_node_type type, std::size_t depth) {
    if (readable_) blankLineAtDepth(depth);
    indent(depth);
    if (type != pugi::node_element) {
      writeInline(n, type);
      endLine(n, depth);
      return {};
    }
    const char* name = n.name();
    writeStartTag(n, name);
    const pugi::xml_node first = n.first_child();
    const pugi::xml_node_type firstType = first.type();
    if (firstType == pugi::node_null) {
      if (text_.SpaceBeforeEmptyElementEnd)
        out_.Append(std::string_view(" />", 3));
      else
        out_.Append(std::string_view("/>", 2));
      endLine(n, depth);
      return {};
    }
    out_.Append('>');
    if (firstType == pugi::node_element || elementFrom(first.next_sibling())) {
      // Mixed content is written as it was read, on one line with everything below it.
      const bool mixed = readable_ && holdsCharacterData(n);
      open_.push_back({n, name, readable_});
      if (mixed) readable_ = false;
      newline();
      return first;
    }
    // Character data, comments and the like without child elements stay on the line.
    for (pugi::xml_node c = first; !c.empty(); c = c.next_sibling()) writeInline(c, c.type());
    writeEndTag(name);
    endLine(n, depth);
    return {};
  }

  // Walks the document's children and everything below them in document order, keeping only
  // the open elements on an explicit stack so that very deep documents cannot exhaust the
  // call stack.
  void writeTree(const pugi::xml_document& document) {
    pugi::xml_node n = document.first_child();
    while (true) {
      const pugi::xml_node_type type = n.type();
      if (type == pugi::node_null) {
        if (open_.empty()) return;
        const OpenElement closed = open_.back();
        open_.pop_back();
        if (readable_) blankLineAtDepth(open_.size() + 1);
        indent(open_.size());
        writeEndTag(closed.name);
        readable_ = closed.readableAround;
        endLine(closed.node, open_.size());
        n = closed.node.next_sibling();
        continue;
      }
      // The declaration has been written first, whatever its place; the skipped node never is.
      const bool skip = open_.empty() && (type == pugi::node_declaration ||
                                          (skipped_ && n.internal_object() == skipped_));
      const pugi::xml_node firstChild =
          skip ? pugi::xml_node() : writeOpening(n, type, open_.size());
      n = firstChild.empty() ? n.next_sibling() : firstChild;
    }
  }

  const TextLayout& text_;
  const bool compact_;
  bool readable_;
  const bool indentIsSpaces_;
  OutputBuffer& out_;
  Raw skipped_;
  std::vector<OpenElement> open_;
};

// A temporary file in the folder of `target` that takes the target's place on Commit and is
// removed when dropped uncommitted, so that a failed save leaves the target untouched.
// Every failure is a SaveError naming the target and carrying the system's error number.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) : target_(target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // A file name close to the longest allowed still leaves room for the temporary's.
    constexpr std::size_t kSuffixLength = sizeof(".tmp-XXXXXX") - 1;
    std::string hiddenName = ".";
    hiddenName += target.filename().string().substr(0, NAME_MAX - 1 - kSuffixLength);
    hiddenName += ".tmp-XXXXXX";
    std::string pattern = (folder / hiddenName).string();
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) fail(errno);
    path_ = std::move(pattern);
  }

  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
  }

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Write(std::string_view data) {
    while (!data.empty()) {
      ssize_t written = ::write(fd_, data.data(), data.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      data.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void Commit() {
    if (::fsync(fd_) != 0) fail(errno);
    // Keep the permissions of the file being replaced; new files get the usual 0644.
    struct stat existing {};
    mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    ::fchmod(fd_, mode);
    if (::close(std::exchange(fd_, -1)) != 0) fail(errno);
    if (::rename(path_.c_str(), target_.c_str()) != 0) fail(errno);
    committed_ = true;
  }

 private:
  [[noreturn]] void fail(int error) const {
    throw SaveError(target_.string() + ": " + std::strerror(error), error);
  }

  std::filesystem::path target_;
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace

std::string Document::ToString(Layout layout) const {
  std::string text;
  // Room for a little more than the source keeps the string from being copied as it grows.
  text.reserve(sourceSize_ + sourceSize_ / 8);
  OutputBuffer out(kStringBufferSize, [&text](std::string_view chunk) { text.append(chunk); });
  Writer(layout, textLayout_, out, annotations_->names.Holder()).Write(*doc_);
  out.Flush();
  return text;
}

void Document::Save(const std::filesystem::path& file, Layout layout) const {
  TemporaryFile temporary(file);
  OutputBuffer out(kFileBufferSize,
                   [&temporary](std::string_view chunk) { temporary.Write(chunk); });
  Writer(layout, textLayout_, out, annotations_->names.Holder()).Write(*doc_);
  out.Flush();
  temporary.Commit();
}

namespace {

// Reads a file from its start, piece by piece, to compare a text being written with it.
class FileReader {
 public:
  explicit FileReader(const std::filesystem::path& file)
      : file_(file.string()),
        fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
  ~FileReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Whether the next bytes of the file are `text`; a file that cannot be read matches nothing
  // but the empty text at its end.
  bool NextBytesAre(std::string_view text) {
    while (!text.empty()) {
      const std::size_t piece = std::min(text.size(), buffer_.size());
      if (!readExactly(piece)) return false;
      if (std::memcmp(buffer_.data(), text.data(), piece) != 0) return false;
      text.remove_prefix(piece);
    }
    return true;
  }
  bool AtEnd() { return fd_ < 0 || !readExactly(1); }

  // Hands the first `size` bytes of the file to `take`, piece by piece.
  template <typename Take>
  void CopyStart(std::size_t size, Take take) {
    for (std::size_t at = 0; at < size;) {
      const std::size_t piece = std::min(size - at, buffer_.size());
      const ssize_t got = ::pread(fd_, buffer_.data(), piece, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw SaveError(file_ + ": the file changed while it was read", EIO);
      take(std::string_view(buffer_.data(), static_cast<std::size_t>(got)));
      at += static_cast<std::size_t>(got);
    }
  }

 private:
  bool readExactly(std::size_t size) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd_, buffer_.data() + done, size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

  std::string file_;
  int fd_;
  std::vector<char> buffer_ = std::vector<char>(kFileBufferSize);
};

// Thrown through the writer to stop it at the first difference.
struct TextDiffers {};

// The same path, or two paths of one file (a link and where it leads).
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return a == b || std::filesystem::equivalent(a, b, error);
}

}  // namespace

bool Document::DiffersFrom(const std::filesystem::path& file) const {
  FileReader original(file);
  OutputBuffer out(kFileBufferSize, [&original](std::string_view chunk) {
    if (!original.NextBytesAre(chunk)) throw TextDiffers();
  });
  try {
    Writer(Layout::Readable, textLayout_, out, annotations_->names.Holder()).Write(*doc_);
    out.Flush();
  } catch (const TextDiffers&) {
    return true;
  }
  return !original.AtEnd();
}

SaveOutcome Document::SaveUnlessUnchanged(const std::filesystem::path& target,
                                          const std::filesystem::path& original) const {
  // A document that never changed is not even written out for the comparison.
  if (!modified_) {
    if (!sameFile(target, original)) CopyFileAtomically(original, target);
    return SaveOutcome::Unchanged;
  }
  FileReader originalText(original);
  std::optional<TemporaryFile> temporary;
  std::size_t matched = 0;
  // The text goes into the file only from its first difference from the original on, after
  // the original's bytes up to there.
  auto startWriting = [&] {
    temporary.emplace(target);
    originalText.CopyStart(matched, [&](std::string_view piece) { temporary->Write(piece); });
  };
  OutputBuffer out(kFileBufferSize, [&](std::string_view chunk) {
    if (!temporary) {
      if (originalText.NextBytesAre(chunk)) {
        matched += chunk.size();
        return;
      }
      startWriting();
    }
    temporary->Write(chunk);
  });
  Writer(Layout::Readable, textLayout_, out, annotations_->names.Holder()).Write(*doc_);
  out.Flush();
  if (!temporary && !originalText.AtEnd()) startWriting();
  if (temporary) {
    temporary->Commit();
    return SaveOutcome::Written;
  }
  if (!sameFile(target, original)) CopyFileAtomically(original, target);
  return SaveOutcome::Unchanged;
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view content) {
  TemporaryFile temporary(file);
  temporary.Write(content);
  temporary.Commit();
}

void CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target) {
  const OpenFile in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.Fd() < 0) throw SaveError(source.string() + ": " + std::strerror(errno), errno);
  TemporaryFile temporary(target);
  std::vector<char> buffer(kFileBufferSize);
  while (true) {
    const ssize_t got = ::read(in.Fd(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw SaveError(source.string() + ": " + std::strerror(errno), errno);
    if (got == 0) break;
    temporary.Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  temporary.Commit();
}

}  // namespace tavelin::xml
