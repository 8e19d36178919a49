// The command line's side of the user interface: messages on stderr, questions answered by
// flags, a one-line progress indicator when stderr is a terminal.
#pragma once

#include <string>
#include <vector>

#include "shell/user_interface.h"

namespace tavelin::cli {

class CliUserInterface : public UserInterface {
 public:
  CliUserInterface(bool overwrite, bool ignoreLowSpace, bool quiet);
  ~CliUserInterface() override;

  void ShowMessage(const std::string& text) override;
  Answer AskYesNo(const std::string& caption, const std::string& question) override;
  Answer AskAbortIgnore(const std::string& caption, const std::string& warning) override;
  void Progress(int position, int maximum, int programCounter) override;

  // The question that was answered No: the command ends with it.
  const std::string& RefusedQuestion() const { return refusedQuestion_; }

 private:
  void clearProgressLine();

  bool overwrite_;
  bool ignoreLowSpace_;
  bool showProgress_;
  bool progressShown_ = false;
  int maximum_ = 0;
  std::string refusedQuestion_;
};

}  // namespace tavelin::cli
