/*
 * Climbs from the task's logic to the task itself and sets the tabbing order in the property list
 * of its GUI forms, adding the property where it is missing.
 */
#include "refinements/tabbing_order.h"

#include "base/text.h"
#include "conversion/property_list.h"

namespace tavelin {

namespace {

constexpr std::string_view kGuiFormModel = "FORM_GUI0";
constexpr std::string_view kTabbingOrderValue = "2";

void setTabbingOrder(xml::Node propertyList) {
  xml::Node tabbingOrder = propertyList.FirstChildByName(kTabbingOrder);
  // A new property needs its number as well as its value; an existing one keeps its other
  // attributes and only gets a new value.
  if (!tabbingOrder)
    tabbingOrder = InsertProperty(propertyList, kTabbingOrder, kTabbingOrderPropertyId);
  tabbingOrder.SetAttribute(kVal, kTabbingOrderValue);
}

}  // namespace

void SetFormTabbingOrder(ConversionRun&, TaskWorkItem& item) {
  xml::Node task = item.TaskLogic.Parent();
  if (!task) return;
  for (xml::Node forms = task.FirstChild(); forms; forms = forms.NextSibling()) {
    if (!EqualsIgnoreCase(forms.Name(), "TaskForms")) continue;
    xml::Node propertyList = forms.Path("FormEntry/PropertyList");
    if (propertyList && propertyList.Attribute("model") == kGuiFormModel)
      setTabbingOrder(propertyList);
  }
}

}  // namespace tavelin
