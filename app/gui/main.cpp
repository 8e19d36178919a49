// tavelin-gui: the wizard window over the same core, settings and language file as the
// command line.
#include <QApplication>

#include "main_window.h"
#include "shell/settings_store.h"
#include "shell/translation.h"
#include "window_prompts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tavelin");
  QApplication::setDesktopFileName("tavelin-gui");

  tavelin::gui::MessageBoxPrompts prompts;
  // The language is chosen once, at start; a settings error is shown in a box.
  tavelin::SettingsStore startStore(tavelin::DefaultSettingsFile(), nullptr);
  const tavelin::Translator texts = tavelin::Translator::ForLanguage(
      startStore.ReadRegistryValue(tavelin::kLanguageValueName), tavelin::ProgramFolder());

  tavelin::gui::TForm1 window(texts, prompts);
  window.showMaximized();
  return QApplication::exec();
}
