#include "xml/text_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <utility>

#include "xml/node_layout.h"

namespace tavelin::xml {

namespace {

// Large enough that a document of hundreds of megabytes needs only a few hundred blocks, small
// enough that the unused end of the last one does not matter.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

}  // namespace

char* TextPool::allocate(std::size_t size) {
  // A text too large to share a block gets one of its own, leaving the current block open.
  if (size > kBlockSize / 4) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    return blocks_.back().get();
  }
  if (size > static_cast<std::size_t>(end_ - at_)) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    at_ = blocks_.back().get();
    end_ = at_ + kBlockSize;
  }
  char* place = at_;
  at_ += size;
  return place;
}

char* TextPool::Copy(std::string_view text) {
  char* copy = allocate(text.size() + 1);
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

namespace {

template <typename Word>
std::uint64_t load(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

// Names are mostly a few bytes up to a couple of words. Up to sixteen bytes, the two words
// read here hold every byte of the name, so with its length they tell it apart exactly; a
// longer name is told apart by its middle too. Each case is a couple of loads, never a loop.
DocumentTexts::NameKey DocumentTexts::keyOf(std::string_view name) {
  const char* p = name.data();
  const std::size_t n = name.size();
  NameKey key{n, 0, 0};
  if (n >= 8) {
    key.head = load<std::uint64_t>(p);
    key.tail = load<std::uint64_t>(p + n - 8);
  } else if (n >= 4) {
    key.head = load<std::uint32_t>(p) | load<std::uint32_t>(p + n - 4) << 32;
  } else if (n > 0) {
    key.head = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
               static_cast<unsigned char>(p[n - 1]) << 16;
  }
  return key;
}

bool DocumentTexts::sameName(const Name& stored, const NameKey& key, std::string_view name) {
  return stored.key.size == key.size && stored.key.head == key.head &&
         stored.key.tail == key.tail &&
         (key.size <= 16 || std::memcmp(stored.text + 8, name.data() + 8, key.size - 16) == 0);
}

// The slot holding `name`, or the free slot where it would go.
std::size_t DocumentTexts::slotOf(const NameKey& key, std::string_view name) const {
  const std::size_t mask = names_.size() - 1;
  const std::uint64_t hash = ((key.head * UINT64_C(0x9E3779B97F4A7C15)) ^ (key.tail + key.size)) *
                             UINT64_C(0xC2B2AE3D27D4EB4F);
  std::size_t i = static_cast<std::size_t>(hash >> 32) & mask;
  while (names_[i].text && !sameName(names_[i], key, name)) i = (i + 1) & mask;
  return i;
}

void DocumentTexts::growNames() {
  std::vector<Name> old =
      std::exchange(names_, std::vector<Name>(std::max<std::size_t>(64, names_.size() * 2)));
  for (const Name& n : old)
    if (n.text) names_[slotOf(n.key, std::string_view(n.text, n.key.size))] = n;
}

char* DocumentTexts::Intern(std::string_view name) {
  if ((nameCount_ + 1) * 2 > names_.size()) growNames();
  const NameKey key = keyOf(name);
  Name& slot = names_[slotOf(key, name)];
  if (!slot.text) {
    slot = {nameTexts_.Copy(name), key};
    ++nameCount_;
  }
  // The pool hands out writable texts; the table only reads them.
  return const_cast<char*>(slot.text);
}

namespace {

class TextMover {
 public:
  TextMover(std::string_view source, DocumentTexts& texts) : source_(source), texts_(texts) {}

  template <typename Record>
  void Move(Record* r) {
    if (movable(r->name, r->header, layout::kNameAllocated))
      layout::pointAtSharedName(r, texts_.Intern(layout::view(r->name)));
    if (movable(r->value, r->header, layout::kValueAllocated))
      layout::pointAtOwnValue(r, texts_.CopyValue(layout::view(r->value)));
  }

 private:
  // A text the parser left in the source (an empty one may sit on its terminating NUL). Null
  // texts have nothing to move; empty ones still point into the source and move like any
  // other.
  bool movable(const char* text, std::uintptr_t header, std::uintptr_t allocatedFlag) const {
    return text && (header & allocatedFlag) == 0 &&
           std::less_equal<const char*>()(source_.data(), text) &&
           std::less_equal<const char*>()(text, source_.data() + source_.size());
  }

  std::string_view source_;
  DocumentTexts& texts_;
};

}  // namespace

void MoveTextsOutOf(std::string_view source, pugi::xml_document& doc, DocumentTexts& texts) {
  TextMover mover(source, texts);
  layout::forEachNode(layout::record(doc.internal_object()), [&](layout::NodeRecord* n) {
    mover.Move(n);
    for (layout::AttributeRecord* a = n->firstAttribute; a; a = a->next) mover.Move(a);
  });
}

}  // namespace tavelin::xml
