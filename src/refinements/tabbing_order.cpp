#include "refinements/tabbing_order.h"

#include "base/text.h"
#include "repository/element_names.h"

namespace tavelin {

namespace {

constexpr std::string_view kGuiFormModel = "FORM_GUI0";
constexpr std::string_view kTabbingOrder = "2";

void setTabbingOrder(xml::Node propertyList) {
  xml::Node tabbingOrder = propertyList.FirstChildByName("_TabbingOrder");
  if (!tabbingOrder) tabbingOrder = propertyList.AppendChild("_TabbingOrder");
  tabbingOrder.SetAttribute(kVal, kTabbingOrder);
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
