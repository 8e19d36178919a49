// Checks of a file's text before it is parsed, for what the parser would silently alter: bytes
// that are not UTF-8 in a text that claims to be, entity references it cannot expand, and a
// document type declaration, which it would drop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavelin::xml {

// The first fault found in `text`: its byte offset and what it is. No fault: offset npos.
struct TextFault {
  std::size_t Offset = std::string_view::npos;
  std::string Reason;
  explicit operator bool() const { return Offset != std::string_view::npos; }
};

// Checks a text in an encoding of one byte per character or UTF-8 (texts in encodings of two
// or four bytes per character are not checked). A text is UTF-8 unless its declaration names
// another encoding; then its bytes are not checked either. Outside comments, raw data and
// processing instructions, every "&" must start one of the five predefined references or a
// character reference, and no "<!DOCTYPE" may stand.
TextFault FindTextFault(std::string_view text);

}  // namespace tavelin::xml
