/*
 * Finds where a property belongs in its list by counting children up to the first larger id.
 */
#include "conversion/property_list.h"

#include <cstdint>
#include <string>

#include "base/text.h"

namespace tavelin {

namespace {

bool hasLargerId(xml::Node property, int id) {
  int64_t own = 0;
  return TryParseInteger(property.Attribute(kId), own) && own > id;
}

}  // namespace

xml::Node InsertProperty(xml::Node propertyList, std::string_view name, int id) {
  int position = 0;
  xml::Node child = propertyList.FirstChild();
  for (; child && !hasLargerId(child, id); child = child.NextSibling()) ++position;
  // With ids 46, 315, 400 and a new 318, the count stops at 2, before 400.
  xml::Node property = propertyList.InsertChild(child ? position : -1, name);
  property.AddAttribute(kId, std::to_string(id));
  return property;
}

}  // namespace tavelin
