// Reads a task's forms and their controls: which variable each control shows, its name,
// model, parking and modifiable settings, the properties that may hold expressions, and
// the Control element itself, which the passes change in place.
#include <array>

#include "repository/element_names.h"
#include "repository/readers.h"
#include "repository/reading.h"
#include "repository/reading_context.h"

namespace tavelin {

namespace {

// A Data property whose Parent is this value refers to the Main Program's main task.
constexpr uint16_t kMainProgramParent = 32768;
constexpr int kMainProgramNo = 1;

// Control properties read elsewhere or never needed.
constexpr std::array<std::string_view, 9> kIgnoredProperties = {
    "NodeId",     "ParentId",   "DescriptionVariable", "MODEL_TYPE_ID", "ISN_FATHER",
    "RaiseEvent", "TaskNumber", "ConnectTo",           "Arguments"};
// Control properties kept for the expression index.
constexpr std::array<std::string_view, 23> kKeptProperties = {
    "HelpScreen",       "Tooltip",           "HelpPrompt",      "SourceTable",   "DisplayField",
    "_DisplayField",    "LinkedField",       "_LinkField",      "Index",         "_Index",
    "SelectProgram",    "MustInput",         "ExpansionWindow", "Enabled",       "Visible",
    "DefaultImageFile", "ImageListFileName", "DisplayList",     "ChoiceColumns", "ItemsList",
    "ColumnTitle",      "TitleHeight",       "LineWidth"};
// Kept properties that refer to another object by its obj attribute.
constexpr std::array<std::string_view, 5> kReferenceProperties = {
    "SourceTable", "SelectProgram", "HelpScreen", "Tooltip", "HelpPrompt"};

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  for (std::string_view candidate : names)
    if (name == candidate) return true;
  return false;
}

using reading::AttributeAnyCase;

// v, else e, else "N": a setting that is present without a value is off.
std::string settingValue(std::string_view v, std::string_view e) {
  if (!v.empty()) return std::string(v);
  if (!e.empty()) return std::string(e);
  return "N";
}

class FormsReader {
 public:
  explicit FormsReader(const ReadingContext& context)
      : context_(context), repo_(context.Repo), state_(context.Repo.Reading) {}

  void readTaskForms(xml::Node taskForms) {
    formsNo_ = reading::Word(++state_.Task.FormsNo);
    for (xml::Node form = taskForms.FirstChild(); form; form = form.NextSibling()) {
      if (form.Name() != "FormEntry") continue;
      repo_.Displays.push_back(
          {key(), taskKey(), formsNo_, ParseWord(AttributeAnyCase(form, "CLSS"))});
      for (xml::Node control = form.FirstChild(); control; control = control.NextSibling())
        if (control.Name() == "Control") readControl(control);
    }
  }

 private:
  // Every Control gets its row, also one without (or with several) property lists.
  void readControl(xml::Node control) {
    TDisplay_Item item;
    item.ProgramNo = key();
    item.TaskNo = taskKey();
    item.FormsNo = formsNo_;
    item.ControlNo = reading::Word(++state_.Task.ControlNo);
    item.ControlNode = control;
    for (xml::Node list = control.FirstChild(); list; list = list.NextSibling()) {
      if (list.Name() != "PropertyList") continue;
      for (xml::Node p = list.FirstChild(); p; p = p.NextSibling()) readControlPart(item, p);
    }
    repo_.Display_Items.push_back(std::move(item));
  }

  void readControlPart(TDisplay_Item& item, xml::Node p) {
    std::string_view name = p.Name();
    std::string_view v = AttributeAnyCase(p, kVal);
    std::string_view e = AttributeAnyCase(p, kExp);
    if (name == "ControlName" || name == "_ControlName") {
      item.ControlName = std::string(v);
    } else if (name == "Data") {
      item.ControlData = reading::Text(controlData(p, e), kExpressionRefWidth);
    } else if (name == "Model") {
      reading::ModelRef model = reading::ReadModelReference(context_, p);
      item.ModelIdx = model.ModelIdx;
      item.ModelComp = model.ModelComp;
    } else if (name == "Modifiable") {
      item.ModifiableValue = reading::Text(settingValue(v, e), kExpressionRefWidth);
    } else if (name == "AllowParking") {
      item.AllowParkingValue = settingValue(v, e);
    } else if (!isOneOf(name, kIgnoredProperties)) {
      if (name != "SourceTable" || !p.IsEmpty()) readControlProperty(item, p);
    }
  }

  // A control shows a variable (its letter), a column number or an expression number.
  std::string controlData(xml::Node data, std::string_view e) const {
    if (!reading::HasAttributeAnyCase(data, kFieldId)) {
      std::string_view column = AttributeAnyCase(data, "Column");
      return std::string(column.empty() ? e : column);
    }
    int fieldId = ParseInt32(AttributeAnyCase(data, kFieldId));
    uint16_t parent = ParseWord(AttributeAnyCase(data, "Parent"));
    if (parent == kMainProgramParent)
      return repo_.GetVariableAAFromFieldID_NonIndexed(kMainProgramNo, 0, fieldId);
    int level = state_.Nesting.CurrentLevel - parent;
    if (level < 0) return {};  // above the main task: no such task
    int task = state_.Nesting.LevelTaskNumbers[static_cast<std::size_t>(level)];
    return repo_.GetVariableAAFromFieldID_NonIndexed(state_.ProgramNo, task, fieldId);
  }

  void readControlProperty(const TDisplay_Item& item, xml::Node p) {
    std::string_view name = p.Name();
    if (!isOneOf(name, kKeptProperties)) return;
    std::string_view value;
    uint16_t expression = 0;
    if (isOneOf(name, kReferenceProperties)) {
      value = AttributeAnyCase(p, "obj");
    } else {
      value = AttributeAnyCase(p, kVal);
      if (value.empty()) value = AttributeAnyCase(p, "valUnicode");
      expression = ParseWord(AttributeAnyCase(p, "exp"));
    }
    if (value.empty() && expression == 0) return;
    repo_.Display_Item_Properties.push_back(
        {item.ProgramNo, item.TaskNo, item.FormsNo, item.ControlNo, std::string(name), expression});
  }

  uint16_t key() const { return reading::ProgramKey(repo_); }
  uint16_t taskKey() const { return reading::TaskKey(repo_); }

  const ReadingContext& context_;
  Repository& repo_;
  TaskReaderState& state_;
  uint16_t formsNo_ = 0;
};

}  // namespace

void ReadTaskForms(const ReadingContext& context, xml::Node taskForms) {
  FormsReader(context).readTaskForms(taskForms);
}

}  // namespace tavelin
