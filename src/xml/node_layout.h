// Read-only inline access to the parser library's node records, for the hot paths of the
// XML layer only (navigation, names, attribute lookups, writing). Every accessor of the
// library's public handles is an out-of-line call into the static library; walking a large
// document through them spends more time on calls than on the walk itself.
//
// The records below mirror the library's own node and attribute records (its default
// configuration: char strings, no compact storage). The tests compare every accessor here
// with the library's public interface on nodes of every kind, so a library whose records
// differ fails the tests instead of corrupting output. Changes to documents still go through
// the library's public interface, with one exception: the texts of a large document are moved
// out of the file's text once after parsing (see the record writers below).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(PUGIXML_COMPACT) || defined(PUGIXML_WCHAR_MODE)
#error "The XML layer reads the parser's default node records; compact or wide modes differ."
#endif
#if PUGIXML_VERSION < 1100 || PUGIXML_VERSION >= 2000
#error "The XML layer's node records are checked against parser versions 1.10 to 1.x only."
#endif

namespace tavelin::xml::layout {

struct AttributeRecord {
  std::uintptr_t header;
  char* name;
  char* value;
  AttributeRecord* previousCyclic;  // the first attribute's points to the last
  AttributeRecord* next;
};

struct NodeRecord {
  std::uintptr_t header;  // the node kind in the low four bits
  char* name;
  char* value;
  NodeRecord* parent;
  NodeRecord* firstChild;
  NodeRecord* previousCyclic;  // the first child's points to the last
  NodeRecord* next;
  AttributeRecord* firstAttribute;
};

constexpr std::uintptr_t kKindMask = 15;
// The library's own flags beside the kind: the value or the name is a text it allocated and
// frees, or the record's texts are shared with other records, so that it must never write
// into them in place.
constexpr std::uintptr_t kValueAllocated = 16;
constexpr std::uintptr_t kNameAllocated = 32;
constexpr std::uintptr_t kContentsShared = 64;

inline NodeRecord* record(pugi::xml_node_struct* node) {
  return reinterpret_cast<NodeRecord*>(node);
}
inline pugi::xml_node_struct* handle(NodeRecord* node) {
  return reinterpret_cast<pugi::xml_node_struct*>(node);
}

inline pugi::xml_node_type kind(const NodeRecord* node) {
  return static_cast<pugi::xml_node_type>(node->header & kKindMask);
}
inline bool isElement(const NodeRecord* node) {
  return kind(node) == pugi::node_element;
}

// Names and values never stored are null; they read as empty.
inline const char* text(const char* stored) {
  return stored ? stored : "";
}

// Texts are read a 16-byte block at a time where the machine can: names and values are
// mostly shorter than one block, so their end is found without a loop or a call.
constexpr std::size_t kBlock = 16;

// A block read at `text` stays within the memory page of `text`, so it may look at bytes
// past a terminating NUL, as the C library's string functions do, without ever touching
// memory the text does not share a page with.
inline bool blockFitsPage(const char* text) {
  constexpr std::uintptr_t kPage = 4096;
  return (reinterpret_cast<std::uintptr_t>(text) & (kPage - 1)) <= kPage - kBlock;
}

// The length of a NUL-terminated text. The sanitizers are told that whole blocks are read:
// the bytes past the NUL may belong to a freed block or to another thread's data, and are
// never used.
[[gnu::no_sanitize_address, gnu::no_sanitize_thread]] inline std::size_t length(const char* text) {
  std::size_t n = 0;
#if defined(__SSE2__)
  for (; blockFitsPage(text + n); n += kBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n));
    const unsigned ends =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
    if (ends != 0) return n + static_cast<std::size_t>(std::countr_zero(ends));
  }
#endif
  return n + std::strlen(text + n);
}

// A stored name or value (null reads as empty) as a view.
inline std::string_view view(const char* stored) {
  return stored ? std::string_view(stored, length(stored)) : std::string_view();
}

// A stored name equals `name`, decided without measuring the stored name first: most names
// compared differ in their first bytes.
inline bool equals(const char* stored, std::string_view name) {
  if (!stored) return name.empty();
  for (char c : name) {
    if (*stored != c || c == '\0') return false;
    ++stored;
  }
  return *stored == '\0';
}

inline char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// As `equals`, without regard to ASCII case.
inline bool equalsIgnoreCase(const char* stored, std::string_view name) {
  if (!stored) return name.empty();
  for (char c : name) {
    if (lowerAscii(*stored) != lowerAscii(c) || c == '\0') return false;
    ++stored;
  }
  return *stored == '\0';
}

// Visits `root` and every node below it, parents first, without recursion so that very deep
// documents cannot exhaust the stack.
template <typename Visit>
void forEachNode(NodeRecord* root, Visit visit) {
  if (!root) return;
  NodeRecord* n = root;
  while (true) {
    visit(n);
    if (n->firstChild) {
      n = n->firstChild;
      continue;
    }
    while (n != root && !n->next) n = n->parent;
    if (n == root) return;
    n = n->next;
  }
}

inline NodeRecord* lastChild(const NodeRecord* node) {
  return node->firstChild ? node->firstChild->previousCyclic : nullptr;
}
inline NodeRecord* previous(const NodeRecord* node) {
  NodeRecord* before = node->previousCyclic;
  return before && before->next ? before : nullptr;
}

inline NodeRecord* firstElement(const NodeRecord* parent) {
  NodeRecord* n = parent->firstChild;
  while (n && !isElement(n)) n = n->next;
  return n;
}
inline NodeRecord* nextElement(const NodeRecord* node) {
  NodeRecord* n = node->next;
  while (n && !isElement(n)) n = n->next;
  return n;
}
inline NodeRecord* lastElement(const NodeRecord* parent) {
  NodeRecord* n = lastChild(parent);
  while (n && !isElement(n)) n = previous(n);
  return n;
}
inline NodeRecord* previousElement(const NodeRecord* node) {
  NodeRecord* n = previous(node);
  while (n && !isElement(n)) n = previous(n);
  return n;
}

// The parser lays the records out in document order, so the memory after an element's record
// holds mostly its own subtree and then its next siblings. A large Record Main is far larger
// than the caches, and a walk over its lines waits on every record in turn unless the memory
// ahead is asked for early. Eight cache lines reach past a typical line's records to the next
// line's, and are enough for the processor to take the stream up on its own. The names lie in
// the parsed text, a stream of their own. Prefetches never fault, so reading past the end of
// an allocation is harmless.
constexpr int kCacheLine = 64;
constexpr int kLinesAhead = 8;
constexpr int kTextLinesAhead = 2;

// The names of an element and of its first children mostly lie together in the parsed text.
inline void prefetchNames(const NodeRecord* node) {
  if (const char* text = node->name)
    for (int k = 0; k < kTextLinesAhead; ++k) __builtin_prefetch(text + k * kCacheLine);
}
inline void prefetchFollowing(const NodeRecord* node) {
  const char* at = reinterpret_cast<const char*>(node);
  for (int k = 1; k <= kLinesAhead; ++k) __builtin_prefetch(at + k * kCacheLine);
  prefetchNames(node);
}
inline void prefetchPreceding(const NodeRecord* node) {
  const char* at = reinterpret_cast<const char*>(node);
  for (int k = 1; k <= kLinesAhead; ++k) __builtin_prefetch(at - k * kCacheLine);
  prefetchNames(node);
}

// --- Record writers: the one place the layer writes records itself instead of going through
// the library. After a large document is parsed, its names and values move out of the file's
// text into pools the document owns, so the file's text can be freed; the library has no
// call that repoints a text without copying it into an allocation of its own.

// Points a record (node or attribute) at a name that other records share. The shared flag
// keeps the library from ever writing into it in place, which would rename every record
// sharing it; it allocates a new name instead. The library frees only texts carrying its
// allocated flag, so it never frees the shared name.
template <typename Record>
inline void pointAtSharedName(Record* r, char* name) {
  r->name = name;
  r->header |= kContentsShared;
}

// Points a record at a value of its own held outside the library, as text in the parsed file
// is: neither allocated nor shared, so the library never frees it, and may overwrite it in
// place when a new value fits unless the record's texts are flagged shared for its name.
template <typename Record>
inline void pointAtOwnValue(Record* r, char* value) {
  r->value = value;
}

}  // namespace tavelin::xml::layout
