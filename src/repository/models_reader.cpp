// Reads Models.xml: every model, its properties and their sub-properties.
#include <array>

#include "repository/element_names.h"
#include "repository/lookups.h"
#include "repository/readers.h"
#include "repository/reading.h"
#include "repository/reading_context.h"

namespace tavelin {

namespace {

// Properties that refer to another object: kept by their obj attribute, never split into
// sub-properties.
constexpr std::array<std::string_view, 4> kReferenceProperties = {"SelectProgram", "HelpScreen",
                                                                  "Tooltip", "HelpPrompt"};
// Number of models between two looks at the run's abort flag.
constexpr int kModelsPerMessagePump = 100;

bool isReferenceProperty(std::string_view name) {
  for (std::string_view reference : kReferenceProperties)
    if (name == reference) return true;
  return false;
}

// Keeps the position of the model being read, so that the rows pushed by the nested walks share
// its ModelIdx and PropNo. One reader serves a whole list; readModel resets this state for each
// model.
class ModelsReader {
 public:
  explicit ModelsReader(Repository& repo) : repo_(repo) {}

  void readModel(xml::Node model, int modelIdx) {
    modelIdx_ = reading::Word(modelIdx);
    // The slot stays exact even when the stored index does not fit 16 bits: model 65536 fills
    // entry 65536 but carries ModelIdx 0.
    entry_ = static_cast<std::size_t>(modelIdx);
    if (repo_.Models.size() <= entry_) repo_.Models.resize(entry_ + 1);
    TModel& entry = repo_.Models[entry_];
    entry = TModel{};
    entry.ModelIdx = modelIdx_;
    entry.ModelId = ParseWord(model.Attribute(kId));
    propNo_ = 1;
    for (xml::Node part = model.FirstChild(); part; part = part.NextSibling()) readModelPart(part);
  }

 private:
  void readModelPart(xml::Node part) {
    for (xml::Node p = part.FirstChild(); p; p = p.NextSibling()) {
      // Not a property: it only supplies AttrObj and, like CellModel, uses up no PropNo.
      if (p.Name() == "Model") {
        repo_.Models[entry_].AttrObj = std::string(p.Attribute("attr_obj"));
        continue;
      }
      if (p.Name() == "CellModel") continue;
      // The row must exist before the sub-properties are read, because readSubModelProperties
      // overwrites the value of the last row.
      addModelProperty(p);
      bool keptWhole = isReferenceProperty(p.Name()) || (p.Name() == "SourceTable" && !p.IsEmpty());
      if (!keptWhole && p.ChildCount() > 0) readSubModelProperties(p);
      ++propNo_;
    }
  }

  void addModelProperty(xml::Node p) {
    // An empty val counts as absent, so the next attribute is tried; if none is filled, the row is
    // still added with an empty value.
    std::string_view value = p.Attribute(kVal);
    if (value.empty()) value = p.Attribute("valUnicode");
    if (value.empty()) value = p.Attribute("obj");
    repo_.Model_Properties.push_back(
        {modelIdx_, propNo_, std::string(p.Name()), std::string(value)});
  }

  // A property with children takes its value from its first child's `model` attribute;
  // that child's own children are the sub-properties.
  void readSubModelProperties(xml::Node p) {
    xml::Node first = p.FirstChild();
    repo_.Model_Properties.back().PropValue = std::string(first.Attribute("model"));
    for (xml::Node s = first.FirstChild(); s; s = s.NextSibling()) {
      if (s.Name() == "Model") continue;
      std::string value =
          isReferenceProperty(s.Name()) ? std::string(s.Attribute("obj")) : GetNodeValue(s);
      repo_.SubModel_Properties.push_back({modelIdx_, propNo_, std::string(s.Name()), value});
    }
  }

  Repository& repo_;
  uint16_t modelIdx_ = 0;
  std::size_t entry_ = 0;
  uint16_t propNo_ = 1;
};

}  // namespace

void ReadModels(const ReadingContext& context, xml::Node modelsList) {
  Repository& repo = context.Repo;
  ModelsReader reader(repo);
  // Numbering restarts on each call while property rows are appended, so InitModels has to run
  // first.
  int modelIdx = 1;
  for (xml::Node model = modelsList.FirstChild(); model; model = model.NextSibling()) {
    if (modelIdx % kModelsPerMessagePump == 0 && context.RunAborted) break;
    reader.readModel(model, modelIdx);
    ++modelIdx;
  }
  // One past the last model read: after 3 models modelIdx is 4, which keeps entries 0 to 3.
  repo.Models.resize(static_cast<std::size_t>(modelIdx));
}

}  // namespace tavelin
