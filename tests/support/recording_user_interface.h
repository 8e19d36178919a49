// A user interface for tests: records every message and question, answers from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "shell/user_interface.h"

namespace tavelin::testing {

class RecordingUserInterface : public UserInterface {
 public:
  struct Question {
    std::string Caption;
    std::string Text;
  };

  std::vector<std::string> Messages;
  std::vector<Question> Questions;
  // Answers given in order; without one, the cautious answer (No, Abort).
  std::deque<Answer> Answers;

  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  Answer AskYesNo(const std::string& caption, const std::string& question) override {
    return ask(caption, question, Answer::No);
  }
  Answer AskAbortIgnore(const std::string& caption, const std::string& warning) override {
    return ask(caption, warning, Answer::Abort);
  }

 private:
  Answer ask(const std::string& caption, const std::string& text, Answer fallback) {
    Questions.push_back({caption, text});
    if (Answers.empty()) return fallback;
    Answer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

}  // namespace tavelin::testing
