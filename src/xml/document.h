// The XML document layer: a loaded document and small copyable element handles, with the
// few operations the conversion needs, named in its own words. The passes never reach
// around this layer into the parser library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/file_probe.h"
#include "xml/text_layout.h"

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace tavelin::xml {

class Document;

// A file that could not be parsed: names the file, the line and the reason.
class ParseError : public std::runtime_error {
 public:
  ParseError(std::string file, int line, std::string reason);
  const std::string& File() const { return file_; }
  int Line() const { return line_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string file_;
  int line_;
  std::string reason_;
};

// A file that could not be read at all: it is not a regular file, it is over the size limit,
// or the system refused to open it. `Line` is 0; `Message` is the untranslated text of what
// went wrong and `Detail` what goes after it (the system's words, the kind of file, the size);
// `Reason` is both.
class ReadError : public ParseError {
 public:
  ReadError(std::string file, std::string message, std::string detail);
  const std::string& Message() const { return message_; }
  const std::string& Detail() const { return detail_; }

 private:
  std::string message_;
  std::string detail_;
};

// A file that could not be written; `Code` is the system's error number.
class SaveError : public std::runtime_error {
 public:
  SaveError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// A handle to one element of a Document, or nothing. Cheap to copy; valid as long as the
// element and its document live.
class Node {
 public:
  Node() = default;

  explicit operator bool() const { return node_ != nullptr; }
  bool IsNull() const { return node_ == nullptr; }
  bool operator==(const Node& other) const { return node_ == other.node_; }
  bool operator!=(const Node& other) const { return node_ != other.node_; }
  // Equal handles hash equally; for sets and maps of elements.
  std::size_t Hash() const { return std::hash<const void*>{}(node_); }

  std::string_view Name() const;
  Document* Owner() const { return doc_; }

  // --- Navigation over child elements (text and comments are not children here).
  Node Parent() const;
  int ChildCount() const;
  Node Child(int index) const;  // nothing when out of range
  Node FirstChild() const;
  Node LastChild() const;
  Node NextSibling() const;
  Node PreviousSibling() const;
  int IndexInParent() const;  // -1 for the document element
  // The first child whose name equals `name` without regard to case.
  Node FirstChildByName(std::string_view name) const;
  // Follows a path of names, each looked up without regard to case ("Header/TaskType").
  Node Path(std::string_view slashSeparatedNames) const;
  // Depth below the document element (the document element is 0).
  int Depth() const;
  // No child elements, no attributes and no text.
  bool IsEmpty() const;

  // --- Attributes, in their order.
  int AttributeCount() const;
  std::string_view AttributeName(int index) const;
  std::string_view AttributeValue(int index) const;
  bool HasAttribute(std::string_view name) const;
  // The value of the first attribute of that exact name; empty when there is none.
  std::string_view Attribute(std::string_view name) const;
  // The value of the element's first attribute; empty when it has none.
  std::string_view Value() const;
  // Replaces the first attribute of that name, or appends it when missing.
  void SetAttribute(std::string_view name, std::string_view value);
  // Appends an attribute even when one of that name exists.
  void AddAttribute(std::string_view name, std::string_view value);
  void RemoveAttribute(std::string_view name);

  // The element's own character data, if any.
  std::string_view Text() const;
  // Replaces the element's own character data.
  void SetText(std::string_view text);

  // --- Structure. New elements and copies belong to this element's document.
  Node AppendChild(std::string_view name);
  Node InsertChild(int index, std::string_view name);  // index 0 = first, -1 = at the end
  // Deep copies `source` (any document), marks and operation numbers included.
  Node AppendCopy(Node source);
  Node InsertCopy(int index, Node source);
  // Moves an element of the same document (with its subtree and marks) under this one.
  Node AppendMove(Node child);
  Node InsertMove(int index, Node child);
  // Makes what InsertCopy(index, source) makes (-1: at the end) without copying the subtree: the
  // new element takes `source`'s name, attributes and annotations, and every child node of `source`
  // (text and comments included) moves under it. `source` stays where it was, empty.
  Node InsertTakingContents(int index, Node source);
  // Appends deep copies of every child node of `source` (text and comments included),
  // annotations included.
  void AppendCopiesOfContents(Node source);
  // Deletes the element with everything below it; the handle is left empty.
  void Delete();
  // Exchanges the positions of two children of the same parent.
  static void Exchange(Node a, Node b);

  // --- In-memory integers, never saved; they follow copies and vanish with deletes.
  int Mark() const;
  void SetMark(int mark);
  int OperationNumber() const;
  void SetOperationNumber(int number);

 private:
  friend class Document;
  Node(Document* doc, pugi::xml_node_struct* node) : doc_(doc), node_(node) {}
  Document* doc_ = nullptr;
  pugi::xml_node_struct* node_ = nullptr;
};

struct NodeHash {
  std::size_t operator()(const Node& node) const { return node.Hash(); }
};

enum class Layout {
  // One element per line, in the document's own text layout: the one of the text it was read
  // from (its declaration, line ends, indentation and blank lines), or for a new document the
  // platform's: two spaces per level, CR LF line ends.
  Readable,
  Compact,  // no line breaks and no indentation between elements
};

// What a save did with the file.
enum class SaveOutcome {
  Written,    // the file now holds the document's text
  Unchanged,  // the text equals what the file held: it was not written
};

// Elements nested deeper than this are refused when a document is read: far deeper than any
// real file, and far below the nesting at which two spaces of indentation per level make the
// written file grow out of all proportion to the text read.
inline constexpr int kMaxNestingDepth = 1000;

// A loaded XML document that owns its elements and their in-memory integers.
class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Throws ParseError naming the file, the line and the reason; an element nested
  // kMaxNestingDepth elements below the document element is such an error. Only a regular
  // file of at most `maxBytes` is read, else ReadError; a FIFO or a device is never waited on.
  static std::unique_ptr<Document> Load(const std::filesystem::path& file,
                                        std::uintmax_t maxBytes = kDefaultMaxFileBytes);
  static std::unique_ptr<Document> Parse(std::string_view text, const std::string& name = "text");

  // The document element; nothing for an empty document.
  Node Root();
  // Creates the document element of an empty document.
  Node CreateRoot(std::string_view name);

  std::string ToString(Layout layout = Layout::Readable) const;
  // Writes to a temporary file beside `file` and renames it over `file`, so a failed save
  // leaves an existing file untouched. The text goes out piece by piece as it is produced,
  // never whole in memory, and is exactly what ToString returns. Throws SaveError.
  void Save(const std::filesystem::path& file, Layout layout = Layout::Readable) const;
  // Saves over `target` as Save does unless the document is unchanged since it was read from
  // `original` (which may be `target` itself), or its text equals the bytes of `original`: then
  // a target that is the original is left as it is, bytes and time, and another target gets a
  // copy of the original. The text is compared as it is produced, and written only from its
  // first difference on, so an unchanged file costs no write. Throws SaveError.
  SaveOutcome SaveUnlessUnchanged(const std::filesystem::path& target,
                                  const std::filesystem::path& original) const;
  // Whether the readable text differs from the bytes of `file` (a file that cannot be read
  // differs); stops at the first difference.
  bool DiffersFrom(const std::filesystem::path& file) const;

  // Whether anything of the document has changed since it was read or made: elements,
  // attributes or text; marks and operation numbers do not count. A document that has not
  // changed reads as its text did.
  bool Modified() const { return modified_; }

  // The text layout the document is written in (Layout::Readable).
  const TextLayout& GetTextLayout() const { return textLayout_; }
  void SetTextLayout(TextLayout layout) { textLayout_ = std::move(layout); }

  // Number of elements carrying a non-zero mark or operation number (for tests).
  std::size_t AnnotatedElementCount() const;

  // Side tables of the layer's own; opaque outside it.
  struct Annotations;
  struct ChildCursor;

 private:
  friend class Node;
  std::unique_ptr<pugi::xml_document> doc_;
  std::unique_ptr<Annotations> annotations_;
  std::unique_ptr<ChildCursor> cursor_;
  // Size of the text the document was read from; what it writes is usually about as long.
  std::size_t sourceSize_ = 0;
  TextLayout textLayout_;
  bool modified_ = false;
};

// Writes `content` to a temporary file in the folder of `file` and renames it over `file`.
// Throws SaveError; on failure `file` is untouched.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view content);
// Copies the bytes of `source` over `target` the same way. Throws SaveError.
void CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace tavelin::xml
