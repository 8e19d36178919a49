// The recompute references of the program being converted: which Record Main line each
// stored recompute number named before the conversion moved and deleted lines.
#pragma once

#include <vector>

#include "xml/document.h"

namespace tavelin {

// One usable `v` element of a task's recompute information.
struct TRecompute_Reference {
  int Number = 0;     // the line number stored in the `v` element when it was read (1-based)
  xml::Node Value;    // the `v` element
  bool Used = false;  // some Select's recompute slice covers this reference
  xml::Node Line;     // the Record Main LogicLine that the number named
};

// The recompute information of one task item.
struct TRecompute {
  int ProgramNo = 0;
  int TaskNo = 0;
  xml::Node Info;  // the task's first INT_RECOMP_INFO element, or nothing
  std::vector<TRecompute_Reference> References;
};

// Emptied by the driver at the start of each program; filled by the collection pass,
// read by the update pass.
using RecomputeList = std::vector<TRecompute>;

}  // namespace tavelin
