/*
 * Compares, trims, measures and parses texts without using the locale. Case changes touch ASCII
 * letters only, and the code point functions step by the length that the lead byte announces. The
 * number parsers rest on TryParseInteger: ParseInteger turns its failure into a fallback, and the
 * 16-bit and 32-bit forms also turn a value outside their range into 0.
 */
#include "base/text.h"

#include <charconv>
#include <limits>

namespace tavelin {

// Bytes of 0x80 and above pass unchanged, so multi-byte UTF-8 sequences stay whole; 'A' (65)
// becomes 'a' (97).
static char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
static char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

static bool isBlankChar(char c) {
  // Where char is signed, bytes from 0x80 up are negative; without the cast they would count as
  // blank and Trim would cut into UTF-8 letters.
  return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isBlankChar(text[begin])) ++begin;
  while (end > begin && isBlankChar(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsBlank(std::string_view text) {
  return Trim(text).empty();
}

// Length of the UTF-8 sequence that starts with `lead`; 1 for stray bytes so that
// broken input still advances.
static std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::string TruncateCodePoints(std::string_view text, std::size_t maxCodePoints) {
  std::size_t pos = 0, count = 0;
  while (pos < text.size() && count < maxCodePoints) {
    std::size_t len = sequenceLength(static_cast<unsigned char>(text[pos]));
    if (pos + len > text.size()) break;  // a cut sequence at the end is dropped
    pos += len;
    ++count;
  }
  return std::string(text.substr(0, pos));
}

// A sequence cut off at the end counts as one here, while TruncateCodePoints drops it.
std::size_t CountCodePoints(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count)
    pos += sequenceLength(static_cast<unsigned char>(text[pos]));
  return count;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t len = sequenceLength(lead);
    // Length 1 for a byte of 0x80 or more is the fallback for a byte that cannot start a sequence.
    if (lead >= 0x80 && len == 1) return false;
    if (pos + len > text.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[pos + k]) & 0xC0) != 0x80) return false;
    if (len == 2 && lead < 0xC2) return false;  // overlong
    pos += len;
  }
  return true;
}

bool TryParseInteger(std::string_view text, int64_t& value) {
  text = Trim(text);
  // std::from_chars takes a minus sign but no plus, so a plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must reach the end of the text: "12a" is refused, though `value` then already holds
  // 12, so callers must go by the result.
  return error == std::errc() && end == text.data() + text.size();
}

int64_t ParseInteger(std::string_view text, int64_t fallback) {
  int64_t value = 0;
  return TryParseInteger(text, value) ? value : fallback;
}

uint16_t ParseWord(std::string_view text) {
  int64_t value = ParseInteger(text, 0);
  return (value < 0 || value > 65535) ? 0 : static_cast<uint16_t>(value);
}

int32_t ParseInt32(std::string_view text) {
  int64_t value = ParseInteger(text, 0);
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return 0;
  return static_cast<int32_t>(value);
}

}  // namespace tavelin
