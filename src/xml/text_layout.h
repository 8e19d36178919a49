// How a file's text is laid out around its elements. A file that is changed is written the way
// it was read, so that a diff shows the lines that changed and nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavelin::xml {

struct TextLayout {
  // The declaration as it is written, without its line end; empty: none. A declaration naming
  // an encoding other than UTF-8 names UTF-8 here, as the text is written in UTF-8.
  std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  bool ByteOrderMark = false;  // a UTF-8 byte order mark before everything
  // The line end between the lines of markup ("\r\n", "\n" or "\r"), as the first line
  // shows it; empty for a text whose markup stands on one line, which stays on one line.
  std::string LineEnd = "\r\n";
  std::string Indent = "  ";  // one level of indentation
  // An empty line before each child of the document element and before its end tag, as the
  // platform writes its program files.
  bool BlankLinesAroundRootChildren = false;
  bool SpaceBeforeEmptyElementEnd = false;  // "<Level val="C" />" rather than "<Level val="C"/>"
  std::string FinalLineEnd = "\r\n";        // what ends the text after its last markup
};

// The layout of a text in UTF-8 or another encoding of one byte per character; nothing for a
// text that may be in UTF-16 or UTF-32 (a byte order mark of those, or a NUL among the first
// four bytes), whose layout is not read from its bytes, and for one where something other than
// markup stands before the document element.
std::optional<TextLayout> DetectTextLayout(std::string_view text);

// `declaration` ("<?xml ... ?>") with the value of its encoding replaced by "UTF-8", unless it
// names UTF-8 already (in any case).
std::string DeclarationNamingUtf8(std::string_view declaration);

}  // namespace tavelin::xml
