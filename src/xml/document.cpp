#include "xml/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

#include "xml/text.h"

namespace tavelin::xml {

namespace {

using Raw = pugi::xml_node_struct*;

pugi::xml_node wrap(Raw raw) { return pugi::xml_node(raw); }

bool isElement(pugi::xml_node n) { return n.type() == pugi::node_element; }

pugi::xml_node firstElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (isElement(c)) return c;
  return {};
}

pugi::xml_node lastElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
    if (isElement(c)) return c;
  return {};
}

pugi::xml_node nextElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.next_sibling(); c; c = c.next_sibling())
    if (isElement(c)) return c;
  return {};
}

pugi::xml_node previousElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.previous_sibling(); c; c = c.previous_sibling())
    if (isElement(c)) return c;
  return {};
}

pugi::xml_attribute attributeAt(pugi::xml_node n, int index) {
  if (index < 0) return {};
  pugi::xml_attribute a = n.first_attribute();
  for (int i = 0; a && i < index; ++i) a = a.next_attribute();
  return a;
}

pugi::xml_attribute attributeNamed(pugi::xml_node n, std::string_view name) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (name == a.name()) return a;
  return {};
}

// Visits `root` and every element below it, parents first, without recursion so that
// very deep documents cannot exhaust the stack.
template <typename Visit>
void forEachElement(pugi::xml_node root, Visit visit) {
  if (!root) return;
  pugi::xml_node n = root;
  while (true) {
    if (isElement(n)) visit(n);
    if (pugi::xml_node child = n.first_child()) {
      n = child;
      continue;
    }
    while (n != root && !n.next_sibling()) n = n.parent();
    if (n == root) return;
    n = n.next_sibling();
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

struct Document::Annotations {
  std::unordered_map<Raw, Annotation> byElement;

  Annotation get(Raw raw) const {
    auto it = byElement.find(raw);
    return it == byElement.end() ? Annotation{} : it->second;
  }
  void put(Raw raw, Annotation a) {
    if (a.mark == 0 && a.operationNumber == 0)
      byElement.erase(raw);
    else
      byElement[raw] = a;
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

std::string_view Node::Name() const { return node_ ? wrap(node_).name() : std::string_view(); }

Node Node::Parent() const {
  if (!node_) return {};
  pugi::xml_node p = wrap(node_).parent();
  return isElement(p) ? Node(doc_, p.internal_object()) : Node();
}

int Node::ChildCount() const {
  if (!node_) return 0;
  auto& cursor = *doc_->cursor_;
  if (cursor.parent == node_ && cursor.count >= 0) return cursor.count;
  int count = 0;
  for (pugi::xml_node c = firstElement(wrap(node_)); c; c = nextElement(c)) ++count;
  if (cursor.parent == node_) cursor.count = count;
  return count;
}

Node Node::Child(int index) const {
  if (!node_ || index < 0) return {};
  auto& cursor = *doc_->cursor_;
  pugi::xml_node n;
  int at = 0;
  if (cursor.parent == node_ && cursor.node && std::abs(index - cursor.index) < index) {
    n = wrap(cursor.node);
    at = cursor.index;
  } else {
    n = firstElement(wrap(node_));
  }
  while (n && at < index) n = nextElement(n), ++at;
  while (n && at > index) n = previousElement(n), --at;
  if (!n) return {};
  if (cursor.parent != node_) cursor.reset();
  cursor.parent = node_;
  cursor.node = n.internal_object();
  cursor.index = index;
  return Node(doc_, n.internal_object());
}

Node Node::FirstChild() const {
  return node_ ? Node(doc_, firstElement(wrap(node_)).internal_object()) : Node();
}

Node Node::LastChild() const {
  return node_ ? Node(doc_, lastElement(wrap(node_)).internal_object()) : Node();
}

Node Node::NextSibling() const {
  return node_ ? Node(doc_, nextElement(wrap(node_)).internal_object()) : Node();
}

Node Node::PreviousSibling() const {
  return node_ ? Node(doc_, previousElement(wrap(node_)).internal_object()) : Node();
}

int Node::IndexInParent() const {
  if (!node_ || !Parent()) return -1;
  auto& cursor = *doc_->cursor_;
  if (cursor.node == node_) return cursor.index;
  int index = 0;
  for (pugi::xml_node c = previousElement(wrap(node_)); c; c = previousElement(c)) ++index;
  return index;
}

Node Node::FirstChildByName(std::string_view name) const {
  if (!node_) return {};
  for (pugi::xml_node c = firstElement(wrap(node_)); c; c = nextElement(c))
    if (EqualsIgnoreCase(c.name(), name)) return Node(doc_, c.internal_object());
  return {};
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
  if (!node_) return true;
  pugi::xml_node n = wrap(node_);
  return !n.first_child() && !n.first_attribute();
}

// ---------------------------------------------------------------------------------------
// Node: attributes

int Node::AttributeCount() const {
  if (!node_) return 0;
  int count = 0;
  for (pugi::xml_attribute a = wrap(node_).first_attribute(); a; a = a.next_attribute()) ++count;
  return count;
}

std::string_view Node::AttributeName(int index) const {
  return node_ ? attributeAt(wrap(node_), index).name() : std::string_view();
}

std::string_view Node::AttributeValue(int index) const {
  return node_ ? attributeAt(wrap(node_), index).value() : std::string_view();
}

bool Node::HasAttribute(std::string_view name) const {
  return node_ && attributeNamed(wrap(node_), name);
}

std::string_view Node::Attribute(std::string_view name) const {
  return node_ ? attributeNamed(wrap(node_), name).value() : std::string_view();
}

std::string_view Node::Value() const {
  return node_ ? wrap(node_).first_attribute().value() : std::string_view();
}

void Node::SetAttribute(std::string_view name, std::string_view value) {
  if (!node_) return;
  pugi::xml_attribute a = attributeNamed(wrap(node_), name);
  if (!a) a = wrap(node_).append_attribute(std::string(name).c_str());
  a.set_value(std::string(value).c_str());
}

void Node::AddAttribute(std::string_view name, std::string_view value) {
  if (!node_) return;
  wrap(node_).append_attribute(std::string(name).c_str()).set_value(std::string(value).c_str());
}

void Node::RemoveAttribute(std::string_view name) {
  if (!node_) return;
  if (pugi::xml_attribute a = attributeNamed(wrap(node_), name)) wrap(node_).remove_attribute(a);
}

std::string_view Node::Text() const { return node_ ? wrap(node_).text().get() : std::string_view(); }

void Node::SetText(std::string_view text) {
  if (node_) wrap(node_).text().set(std::string(text).c_str());
}

// ---------------------------------------------------------------------------------------
// Node: structure

namespace {

// The node before which a new child goes to land at element position `index`; empty to
// append.
pugi::xml_node elementAt(pugi::xml_node parent, int index) {
  pugi::xml_node n = firstElement(parent);
  for (int i = 0; n && i < index; ++i) n = nextElement(n);
  return n;
}

}  // namespace

Node Node::AppendChild(std::string_view name) {
  if (!node_) return {};
  doc_->cursor_->forget(node_);
  return Node(doc_, wrap(node_).append_child(std::string(name).c_str()).internal_object());
}

Node Node::InsertChild(int index, std::string_view name) {
  if (!node_) return {};
  pugi::xml_node before = elementAt(wrap(node_), index);
  doc_->cursor_->forget(node_);
  pugi::xml_node made = before ? wrap(node_).insert_child_before(std::string(name).c_str(), before)
                               : wrap(node_).append_child(std::string(name).c_str());
  return Node(doc_, made.internal_object());
}

// Copies the annotations of `from`'s subtree onto the identically shaped `to` subtree.
static void copyAnnotations(Document::Annotations* fromTable, pugi::xml_node from,
                            Document::Annotations& toTable, pugi::xml_node to);

Node Node::AppendCopy(Node source) { return InsertCopy(-1, source); }

Node Node::InsertCopy(int index, Node source) {
  if (!node_ || !source) return {};
  pugi::xml_node parent = wrap(node_);
  pugi::xml_node before = index < 0 ? pugi::xml_node() : elementAt(parent, index);
  doc_->cursor_->forget(node_);
  pugi::xml_node copy = before ? parent.insert_copy_before(wrap(source.node_), before)
                               : parent.append_copy(wrap(source.node_));
  copyAnnotations(source.doc_->annotations_.get(), wrap(source.node_), *doc_->annotations_, copy);
  return Node(doc_, copy.internal_object());
}

Node Node::AppendMove(Node child) { return InsertMove(-1, child); }

Node Node::InsertMove(int index, Node child) {
  if (!node_ || !child || child.doc_ != doc_) return {};
  pugi::xml_node parent = wrap(node_);
  pugi::xml_node before = index < 0 ? pugi::xml_node() : elementAt(parent, index);
  doc_->cursor_->forget(node_);
  doc_->cursor_->forget(wrap(child.node_).parent().internal_object());
  if (before == wrap(child.node_)) return child;
  pugi::xml_node moved = before ? parent.insert_move_before(wrap(child.node_), before)
                                : parent.append_move(wrap(child.node_));
  return Node(doc_, moved.internal_object());
}

void Node::Delete() {
  if (!node_) return;
  pugi::xml_node n = wrap(node_);
  pugi::xml_node parent = n.parent();
  auto& table = doc_->annotations_->byElement;
  if (!table.empty()) forEachElement(n, [&](pugi::xml_node e) { table.erase(e.internal_object()); });
  doc_->cursor_->forget(parent.internal_object());
  if (doc_->cursor_->node == node_) doc_->cursor_->reset();
  parent.remove_child(n);
  node_ = nullptr;
}

void Node::Exchange(Node a, Node b) {
  if (!a || !b || a == b || a.doc_ != b.doc_) return;
  pugi::xml_node na = wrap(a.node_), nb = wrap(b.node_);
  pugi::xml_node parent = na.parent();
  if (parent != nb.parent()) return;
  a.doc_->cursor_->forget(parent.internal_object());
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

int Node::Mark() const { return node_ ? doc_->annotations_->get(node_).mark : 0; }

void Node::SetMark(int mark) {
  if (!node_) return;
  Annotation a = doc_->annotations_->get(node_);
  a.mark = mark;
  doc_->annotations_->put(node_, a);
}

int Node::OperationNumber() const {
  return node_ ? doc_->annotations_->get(node_).operationNumber : 0;
}

void Node::SetOperationNumber(int number) {
  if (!node_) return;
  Annotation a = doc_->annotations_->get(node_);
  a.operationNumber = number;
  doc_->annotations_->put(node_, a);
}

static void copyAnnotations(Document::Annotations* fromTable, pugi::xml_node from,
                            Document::Annotations& toTable, pugi::xml_node to) {
  if (!fromTable || fromTable->byElement.empty()) return;
  // Both subtrees have the same shape: walk them in step.
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> pending{{from, to}};
  while (!pending.empty()) {
    auto [f, t] = pending.back();
    pending.pop_back();
    Annotation a = fromTable->get(f.internal_object());
    if (a.mark != 0 || a.operationNumber != 0) toTable.put(t.internal_object(), a);
    for (pugi::xml_node fc = f.first_child(), tc = t.first_child(); fc && tc;
         fc = fc.next_sibling(), tc = tc.next_sibling())
      if (isElement(fc)) pending.emplace_back(fc, tc);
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

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_comments;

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

}  // namespace

std::unique_ptr<Document> Document::Parse(std::string_view text, const std::string& name) {
  auto document = std::make_unique<Document>();
  pugi::xml_parse_result result =
      document->doc_->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
  if (!result)
    throw ParseError(name, lineOfOffset(text.data(), text.size(), result.offset),
                     result.description());
  checkHasRoot(*document->doc_, name);
  return document;
}

std::unique_ptr<Document> Document::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ParseError(file.string(), 0, "File cannot be opened");
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) throw ParseError(file.string(), 0, "File cannot be read");
  // The parser takes the buffer over, so the file is held in memory only once.
  void* buffer = pugi::get_memory_allocation_function()(static_cast<std::size_t>(size) + 1);
  if (!buffer) throw ParseError(file.string(), 0, "Out of memory");
  if (!in.read(static_cast<char*>(buffer), size)) {
    pugi::get_memory_deallocation_function()(buffer);
    throw ParseError(file.string(), 0, "File cannot be read");
  }
  auto document = std::make_unique<Document>();
  pugi::xml_parse_result result = document->doc_->load_buffer_inplace_own(
      buffer, static_cast<std::size_t>(size), kParseOptions, pugi::encoding_auto);
  if (!result) {
    std::ifstream again(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    throw ParseError(file.string(), lineOfOffset(text.data(), text.size(), result.offset),
                     result.description());
  }
  checkHasRoot(*document->doc_, file.string());
  return document;
}

Node Document::Root() { return Node(this, doc_->document_element().internal_object()); }

Node Document::CreateRoot(std::string_view name) {
  if (Node root = Root()) return root;
  return Node(this, doc_->append_child(std::string(name).c_str()).internal_object());
}

std::size_t Document::AnnotatedElementCount() const { return annotations_->byElement.size(); }

// ---------------------------------------------------------------------------------------
// Writing

namespace {

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        out += c;
        break;
      default:
        if (attribute && static_cast<unsigned char>(c) < 32) {
          out += "&#";
          out += std::to_string(static_cast<int>(c));
          out += ';';
        } else {
          out += c;
        }
    }
  }
}

class Writer {
 public:
  explicit Writer(Layout layout) : readable_(layout == Layout::Readable) {}

  std::string Write(const pugi::xml_document& doc) {
    writeDeclaration(doc);
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
      if (n.type() != pugi::node_declaration) writeNode(n, 0);
    return std::move(out_);
  }

 private:
  void newline() {
    if (readable_) out_ += "\r\n";
  }
  void indent(int depth) {
    if (readable_) out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  void writeDeclaration(const pugi::xml_document& doc) {
    pugi::xml_node declaration = doc.first_child();
    if (declaration.type() != pugi::node_declaration) {
      out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
      newline();
      return;
    }
    out_ += "<?xml";
    for (pugi::xml_attribute a = declaration.first_attribute(); a; a = a.next_attribute()) {
      std::string_view value = a.value();
      // The output is always UTF-8 whatever the input declared.
      if (std::string_view(a.name()) == "encoding" && !EqualsIgnoreCase(value, "UTF-8"))
        value = "UTF-8";
      out_ += ' ';
      out_ += a.name();
      out_ += "=\"";
      appendEscaped(out_, value, true);
      out_ += '"';
    }
    out_ += "?>";
    newline();
  }

  static bool hasElementChildren(pugi::xml_node n) { return static_cast<bool>(firstElement(n)); }

  void writeStartTag(pugi::xml_node n) {
    out_ += '<';
    out_ += n.name();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      out_ += ' ';
      out_ += a.name();
      out_ += "=\"";
      appendEscaped(out_, a.value(), true);
      out_ += '"';
    }
  }

  void writeInline(pugi::xml_node n) {
    switch (n.type()) {
      case pugi::node_pcdata: appendEscaped(out_, n.value(), false); break;
      case pugi::node_cdata:
        out_ += "<![CDATA[";
        out_ += n.value();
        out_ += "]]>";
        break;
      case pugi::node_comment:
        out_ += "<!--";
        out_ += n.value();
        out_ += "-->";
        break;
      case pugi::node_pi:
        out_ += "<?";
        out_ += n.name();
        if (*n.value()) out_ += ' ', out_ += n.value();
        out_ += "?>";
        break;
      default: break;
    }
  }

  // Iterative so that very deep documents cannot exhaust the stack.
  void writeNode(pugi::xml_node start, int startDepth) {
    struct Frame {
      pugi::xml_node node;
      int depth;
      bool closing;
    };
    std::vector<Frame> stack{{start, startDepth, false}};
    while (!stack.empty()) {
      Frame f = stack.back();
      stack.pop_back();
      pugi::xml_node n = f.node;
      if (f.closing) {
        indent(f.depth);
        out_ += "</";
        out_ += n.name();
        out_ += '>';
        newline();
        continue;
      }
      if (!isElement(n)) {
        indent(f.depth);
        writeInline(n);
        newline();
        continue;
      }
      indent(f.depth);
      writeStartTag(n);
      if (!n.first_child()) {
        out_ += "/>";
        newline();
        continue;
      }
      if (!hasElementChildren(n)) {
        out_ += '>';
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) writeInline(c);
        out_ += "</";
        out_ += n.name();
        out_ += '>';
        newline();
        continue;
      }
      out_ += '>';
      newline();
      stack.push_back({n, f.depth, true});
      std::vector<pugi::xml_node> children;
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) children.push_back(c);
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        stack.push_back({*it, f.depth + 1, false});
    }
  }

  bool readable_;
  std::string out_;
};

}  // namespace

std::string Document::ToString(Layout layout) const { return Writer(layout).Write(*doc_); }

void Document::Save(const std::filesystem::path& file, Layout layout) const {
  WriteFileAtomically(file, ToString(layout));
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view content) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    int error = errno;
    throw SaveError(file.string() + ": " + std::strerror(error), error);
  }
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(pattern.c_str());
    throw SaveError(file.string() + ": " + std::strerror(error), error);
  };
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::fsync(fd) != 0) fail(errno);
  // Keep the permissions of the file being replaced; new files get the usual 0644.
  struct stat existing {};
  mode_t mode = ::stat(file.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(pattern.c_str());
    throw SaveError(file.string() + ": " + std::strerror(error), error);
  }
  if (::rename(pattern.c_str(), file.c_str()) != 0) {
    int error = errno;
    ::unlink(pattern.c_str());
    throw SaveError(file.string() + ": " + std::strerror(error), error);
  }
}

}  // namespace tavelin::xml
