// Reading NUL-terminated texts, as the parser hands out names and values, without a call into
// the C library for each: names and values are mostly shorter than one 16-byte block, so their
// end is found and their comparison decided in a few instructions.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavelin::xml::terminated {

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

// A NUL-terminated text (null reads as empty) as a view.
inline std::string_view view(const char* text) {
  return text ? std::string_view(text, length(text)) : std::string_view();
}

// `text` equals `name`, decided without measuring `text` first: most names compared differ in
// their first bytes.
inline bool equals(const char* text, std::string_view name) {
  if (!text) return name.empty();
  for (char c : name) {
    if (*text != c || c == '\0') return false;
    ++text;
  }
  return *text == '\0';
}

inline char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// As `equals`, without regard to ASCII case.
inline bool equalsIgnoreCase(const char* text, std::string_view name) {
  if (!text) return name.empty();
  for (char c : name) {
    // Most bytes compared are equal or differ in more than case.
    if (*text != c && lowerAscii(*text) != lowerAscii(c)) return false;
    if (c == '\0') return false;
    ++text;
  }
  return *text == '\0';
}

}  // namespace tavelin::xml::terminated
