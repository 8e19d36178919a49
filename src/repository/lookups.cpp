/*
 * Answers questions about the loaded tables by key, mostly by handing an index a table, a key
 * function and the wanted key, then taking the front row that comes back. Methods that share an
 * index build the same key from the same table, and have to go on doing so. A miss is not an
 * error: it gives an empty string, 0, -1 or an empty row list, or in one case the number asked
 * about. Some lookups chain, as properties are filed under a number that another lookup finds
 * first. RegisterExpressionUse alone changes a table, and the functions at the end read XML
 * elements instead.
 */
#include "repository/lookups.h"

#include <algorithm>

#include "base/text.h"
#include "repository/element_names.h"
#include "repository/tables.h"

namespace tavelin {

namespace {

constexpr std::string_view kPictureProperty = "PICTURE";

// Pairs a model's AttrObj with the picture used when the model has none of its own. The match is
// exact, including case.
struct DefaultPicture {
  std::string_view AttrObj;
  std::string_view Picture;
};
constexpr DefaultPicture kDefaultPictures[] = {
    {"FIELD_LOGICAL", "5"},
    {"FIELD_DATE", "##/##/####"},
    {"FIELD_TIME", "HH:MM:SS"},
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Variables

std::string Repository::myGetVirtualName(int program, int task, int column) const {
  // The column is matched against ColumnPos, not VarNo. If several fields share a position, the
  // front row decides.
  const auto& rows = indexes_.virtualFieldsByColumn.Rows(
      Virtual_Fields,
      [](const TVirtual_Field& f) {
        return Key3{f.ProgramNo, f.TaskNo, f.ColumnPos};
      },
      Key3{program, task, column});
  return rows.empty() ? std::string() : Virtual_Fields[rows.front()].Name;
}

// The result 0 stands for no usable model, whether the column is unknown or its rows all belong to
// other components. With rows of ModelComp 2, ModelIdx 7 and ModelComp 0, ModelIdx 4, the answer
// is 4.
int Repository::myGetVirtualModelID(int program, int task, int column) const {
  const auto& rows = indexes_.virtualFieldsByColumn.Rows(
      Virtual_Fields,
      [](const TVirtual_Field& f) {
        return Key3{f.ProgramNo, f.TaskNo, f.ColumnPos};
      },
      Key3{program, task, column});
  // Models of another component are not this project's: pass them over.
  for (std::size_t row : rows)
    if (Virtual_Fields[row].ModelComp == 0) return Virtual_Fields[row].ModelIdx;
  return 0;
}

// Turns a column position into the VarNo that myGetVirtualProperty expects; the position itself
// would search that table under the wrong number.
int Repository::myGetVirtualIDFromISN(int program, int task, int column) const {
  const auto& rows = indexes_.virtualFieldsByColumn.Rows(
      Virtual_Fields,
      [](const TVirtual_Field& f) {
        return Key3{f.ProgramNo, f.TaskNo, f.ColumnPos};
      },
      Key3{program, task, column});
  return rows.empty() ? 0 : Virtual_Fields[rows.front()].VarNo;
}

std::string Repository::myGetVirtualProperty(int program, int task, int varNo,
                                             std::string_view propName) const {
  // A property that is missing and one stored with an empty value look the same to the caller.
  const auto& rows = indexes_.virtualFieldPropertiesByName.Rows(
      Virtual_Field_Properties,
      [](const TVirtual_Field_Property& p) {
        return Key4Text{p.ProgramNo, p.TaskNo, p.VarNo, p.PropName};
      },
      Key4Text{program, task, varNo, std::string(propName)});
  return rows.empty() ? std::string() : Virtual_Field_Properties[rows.front()].PropValue;
}

// ---------------------------------------------------------------------------------------
// Data-source columns

std::string Repository::myGetTableFieldName(int table, int columnId) const {
  const auto& rows = indexes_.tableFieldsById.Rows(
      Table_Fields,
      [](const TTable_Field& f) {
        return Key2{f.TableIdx, f.FieldId};
      },
      Key2{table, columnId});
  return rows.empty() ? std::string() : Table_Fields[rows.front()].Name;
}

// Follows the rule of myGetVirtualModelID: the first row with ModelComp 0 wins, and 0 means there
// is none.
int Repository::myGetTableFieldModelID(int table, int columnId) const {
  const auto& rows = indexes_.tableFieldsById.Rows(
      Table_Fields,
      [](const TTable_Field& f) {
        return Key2{f.TableIdx, f.FieldId};
      },
      Key2{table, columnId});
  for (std::size_t row : rows)
    if (Table_Fields[row].ModelComp == 0) return Table_Fields[row].ModelIdx;
  return 0;
}

// Maps FieldId to FieldPos. Names and models are found by the first, properties by the second: a
// field with FieldId 12 at FieldPos 3 has its properties filed under 3.
int Repository::GetTableFieldIDFromISN(int table, int columnId) const {
  const auto& rows = indexes_.tableFieldsById.Rows(
      Table_Fields,
      [](const TTable_Field& f) {
        return Key2{f.TableIdx, f.FieldId};
      },
      Key2{table, columnId});
  return rows.empty() ? 0 : Table_Fields[rows.front()].FieldPos;
}

std::string Repository::myGetTableFieldProperty(int table, int fieldPos,
                                                std::string_view propName) const {
  // The second key part is the result of GetTableFieldIDFromISN, not the column id that the other
  // table lookups take.
  const auto& rows = indexes_.tableFieldPropertiesByName.Rows(
      Table_Field_Properties,
      [](const TTable_Field_Property& p) {
        return Key3Text{p.TableIdx, p.FieldPos, p.PropName};
      },
      Key3Text{table, fieldPos, std::string(propName)});
  return rows.empty() ? std::string() : Table_Field_Properties[rows.front()].PropValue;
}

// ---------------------------------------------------------------------------------------
// Tasks and expressions

std::string Repository::myGetExpression(int program, int task, int expNo) const {
  // Zero and negative numbers mean no expression, so they are answered without a search.
  if (expNo <= 0) return {};
  const auto& rows = indexes_.expressionsByNo.Rows(
      Expressions,
      [](const TExpression& e) {
        return Key3{e.ProgramNo, e.TaskNo, e.ExpNo};
      },
      Key3{program, task, expNo});
  return rows.empty() ? std::string() : Expressions[rows.front()].ExpText;
}

std::string Repository::myGetTaskName(int program, int task) const {
  // Task 0 is the program's main task and takes its name from Programs, where the program number
  // serves directly as the position. It is checked at both ends before use.
  if (task == 0) {
    if (program < 0 || static_cast<std::size_t>(program) >= Programs.size()) return {};
    return Programs[static_cast<std::size_t>(program)].Name;
  }
  // TaskRows returns its list by value; binding it to a const reference keeps the list alive to
  // the end of the function.
  const auto& rows = TaskRows(program, task);
  return rows.empty() ? std::string() : Tasks[rows.front()].Name;
}

RowList Repository::TaskRows(int program, int task) const {
  return indexes_.tasksByNo.Rows(
      Tasks,
      [](const TTask& t) {
        return Key2{t.ProgramNo, t.TaskNo};
      },
      Key2{program, task});
}

std::string Repository::GetVariableAAFromFieldID_NonIndexed(int program, int task,
                                                            int fieldId) const {
  // Finds the letter by way of the recorded selects, so a task whose logic has not been read yet
  // gives an empty string. The forms reader depends on this when it works out what a control
  // shows.
  int row = FindSelectRow(program, task, fieldId);
  return row < 0 ? std::string() : Operation_Selects[static_cast<std::size_t>(row)].VarLetter;
}

// A miss is -1 because 0 is a valid row position; callers must test for it before indexing.
int Repository::FindSelectRow(int program, int task, int fieldId) const {
  const auto& rows = indexes_.selectsByFieldId.Rows(
      Operation_Selects,
      [](const TOperation_Select& s) {
        return Key3{s.ProgramNo, s.TaskNo, s.FieldID};
      },
      Key3{program, task, fieldId});
  return rows.empty() ? -1 : static_cast<int>(rows.front());
}

// The text must equal the stored ControlData. That field can hold a letter, a column number or an
// expression number without saying which, so searching for "5" finds controls showing column 5 as
// well as those showing expression 5.
RowList Repository::FindControlRows(int program, int task, std::string_view data) const {
  return indexes_.controlsByData.Rows(
      Display_Items,
      [](const TDisplay_Item& d) {
        return Key3Text{d.ProgramNo, d.TaskNo, d.ControlData};
      },
      Key3Text{program, task, std::string(data)});
}

RowList Repository::TaskControlRows(int program, int task) const {
  return indexes_.controlsByTask.Rows(
      Display_Items,
      [](const TDisplay_Item& d) {
        return Key2{d.ProgramNo, d.TaskNo};
      },
      Key2{program, task});
}

RowList Repository::TaskSelectRows(int program, int task) const {
  return indexes_.selectsByTask.Rows(
      Operation_Selects,
      [](const TOperation_Select& s) {
        return Key2{s.ProgramNo, s.TaskNo};
      },
      Key2{program, task});
}

// ---------------------------------------------------------------------------------------
// Models

std::string Repository::ModelProperty(int model, std::string_view propName) const {
  const auto& rows = indexes_.modelPropertiesByName.Rows(
      Model_Properties,
      [](const TModel_Property& p) {
        return Key2Text{p.ModelIdx, p.PropName};
      },
      Key2Text{model, std::string(propName)});
  std::string value = rows.empty() ? std::string() : Model_Properties[rows.front()].PropValue;
  // The default steps in both when the property is missing and when it is stored empty. A
  // FIELD_DATE model without a picture thus answers "##/##/####"; other properties simply stay
  // empty.
  if (value.empty() && propName == kPictureProperty) return GetModelDefaultPicture(model);
  return value;
}

// Works in two steps: the property name gives its PropNo within the model, and that number with
// the sub-property name finds the value. No default picture is applied on this path.
std::string Repository::GetSubModelProperty(int model, std::string_view propName,
                                            std::string_view subPropName) const {
  const auto& properties = indexes_.modelPropertiesByName.Rows(
      Model_Properties,
      [](const TModel_Property& p) {
        return Key2Text{p.ModelIdx, p.PropName};
      },
      Key2Text{model, std::string(propName)});
  if (properties.empty()) return {};
  int propNo = Model_Properties[properties.front()].PropNo;
  const auto& rows = indexes_.subModelPropertiesByName.Rows(
      SubModel_Properties,
      [](const TSubModel_Property& p) {
        return Key3Text{p.ModelIdx, p.PropNo, p.PropName};
      },
      Key3Text{model, propNo, std::string(subPropName)});
  return rows.empty() ? std::string() : SubModel_Properties[rows.front()].PropValue;
}

std::string Repository::GetModelDefaultPicture(int model) const {
  // Models is indexed by the model number itself, and 0 means no model, so position 0 is never
  // read. This lets callers pass on the 0 that the model lookups return for a miss.
  if (model <= 0 || static_cast<std::size_t>(model) >= Models.size()) return {};
  const std::string& attrObj = Models[static_cast<std::size_t>(model)].AttrObj;
  for (const DefaultPicture& picture : kDefaultPictures)
    if (attrObj == picture.AttrObj) return std::string(picture.Picture);
  return {};
}

// ---------------------------------------------------------------------------------------
// Forms

bool Repository::IsMultiFormTask(int program, int task) const {
  int displayForm = 0;
  // The main task's display form is held by its program row, a subtask's by its task row. An
  // unknown program or task leaves the value at 0 and so ends in false.
  if (task == 0) {
    int row = Programs.FindProgramNo(program);
    if (row >= 0) displayForm = Programs[static_cast<std::size_t>(row)].DisplayForm;
  } else {
    const auto& rows = indexes_.tasksByNo.Rows(
        Tasks,
        [](const TTask& t) {
          return Key2{t.ProgramNo, t.TaskNo};
        },
        Key2{program, task});
    if (!rows.empty()) displayForm = Tasks[rows.front()].DisplayForm;
  }
  if (displayForm == 0) return false;
  // Only forms of class 0 are counted, and it takes at least two: one class 0 form beside several
  // of other classes still gives false.
  const auto& forms = indexes_.displaysByFormClass.Rows(
      Displays,
      [](const TDisplay& d) {
        return Key3{d.ProgramNo, d.TaskNo, d.FormClass};
      },
      Key3{program, task, 0});
  return forms.size() > 1;
}

// A miss is -1, since 0 is a real form class, the one IsMultiFormTask counts.
int Repository::GetFormClass(int program, int task, int formsNo) const {
  const auto& rows = indexes_.displaysByFormsNo.Rows(
      Displays,
      [](const TDisplay& d) {
        return Key3{d.ProgramNo, d.TaskNo, d.FormsNo};
      },
      Key3{program, task, formsNo});
  return rows.empty() ? -1 : Displays[rows.front()].FormClass;
}

// ---------------------------------------------------------------------------------------
// Expression usage index

int Repository::GetExpressionUseCount(int program, int task, int expNo) const {
  // An expression nobody has registered has no row at all, which is reported as 0 uses.
  const auto& rows = indexes_.expressionUsagesByNo.Rows(
      Expression_Usages,
      [](const TExpression_Usage& u) {
        return Key3{u.ProgramNo, u.TaskNo, u.ExpNo};
      },
      Key3{program, task, expNo});
  return rows.empty() ? 0 : Expression_Usages[rows.front()].UseCount;
}

int Repository::GetExpressionId(int program, int task, int expNo) const {
  const auto& rows = indexes_.expressionIdsByNo.Rows(
      Expression_Ids,
      [](const TExpression_Id& e) {
        return Key3{e.ProgramNo, e.TaskNo, e.ExpNo};
      },
      Key3{program, task, expNo});
  // Unlike the other lookups this takes the back row, so with duplicates the last one listed wins.
  // Without a row the expression number stands for itself.
  return rows.empty() ? expNo : Expression_Ids[rows.back()].ExpId;
}

// Keeps one row per expression: the first call for program 3, task 0, expression 7 adds a row with
// count 1, and the second raises it to 2. This relies on the index finding rows that earlier calls
// appended.
void Repository::RegisterExpressionUse(int program, int task, int expNo) {
  const auto& rows = indexes_.expressionUsagesByNo.Rows(
      Expression_Usages,
      [](const TExpression_Usage& u) {
        return Key3{u.ProgramNo, u.TaskNo, u.ExpNo};
      },
      Key3{program, task, expNo});
  if (!rows.empty()) {
    // Changing the count in place leaves the key fields alone, so the row stays under the same
    // index key.
    ++Expression_Usages[rows.front()].UseCount;
    return;
  }
  // The table grows only here, after the last use of the rows found above.
  Expression_Usages.push_back({program, task, expNo, 1});
}

// ---------------------------------------------------------------------------------------
// Element lookups

int GetLastExpressionId(xml::Node expressions) {
  // Starting from 0 means that negative values never win; a list holding only -3 gives 0.
  int last = 0;
  for (xml::Node child = expressions.FirstChild(); child; child = child.NextSibling())
    last = std::max(last, ParseInt32(child.Value()));
  return last;
}

std::string GetNodeValue(xml::Node element) {
  // The order is the priority. An attribute that is present but empty is passed over like a
  // missing one, so an empty val beside an Exp of 12 gives "12".
  for (std::string_view name :
       {kVal, std::string_view("valUnicode"), kExp, std::string_view("obj")}) {
    std::string_view value = element.Attribute(name);
    if (!value.empty()) return std::string(value);
  }
  return {};
}

}  // namespace tavelin
