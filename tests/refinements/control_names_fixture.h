// Tasks for the control-name passes: forms with named and blank controls.
#pragma once

#include <string>

#include "refinements/mark_control_selects.h"
#include "support/task_fixture.h"

namespace tavelin::testing {

// Models: 1 (id 8) gives variables the Control Name "CustomerName" through its GuiDisplay;
// 2 (id 9) gives controls the Control Name "FromModel".
inline const char* kControlNameModels = R"(<Models>
  <Model id="8"><Properties><GuiDisplay val="x"><Sub model="gui"><ControlName val="CustomerName"/></Sub></GuiDisplay></Properties></Model>
  <Model id="9"><Properties><ControlName val="FromModel"/></Properties></Model>
</Models>)";

struct ControlNamesFixture : TaskFixture {
  void LoadWithModels(TaskShape shape) {
    ReadModels(run.ReaderContext(), Parse(kControlNameModels));
    Load(shape);
    MarkControlSelects(run, Item);
  }
};

}  // namespace tavelin::testing
