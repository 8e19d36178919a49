// The shape of an element as the platform's files show it: the names of its child elements
// and of its attributes, in their order. Header-only helpers for tests.
#pragma once

#include <string>
#include <vector>

#include "xml/document.h"

namespace tavelin::testing {

using Names = std::vector<std::string>;

inline Names ChildNames(xml::Node element) {
  Names names;
  for (xml::Node child = element.FirstChild(); child; child = child.NextSibling())
    names.emplace_back(child.Name());
  return names;
}

inline Names AttributeNames(xml::Node element) {
  Names names;
  for (int i = 0; i < element.AttributeCount(); ++i) names.emplace_back(element.AttributeName(i));
  return names;
}

// An expression as the platform writes one: its id, an ExpSyntax and an ExpAttribute.
inline bool HasPlatformExpressionShape(xml::Node expression) {
  return AttributeNames(expression) == Names{"id"} &&
         ChildNames(expression) == Names{"ExpSyntax", "ExpAttribute"};
}

}  // namespace tavelin::testing
