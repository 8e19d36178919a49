// A text field of a log entry. A large project's log holds hundreds of thousands of
// entries, most of whose texts are empty: an empty text costs one pointer, any other one
// allocation of its own length, which copies share (a text never changes once made; assigning
// makes a new one). The entries of one task can so hold their task's name once.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace tavelin {

class CompactText {
 public:
  CompactText() = default;
  CompactText(std::string_view text) { assign(text); }    // NOLINT: implicit, like std::string
  CompactText(const std::string& text) { assign(text); }  // NOLINT
  CompactText(const char* text) { assign(text); }         // NOLINT
  CompactText(const CompactText& other) : data_(other.data_) { retain(); }
  CompactText(CompactText&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
  CompactText& operator=(const CompactText& other) {
    CompactText copy(other);
    std::swap(data_, copy.data_);
    return *this;
  }
  CompactText& operator=(CompactText&& other) noexcept {
    std::swap(data_, other.data_);
    other.clear();
    return *this;
  }
  ~CompactText() { release(); }
  CompactText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  CompactText& operator=(const std::string& text) { return *this = std::string_view(text); }
  CompactText& operator=(const char* text) { return *this = std::string_view(text); }

  std::string_view view() const {
    if (!data_) return {};
    return {reinterpret_cast<const char*>(data_ + 1), data_->length};
  }
  // Whether both hold one and the same text, not merely equal ones (for tests).
  bool SharesTextWith(const CompactText& other) const { return data_ && data_ == other.data_; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  bool empty() const { return !data_; }
  void clear() {
    release();
    data_ = nullptr;
  }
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
  // The characters follow the header. Copies on other threads may share a text, so its count
  // is atomic.
  struct Header {
    std::atomic<uint32_t> references;
    uint32_t length;
  };

  // `text` may lie in this very text: the old one is let go only after the copy.
  void assign(std::string_view text) {
    Header* made = nullptr;
    if (!text.empty()) {
      // Texts longer than 4 GB do not occur in a log; such a text is cut.
      auto length = static_cast<uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX));
      char* block = new char[sizeof(Header) + length];
      made = new (block) Header{{1}, length};
      std::memcpy(block + sizeof(Header), text.data(), length);
    }
    release();
    data_ = made;
  }
  void retain() {
    if (data_) data_->references.fetch_add(1, std::memory_order_relaxed);
  }
  void release() {
    if (!data_ || data_->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    data_->~Header();
    delete[] reinterpret_cast<char*>(data_);
  }

  Header* data_ = nullptr;
};

}  // namespace tavelin
