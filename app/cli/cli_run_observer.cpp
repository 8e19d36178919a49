#include "cli_run_observer.h"

#include <unistd.h>

#include <iostream>

namespace tavelin::cli {

namespace {

// The length of the longest prefix of at most `bytes` bytes that does not cut a character.
std::size_t utf8Prefix(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text.size();
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return bytes;
}

}  // namespace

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
  std::cerr << TerminalText(text) << "\n";
  ++messagesShown_;
}

Answer CliRunObserver::AskYesNo(const std::string&, const std::string& question) {
  if (overwrite_) return Answer::Yes;
  clearProgressLine();
  std::cerr << TerminalText(question) << "\n";
  return Answer::No;
}

Answer CliRunObserver::AskAbortIgnore(const std::string&, const std::string& warning) {
  if (ignoreLowSpace_) return Answer::Ignore;
  clearProgressLine();
  std::cerr << TerminalText(warning) << "\n";
  return Answer::Abort;
}

void CliRunObserver::ProgramStarted(int, const std::string& name, int position, int total) {
  ShowStep("program", position, total, name);
}

void CliRunObserver::ShowStep(const std::string& step, int position, int total,
                              const std::string& name) {
  if (!showProgress_) return;
  std::cerr << "\r\033[K" << step << " " << position << "/" << total;
  // A line that wraps could not be cleared again.
  constexpr std::size_t kLongestName = 50;
  if (!name.empty()) std::cerr << "  " << name.substr(0, utf8Prefix(name, kLongestName));
  std::cerr << std::flush;
  progressShown_ = true;
}

std::string TerminalText(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && !lines.empty() && lines.back() == '\n') continue;
    lines += text[i];
  }
  return lines;
}

}  // namespace tavelin::cli
