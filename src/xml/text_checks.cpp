#include "xml/text_checks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>

namespace tavelin::xml {

namespace {

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

// The line, counted from 1, of the byte at `offset`.
int lineAt(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  return 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
}

// The encoding the parser reads `text` in. It tells it from a byte order mark, the first bytes
// and the encoding the declaration names, so the text up to the first ">" is parsed for it;
// a declaration that long is nonsense, hence the bound.
pugi::xml_encoding parserEncodingOf(std::string_view text) {
  constexpr std::size_t kLongestHead = 64 * 1024;
  const std::string_view head = text.substr(0, std::min(text.find('>'), kLongestHead - 1) + 1);
  pugi::xml_document scratch;
  return scratch
      .load_buffer(head.data(), head.size(), pugi::parse_minimal | pugi::parse_declaration,
                   pugi::encoding_auto)
      .encoding;
}

// An encoding of two or four bytes per unit.
struct WideEncoding {
  std::size_t UnitBytes = 0;  // 0: not a wide encoding
  bool BigEndian = false;
  std::size_t MarkBytes = 0;  // of the byte order mark
};

WideEncoding wideEncodingOf(std::string_view text, pugi::xml_encoding encoding) {
  const auto marked = [&](std::string_view mark) {
    return startsWith(text, 0, mark) ? mark.size() : 0;
  };
  switch (encoding) {
    case pugi::encoding_utf16_le:
      return {2, false, marked("\xFF\xFE")};
    case pugi::encoding_utf16_be:
      return {2, true, marked("\xFE\xFF")};
    case pugi::encoding_utf32_le:
      return {4, false, marked(std::string_view("\xFF\xFE\0\0", 4))};
    case pugi::encoding_utf32_be:
      return {4, true, marked(std::string_view("\0\0\xFE\xFF", 4))};
    default:
      return {};
  }
}

std::uint32_t unitAt(std::string_view text, std::size_t at, const WideEncoding& encoding) {
  std::uint32_t unit = 0;
  for (std::size_t i = 0; i < encoding.UnitBytes; ++i) {
    const std::size_t byte = encoding.BigEndian ? at + i : at + encoding.UnitBytes - 1 - i;
    unit = unit << 8 | static_cast<unsigned char>(text[byte]);
  }
  return unit;
}

std::size_t utf8Length(std::uint32_t codePoint) {
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

void appendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
    return;
  }
  const std::size_t length = utf8Length(codePoint);
  static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  char bytes[4];
  for (std::size_t i = length - 1; i > 0; --i) {
    bytes[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
    codePoint >>= 6;
  }
  bytes[0] = static_cast<char>(kLead[length] | codePoint);
  out.append(bytes, length);
}

// The character at `at` of a wide text and the bytes it takes; none when the units there are
// no character (a lone surrogate, or beyond U+10FFFF).
struct WideCharacter {
  std::uint32_t CodePoint = 0;
  std::size_t Bytes = 0;  // 0: no character
};

WideCharacter wideCharacterAt(std::string_view text, std::size_t at, std::size_t end,
                              const WideEncoding& encoding) {
  const std::uint32_t unit = unitAt(text, at, encoding);
  const bool highSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
  const bool lowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
  if (encoding.UnitBytes == 2 && highSurrogate && at + 2 < end) {
    const std::uint32_t low = unitAt(text, at + 2, encoding);
    if (low >= 0xDC00 && low <= 0xDFFF)
      return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 4};
  }
  if (highSurrogate || lowSurrogate || unit > 0x10FFFF) return {};
  return {unit, encoding.UnitBytes};
}

// The whole units of a wide text after its byte order mark: [MarkBytes, end).
std::size_t wideEnd(std::string_view text, const WideEncoding& encoding) {
  return encoding.MarkBytes +
         (text.size() - encoding.MarkBytes) / encoding.UnitBytes * encoding.UnitBytes;
}

// A wide text in UTF-8, up to its first unit that is no character.
struct Transcoded {
  std::string Text;
  std::size_t InvalidAt = std::string_view::npos;
};

Transcoded transcode(std::string_view text, const WideEncoding& encoding) {
  Transcoded out;
  const std::size_t end = wideEnd(text, encoding);
  for (std::size_t at = encoding.MarkBytes; at < end;) {
    const WideCharacter character = wideCharacterAt(text, at, end, encoding);
    if (character.Bytes == 0) {
      out.InvalidAt = at;
      break;
    }
    appendUtf8(out.Text, character.CodePoint);
    at += character.Bytes;
  }
  return out;
}

// Where the character that starts at `utf8Offset` of the transcoded text stands in the wide one.
std::size_t wideOffsetOf(std::string_view text, const WideEncoding& encoding,
                         std::size_t utf8Offset) {
  const std::size_t end = wideEnd(text, encoding);
  std::size_t at = encoding.MarkBytes;
  for (std::size_t done = 0; done < utf8Offset && at < end;) {
    const WideCharacter character = wideCharacterAt(text, at, end, encoding);
    done += utf8Length(character.CodePoint);
    at += character.Bytes;
  }
  return at;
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

// What the "&" at `at` starts.
enum class Reference {
  Expandable,   // a predefined entity, or a reference to a character
  Unknown,      // anything the parser cannot expand
  NoCharacter,  // a character reference to nothing that UTF-8 can hold: zero, a surrogate,
                // or beyond U+10FFFF (the parser would put a NUL or bytes that are no UTF-8)
};

Reference referenceAt(std::string_view text, std::size_t at) {
  static constexpr std::array<std::string_view, 5> kPredefined = {"&amp;", "&lt;", "&gt;", "&quot;",
                                                                  "&apos;"};
  for (std::string_view name : kPredefined) {
    if (startsWith(text, at, name)) return Reference::Expandable;
  }
  std::size_t i = at + 1;
  if (i >= text.size() || text[i] != '#') return Reference::Unknown;
  ++i;
  const bool hex = i < text.size() && text[i] == 'x';
  if (hex) ++i;
  const std::size_t digitsFrom = i;
  constexpr std::uint32_t kBeyondUnicode = 0x110000;
  std::uint32_t codePoint = 0;  // held at kBeyondUnicode once beyond it
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!(hex ? std::isxdigit(c) : std::isdigit(c))) break;
    const std::uint32_t digit = std::isdigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    codePoint = std::min<std::uint32_t>(codePoint * (hex ? 16 : 10) + digit, kBeyondUnicode);
  }
  if (i == digitsFrom || i >= text.size() || text[i] != ';') return Reference::Unknown;
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint == 0 || surrogate || codePoint == kBeyondUnicode) return Reference::NoCharacter;
  return Reference::Expandable;
}

// Markup whose content the parser keeps as it is: the text up to its end is skipped.
struct Verbatim {
  std::string_view Open;
  std::string_view Close;
};
constexpr Verbatim kVerbatim[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};

// Finds the openings "<!" and "<?" in order: the only markup that can hold a reference that is
// not one, or a document type declaration. It looks for the "!" and the "?", which are rare
// elsewhere, rather than for the "<" that starts every tag; each is passed over once however
// often the search is resumed.
class DeclarationOpenings {
 public:
  explicit DeclarationOpenings(std::string_view text)
      : text_(text), bang_(text.find('!')), question_(text.find('?')) {}

  // The first opening at `at` or after it; npos when there is none.
  std::size_t From(std::size_t at) {
    for (;;) {
      if (bang_ != std::string_view::npos && bang_ <= at) bang_ = text_.find('!', at + 1);
      if (question_ != std::string_view::npos && question_ <= at)
        question_ = text_.find('?', at + 1);
      const std::size_t mark = std::min(bang_, question_);
      if (mark == std::string_view::npos) return mark;
      if (text_[mark - 1] == '<') return mark - 1;
      at = mark;
    }
  }

 private:
  std::string_view text_;
  std::size_t bang_;
  std::size_t question_;
};

TextFault referenceFault(std::string_view text, std::size_t at, Reference kind) {
  const std::size_t end = text.find_first_of(";<\"' \r\n\t", at + 1);
  const std::size_t shown = std::min<std::size_t>(
      end != std::string_view::npos && text[end] == ';' ? end + 1 - at : 1, 40);
  const std::string what = kind == Reference::NoCharacter
                               ? "Character reference to no character: "
                               : "Entity reference that cannot be expanded: ";
  return {at, what + std::string(text.substr(at, shown))};
}

// Walks from one "<!" or "<?" to the next; every "&" between them stands in character data or
// a tag and must be a reference the parser expands.
TextFault findMarkupFault(std::string_view text) {
  DeclarationOpenings openings(text);
  std::size_t ampersand = text.find('&');
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = openings.From(at);
    for (; ampersand < open; ampersand = text.find('&', ampersand + 1)) {
      const Reference kind = referenceAt(text, ampersand);
      if (kind != Reference::Expandable) return referenceFault(text, ampersand, kind);
    }
    if (open == std::string_view::npos) return {};
    if (startsWith(text, open, "<!DOCTYPE"))
      return {open, "Document type declaration: files with one are not read"};
    at = open + 1;
    for (const Verbatim& markup : kVerbatim) {
      if (!startsWith(text, open, markup.Open)) continue;
      const std::size_t close = text.find(markup.Close, open + markup.Open.size());
      // Unclosed markup is the parser's to report.
      if (close == std::string_view::npos) return {};
      at = close + markup.Close.size();
      break;
    }
    if (ampersand < at) ampersand = text.find('&', at);
  }
}

// A text of two or four bytes per character is checked in UTF-8; its faults are placed where
// they stand in the original.
TextFault findWideTextFault(std::string_view text, const WideEncoding& encoding) {
  const Transcoded utf8 = transcode(text, encoding);
  TextFault fault = findMarkupFault(utf8.Text);
  if (fault) {
    fault.Line = lineAt(utf8.Text, fault.Offset);
    fault.Offset = wideOffsetOf(text, encoding, fault.Offset);
    return fault;
  }
  if (utf8.InvalidAt != std::string_view::npos)
    return {utf8.InvalidAt, encoding.UnitBytes == 2 ? "Invalid UTF-16" : "Invalid UTF-32",
            lineAt(utf8.Text, utf8.Text.size())};
  return {};
}

// A text the parser reads in ISO-8859-1 may hold any byte; any other is UTF-8, whatever its
// declaration names, and must be.
TextFault findNarrowTextFault(std::string_view text, bool latin1) {
  if (!latin1) {
    const std::size_t invalid = firstInvalidUtf8(text);
    if (invalid != std::string_view::npos) return {invalid, "Invalid UTF-8"};
  }
  return findMarkupFault(text);
}

}  // namespace

TextFault FindTextFault(std::string_view text) {
  const pugi::xml_encoding encoding = parserEncodingOf(text);
  if (const WideEncoding wide = wideEncodingOf(text, encoding); wide.UnitBytes != 0)
    return findWideTextFault(text, wide);
  TextFault fault = findNarrowTextFault(text, encoding == pugi::encoding_latin1);
  if (fault) fault.Line = lineAt(text, fault.Offset);
  return fault;
}

}  // namespace tavelin::xml
