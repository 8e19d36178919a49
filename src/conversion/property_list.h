// The properties of a control or a form: the children of its PropertyList. The platform
// writes every property with its number as `id` and keeps them in ascending order of id; a
// property the conversion adds does the same.
#pragma once

#include <string_view>

#include "repository/element_names.h"
#include "xml/document.h"

namespace tavelin {

// --- Properties the conversion adds, and their numbers.
inline constexpr std::string_view kAllowParking = "AllowParking";
inline constexpr std::string_view kTabbingOrder = "_TabbingOrder";
inline constexpr std::string_view kSelectProgram = "SelectProgram";
inline constexpr int kControlNamePropertyId = 46;
inline constexpr int kAllowParkingPropertyId = 315;
inline constexpr int kTabbingOrderPropertyId = 318;

// Inserts a new, empty property `name` carrying `id` before the first child of
// `propertyList` with a larger id (children without a readable id are passed over), or at
// the end when there is none; returns it.
xml::Node InsertProperty(xml::Node propertyList, std::string_view name, int id);

}  // namespace tavelin
