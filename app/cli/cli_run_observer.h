// The command line's side of the run observer: messages on stderr, questions answered by
// flags, a one-line progress indicator when stderr is a terminal.
#pragma once

#include <set>
#include <string>

#include "shell/run_observer.h"

namespace tavelin::cli {

class CliRunObserver : public RunObserver {
 public:
  CliRunObserver(bool overwrite, bool ignoreLowSpace, bool quiet);
  ~CliRunObserver() override;

  void ShowMessage(const std::string& text) override;
  void Report(const RunMessage& message) override;
  Answer AskYesNo(const std::string& caption, const std::string& question) override;
  Answer AskAbortIgnore(const std::string& caption, const std::string& warning) override;
  void ProgramStarted(int programNumber, const std::string& name, int position, int total) override;
  // Clears the progress line before the caller writes to the terminal.
  void ClearProgress() { clearProgressLine(); }
  // Shows "<step> <position>/<total>  <name>" as the progress line.
  void ShowStep(const std::string& step, int position, int total, const std::string& name);

  // How many messages the run showed: in a run that completes, each tells of a file that
  // could not be read or written.
  int MessagesShown() const { return messagesShown_; }
  // Whether a message of this text (untranslated) was shown.
  bool Reported(const std::string& text) const { return reported_.count(text) > 0; }

 private:
  void clearProgressLine();

  bool overwrite_;
  bool ignoreLowSpace_;
  bool showProgress_;
  bool progressShown_ = false;
  int messagesShown_ = 0;
  std::set<std::string> reported_;
};

// A message box's text for a terminal: CR LF line ends and the blank lines between a message
// and its path become single line feeds.
std::string TerminalText(const std::string& text);

// A message on one line, as compilers and linters name what they report on:
// "PATH[:LINE]: text reason", the reason in brackets after a text that ends a sentence.
std::string MessageLine(const RunMessage& message);

// What the user can do about a message or a stop of this text (untranslated); empty when the
// message says it all.
std::string HintFor(const std::string& text);

}  // namespace tavelin::cli
