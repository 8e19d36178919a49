// A readable file spends about half its bytes on the line breaks and indentation between its
// elements. The parser skips them, but a document parsed where the file's text lies keeps that
// text, indentation included, for as long as it lives.
#pragma once

#include <cstddef>

namespace tavelin::xml {

// Removes from `text` (`size` bytes) every run of spaces, tabs, CR and LF that stands alone
// between two pieces of markup, or before the first or after the last, moving the rest
// forward; returns the size left. Such runs are exactly the whitespace the parser drops when
// it keeps no whitespace-only character data, so the parsed tree is the same. Text beside
// other characters, and everything inside tags, comments, raw data and processing
// instructions, stays as it is. From a document type declaration on, or where markup is left
// unclosed, nothing more is removed. Texts in encodings of two or four bytes per character are
// left as they are.
std::size_t RemoveIndentation(char* text, std::size_t size);

}  // namespace tavelin::xml
