// An observer for tests: records every message, question and run event, answers from a
// script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "shell/run_observer.h"

namespace tavelin::testing {

class RecordingRunObserver : public RunObserver {
 public:
  struct Question {
    std::string Caption;
    std::string Text;
  };

  std::vector<std::string> Messages;
  std::vector<Question> Questions;
  // Answers given in order; without one, the cautious answer (No, Abort).
  std::deque<Answer> Answers;
  // The run's events in order: "start 2 Customers 2/3", "pass 4", "finish 2 No changes".
  std::vector<std::string> Events;

  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  Answer AskYesNo(const std::string& caption, const std::string& question) override {
    return ask(caption, question, Answer::No);
  }
  Answer AskAbortIgnore(const std::string& caption, const std::string& warning) override {
    return ask(caption, warning, Answer::Abort);
  }
  void ProgramStarted(int number, const std::string& name, int position, int total) override {
    Events.push_back("start " + std::to_string(number) + " " + name + " " +
                     std::to_string(position) + "/" + std::to_string(total));
  }
  void PassStarted(int number, const std::string&) override {
    Events.push_back("pass " + std::to_string(number));
  }
  void ProgramFinished(int number, const std::string&, const std::string& status, bool) override {
    Events.push_back("finish " + std::to_string(number) + " " + status);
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
