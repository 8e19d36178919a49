// How the core speaks to the user while a run goes: progress, messages and questions. The
// command line and the window both implement it. Every call comes from the thread that runs
// the conversion, which for the window is a worker thread: an implementation that touches
// widgets hands the call over to its own thread, and a question blocks the run until it is
// answered.
#pragma once

#include <string>

#include "shell/run_message.h"

namespace tavelin {

enum class Answer { Yes, No, Abort, Ignore };

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // A message in a box with OK. `text` is already translated where it should be.
  virtual void ShowMessage(const std::string& text) = 0;
  // A message of the run in its parts; a front end without a layout of its own shows its box
  // text.
  virtual void Report(const RunMessage& message) { ShowMessage(BoxText(message)); }
  // The overwrite question: Yes or No.
  virtual Answer AskYesNo(const std::string& caption, const std::string& question) = 0;
  // The free-space warning: Abort or Ignore.
  virtual Answer AskAbortIgnore(const std::string& caption, const std::string& warning) = 0;
  // The points where the window repaints: the progress position (one step per program
  // element read), its maximum when it changes (-1 otherwise) and the program counter.
  virtual void Progress(int /*position*/, int /*maximum*/, int /*programCounter*/) {}
  // A program of the project is read: `position` counts from 1 up to `total`, the programs
  // the project lists.
  virtual void ProgramStarted(int /*programNumber*/, const std::string& /*name*/, int /*position*/,
                              int /*total*/) {}
  // A conversion pass starts on the program's tasks.
  virtual void PassStarted(int /*passNumber*/, const std::string& /*passName*/) {}
  // A program got its row in the status list: "Converted" or "No changes".
  virtual void ProgramFinished(int /*programNumber*/, const std::string& /*name*/,
                               const std::string& /*statusText*/, bool /*converted*/) {}
};

// Answers nothing and shows nothing; questions get the cautious answer.
class SilentRunObserver : public RunObserver {
 public:
  void ShowMessage(const std::string&) override {}
  Answer AskYesNo(const std::string&, const std::string&) override { return Answer::No; }
  Answer AskAbortIgnore(const std::string&, const std::string&) override { return Answer::Abort; }
};

}  // namespace tavelin
