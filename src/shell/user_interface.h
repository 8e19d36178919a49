// How the core speaks to the user: the command line and the window both implement this.
#pragma once

#include <string>

namespace tavelin {

enum class Answer { Yes, No, Abort, Ignore };

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // A message in a box with OK. `text` is already translated where it should be.
  virtual void ShowMessage(const std::string& text) = 0;
  // The overwrite question: Yes or No.
  virtual Answer AskYesNo(const std::string& caption, const std::string& question) = 0;
  // The free-space warning: Abort or Ignore.
  virtual Answer AskAbortIgnore(const std::string& caption, const std::string& warning) = 0;
  // The points where the window would repaint: program counter and progress position.
  virtual void Progress(int /*position*/, int /*maximum*/, int /*programCounter*/) {}
};

// Answers nothing and shows nothing; questions get the cautious answer.
class SilentUserInterface : public UserInterface {
 public:
  void ShowMessage(const std::string&) override {}
  Answer AskYesNo(const std::string&, const std::string&) override { return Answer::No; }
  Answer AskAbortIgnore(const std::string&, const std::string&) override { return Answer::Abort; }
};

}  // namespace tavelin
