/*
 * Carries the run's messages and questions to the window's thread and its progress to a signal.
 * ShowMessage and ask wrap the prompt in a lambda and hand it to onWindowThread, which returns
 * only after the lambda has run, so it may capture locals by reference. The two question methods
 * reduce the index of the chosen button to an Answer.
 */
#include "gui_run_observer.h"

#include <QThread>

namespace tavelin::gui {

GuiRunObserver::GuiRunObserver(WindowPrompts& prompts, const Translator& texts, QWidget* window)
    : prompts_(prompts), texts_(texts), window_(window) {}

void GuiRunObserver::onWindowThread(const std::function<void()>& call) {
  // A blocking queued call made from the receiver's own thread would deadlock, so there the call
  // runs directly.
  if (QThread::currentThread() == thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void GuiRunObserver::ShowMessage(const std::string& text) {
  onWindowThread([&] { prompts_.ShowMessage(window_, QString::fromStdString(text)); });
}

int GuiRunObserver::ask(PromptKind kind, const std::string& caption, const std::string& text,
                        const char* first, const char* second) {
  const QStringList buttons{QString::fromStdString(texts_.TranslateText(first)),
                            QString::fromStdString(texts_.TranslateText(second))};
  int chosen = -1;
  onWindowThread([&] {
    chosen = prompts_.AskWithButtons(window_, kind, QString::fromStdString(caption),
                                     QString::fromStdString(text), buttons);
  });
  return chosen;
}

Answer GuiRunObserver::AskYesNo(const std::string& caption, const std::string& question) {
  return ask(PromptKind::Confirmation, caption, question, "Yes", "No") == 0 ? Answer::Yes
                                                                            : Answer::No;
}

Answer GuiRunObserver::AskAbortIgnore(const std::string& caption, const std::string& warning) {
  // Only index 1, the second button, ignores the warning; every other value, -1 included, aborts.
  return ask(PromptKind::Warning, caption, warning, "Abort", "Ignore") == 1 ? Answer::Ignore
                                                                            : Answer::Abort;
}

void GuiRunObserver::Progress(int position, int maximum, int programCounter) {
  emit progressChanged(position, maximum, programCounter);
}

}  // namespace tavelin::gui
