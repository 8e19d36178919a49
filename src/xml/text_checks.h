// Checks of a file's text before it is parsed, for what the parser would silently alter: bytes
// that are not UTF-8 in a text that claims to be, entity references it cannot expand, and a
// document type declaration, which it would drop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavelin::xml {

// The first fault found in `text`: its byte offset, what it is and its line, counted from 1. No
// fault: offset npos.
struct TextFault {
  std::size_t Offset = std::string_view::npos;
  std::string Reason;
  int Line = 0;
  explicit operator bool() const { return Offset != std::string_view::npos; }
};

// Checks a text as the parser reads it: in UTF-16 or UTF-32 when it takes it for one (a byte
// order mark, or a "<" in such an encoding first), in ISO-8859-1 when the declaration names
// that, and otherwise in UTF-8 whatever the declaration names, since the parser converts no
// other encoding and the text is saved as UTF-8. The units of UTF-16 and UTF-32 and the bytes
// of UTF-8 must form characters. Outside comments, raw data and processing instructions, every
// "&" must start one of the five predefined references or a character reference, and no
// "<!DOCTYPE" may stand.
TextFault FindTextFault(std::string_view text);

}  // namespace tavelin::xml
