#include "xml/text_pool.h"

#include <cstring>
#include <functional>
#include <pugixml.hpp>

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
    capacity_ += size;
    return blocks_.back().get();
  }
  if (size > static_cast<std::size_t>(end_ - at_)) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    capacity_ += kBlockSize;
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

char* DocumentTexts::Intern(std::string_view name) {
  auto found = names_.find(name);
  if (found != names_.end()) return const_cast<char*>(found->data());
  char* copy = nameTexts_.Copy(name);
  names_.insert(std::string_view(copy, name.size()));
  return copy;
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
