// Texts of a parsed document held apart from the text it was parsed from. A large file is
// mostly markup and indentation, yet the parser's records point into it, so it would stay in
// memory whole for as long as the document lives. Once its names and values are moved into
// pools it can be freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

namespace tavelin::xml {

// Texts copied one after another into large blocks, each followed by a NUL. They live as long
// as the pool; nothing is freed one by one.
class TextPool {
 public:
  char* Copy(std::string_view text);

 private:
  char* allocate(std::size_t size);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// The names and values of one document: a name appears once however many elements and
// attributes carry it, a value once per record so that changing one never changes another.
class DocumentTexts {
 public:
  char* Intern(std::string_view name);
  char* CopyValue(std::string_view value) { return values_.Copy(value); }
  std::size_t NameCount() const { return nameCount_; }

 private:
  // Every record of a document asks for its name here, so the names are found in one flat
  // open-addressing table: a free slot has no text.
  struct NameKey {
    std::size_t size;
    std::uint64_t head;
    std::uint64_t tail;
  };
  struct Name {
    const char* text = nullptr;
    NameKey key{};
  };
  static NameKey keyOf(std::string_view name);
  static bool sameName(const Name& stored, const NameKey& key, std::string_view name);
  std::size_t slotOf(const NameKey& key, std::string_view name) const;
  void growNames();

  std::vector<Name> names_;  // a power of two in size, or empty
  std::size_t nameCount_ = 0;
  TextPool nameTexts_;
  TextPool values_;
};

// Points every name and value of `doc` that lies in `source` at a copy held by `texts`, so that
// `source` may be freed while `doc` lives on. `texts` must live as long as `doc`. Texts the
// parser allocated itself, or that lie elsewhere, are left where they are.
void MoveTextsOutOf(std::string_view source, pugi::xml_document& doc, DocumentTexts& texts);

}  // namespace tavelin::xml
