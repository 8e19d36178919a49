/*
 * Speaks for a command on stderr: messages and warnings are printed as given, questions are
 * answered by the two flags, and progress overwrites one terminal line that is wiped before the
 * next message.
 */
#include "cli_user_interface.h"

#include <unistd.h>

#include <iostream>

namespace tavelin::cli {

CliUserInterface::CliUserInterface(bool overwrite, bool ignoreLowSpace, bool quiet)
    : overwrite_(overwrite),
      ignoreLowSpace_(ignoreLowSpace),
      showProgress_(!quiet && ::isatty(STDERR_FILENO)) {}

CliUserInterface::~CliUserInterface() {
  clearProgressLine();
}

void CliUserInterface::clearProgressLine() {
  if (!progressShown_) return;
  std::cerr << "\r\033[K" << std::flush;
  progressShown_ = false;
}

void CliUserInterface::ShowMessage(const std::string& text) {
  clearProgressLine();
  std::cerr << text << "\n";
}

Answer CliUserInterface::AskYesNo(const std::string&, const std::string& question) {
  if (overwrite_) return Answer::Yes;
  // The question is kept and not printed, so that the caller can end with it through
  // RefusedQuestion.
  refusedQuestion_ = question;
  return Answer::No;
}

Answer CliUserInterface::AskAbortIgnore(const std::string&, const std::string& warning) {
  if (ignoreLowSpace_) return Answer::Ignore;
  clearProgressLine();
  std::cerr << warning << "\n";
  return Answer::Abort;
}

void CliUserInterface::Progress(int position, int maximum, int programCounter) {
  if (!showProgress_) return;
  // A negative maximum keeps the one given earlier; while the kept one is 0, no count is shown.
  if (maximum >= 0) maximum_ = maximum;
  std::cerr << "\rprogram " << programCounter;
  if (position >= 0 && maximum_ > 0) std::cerr << "  (" << position << "/" << maximum_ << ")";
  std::cerr << std::flush;
  progressShown_ = true;
}

}  // namespace tavelin::cli
