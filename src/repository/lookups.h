// Lookups that read an element rather than the tables.
#pragma once

#include <string>

#include "xml/document.h"

namespace tavelin {

// The greatest first-attribute value among the children of an Expressions element, read
// as an integer (a non-number counts as 0); 0 for nothing and for no children.
int GetLastExpressionId(xml::Node expressions);

// The first non-empty of the element's attributes val, valUnicode, Exp and obj.
std::string GetNodeValue(xml::Node element);

}  // namespace tavelin
