#include "xml/text_layout.h"

#include "base/text.h"

namespace tavelin::xml {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool mayBeWide(std::string_view text) {
  if (text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE")) return true;
  return text.substr(0, 4).find('\0') != std::string_view::npos;
}

// The offset just past the end of the markup that starts at `at` ("<"): past "-->" of a
// comment, "]]>" of raw data, "?>" of a processing instruction, and otherwise past the ">" that
// ends the tag, quoted values skipped. npos when it does not end.
std::size_t endOfMarkup(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  auto pastText = [&](std::string_view end) {
    const std::size_t found = text.find(end, at + 2);
    return found == std::string_view::npos ? found : found + end.size();
  };
  if (rest.starts_with("<!--")) return pastText("-->");
  if (rest.starts_with("<![CDATA[")) return pastText("]]>");
  if (rest.starts_with("<?")) return pastText("?>");
  char quote = 0;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

bool isStartTag(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && text[at + 1] != '/' && text[at + 1] != '!' && text[at + 1] != '?';
}

// The first line end in `whitespace`, or none.
std::string firstLineEnd(std::string_view whitespace) {
  const std::size_t end = whitespace.find_first_of("\r\n");
  if (end == std::string_view::npos) return {};
  if (whitespace[end] == '\r') return whitespace.substr(end, 2) == "\r\n" ? "\r\n" : "\r";
  return "\n";
}

int lineEndsIn(std::string_view whitespace) {
  int count = 0;
  for (std::size_t i = 0; i < whitespace.size(); ++i) {
    if (whitespace[i] == '\n') ++count;
    // A CR alone ends a line as well; one before LF belongs to it.
    if (whitespace[i] == '\r' && (i + 1 == whitespace.size() || whitespace[i + 1] != '\n')) ++count;
  }
  return count;
}

// The whitespace that starts at `at`.
std::string_view whitespaceAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isSpace(text[end])) ++end;
  return text.substr(at, end - at);
}

// Reads what stands before the document element's first child: its line end (where none came
// before), whether an empty line comes before it, and its indentation. A text whose document
// element holds its children on its own line stays on one line. `afterRoot` is the offset just
// past the document element's start tag.
void readRootChildLayout(std::string_view text, std::size_t afterRoot, TextLayout& layout) {
  const std::string_view gap = whitespaceAt(text, afterRoot);
  const std::size_t next = afterRoot + gap.size();
  if (next >= text.size() || text[next] != '<' || text.substr(next, 2) == "</") return;
  const int lineEnds = lineEndsIn(gap);
  if (lineEnds == 0) return;
  if (layout.LineEnd.empty()) layout.LineEnd = firstLineEnd(gap);
  layout.BlankLinesAroundRootChildren = lineEnds >= 2;
  const std::size_t lineStart = gap.find_last_of("\r\n") + 1;
  layout.Indent = std::string(gap.substr(lineStart));
}

// The line end that ends the text, or none.
std::string finalLineEnd(std::string_view text) {
  if (text.ends_with("\r\n")) return "\r\n";
  if (text.ends_with("\n")) return "\n";
  if (text.ends_with("\r")) return "\r";
  return {};
}

// Whether the first empty element after `from` ends with " />".
bool spaceBeforeEmptyElementEnd(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('<', from); at != std::string_view::npos;
       at = text.find('<', at)) {
    const std::size_t end = endOfMarkup(text, at);
    if (end == std::string_view::npos) return false;
    if (isStartTag(text, at) && end >= at + 3 && text[end - 2] == '/') return text[end - 3] == ' ';
    at = end;
  }
  return false;
}

}  // namespace

std::string DeclarationNamingUtf8(std::string_view declaration) {
  std::string result(declaration);
  const std::size_t name = result.find("encoding");
  if (name == std::string::npos) return result;
  const std::size_t open = result.find_first_of("\"'", name);
  if (open == std::string::npos) return result;
  const std::size_t close = result.find(result[open], open + 1);
  if (close == std::string::npos) return result;
  if (EqualsIgnoreCase(std::string_view(result).substr(open + 1, close - open - 1), "UTF-8"))
    return result;
  return result.replace(open + 1, close - open - 1, "UTF-8");
}

// Line ends are read from the whitespace between pieces of markup, never from inside one (a
// comment's text, a value): the parser may change those, and they say nothing of the layout.
std::optional<TextLayout> DetectTextLayout(std::string_view text) {
  if (mayBeWide(text)) return std::nullopt;
  TextLayout layout;
  std::size_t at = 0;
  layout.ByteOrderMark = text.starts_with(kUtf8Mark);
  if (layout.ByteOrderMark) at = kUtf8Mark.size();
  layout.Declaration.clear();
  if (text.substr(at).starts_with("<?xml") && at + 5 < text.size() && isSpace(text[at + 5])) {
    const std::size_t end = endOfMarkup(text, at);
    if (end != std::string_view::npos) {
      layout.Declaration = DeclarationNamingUtf8(text.substr(at, end - at));
      at = end;
    }
  }
  layout.LineEnd.clear();
  layout.FinalLineEnd = finalLineEnd(text);
  // Up to the document element's start tag, past comments and processing instructions.
  while (at < text.size()) {
    const std::string_view space = whitespaceAt(text, at);
    if (layout.LineEnd.empty()) layout.LineEnd = firstLineEnd(space);
    at += space.size();
    if (at >= text.size() || text[at] != '<') break;
    const std::size_t end = endOfMarkup(text, at);
    if (end == std::string_view::npos) break;
    if (isStartTag(text, at)) {
      if (text[end - 2] != '/')
        readRootChildLayout(text, end, layout);
      else if (layout.LineEnd.empty())  // an empty document element: what follows it
        layout.LineEnd = firstLineEnd(whitespaceAt(text, end));
      layout.SpaceBeforeEmptyElementEnd = spaceBeforeEmptyElementEnd(text, at);
      return layout;
    }
    at = end;
  }
  // Something other than markup before the document element: nothing to read a layout from.
  return std::nullopt;
}

}  // namespace tavelin::xml
