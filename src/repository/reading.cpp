#include "repository/reading.h"

#include "conversion/run.h"

namespace tavelin::reading {

ModelRef ReadModelReference(const ConversionRun& run, xml::Node model) {
  int component = Repository::ComponentNumber(ParseInt32(model.Attribute("comp")), run.ExportMode);
  uint16_t modelIdx =
      run.Repo.ModelIdxFromReference(ParseInt32(model.Attribute("obj")), component, run.ExportMode);
  return {modelIdx, Word(component)};
}

}  // namespace tavelin::reading
