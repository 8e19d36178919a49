#include "xml/indentation.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tavelin::xml {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the markup starting at `at` (a '<') ends, one past its last byte; npos where it is
// left unclosed or is a document type declaration, whose internal subset holds markup of its
// own.
std::size_t markupEnd(std::string_view text, std::size_t at) {
  constexpr std::size_t npos = std::string_view::npos;
  const std::string_view rest = text.substr(at);
  auto past = [&](std::string_view closing, std::size_t from) {
    const std::size_t found = text.find(closing, at + from);
    return found == npos ? npos : found + closing.size();
  };
  if (rest.starts_with("<!--")) return past("-->", 4);
  if (rest.starts_with("<![CDATA[")) return past("]]>", 9);
  if (rest.starts_with("<?")) return past("?>", 2);
  if (rest.starts_with("<!")) return npos;
  // A tag: its attribute values may hold '>' inside their quotes.
  char quote = '\0';
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return npos;
}

}  // namespace

std::size_t RemoveIndentation(char* text, std::size_t size) {
  // Encodings of two or four bytes per character have NULs among their first bytes; their
  // bytes that look like markup need not be.
  if (std::memchr(text, '\0', std::min<std::size_t>(size, 4))) return size;
  const std::string_view source(text, size);
  std::size_t read = 0;
  std::size_t written = 0;
  auto keep = [&](std::size_t end) {
    if (written != read) std::memmove(text + written, text + read, end - read);
    written += end - read;
    read = end;
  };
  while (read < size) {
    if (text[read] == '<') {
      const std::size_t end = markupEnd(source, read);
      keep(end == std::string_view::npos ? size : end);
      continue;
    }
    const std::size_t next = std::min(source.find('<', read), size);
    if (std::all_of(text + read, text + next, isSpace))
      read = next;
    else
      keep(next);
  }
  return written;
}

}  // namespace tavelin::xml
