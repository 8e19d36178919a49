// The recompute references of the program being converted: which Record Main line each
// stored recompute number named before the conversion moved and deleted lines.
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "repository/table_index.h"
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
// read by the update pass. The entries of one task are found through an index, so that
// updating every task of a program with many tasks does not scan every task's entry.
class RecomputeList {
 public:
  TRecompute& emplace_back() { return entries_.emplace_back(); }
  void push_back(TRecompute entry) { entries_.push_back(std::move(entry)); }
  std::size_t size() const { return entries_.size(); }
  TRecompute& operator[](std::size_t i) { return entries_[i]; }
  const TRecompute& operator[](std::size_t i) const { return entries_[i]; }
  const TRecompute& at(std::size_t i) const { return entries_.at(i); }

  // Positions of the entries of task `task` of program `program`, in the order they were
  // added.
  RowList ForTask(int program, int task) const {
    return byTask_.Rows(
        entries_,
        [](const TRecompute& entry) {
          return Key{entry.ProgramNo, entry.TaskNo};
        },
        Key{program, task});
  }

 private:
  using Key = std::tuple<int, int>;
  std::vector<TRecompute> entries_;
  RowIndex<Key> byTask_;
};

}  // namespace tavelin
