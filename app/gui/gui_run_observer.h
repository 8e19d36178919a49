// The window's side of the run observer. The conversion calls it on its worker thread:
// progress goes to the window through queued signals, and a message or a question is shown
// on the window's thread while the worker waits for the answer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "shell/run_observer.h"
#include "shell/translation.h"
#include "window_prompts.h"

namespace tavelin::gui {

class GuiRunObserver : public QObject, public RunObserver {
  Q_OBJECT

 public:
  GuiRunObserver(WindowPrompts& prompts, const Translator& texts, QWidget* window);

  void ShowMessage(const std::string& text) override;
  Answer AskYesNo(const std::string& caption, const std::string& question) override;
  Answer AskAbortIgnore(const std::string& caption, const std::string& warning) override;
  void Progress(int position, int maximum, int programCounter) override;

 signals:
  // Queued to the window: the progress bar's position, its new maximum (-1: unchanged) and
  // the program counter.
  void progressChanged(int position, int maximum, int programCounter);

 private:
  // Runs `call` on the window's thread and returns when it is done.
  void onWindowThread(const std::function<void()>& call);
  int ask(PromptKind kind, const std::string& caption, const std::string& text, const char* first,
          const char* second);

  WindowPrompts& prompts_;
  const Translator& texts_;
  QPointer<QWidget> window_;
};

}  // namespace tavelin::gui
