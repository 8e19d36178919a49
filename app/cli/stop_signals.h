// Turns SIGINT and SIGTERM into stop requests for the run, received on a thread of its own, so
// that an interrupted run finishes the program in hand, writes the logs asked for and removes
// what it kept aside; a second signal is a second request. SIGPIPE is ignored: a closed pager
// shows as a failed write on stdout, and the command ends quietly there.
#pragma once

#include <signal.h>

#include <atomic>
#include <thread>

#include "shell/stop_request.h"

namespace tavelin::cli {

class StopSignals {
 public:
  // Made before any other thread starts: threads started later inherit the blocked signals,
  // so only the watcher receives them.
  explicit StopSignals(StopRequest& request);
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  // The first of the signals received; 0 while none was.
  int Received() const { return first_.load(); }

 private:
  void watch();

  StopRequest& request_;
  sigset_t signals_{};
  std::atomic<int> first_{0};
  std::thread watcher_;
};

}  // namespace tavelin::cli
