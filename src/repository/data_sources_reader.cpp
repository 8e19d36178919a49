// Reads DataSources.xml: every data source and its columns with their kept properties.
#include <array>

#include "repository/element_names.h"
#include "repository/readers.h"
#include "repository/reading.h"
#include "repository/reading_context.h"

namespace tavelin {

namespace {

constexpr int kDataSourcesPerMessagePump = 10;

// The value of these properties is read from the obj attribute instead of the element's own value.
constexpr std::array<std::string_view, 4> kReferenceProperties = {"SelectProgram", "HelpScreen",
                                                                  "Tooltip", "HelpPrompt"};
// Display settings of a column that the conversion never asks for.
constexpr std::array<std::string_view, 7> kDisplayProperties = {
    "GuiDisplay", "GuiDisplayTable", "GuiOutput", "GuiOutputTable",
    "Browser",    "BrowserTable",    "TextBased"};
// Reads one data source per call into Tables, Table_Fields and Table_Field_Properties. The current
// table number and column position are kept as members and copied into the rows, so readDataSource
// sets both before it reads any column.
class DataSourcesReader {
 public:
  explicit DataSourcesReader(const ReadingContext& context)
      : context_(context), repo_(context.Repo) {}

  void readDataSource(xml::Node dataObject, int tableIdx) {
    tableIdx_ = reading::Word(tableIdx);
    auto entry = static_cast<std::size_t>(tableIdx);
    if (repo_.Tables.size() <= entry) repo_.Tables.resize(entry + 1);
    repo_.Tables[entry] = {tableIdx_, ParseWord(dataObject.Attribute(kId))};
    // Positions start again at 1 for each data source and run on if it has more than one Columns
    // element.
    fieldPos_ = 1;
    for (xml::Node child = dataObject.FirstChild(); child; child = child.NextSibling())
      if (child.Name() == "Columns") readColumns(child);
  }

 private:
  void readColumns(xml::Node columns) {
    for (xml::Node column = columns.FirstChild(); column; column = column.NextSibling()) {
      TTable_Field field;
      field.TableIdx = tableIdx_;
      field.FieldPos = fieldPos_;
      field.Name = std::string(column.Attribute("name"));
      field.FieldId = ParseInt32(column.Attribute(kId));
      // The row must be in the table before the properties are read, because a Model property is
      // written into the last row.
      repo_.Table_Fields.push_back(field);
      // Properties are the grandchildren of the column; the group between is passed through
      // whatever its name.
      for (xml::Node group = column.FirstChild(); group; group = group.NextSibling())
        for (xml::Node p = group.FirstChild(); p; p = p.NextSibling()) readColumnProperty(p);
      ++fieldPos_;
    }
  }

  void readColumnProperty(xml::Node p) {
    std::string_view name = p.Name();
    if (name == "Model") {
      reading::ModelRef model = reading::ReadModelReference(context_, p);
      repo_.Table_Fields.back().ModelIdx = model.ModelIdx;
      repo_.Table_Fields.back().ModelComp = model.ModelComp;
    } else if (reading::IsOneOf(name, kReferenceProperties)) {
      addColumnProperty(name, p.Attribute("obj"));
    } else if (!reading::IsOneOf(name, kDisplayProperties)) {
      addColumnProperty(name, p.Value());
    }
  }

  void addColumnProperty(std::string_view name, std::string_view value) {
    // The branches above only choose where the value is read; this list decides whether the
    // property is kept.
    if (!reading::IsOneOf(name, reading::kKeptColumnProperties)) return;
    repo_.Table_Field_Properties.push_back(
        {tableIdx_, fieldPos_, std::string(name), std::string(value)});
  }

  // Held by reference, so the context must outlive the reader.
  const ReadingContext& context_;
  Repository& repo_;
  uint16_t tableIdx_ = 0;
  uint16_t fieldPos_ = 1;
};

}  // namespace

void ReadDataSources(const ReadingContext& context, xml::Node dataSourceList) {
  Repository& repo = context.Repo;
  repo.InitTables();
  DataSourcesReader reader(context);
  int tableIdx = 1;
  for (xml::Node child = dataSourceList.FirstChild(); child; child = child.NextSibling()) {
    if (child.Name() != "DataObject") continue;
    // The abort flag is looked at only before sources 10, 20 and so on. On a break at 10, that
    // source is unread and the resize below keeps entries 0 to 9.
    if (tableIdx % kDataSourcesPerMessagePump == 0 && context.RunAborted) break;
    reader.readDataSource(child, tableIdx);
    ++tableIdx;
  }
  // Numbering starts at 1, so after three sources tableIdx is 4 and the table holds entries 0 to
  // 3.
  repo.Tables.resize(static_cast<std::size_t>(tableIdx));
}

}  // namespace tavelin
