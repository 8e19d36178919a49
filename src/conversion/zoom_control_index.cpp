/*
 * Answers look-ups over one program at a time by building a key from program, task and name parts
 * and asking a RowIndex for the matching rows. Each public look-up first passes its program number
 * to startProgram, which drops the indexes and the remembered id when the number differs from the
 * last one. The SelectProgram id comes from a walk over the XML document instead of a table, and
 * its result is kept, found or not, until the program changes.
 */
#include "conversion/zoom_control_index.h"

#include <cstdint>

#include "base/text.h"
#include "conversion/property_list.h"

namespace tavelin {

namespace {

// The element after `element` in document order, below `root`; nothing after the last.
xml::Node nextInDocument(xml::Node element, xml::Node root) {
  // Children come first, then the next sibling of the element or of its nearest ancestor that has
  // one. The climb ends at the root, so the root's own siblings are not visited.
  if (xml::Node child = element.FirstChild()) return child;
  for (; element && element != root; element = element.Parent())
    if (xml::Node sibling = element.NextSibling()) return sibling;
  return {};
}

std::optional<int> findSelectProgramId(xml::Node root) {
  for (xml::Node element = root; element; element = nextInDocument(element, root)) {
    if (element.Name() != kSelectProgram || element.Parent().Name() != kPropertyList) continue;
    int64_t id = 0;
    // The range is checked before the cast to int: 0 is accepted, while -1 or 2147483648 sends the
    // search on to the next matching element.
    if (TryParseInteger(element.Attribute(kId), id) && id >= 0 && id <= INT32_MAX)
      return static_cast<int>(id);
  }
  return std::nullopt;
}

}  // namespace

void ZoomControlIndex::startProgram(int program) {
  // The same number keeps all indexes, so a newly loaded file that reuses the number needs Clear
  // first.
  if (program == program_) return;
  program_ = program;
  controlsByName_.Reset();
  selectsByVarLetter_.Reset();
  propertiesByName_.Reset();
  selectProgramIdSearched_ = false;
  selectProgramId_.reset();
}

RowList ZoomControlIndex::ControlsNamed(const Repository& repo, int program, int task,
                                        const std::string& name) {
  startProgram(program);
  return controlsByName_.Rows(
      repo.Display_Items,
      [](const TDisplay_Item& d) {
        return TaskText{d.ProgramNo, d.TaskNo, d.ControlName};
      },
      TaskText{program, task, name});
}

int ZoomControlIndex::SelectWithVarLetter(const Repository& repo, int program, int task,
                                          const std::string& varLetter) {
  startProgram(program);
  const auto& rows = selectsByVarLetter_.Rows(
      repo.Operation_Selects,
      [](const TOperation_Select& s) {
        return TaskText{s.ProgramNo, s.TaskNo, s.VarLetter};
      },
      TaskText{program, task, varLetter});
  return rows.empty() ? -1 : static_cast<int>(rows.front());
}

bool ZoomControlIndex::HasOwnProperty(const Repository& repo, const TDisplay_Item& control,
                                      const std::string& propName) {
  startProgram(control.ProgramNo);
  const auto& rows = propertiesByName_.Rows(
      repo.Display_Item_Properties,
      [](const TDisplay_Item_Property& p) {
        return ControlText{p.ProgramNo, p.TaskNo, p.FormsNo, p.ControlNo, p.PropName};
      },
      ControlText{control.ProgramNo, control.TaskNo, control.FormsNo, control.ControlNo, propName});
  return !rows.empty();
}

std::optional<int> ZoomControlIndex::SelectProgramPropertyId(int program, xml::Node anyElement) {
  startProgram(program);
  // A null element leaves the flag unset, so a later call with a real element can still search.
  if (!selectProgramIdSearched_ && anyElement) {
    selectProgramId_ = findSelectProgramId(anyElement.Owner()->Root());
    selectProgramIdSearched_ = true;
  }
  return selectProgramId_;
}

}  // namespace tavelin
