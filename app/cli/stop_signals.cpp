/*
 * Blocks the stop signals in the constructing thread and has one watcher thread collect them with
 * sigwait, so the work for a signal runs as ordinary code and not inside a signal handler. The
 * destructor ends that thread with a signal of its own.
 */
#include "stop_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <string_view>

namespace tavelin::cli {

namespace {

// Sent by the destructor to end the watcher.
constexpr int kWatcherEnd = SIGUSR2;

void tell(std::string_view text) {
  // The progress line may stand on the terminal: the text takes its place.
  const std::string_view clear = ::isatty(STDERR_FILENO) ? "\r\033[K" : "";
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, clear.data(), clear.size());
  ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

StopSignals::StopSignals(StopRequest& request) : request_(request) {
  ::signal(SIGPIPE, SIG_IGN);
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  sigaddset(&signals_, kWatcherEnd);
  ::pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  // Started last, because the watcher reads signals_ at once and inherits the mask set above.
  watcher_ = std::thread([this] { watch(); });
}

StopSignals::~StopSignals() {
  ::pthread_kill(watcher_.native_handle(), kWatcherEnd);
  watcher_.join();
}

void StopSignals::watch() {
  for (;;) {
    int signal = 0;
    if (::sigwait(&signals_, &signal) != 0) continue;
    if (signal == kWatcherEnd) return;
    int none = 0;
    // Succeeds only while first_ is still 0: SIGTERM after SIGINT leaves SIGINT in place.
    first_.compare_exchange_strong(none, signal);
    request_.Request();
    if (request_.Count() == 1)
      tell("tavelin: stopping after the program in hand; interrupt again to stop at once\n");
    else if (request_.Count() == 2)
      tell("tavelin: stopping now; the program in hand stays as it was\n");
  }
}

}  // namespace tavelin::cli
