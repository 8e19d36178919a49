// A request to stop a run, which a front end makes from any thread (a signal watcher, the
// window's Cancel) while the run goes on in its own. The run looks at it between programs and,
// once asked twice, between the passes of the program in hand.
#pragma once

#include <atomic>

namespace tavelin {

class StopRequest {
 public:
  void Request() { count_.fetch_add(1, std::memory_order_relaxed); }
  // How often a stop was asked for: 0 while the run may go on.
  int Count() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> count_{0};
};

}  // namespace tavelin
