// Reads a task's Resource: its variables with their kept properties, and its I/O files.
#include <array>

#include "repository/element_names.h"
#include "repository/readers.h"
#include "repository/reading.h"
#include "repository/reading_context.h"

namespace tavelin {

namespace {

// These properties carry their value in the "obj" attribute instead of the usual value attribute.
constexpr std::array<std::string_view, 4> kReferenceProperties = {"SelectProgram", "HelpScreen",
                                                                  "Tooltip", "HelpPrompt"};
// Settings of a variable that the conversion never asks for.
constexpr std::array<std::string_view, 8> kIgnoredProperties = {
    "SourceTable",    "GuiDisplay", "GuiDisplayTable", "GuiOutput",
    "GuiOutputTable", "Browser",    "BrowserTable",    "TextBased"};
// Numbers variables and properties while walking one Resource. varNo_ and propNo_ are the shared
// cursor: readColumns sets them, and addVariableProperty stamps them on each row it adds.
class VariablesReader {
 public:
  explicit VariablesReader(const ReadingContext& context)
      : context_(context), repo_(context.Repo) {}

  void readResource(xml::Node resource) {
    varNo_ = 1;
    for (xml::Node c = resource.FirstChild(); c; c = c.NextSibling()) {
      if (c.Name() == "IO")
        readIOFile(c);
      else if (c.Name() == "Columns")
        readColumns(c);
    }
  }

 private:
  void readColumns(xml::Node columns) {
    // The position restarts with each Columns element while varNo_ runs on through the Resource.
    // After a first Columns of three, the next one's first column has VarNo 4 and ColumnPos 1.
    int position = 0;
    for (xml::Node column = columns.FirstChild(); column; column = column.NextSibling()) {
      ++position;
      TVirtual_Field field;
      field.ProgramNo = reading::ProgramKey(repo_);
      field.TaskNo = reading::TaskKey(repo_);
      field.VarNo = reading::Word(varNo_);
      field.Name = std::string(column.Attribute("name"));
      field.ColumnPos = position;
      // Added before its properties are read, because a Model property is written into the last
      // row of Virtual_Fields.
      repo_.Virtual_Fields.push_back(field);
      propNo_ = 1;
      xml::Node properties = column.FirstChildByName("PropertyList");
      for (xml::Node p = properties.FirstChild(); p; p = p.NextSibling()) readVariableProperty(p);
      ++varNo_;
    }
  }

  // Model becomes two fields of the variable itself and takes no property number. Other names
  // become property rows only if they are not ignored here and also pass the kept list in
  // addVariableProperty.
  void readVariableProperty(xml::Node p) {
    std::string_view name = p.Name();
    if (name == "Model") {
      reading::ModelRef model = reading::ReadModelReference(context_, p);
      repo_.Virtual_Fields.back().ModelIdx = model.ModelIdx;
      repo_.Virtual_Fields.back().ModelComp = model.ModelComp;
    } else if (reading::IsOneOf(name, kReferenceProperties)) {
      addVariableProperty(name, p.Attribute("obj"), {});
    } else if (!reading::IsOneOf(name, kIgnoredProperties)) {
      addVariableProperty(name, p.Attribute(kVal), p.Attribute("valUnicode"));
    }
  }

  bool addVariableProperty(std::string_view name, std::string_view value,
                           std::string_view alternative) {
    // "valUnicode" stands in only when the main value is empty. Reference properties pass no
    // alternative, so an empty one stays empty.
    if (value.empty()) value = alternative;
    if (!reading::IsOneOf(name, reading::kKeptColumnProperties)) return false;
    repo_.Virtual_Field_Properties.push_back({reading::ProgramKey(repo_), reading::TaskKey(repo_),
                                              reading::Word(varNo_), reading::Word(propNo_),
                                              std::string(name), std::string(value)});
    // Advances only for a stored row, so a variable's property numbers have no gaps: if the second
    // of three is dropped, the others get 1 and 2.
    ++propNo_;
    return true;
  }

  // Each IO element yields one row, even if none of the known children is present. If a child name
  // repeats, the last one wins.
  void readIOFile(xml::Node io) {
    TIOFile file;
    file.ProgramNo = reading::ProgramKey(repo_);
    file.TaskNo = reading::TaskKey(repo_);
    for (xml::Node c = io.FirstChild(); c; c = c.NextSibling()) {
      std::string_view name = c.Name();
      if (name == "IOExpression")
        file.IOExpression = std::string(c.Value());
      else if (name == "OpenPrintDialog")
        file.OpenPrintDialog = std::string(c.Value());
      else if (name == "PrintPreview")
        file.PrintPreview = std::string(c.Value());
      else if (name == "IXCOPIES")
        file.IXCOPIES = ParseWord(c.Value());
      else if (name == "IOTOUSE")
        file.IOTOUSE = ParseWord(c.Value());
    }
    repo_.IOFiles.push_back(std::move(file));
  }

  const ReadingContext& context_;
  Repository& repo_;
  int varNo_ = 1;
  int propNo_ = 1;
};

}  // namespace

void ReadResource(const ReadingContext& context, xml::Node resource) {
  VariablesReader(context).readResource(resource);
}

}  // namespace tavelin
