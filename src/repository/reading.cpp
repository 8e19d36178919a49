/*
 * Turns a Model element's attributes into the pair the records store; the component is converted
 * first because, outside export mode, a nonzero one makes the model index 0.
 */
#include "repository/reading.h"

#include "repository/reading_context.h"

namespace tavelin::reading {

ModelRef ReadModelReference(const ReadingContext& context, xml::Node model) {
  int component =
      Repository::ComponentNumber(ParseInt32(model.Attribute("comp")), context.ExportMode);
  uint16_t modelIdx = context.Repo.ModelIdxFromReference(ParseInt32(model.Attribute("obj")),
                                                         component, context.ExportMode);
  return {modelIdx, Word(component)};
}

}  // namespace tavelin::reading
