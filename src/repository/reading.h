// Small helpers the readers share for pulling values out of elements.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "repository/tables.h"
#include "xml/document.h"

namespace tavelin {

struct ReadingContext;

namespace reading {

// The value of the first child of that name (any case): its first attribute.
inline std::string_view ChildValue(xml::Node parent, std::string_view childName) {
  return parent.FirstChildByName(childName).Value();
}

// The first child of each of `names` (any case), found in one walk over the children; for
// elements from which several children are read.
template <std::size_t N>
std::array<xml::Node, N> FirstChildrenByName(xml::Node parent,
                                             const std::array<std::string_view, N>& names) {
  std::array<xml::Node, N> found{};
  std::size_t missing = N;
  for (xml::Node child = parent.FirstChild(); child && missing > 0; child = child.NextSibling()) {
    const std::string_view name = child.Name();
    for (std::size_t i = 0; i < N; ++i) {
      if (found[i] || !EqualsIgnoreCase(name, names[i])) continue;
      found[i] = child;
      --missing;
      break;
    }
  }
  return found;
}

// The value of the first attribute whose name equals `name` without regard to case.
inline std::string_view AttributeAnyCase(xml::Node element, std::string_view name) {
  for (int i = 0, n = element.AttributeCount(); i < n; ++i)
    if (EqualsIgnoreCase(element.AttributeName(i), name)) return element.AttributeValue(i);
  return {};
}

inline bool HasAttributeAnyCase(xml::Node element, std::string_view name) {
  for (int i = 0, n = element.AttributeCount(); i < n; ++i)
    if (EqualsIgnoreCase(element.AttributeName(i), name)) return true;
  return false;
}

// A char field: the first character of the value, or a space when it is empty.
inline char FirstChar(std::string_view value) {
  return value.empty() ? ' ' : value.front();
}

// A text[N] field.
inline std::string Text(std::string_view value, std::size_t width) {
  return TruncateCodePoints(value, width);
}

// A computed number stored in a 16-bit field: 0 outside 0..65535.
inline uint16_t Word(int64_t value) {
  return value < 0 || value > 0xFFFF ? 0 : static_cast<uint16_t>(value);
}

// The program and task numbers of the task being read, as the records store them.
inline uint16_t ProgramKey(const Repository& repo) {
  return Word(repo.Reading.ProgramNo);
}
inline uint16_t TaskKey(const Repository& repo) {
  return Word(repo.Reading.Task.TaskNo);
}

// A model reference (attributes obj and comp of a Model element) as (ModelIdx, ModelComp).
struct ModelRef {
  uint16_t ModelIdx = 0;
  uint16_t ModelComp = 0;
};
ModelRef ReadModelReference(const ReadingContext& context, xml::Node model);

// The only column and variable properties the lookups answer for.
inline constexpr std::array<std::string_view, 6> kKeptColumnProperties = {
    "HelpScreen", "Tooltip", "HelpPrompt", "SelectProgram", "Range", "_FieldStyle"};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  for (std::string_view candidate : names)
    if (name == candidate) return true;
  return false;
}

}  // namespace reading
}  // namespace tavelin
