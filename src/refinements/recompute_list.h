// The recompute references of the program being converted.
#pragma once

namespace tavelin {

struct RecomputeList {};

}  // namespace tavelin
