// A text field of a log entry. A large project's log holds hundreds of thousands of
// entries, most of whose texts are empty: an empty text costs one pointer, any other one
// allocation of its own length.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tavelin {

class CompactText {
 public:
  CompactText() = default;
  CompactText(std::string_view text) { assign(text); }    // NOLINT: implicit, like std::string
  CompactText(const std::string& text) { assign(text); }  // NOLINT
  CompactText(const char* text) { assign(text); }         // NOLINT
  CompactText(const CompactText& other) { assign(other.view()); }
  CompactText(CompactText&&) noexcept = default;
  CompactText& operator=(const CompactText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  CompactText& operator=(CompactText&&) noexcept = default;
  CompactText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  CompactText& operator=(const std::string& text) { return *this = std::string_view(text); }
  CompactText& operator=(const char* text) { return *this = std::string_view(text); }

  std::string_view view() const {
    if (!data_) return {};
    uint32_t length;
    std::memcpy(&length, data_.get(), sizeof length);
    return {data_.get() + sizeof length, length};
  }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  bool empty() const { return !data_; }
  void clear() { data_.reset(); }
  std::size_t size() const { return view().size(); }

  friend bool operator==(const CompactText& a, const CompactText& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const CompactText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CompactText& a, const char* b) { return a.view() == b; }
  friend bool operator==(const CompactText& a, const std::string& b) { return a.view() == b; }
  friend std::string operator+(const std::string& a, const CompactText& b) {
    return a + std::string(b.view());
  }
  friend std::string operator+(const CompactText& a, std::string_view b) {
    std::string joined(a.view());
    return joined.append(b);
  }

  friend std::ostream& operator<<(std::ostream& out, const CompactText& text) {
    return out << text.view();
  }

 private:
  void assign(std::string_view text) {
    if (text.empty()) {
      data_.reset();
      return;
    }
    // Texts longer than 4 GB do not occur in a log; such a text is cut.
    auto length = static_cast<uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX));
    auto data = std::make_unique_for_overwrite<char[]>(sizeof length + length);
    std::memcpy(data.get(), &length, sizeof length);
    std::memcpy(data.get() + sizeof length, text.data(), length);
    data_ = std::move(data);
  }

  std::unique_ptr<char[]> data_;
};

}  // namespace tavelin
