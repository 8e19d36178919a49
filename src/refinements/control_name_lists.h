// The per-program control lists of the control-name passes.
#pragma once

namespace tavelin {

struct ControlNameLists {};

}  // namespace tavelin
