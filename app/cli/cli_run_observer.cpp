#include "cli_run_observer.h"

#include <unistd.h>

#include <iostream>

namespace tavelin::cli {

CliRunObserver::CliRunObserver(bool overwrite, bool ignoreLowSpace, bool quiet)
    : overwrite_(overwrite),
      ignoreLowSpace_(ignoreLowSpace),
      showProgress_(!quiet && ::isatty(STDERR_FILENO)) {}

CliRunObserver::~CliRunObserver() {
  clearProgressLine();
}

void CliRunObserver::clearProgressLine() {
  if (!progressShown_) return;
  std::cerr << "\r\033[K" << std::flush;
  progressShown_ = false;
}

void CliRunObserver::ShowMessage(const std::string& text) {
  clearProgressLine();
  std::cerr << text << "\n";
}

Answer CliRunObserver::AskYesNo(const std::string&, const std::string& question) {
  if (overwrite_) return Answer::Yes;
  refusedQuestion_ = question;
  return Answer::No;
}

Answer CliRunObserver::AskAbortIgnore(const std::string&, const std::string& warning) {
  if (ignoreLowSpace_) return Answer::Ignore;
  clearProgressLine();
  std::cerr << warning << "\n";
  return Answer::Abort;
}

void CliRunObserver::ProgramStarted(int, const std::string& name, int position, int total) {
  if (!showProgress_) return;
  std::cerr << "\r\033[Kprogram " << position << "/" << total;
  if (!name.empty()) std::cerr << "  " << name;
  std::cerr << std::flush;
  progressShown_ = true;
}

}  // namespace tavelin::cli
