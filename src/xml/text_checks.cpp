#include "xml/text_checks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace tavelin::xml {

namespace {

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

// Two- and four-byte encodings show a byte order mark or a zero byte among the first four.
bool wideEncoding(std::string_view text) {
  if (startsWith(text, 0, "\xFE\xFF") || startsWith(text, 0, "\xFF\xFE")) return true;
  return std::find(text.begin(), text.begin() + std::min<std::size_t>(text.size(), 4), '\0') !=
         text.begin() + std::min<std::size_t>(text.size(), 4);
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The encoding the declaration names, in lower case; empty when there is none.
std::string declaredEncoding(std::string_view text) {
  if (startsWith(text, 0, "\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!startsWith(text, 0, "<?xml")) return "";
  const std::string_view declaration = text.substr(0, text.find("?>"));
  const std::size_t name = declaration.find("encoding");
  if (name == std::string_view::npos) return "";
  const std::size_t open = declaration.find_first_of("\"'", name);
  if (open == std::string_view::npos) return "";
  const std::size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return "";
  return lowerAscii(declaration.substr(open + 1, close - open - 1));
}

// The length of the UTF-8 sequence at `at`, or 0 when it is not one: overlong forms,
// surrogates and code points above U+10FFFF are not.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

std::size_t firstInvalidUtf8(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t at = 0;
  while (at < text.size()) {
    // Runs of ASCII, by far the most of any file, go eight bytes at a time.
    std::uint64_t eight;
    if (at + sizeof eight <= text.size()) {
      std::memcpy(&eight, text.data() + at, sizeof eight);
      if ((eight & kHighBits) == 0) {
        at += sizeof eight;
        continue;
      }
    }
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

// Whether the "&" at `at` starts a reference the parser expands.
bool expandableReference(std::string_view text, std::size_t at) {
  static constexpr std::array<std::string_view, 5> kPredefined = {"&amp;", "&lt;", "&gt;", "&quot;",
                                                                  "&apos;"};
  for (std::string_view name : kPredefined) {
    if (startsWith(text, at, name)) return true;
  }
  std::size_t i = at + 1;
  if (i >= text.size() || text[i] != '#') return false;
  ++i;
  const bool hex = i < text.size() && text[i] == 'x';
  if (hex) ++i;
  const std::size_t digitsFrom = i;
  while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                                 : std::isdigit(static_cast<unsigned char>(text[i]))))
    ++i;
  return i > digitsFrom && i < text.size() && text[i] == ';';
}

// Markup whose content the parser keeps as it is: the text up to its end is skipped.
struct Verbatim {
  std::string_view Open;
  std::string_view Close;
};
constexpr Verbatim kVerbatim[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};

TextFault findMarkupFault(std::string_view text) {
  std::size_t at = 0;
  while ((at = text.find_first_of("&<", at)) != std::string_view::npos) {
    if (text[at] == '&') {
      if (!expandableReference(text, at)) {
        const std::size_t end = text.find_first_of(";<\"' \r\n\t", at + 1);
        const std::size_t shown = std::min<std::size_t>(
            end != std::string_view::npos && text[end] == ';' ? end + 1 - at : 1, 40);
        return {at,
                "Entity reference that cannot be expanded: " + std::string(text.substr(at, shown))};
      }
      ++at;
      continue;
    }
    if (startsWith(text, at, "<!DOCTYPE"))
      return {at, "Document type declaration: files with one are not read"};
    bool skipped = false;
    for (const Verbatim& markup : kVerbatim) {
      if (!startsWith(text, at, markup.Open)) continue;
      const std::size_t close = text.find(markup.Close, at + markup.Open.size());
      // Unclosed markup is the parser's to report.
      if (close == std::string_view::npos) return {};
      at = close + markup.Close.size();
      skipped = true;
      break;
    }
    if (!skipped) ++at;
  }
  return {};
}

}  // namespace

TextFault FindTextFault(std::string_view text) {
  if (wideEncoding(text)) return {};
  const std::string encoding = declaredEncoding(text);
  if (encoding.empty() || encoding == "utf-8" || encoding == "utf8") {
    const std::size_t invalid = firstInvalidUtf8(text);
    if (invalid != std::string_view::npos) return {invalid, "Invalid UTF-8"};
  }
  return findMarkupFault(text);
}

}  // namespace tavelin::xml
